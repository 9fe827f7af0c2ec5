/*
 * Lists, renames, deletes and copies files in the plugin and mod folders under the run directory.
 * scanFolder walks the suffix patterns in order and matches them case-sensitively, so enabled
 * entries come before disabled ones. planDrop sorts dropped paths into files to copy, duplicates
 * and others; copyIntoFolder then copies the planned paths and counts each one as added or failed.
 * Sizes are whole KiB rounded up, and sizeText turns them into display text.
 */
#include "extensions/Inventory.h"

#include "platform/FileTransfer.h"
#include "platform/RunDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace inventory {
namespace {

struct Pattern {
    QString suffix;
    bool enabled;
};

// The order of this list is the order of the listing: for mods every ".jar", then every ".zip",
// then every ".disable".
QList<Pattern> patterns(Kind kind)
{
    if (kind == Kind::Plugins)
        return {{QStringLiteral(".jar"), true}, {QStringLiteral(".disable"), false}};
    return {
        {QStringLiteral(".jar"), true}, {QStringLiteral(".zip"), true}, {QStringLiteral(".disable"), false}};
}

QString baseName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

qint64 kbOf(qint64 bytes)
{
    // Rounds up to whole KiB: 1 byte gives 1, 1024 gives 1, 1025 gives 2, and 0 gives 0.
    return bytes / 1024 + (bytes % 1024 == 0 ? 0 : 1);
}

bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    // A link whose target is gone fails exists() but still holds the name, so it counts as taken.
    return info.exists() || info.isSymLink();
}

} // namespace

QString folderPath(Kind kind)
{
    return rundir::join(kind == Kind::Plugins ? QStringLiteral("panel/server/plugins")
                                              : QStringLiteral("panel/server/mods"));
}

QList<Entry> scanFolder(Kind kind, const QString& folder)
{
    QList<Entry> entries;
    const QDir dir(folder);
    if (!dir.exists())
        return entries;
    // One listing, split by pattern: the name filters of QDir would match without regard to case.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const Pattern& pattern : patterns(kind)) {
        for (const QFileInfo& file : files) {
            // A case-sensitive match means "A.JAR" is not listed, since no pattern ends in
            // capitals.
            if (!file.fileName().endsWith(pattern.suffix, Qt::CaseSensitive))
                continue;
            // The listing has the sizes already: no second look at each file.
            entries.append({file.fileName(), kbOf(file.size()), pattern.enabled});
        }
    }
    return entries;
}

qint64 fileSizeKb(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    return kbOf(info.size());
}

QString sizeText(qint64 sizeKb)
{
    if (sizeKb < 1024)
        return QString::number(sizeKb) + QStringLiteral("KB");
    // Traced: 1536 KiB gives (15360+512)/1024 = 15 tenths, shown as "1.5MB"; 1024 KiB gives 10
    // tenths, shown as "1MB".
    const qint64 tenths = (sizeKb * 10 + 512) / 1024; // tenths of a MiB, half up
    const QString whole = QString::number(tenths / 10);
    return (tenths % 10 == 0 ? whole : whole + QLatin1Char('.') + QString::number(tenths % 10)) +
           QStringLiteral("MB");
}

QString enabledName(const QString& disabledName)
{
    // Swaps the last eight characters for ".jar", so "a.disable" becomes "a.jar"; std::min keeps
    // the chop within the name when the name is shorter than eight.
    return disabledName.chopped(std::min<qsizetype>(8, disabledName.size())) + QStringLiteral(".jar");
}

QString disabledName(const QString& enabledName)
{
    return enabledName.chopped(std::min<qsizetype>(4, enabledName.size())) + QStringLiteral(".disable");
}

bool renameEntry(Kind kind, const QString& from, const QString& to)
{
    const QString folder = folderPath(kind);
    return filetransfer::renameWithoutReplacing(folder + QLatin1Char('/') + from,
                                                folder + QLatin1Char('/') + to);
}

bool deleteEntry(Kind kind, const QString& name)
{
    return QFile::remove(folderPath(kind) + QLatin1Char('/') + name);
}

bool qualifiesForDrop(Kind kind, const QString& fileName)
{
    // Only the last three characters count, so "xjar" qualifies; a name shorter than three is
    // compared whole.
    const QString last = fileName.right(3);
    if (last == QLatin1String("jar"))
        return true;
    return kind == Kind::Mods && (last == QLatin1String("zip") || last == QLatin1String("rar"));
}

DropPlan planDrop(Kind kind, const QString& folder, const QStringList& droppedPaths)
{
    DropPlan plan;
    QSet<QString> planned;
    for (const QString& path : droppedPaths) {
        const QString name = baseName(path);
        if (!qualifiesForDrop(kind, name)) {
            ++plan.other;
        } else if (planned.contains(name) || entryExists(folder + QLatin1Char('/') + name)) {
            plan.duplicates.append(name);
        } else {
            planned.insert(name);
            plan.toCopy.append(path);
        }
    }
    return plan;
}

CopyOutcome copyIntoFolder(const QString& folder, const QStringList& paths)
{
    CopyOutcome outcome;
    for (const QString& path : paths) {
        // The copy keeps its base name; each path counts once, as either added or failed.
        if (filetransfer::copyNewFile(path, folder + QLatin1Char('/') + baseName(path)))
            ++outcome.added;
        else
            ++outcome.failed;
    }
    return outcome;
}

} // namespace inventory
