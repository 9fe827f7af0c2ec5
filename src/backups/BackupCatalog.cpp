/*
 * Stores a backup's record in the zip comment as a marker line followed by key=value lines, and
 * reads it back. listBackups lists the named zip archives in a folder, newest first, reading each
 * comment through readArchiveComment and parseComment. retentionVictims picks from such a list the
 * archives that retention removes, and the remaining helpers format sizes and check states for
 * display.
 */
#include "backups/BackupCatalog.h"

#include "backups/ArchiveReader.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace backups {
namespace {

const QString Marker = QStringLiteral("Velk Manager 备份");
const QString KindKey = QStringLiteral("种类");
const QString ScopeKey = QStringLiteral("范围");
const QString CountKey = QStringLiteral("文件数");
const QString CompleteKey = QStringLiteral("完整");
const QString NoteKey = QStringLiteral("备注");
const QString SkippedKey = QStringLiteral("未备份");

QString oneLine(QString text)
{
    // Carriage returns and line feeds become spaces, so a note cannot add lines that parseComment
    // would read as keys.
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

QString commentText(const ArchiveRecord& record)
{
    QStringList lines = {Marker,
                         KindKey + QLatin1Char('=') + kindText(record.kind),
                         ScopeKey + QLatin1Char('=') + scopeText(record.scope),
                         CountKey + QLatin1Char('=') + QString::number(record.fileCount),
                         CompleteKey + QLatin1Char('=') +
                             (record.complete ? QStringLiteral("是") : QStringLiteral("否")),
                         NoteKey + QLatin1Char('=') + oneLine(record.note)};
    // The skipped line is written last and only when there is something to list; names are joined
    // with "|", which parseComment splits on again.
    if (!record.skipped.isEmpty())
        lines << SkippedKey + QLatin1Char('=') + oneLine(record.skipped.join(QLatin1Char('|')));
    QString text = lines.join(QLatin1Char('\n'));
    // A zip comment holds at most 65535 bytes; the list of skipped files is what gives way.
    while (text.toUtf8().size() > 60000)
        text.chop(1000);
    // The loop removes 1000 characters at a time from the end until the UTF-8 form is at most
    // 60000 bytes, below the 65535 the writer allows.
    return text;
}

std::optional<ArchiveRecord> parseComment(const QString& comment)
{
    const QStringList lines = comment.split(QLatin1Char('\n'));
    // Without the exact marker as first line the comment is not one of these records and nothing
    // is returned.
    if (lines.isEmpty() || lines.first() != Marker)
        return std::nullopt;
    ArchiveRecord record;
    for (const QString& line : lines.mid(1)) {
        // The split is at the first "=", so values may contain "="; lines without one and unknown
        // keys are ignored, and a repeated key takes its last value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        if (key == KindKey) {
            // An unknown kind text leaves the record's default kind.
            if (const auto kind = kindFromText(value))
                record.kind = *kind;
        } else if (key == ScopeKey) {
            // Any scope text other than the WorldsOnly one reads as Full.
            record.scope =
                value == scopeText(BackupScope::WorldsOnly) ? BackupScope::WorldsOnly : BackupScope::Full;
        } else if (key == CountKey) {
            // A count that is not a number reads as 0.
            record.fileCount = value.toInt();
        } else if (key == CompleteKey) {
            record.complete = value == QStringLiteral("是");
        } else if (key == NoteKey) {
            record.note = value;
        } else if (key == SkippedKey) {
            record.skipped = value.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        }
    }
    return record;
}

QList<BackupInfo> listBackups(const QString& folder)
{
    QList<BackupInfo> list;
    // Only *.zip files whose names parseArchiveName accepts are listed; others are skipped.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files);
    for (const QFileInfo& file : files) {
        const std::optional<ArchiveName> name = parseArchiveName(file.fileName());
        if (!name)
            continue;
        BackupInfo info;
        info.fileName = file.fileName();
        info.path = file.absoluteFilePath();
        info.time = name->time;
        info.bytes = file.size();
        info.nameKind = name->kind;
        // An archive without the launcher's comment is still listed (and restorable as a whole
        // server folder); its name gives the kind.
        info.record = parseComment(readArchiveComment(info.path));
        list.append(info);
    }
    // Newest first; equal times fall back to file name, descending, so the order is fixed.
    std::sort(list.begin(), list.end(), [](const BackupInfo& a, const BackupInfo& b) {
        return a.time != b.time ? a.time > b.time : a.fileName > b.fileName;
    });
    return list;
}

QStringList retentionVictims(const QList<BackupInfo>& backups, int keep, const QString& justMade)
{
    // A keep below 1 means nothing is removed.
    if (keep < 1)
        return {};
    QList<BackupInfo> counted;
    // Pre-restore backups are neither counted towards keep nor ever returned.
    for (const BackupInfo& info : backups)
        if (info.kind() != BackupKind::PreRestore)
            counted.append(info);
    std::sort(counted.begin(), counted.end(), [](const BackupInfo& a, const BackupInfo& b) {
        return a.time != b.time ? a.time > b.time : a.fileName > b.fileName;
    });
    QStringList victims;
    // Everything past the first keep newest is returned except justMade: with keep 3 and five
    // counted, the fourth and fifth are.
    for (int i = keep; i < counted.size(); ++i)
        if (counted[i].fileName != justMade)
            victims.append(counted[i].fileName);
    return victims;
}

QString sizeText(qint64 bytes)
{
    // Below 1 MiB sizes show in KB with one decimal, so 1536 bytes is 1.5 KB and 512 bytes 0.5 KB;
    // gigabytes get two decimals, 1.5 GiB showing as 1.50 GB.
    if (bytes < 1024 * 1024)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    if (bytes < qint64(1024) * 1024 * 1024)
        return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / (1024.0 * 1024.0 * 1024.0), 'f', 2) + QStringLiteral(" GB");
}

QString checkText(const BackupInfo& info)
{
    // An archive without a parsed record gets its own text; otherwise the complete flag picks
    // between two.
    if (!info.record)
        return QStringLiteral("未校验");
    return info.record->complete ? QStringLiteral("已校验") : QStringLiteral("不完整");
}

} // namespace backups
