#pragma once

#include "backups/BackupCatalog.h"
#include "backups/BackupJobs.h"

#include <QObject>
#include <QString>

#include <memory>

class BackupProgress;
class ServerRuntime;
class ServerSave;

// Runs the launcher's backups and restores, one at a time, on the user-interface thread with the
// copying and checking on a background job: a backup of a running server goes through ServerSave
// first; a restore is refused while the server runs and puts the extracted files in place only if
// the server is still stopped when they are ready. Says what it does in the console.
class BackupService : public QObject {
    Q_OBJECT

public:
    BackupService(ServerRuntime& runtime, QString serverFolder, QString backupFolder,
                  QObject* parent = nullptr);
    ~BackupService() override;

    QString serverFolder() const { return m_serverFolder; }
    QString backupFolder() const { return m_backupFolder; }
    bool isBusy() const { return m_busy; }
    // The running job's progress; a fresh one for each job.
    std::shared_ptr<const BackupProgress> progress() const { return m_progress; }

    // Starts a backup; the empty text, or why it cannot start now.
    QString startBackup(backups::BackupScope scope, const QString& note, int keep);
    // Starts the restore of an archive of the backup folder; the empty text, or why it cannot.
    QString startRestore(const QString& fileName);
    // Lists the backup folder off the user-interface thread; listReady() follows.
    void refreshList();
    // Deletes an archive of the backup folder. False when it cannot.
    bool deleteBackup(const QString& fileName);

    ServerSave* serverSave() const { return m_save; }
    // For tests: the archive options every backup uses.
    void setArchiveOptions(const backups::ArchiveOptions& options) { m_options = options; }

signals:
    void busyChanged(bool busy);
    void backupFinished(const backups::BackupOutcome& outcome);
    void restoreFinished(bool ok, const QString& message);
    void listReady(const QList<backups::BackupInfo>& backups);

private:
    void copy(const QString& saveNote);
    void finishBackup(backups::BackupOutcome outcome);
    void finishRestore(const backups::RestorePlan& plan);
    void setBusy(bool busy);
    void say(const QString& message, bool problem = false);

    ServerRuntime& m_runtime;
    const QString m_serverFolder;
    const QString m_backupFolder;
    ServerSave* m_save = nullptr;
    std::shared_ptr<BackupProgress> m_progress;
    bool m_busy = false;
    backups::ArchiveOptions m_options;

    // The backup being made.
    backups::BackupScope m_scope = backups::BackupScope::Full;
    QString m_note;
    int m_keep = 0;
};
