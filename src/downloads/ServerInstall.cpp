/*
 * Maps a catalogue kind to a folder under the run directory and copies a downloaded file into it
 * under the file's own name. It never overwrites anything already there.
 */
#include "downloads/ServerInstall.h"

#include "platform/FileTransfer.h"
#include "platform/RunDirectory.h"

#include <QDir>
#include <QFileInfo>

namespace serverinstall {

QString targetFolder(catalog::CatalogKind kind)
{
    switch (kind) {
    case catalog::CatalogKind::Plugins:
        return rundir::join(QStringLiteral("panel/server/plugins"));
    case catalog::CatalogKind::Mods:
        return rundir::join(QStringLiteral("panel/server/mods"));
    // Cores and languages fall through to the base server folder.
    case catalog::CatalogKind::Cores:
    case catalog::CatalogKind::Languages:
        break;
    }
    return rundir::join(QStringLiteral("panel/server"));
}

Outcome install(const QString& file, catalog::CatalogKind kind)
{
    const QString folder = targetFolder(kind);
    const QString name = QFileInfo(file).fileName();
    // An empty file name, a source that is not a regular file, or a folder that cannot be made all
    // give Failed before any copy.
    if (name.isEmpty() || !QFileInfo(file).isFile() || !QDir().mkpath(folder))
        return Outcome::Failed;
    const QString target = QDir(folder).filePath(name);
    const QFileInfo existing(target);
    // isSymLink also catches a dangling link, which exists() reports as missing because it follows
    // the link.
    if (existing.exists() || existing.isSymLink())
        return Outcome::Duplicate;
    return filetransfer::copyNewFile(file, target) ? Outcome::Installed : Outcome::Failed;
}

} // namespace serverinstall
