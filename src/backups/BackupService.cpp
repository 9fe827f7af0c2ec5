/*
 * Runs one backup or restore at a time from the user-interface thread. A backup stores its scope,
 * note and keep and asks ServerSave to begin; on copyAllowed, copy runs runBackup in the
 * background. finishBackup then ends the save, reports and refreshes the list. A restore runs
 * prepareRestore in the background; finishRestore checks again that the server is stopped before
 * swapInRestore, removing staging or leftover folders in the background. m_busy guards both kinds,
 * and m_progress is replaced for each job and shared with its background work.
 */
#include "backups/BackupService.h"

#include "backups/BackupProgress.h"
#include "backups/ServerSave.h"
#include "console/ConsoleLine.h"
#include "platform/ThreadPriority.h"
#include "server/ServerRuntime.h"
#include "threads/BackgroundJob.h"

#include <QFile>
#include <QFileInfo>

using namespace backups;

namespace {

const QString Tag = QStringLiteral(" 备份管理");

} // namespace

BackupService::BackupService(ServerRuntime& runtime, QString serverFolder, QString backupFolder,
                             QObject* parent)
    : QObject(parent), m_runtime(runtime), m_serverFolder(std::move(serverFolder)),
      m_backupFolder(std::move(backupFolder)), m_progress(std::make_shared<BackupProgress>())
{
    // ServerSave is a child of this object; copyAllowed is the only path into copy.
    m_save = new ServerSave(runtime, this);
    connect(m_save, &ServerSave::copyAllowed, this, &BackupService::copy);
}

BackupService::~BackupService()
{
    // A job still running is joined by its relay, a child of this object; its result is dropped. The
    // server must not be left with saving off.
    m_save->end();
}

void BackupService::say(const QString& message, bool problem)
{
    m_runtime.print(launcherMessage(Tag, problem ? consolecolor::Problem : consolecolor::Launcher, message));
}

void BackupService::setBusy(bool busy)
{
    // busyChanged is emitted only on a real change.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

QString BackupService::startBackup(BackupScope scope, const QString& note, int keep)
{
    if (m_busy)
        return QStringLiteral("已有备份或恢复正在进行，请等它完成");
    m_scope = scope;
    m_note = note;
    m_keep = keep;
    // A new progress object per job; a reader still holding the old one through its shared pointer
    // keeps it alive.
    m_progress = std::make_shared<BackupProgress>();
    setBusy(true);
    if (m_runtime.isRunning())
        say(QStringLiteral("开始备份（%1），先让服务器保存存档").arg(scopeText(scope)));
    // begin is called whether or not the server runs; the copy starts only when copyAllowed
    // arrives.
    m_save->begin();
    return {};
}

void BackupService::copy(const QString& saveNote)
{
    if (!saveNote.isEmpty())
        say(saveNote, saveNote != QStringLiteral("服务器已保存"));
    BackupRequest request;
    request.serverFolder = m_serverFolder;
    request.backupFolder = m_backupFolder;
    request.kind = m_scope == BackupScope::Full ? BackupKind::Full : BackupKind::WorldsOnly;
    request.scope = m_scope;
    request.note = m_note;
    // A save note beginning with the waiting text adds a save-timeout remark to the backup's note,
    // joined to any user note with "；".
    if (saveNote.startsWith(QStringLiteral("等待")))
        request.note +=
            (request.note.isEmpty() ? QString() : QStringLiteral("；")) + QStringLiteral("保存等待超时");
    request.time = QDateTime::currentDateTime();
    request.keep = m_keep;
    request.options = m_options;
    // The request and the progress pointer are captured by value, so the background work reads no
    // member of this object.
    std::shared_ptr<BackupProgress> progress = m_progress;
    threads::runInBackground(
        this,
        [request, progress] {
            lowerCurrentThreadPriority();
            return runBackup(request, *progress);
        },
        [this](BackupOutcome outcome) { finishBackup(std::move(outcome)); });
}

void BackupService::finishBackup(BackupOutcome outcome)
{
    // Saving is ended before reporting, on failure too. The console gets only the first line,
    // marked as a problem when the backup failed or is incomplete.
    m_save->end();
    say(outcome.message.section(QStringLiteral("\r\n"), 0, 0), !outcome.ok() || !outcome.skipped.isEmpty());
    setBusy(false);
    emit backupFinished(outcome);
    refreshList();
}

QString BackupService::startRestore(const QString& fileName)
{
    if (m_busy)
        return QStringLiteral("已有备份或恢复正在进行，请等它完成");
    // A server that is gathering its launch counts as running.
    if (m_runtime.isRunning() || m_runtime.isLaunchGathering())
        return QStringLiteral("服务器正在运行请先关闭");
    const QString archive = m_backupFolder + QLatin1Char('/') + fileName;
    // A name containing "/" is refused so the path stays directly in the backup folder.
    if (fileName.contains(QLatin1Char('/')) || !QFileInfo(archive).isFile())
        return QStringLiteral("找不到这个备份文件");
    m_progress = std::make_shared<BackupProgress>();
    setBusy(true);
    say(QStringLiteral("开始恢复备份 ") + fileName);
    std::shared_ptr<BackupProgress> progress = m_progress;
    const QString server = m_serverFolder;
    const QString backups = m_backupFolder;
    threads::runInBackground(
        this,
        [archive, server, backups, progress] { return prepareRestore(archive, server, backups, *progress); },
        [this](const RestorePlan& plan) { finishRestore(plan); });
    return {};
}

void BackupService::finishRestore(const RestorePlan& plan)
{
    // Shared ending: console line, busy off, signal, then a fresh list.
    auto done = [this](bool ok, const QString& message) {
        say(message.section(QStringLiteral("\r\n"), 0, 0), !ok);
        setBusy(false);
        emit restoreFinished(ok, message);
        refreshList();
    };
    if (!plan.ok()) {
        done(false, plan.refusal);
        return;
    }
    // Folders are removed off the user-interface thread and the result is ignored.
    auto removeLater = [this](const QString& folder) {
        if (!folder.isEmpty())
            threads::runInBackground(
                this, [folder] { return removeFolder(folder); }, [](bool) {});
    };
    // The server may have been started while the files were extracted; a running server's folder is
    // never swapped.
    if (m_runtime.isRunning() || m_runtime.isLaunchGathering()) {
        removeLater(plan.stagingFolder);
        done(false, QStringLiteral("恢复时服务器被开启，恢复已取消，服务器文件没有改动"));
        return;
    }
    QString leftover;
    // The swap itself runs on this thread, right after the running check, using renames only.
    const QString failure = swapInRestore(plan, m_serverFolder, &leftover);
    if (!failure.isEmpty()) {
        removeLater(plan.stagingFolder);
        done(false, failure);
        return;
    }
    removeLater(leftover);
    QString message = QStringLiteral("恢复完成");
    // The file name is empty when nothing needed a pre-restore backup.
    if (!plan.preRestore.fileName.isEmpty())
        message += QStringLiteral("，恢复前的文件已备份为 ") + plan.preRestore.fileName;
    done(true, message);
}

void BackupService::refreshList()
{
    const QString folder = m_backupFolder;
    threads::runInBackground(
        this, [folder] { return listBackups(folder); },
        [this](const QList<BackupInfo>& list) { emit listReady(list); });
}

bool BackupService::deleteBackup(const QString& fileName)
{
    // Empty names and names with "/" are refused; otherwise the list is refreshed whether or not
    // the removal worked.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return false;
    const bool removed = QFile::remove(m_backupFolder + QLatin1Char('/') + fileName);
    refreshList();
    return removed;
}
