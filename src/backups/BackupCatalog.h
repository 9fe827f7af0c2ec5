#pragma once

#include "backups/BackupKind.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the backup folder holds, read from the archives themselves: each archive's comment records
// its kind, scope, file count, whether every file was read and its note, so an archive copied
// elsewhere still says what it is.
namespace backups {

struct ArchiveRecord {
    BackupKind kind = BackupKind::Full;
    BackupScope scope = BackupScope::Full;
    int fileCount = 0;
    bool complete = true;
    QString note;
    QStringList skipped; // files that could not be read, so the backup lacks them
};

QString commentText(const ArchiveRecord& record);
std::optional<ArchiveRecord> parseComment(const QString& comment);

struct BackupInfo {
    QString fileName;
    QString path;
    QDateTime time;
    qint64 bytes = 0;
    BackupKind nameKind = BackupKind::Full;
    std::optional<ArchiveRecord> record; // absent for an archive this launcher did not write
    BackupKind kind() const { return record ? record->kind : nameKind; }
    BackupScope scope() const { return record ? record->scope : BackupScope::Full; }
    // Written here, reopened and every CRC checked before it took its name, with every file read.
    bool verified() const { return record && record->complete; }
};

// The archives of the backup folder, newest first. Names that are not backup names are left out.
QList<BackupInfo> listBackups(const QString& folder);

// The backups retention removes after `justMade` was written: the oldest backups beyond `keep`,
// never `justMade` and never a backup made before a restore.
QStringList retentionVictims(const QList<BackupInfo>& backups, int keep, const QString& justMade);

// The list's texts: size ("12.3 MB"), and the check state ("已校验", "不完整", "未校验").
QString sizeText(qint64 bytes);
QString checkText(const BackupInfo& info);

} // namespace backups
