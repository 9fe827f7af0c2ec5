#pragma once

#include "backups/BackupCatalog.h"
#include "backups/BackupJobs.h"
#include "backups/gui/BackupPage.h"
#include "ui/Feature.h"

class BackupService;
class QTimer;

// The backup page (page 14) bound to the backup service: "立即备份" backs up the server folder or
// its worlds, "恢复备份" and "删除备份" ask first, the kind and the retention are stored as they
// change, and a timer shows the progress with the current file while a job runs. Scheduled tasks
// start backups through runScheduledBackup().
class BackupsFeature : public Feature {
    Q_OBJECT

public:
    explicit BackupsFeature(const FeatureContext& context);

    void load() override;

    // The task command "备份服务器": a backup of the kind last chosen, reported in the console only.
    void runScheduledBackup();

    BackupService* service() const { return m_service; }
    const backuppage::Controls& controls() const { return m_page; }

private:
    void backUpNow();
    void askToRestore();
    void askToDelete();
    void chooseScope(backups::BackupScope scope);
    void storeKeep();
    void showList(const QList<backups::BackupInfo>& list);
    void showBusy(bool busy);
    void showProgress();
    void onBackupFinished(const backups::BackupOutcome& outcome);
    QString selectedBackup() const;

    backuppage::Controls m_page;
    ServerRuntime& m_runtime;
    BackupService* m_service = nullptr;
    QTimer* m_progressTimer = nullptr;
    QString m_pendingRestore;
    QString m_pendingDelete;
    bool m_reportInBox = false; // the running backup was asked for on the page
};
