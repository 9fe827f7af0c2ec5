/*
 * Binds the backup page to a BackupService working on panel/server and panel/backups. Service
 * signals fill the list, drive the progress display and report results. Restore and delete first
 * store the selected archive name in a pending field and open a confirm box. The confirm action
 * registered under that box's title then acts on the stored name. While the service is busy, a
 * timer polls its progress. m_reportInBox decides whether a finished backup is announced in a
 * message box (manual) or only in the console (scheduled).
 */
#include "backups/gui/BackupsFeature.h"

#include "backups/BackupProgress.h"
#include "backups/BackupService.h"
#include "backups/BackupSettings.h"
#include "console/ConsoleLine.h"
#include "platform/RunDirectory.h"
#include "platform/Shell.h"
#include "server/ServerRuntime.h"
#include "ui/ConfirmOrder.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/Navigation.h"
#include "ui/Pages.h"
#include "ui/widgets/FlatButton.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

using namespace backups;

namespace {

const QString Title = QStringLiteral("备份管理");
const QString RestoreTitle = QStringLiteral("恢复备份");
const QString DeleteTitle = QStringLiteral("删除备份");
// Progress is polled ten times a second while a job runs.
constexpr int ProgressIntervalMs = 100;

} // namespace

BackupsFeature::BackupsFeature(const FeatureContext& context)
    : m_page(backuppage::build(context.window.page(Page::Backups))), m_runtime(context.runtime)
{
    m_service = new BackupService(context.runtime, rundir::join(QStringLiteral("panel/server")),
                                  rundir::join(QStringLiteral("panel/backups")), this);
    connect(m_service, &BackupService::listReady, this, &BackupsFeature::showList);
    connect(m_service, &BackupService::busyChanged, this, &BackupsFeature::showBusy);
    connect(m_service, &BackupService::backupFinished, this, &BackupsFeature::onBackupFinished);
    // Restore results always appear in a box, whatever started the restore.
    connect(m_service, &BackupService::restoreFinished, this, [](bool ok, const QString& message) {
        boxes::showInfoBox(message, Title, ok ? boxes::Success : boxes::Error);
    });

    connect(m_page.backupNow, &FlatButton::clicked, this, &BackupsFeature::backUpNow);
    connect(m_page.restore, &FlatButton::clicked, this, &BackupsFeature::askToRestore);
    connect(m_page.remove, &FlatButton::clicked, this, &BackupsFeature::askToDelete);
    connect(m_page.openFolder, &FlatButton::clicked, this, [this] {
        // The folder is created first so it can be opened even before any backup exists.
        QDir().mkpath(m_service->backupFolder());
        shell::openWithDefaultProgram(m_service->backupFolder());
    });
    connect(m_page.full, &FlatButton::clicked, this, [this] { chooseScope(BackupScope::Full); });
    connect(m_page.worldsOnly, &FlatButton::clicked, this, [this] { chooseScope(BackupScope::WorldsOnly); });
    connect(m_page.keep, &QLineEdit::editingFinished, this, &BackupsFeature::storeKeep);
    // Both signals call storeKeep. It writes only when the number differs from the stored one, so
    // repeated calls cause no extra writes.
    connect(m_page.keep, &QLineEdit::textChanged, this, &BackupsFeature::storeKeep);

    boxes::addConfirmAction(
        ConfirmOrder::RestoreBackup, boxes::MatchOn::Title, RestoreTitle,
        [this](QWidget*) {
            // Runs when the box titled RestoreTitle is confirmed, on the name askToRestore stored.
            // An empty refusal means the restore started.
            const QString refusal = m_service->startRestore(m_pendingRestore);
            if (!refusal.isEmpty())
                boxes::showInfoBox(refusal, Title, boxes::Error);
        },
        this);
    boxes::addConfirmAction(
        ConfirmOrder::DeleteBackup, boxes::MatchOn::Title, DeleteTitle,
        [this](QWidget*) {
            // Deletion is refused while a backup or restore runs, even after the user has
            // confirmed.
            if (m_service->isBusy()) {
                boxes::showInfoBox(QStringLiteral("已有备份或恢复正在进行，请等它完成"), Title, boxes::Error);
                return;
            }
            if (!m_service->deleteBackup(m_pendingDelete))
                boxes::showInfoBox(QStringLiteral("无法删除这个备份，请检查文件权限"), Title, boxes::Error);
        },
        this);

    // Parented to the page widget, so it is destroyed along with the page.
    m_progressTimer = new QTimer(context.window.page(Page::Backups));
    m_progressTimer->setObjectName(QStringLiteral("备份进度时钟"));
    m_progressTimer->setInterval(ProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &BackupsFeature::showProgress);

    // The refreshed list arrives later through listReady and is drawn by showList.
    context.navigation.setPageAction(Page::Backups, [this] { m_service->refreshList(); });
}

void BackupsFeature::load()
{
    // A missing stored kind reads as Full, so exactly one button ends up checked.
    const BackupScope scope = backupsettings::readScope();
    m_page.full->setChecked(scope == BackupScope::Full);
    m_page.worldsOnly->setChecked(scope == BackupScope::WorldsOnly);
    // Blocks textChanged so that loading the stored value does not trigger storeKeep and write it
    // back.
    const QSignalBlocker block(m_page.keep);
    m_page.keep->setText(QString::number(backupsettings::readKeep()));
    m_service->refreshList();
}

void BackupsFeature::chooseScope(BackupScope scope)
{
    // The two buttons act as one choice: a click on the chosen one keeps it chosen.
    m_page.full->setChecked(scope == BackupScope::Full);
    m_page.worldsOnly->setChecked(scope == BackupScope::WorldsOnly);
    // Writes only on an actual change; clicking the already chosen button stores nothing.
    if (backupsettings::readScope() != scope)
        backupsettings::writeScope(scope);
}

void BackupsFeature::storeKeep()
{
    bool ok = false;
    const int keep = m_page.keep->text().toInt(&ok);
    // Text the validator lets through while typing, such as "0", parses to 0 and is skipped. Empty
    // text fails to parse.
    if (ok && keep >= 1 && keep != backupsettings::readKeep())
        backupsettings::writeKeep(keep);
}

void BackupsFeature::backUpNow()
{
    // The kind comes from the buttons, which chooseScope keeps in step with the stored setting.
    const BackupScope scope = m_page.worldsOnly->isChecked() ? BackupScope::WorldsOnly : BackupScope::Full;
    const QString refusal =
        m_service->startBackup(scope, QStringLiteral("手动备份"), backupsettings::readKeep());
    if (!refusal.isEmpty()) {
        boxes::showInfoBox(refusal, Title, boxes::Error);
        return;
    }
    // Set only after the service accepts the job; a refusal has already been shown in its own box.
    m_reportInBox = true;
}

void BackupsFeature::runScheduledBackup()
{
    const QString refusal = m_service->startBackup(backupsettings::readScope(), QStringLiteral("计划任务"),
                                                   backupsettings::readKeep());
    if (!refusal.isEmpty()) {
        m_runtime.print(launcherMessage(QStringLiteral(" 备份管理"), consolecolor::Problem,
                                        QStringLiteral("计划备份没有开始：") + refusal));
        return;
    }
    // A scheduled backup's result stays out of message boxes.
    m_reportInBox = false;
}

void BackupsFeature::onBackupFinished(const BackupOutcome& outcome)
{
    if (!m_reportInBox)
        return;
    // Cleared before showing, so one manual request produces at most one box.
    m_reportInBox = false;
    // A backup that skipped files gets the error icon even when it otherwise succeeded.
    boxes::showInfoBox(outcome.message, Title,
                       outcome.ok() && outcome.skipped.isEmpty() ? boxes::Success : boxes::Error);
}

QString BackupsFeature::selectedBackup() const
{
    const QList<QTreeWidgetItem*> selected = m_page.list->selectedItems();
    // Returns the archive file name stored by showList under Qt::UserRole, not the displayed time.
    // Returns an empty string when nothing is selected.
    return selected.isEmpty() ? QString()
                              : selected.first()->data(backuppage::TimeColumn, Qt::UserRole).toString();
}

void BackupsFeature::askToRestore()
{
    const QString name = selectedBackup();
    if (name.isEmpty()) {
        boxes::showInfoBox(QStringLiteral("请选择一个备份"), Title, boxes::SelectFirst);
        return;
    }
    // Refused before confirmation while the server runs; startRestore may still refuse again when
    // confirmed.
    if (m_runtime.isRunning()) {
        boxes::showInfoBox(QStringLiteral("服务器正在运行请先关闭"), Title, boxes::Error);
        return;
    }
    // Kept until the confirm action runs, since the box itself carries only text.
    m_pendingRestore = name;
    boxes::askConfirm(QStringLiteral("确定要恢复备份 ") + name +
                          QStringLiteral(" 吗？\r\n恢复前会先把当前的服务器文件自动备份为“恢复前自动备份”。"),
                      RestoreTitle);
}

void BackupsFeature::askToDelete()
{
    const QString name = selectedBackup();
    if (name.isEmpty()) {
        boxes::showInfoBox(QStringLiteral("请选择一个备份"), Title, boxes::SelectFirst);
        return;
    }
    m_pendingDelete = name;
    boxes::askConfirm(QStringLiteral("确定要删除备份 ") + name + QStringLiteral(" 吗？删除后无法找回。"),
                      DeleteTitle);
}

void BackupsFeature::showList(const QList<BackupInfo>& list)
{
    // The selection is remembered by file name across the rebuild. If that archive is gone from
    // the new list, nothing ends up selected.
    const QString selected = selectedBackup();
    m_page.list->clear();
    for (const BackupInfo& info : list) {
        // An archive without a record shows this note and "-" as its file count.
        const QString note = info.record ? info.record->note : QStringLiteral("不是本开服器写的备份");
        auto* item = new QTreeWidgetItem(QStringList{
            info.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), kindText(info.kind()),
            sizeText(info.bytes), info.record ? QString::number(info.record->fileCount) : QStringLiteral("-"),
            checkText(info), note});
        item->setData(backuppage::TimeColumn, Qt::UserRole, info.fileName);
        item->setToolTip(backuppage::TimeColumn, info.fileName);
        m_page.list->addTopLevelItem(item);
        if (info.fileName == selected)
            item->setSelected(true);
    }
}

void BackupsFeature::showBusy(bool busy)
{
    if (busy) {
        m_page.progress->setValue(0);
        m_progressTimer->start();
        // Called once right away so the display does not wait for the first 100 ms tick.
        showProgress();
        return;
    }
    m_progressTimer->stop();
    // When idle, the bar shows 100 and the plain format, dropping the last file name.
    m_page.progress->setValue(100);
    m_page.progress->setFormat(QStringLiteral("%p%"));
    m_page.status->setText(QStringLiteral("没有正在进行的备份或恢复"));
}

void BackupsFeature::showProgress()
{
    const std::shared_ptr<const BackupProgress> progress = m_service->progress();
    const QString file = progress->currentFile();
    m_page.progress->setValue(progress->percent());
    m_page.progress->setFormat(file.isEmpty() ? QStringLiteral("%p%") : QStringLiteral("%p%  ") + file);
    const QString status = file.isEmpty() ? QStringLiteral("正在准备…") : QStringLiteral("正在处理：") + file;
    // Skips setting identical text on every 100 ms tick.
    if (m_page.status->text() != status)
        m_page.status->setText(status);
}
