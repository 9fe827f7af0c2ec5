#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The kinds of backup and how an archive's name carries its kind and time:
// "2026-12-13_10-05-00_完整备份.zip". A second archive in the same second gets "_2", "_3", … before
// ".zip".
namespace backups {

enum class BackupKind {
    Full,       // "完整备份": the whole server folder
    WorldsOnly, // "仅存档": the world folders (each folder of the server folder holding a level.dat)
    PreRestore, // "恢复前自动备份": what a restore replaced; its scope is the restored backup's
};

// What a backup holds: the server folder, or its world folders.
enum class BackupScope { Full, WorldsOnly };

QString kindText(BackupKind kind);
std::optional<BackupKind> kindFromText(const QString& text);
QString scopeText(BackupScope scope);

// "YYYY-MM-DD_HH-MM-SS_<kind>.zip", with "_N" before ".zip" for N > 1.
QString archiveName(const QDateTime& time, BackupKind kind, int sequence = 1);

struct ArchiveName {
    QDateTime time;
    BackupKind kind = BackupKind::Full;
};
// The time and kind of an archive's file name; nothing for a name not made by archiveName().
std::optional<ArchiveName> parseArchiveName(const QString& fileName);

} // namespace backups
