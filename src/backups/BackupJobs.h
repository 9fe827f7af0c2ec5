#pragma once

#include "backups/ArchiveWriter.h"
#include "backups/BackupKind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class BackupProgress;

// The work of one backup and of one restore, run on a background thread. Plain functions over
// folders and archives: no server, no widgets.
namespace backups {

// The world folders of a server folder: each folder directly inside it that holds a level.dat,
// together with everything in it (its dimension folders included).
QStringList worldFolders(const QString& serverFolder);

// The files and folders of `root` (or of its sub-folders `only`, when given), sorted by path. Files
// that cannot be read and links (never followed) are left out and named in `skipped`.
QList<ArchiveItem> collectItems(const QString& root, const QStringList& only, QStringList* skipped);

struct BackupRequest {
    QString serverFolder;
    QString backupFolder;
    BackupKind kind = BackupKind::Full;
    BackupScope scope = BackupScope::Full;
    QStringList worlds; // for a worlds-only backup: these world folders; empty: every one found
    QString note;
    QDateTime time;
    int keep = 0; // retention after a successful backup; 0 keeps all
    ArchiveOptions options;
};

struct BackupOutcome {
    ArchiveResult::Status status = ArchiveResult::Status::WriteFailed;
    QString fileName; // the archive written
    int fileCount = 0;
    qint64 bytes = 0;
    QStringList skipped;
    QStringList changed;
    QStringList removed; // by retention
    QString message;     // for the user, in every case
    bool ok() const { return status == ArchiveResult::Status::Written; }
};

BackupOutcome runBackup(const BackupRequest& request, BackupProgress& progress);

struct RestorePlan {
    QString refusal;       // the archive was refused or could not be extracted; nothing was changed
    QString stagingFolder; // the extracted contents, beside the server folder
    BackupScope scope = BackupScope::Full;
    QStringList worlds; // the world folders a worlds-only restore replaces
    BackupOutcome preRestore;
    bool ok() const { return refusal.isEmpty(); }
};

// Everything of a restore that does not touch the server folder: the archive is checked entry by
// entry (a hostile archive is refused before anything is written), extracted to a new folder beside
// the server folder and compared with its entries, and what it will replace is backed up as
// "恢复前自动备份". On failure the staging folder is already removed.
RestorePlan prepareRestore(const QString& archivePath, const QString& serverFolder,
                           const QString& backupFolder, BackupProgress& progress);

// Puts the staged contents in place with renames only (quick; the server must be stopped): the whole
// server folder, or each world folder. The replaced folders go to a folder returned in `leftover`
// for the caller to remove. Empty on success; on failure everything is put back.
QString swapInRestore(const RestorePlan& plan, const QString& serverFolder, QString* leftover);

// Removes a folder and everything in it (links are removed, never followed).
bool removeFolder(const QString& folder);

} // namespace backups
