/*
 * Locates the server icon under the run directory, checks a chosen file's name, moves it into
 * place, and deletes the icon.
 */
#include "config/ServerIcon.h"

#include "platform/AtomicFile.h"
#include "platform/FileTransfer.h"
#include "platform/RunDirectory.h"

#include <QFile>
#include <QFileInfo>

namespace servericon {

QString iconPath()
{
    return rundir::join(QStringLiteral("panel/server/server-icon.png"));
}

bool hasPngName(const QString& chosenPath)
{
    // Takes the later of the two separator positions. When there is none, this is -1, so mid(0)
    // checks the whole name. Example: "a.PNG" fails because the case differs.
    const qsizetype cut =
        std::max(chosenPath.lastIndexOf(QLatin1Char('/')), chosenPath.lastIndexOf(QLatin1Char('\\')));
    return chosenPath.mid(cut + 1).endsWith(QLatin1String("png"), Qt::CaseSensitive);
}

bool moveIntoPlace(const QString& chosenPath)
{
    // If the folder cannot be made, the move is never attempted.
    return makeFolders(rundir::join(QStringLiteral("panel/server"))) &&
           filetransfer::moveFile(chosenPath, iconPath());
}

DeleteResult deleteIcon()
{
    const QFileInfo icon(iconPath());
    // A dangling link is still an entry that can be removed.
    if (!icon.exists() && !icon.isSymLink())
        return DeleteResult::Missing;
    // Missing is reported only when there is neither a file nor a link.
    return QFile::remove(icon.absoluteFilePath()) ? DeleteResult::Deleted : DeleteResult::Failed;
}

} // namespace servericon
