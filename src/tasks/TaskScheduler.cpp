#include "tasks/TaskScheduler.h"

#include "tasks/TaskFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool sameTasks(const QList<ScheduledTask>& a, const QList<ScheduledTask>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ScheduledTask& x, const ScheduledTask& y) {
                          return x.command == y.command && x.interval == y.interval && x.note == y.note;
                      });
}

} // namespace

TaskScheduler::FileStamp TaskScheduler::stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

TaskScheduler::TaskScheduler(Server server, QString taskFilePath, QString logFolder, QObject* parent)
    : QObject(parent), m_server(std::move(server)), m_filePath(std::move(taskFilePath)),
      m_log(std::move(logFolder))
{
}

void TaskScheduler::load()
{
    m_tasks = taskfile::load(m_filePath);
    m_changed = false;
    m_checkedStamp = stampOf(m_filePath);
    emit listChanged();
}

void TaskScheduler::addTask(const QString& command, const QString& interval, const QString& note)
{
    ScheduledTask task{command, interval, note, 0};
    task.secondsLeft = tasks::fullCountdown(task);
    m_tasks.append(task);
    m_changed = true;
    emit listChanged();
}

bool TaskScheduler::removeTask(int row)
{
    if (row < 0 || row >= m_tasks.size())
        return false;
    m_tasks.removeAt(row);
    m_changed = true;
    // The remaining tasks replace the file at once, in one atomic write: a launcher that ends before
    // the next tick has not lost them. With none left the file goes.
    if (m_tasks.isEmpty())
        QFile::remove(m_filePath);
    else
        saveIfChanged();
    emit listChanged();
    return true;
}

void TaskScheduler::setSecondsLeft(int row, qint64 seconds)
{
    if (row < 0 || row >= m_tasks.size())
        return;
    m_tasks[row].secondsLeft = seconds;
    emit countdownsChanged();
}

void TaskScheduler::tick(const QDateTime& now)
{
    saveIfChanged();
    if (m_logFailing)
        noteLogResult(m_log.retryPending());
    if (!m_server.isRunning())
        return;
    runDue(now);
    emit countdownsChanged();
}

// The file follows the list when the list changed, or when the file no longer holds it (deleted
// or damaged from outside: the tasks would otherwise be lost at exit). A file that holds the list
// is never rewritten, and is read again only when its size or time changed.
bool TaskScheduler::fileHoldsTheList()
{
    const FileStamp stamp = stampOf(m_filePath);
    if (stamp == m_checkedStamp)
        return true;
    if (!stamp.exists || !sameTasks(taskfile::load(m_filePath), m_tasks))
        return false;
    m_checkedStamp = stamp;
    return true;
}

void TaskScheduler::saveIfChanged()
{
    if (!m_changed && !m_tasks.isEmpty() && !fileHoldsTheList())
        m_changed = true;
    if (!m_changed)
        return;
    if (m_tasks.isEmpty()) {
        m_changed = false;
        return;
    }
    if (taskfile::save(m_filePath, m_tasks)) {
        m_changed = false;
        m_saveFailing = false;
        m_checkedStamp = stampOf(m_filePath);
        return;
    }
    // Kept as changed: the next tick tries again. Said once, not every second.
    if (!m_saveFailing)
        emit saveFailed(m_filePath);
    m_saveFailing = true;
}

void TaskScheduler::runDue(const QDateTime& now)
{
    for (ScheduledTask& task : m_tasks) {
        if (task.secondsLeft != 0) {
            --task.secondsLeft;
            continue;
        }
        task.secondsLeft = tasks::fullCountdown(task);
        noteLogResult(m_log.append(now, task.command, task.note));
        if (task.command == tasks::RestartCommand) {
            m_server.restart();
            return;
        }
        m_server.sendCommand(task.command);
    }
}

void TaskScheduler::noteLogResult(bool written)
{
    if (!written && !m_logFailing)
        emit logWriteFailed(m_log.pendingPath());
    else if (written && m_logFailing)
        emit logWriteRecovered();
    m_logFailing = !written;
}
