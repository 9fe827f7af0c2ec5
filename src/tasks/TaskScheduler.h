#pragma once

#include "tasks/ScheduledTask.h"
#include "tasks/TaskLog.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>

// The scheduled tasks and their once-a-second runner. Holds the task list (the page shows it), keeps
// panel/task.ini in step with it, counts every task down while the server runs and, when a countdown
// has reached 0, logs the run and sends the command; "重启服务器" restarts the server instead and
// ends that tick, so the tasks below it are counted and run one tick later.
//
// A task of m minutes therefore first runs after m × 60 + 1 ticks of a running server, and then
// every m × 60 + 1 ticks. Countdowns pause while the server is stopped and are never stored.
class TaskScheduler : public QObject {
    Q_OBJECT

public:
    // What the scheduler needs of the server.
    struct Server {
        std::function<bool()> isRunning;
        std::function<bool(const QString&)> sendCommand;
        std::function<void()> restart;
    };

    TaskScheduler(Server server, QString taskFilePath, QString logFolder, QObject* parent = nullptr);

    const QList<ScheduledTask>& tasks() const { return m_tasks; }

    // Start-up: the list from the task file, each task from its full interval.
    void load();
    // A task the form has accepted; it is saved at the next tick.
    void addTask(const QString& command, const QString& interval, const QString& note);
    // Removes a task; the file holds the tasks left at once, and with none left it is removed (an
    // absent file loads as no tasks). False for a row that does not exist.
    bool removeTask(int row);

    // One tick of 时钟5: saves a changed list, then, while the server runs, counts down and runs.
    void tick(const QDateTime& now = QDateTime::currentDateTime());

    // Test hook: sets a task's countdown, so a test can bring a task to its run without waiting.
    void setSecondsLeft(int row, qint64 seconds);

    const TaskLog& log() const { return m_log; }

signals:
    // Tasks were added, removed or loaded.
    void listChanged();
    // A tick changed countdowns (or ran tasks).
    void countdownsChanged();
    // A run's log line could not be written; it waits and is written with the next one.
    void logWriteFailed(const QString& path);
    // The log is written again, with every line that waited.
    void logWriteRecovered();
    void saveFailed(const QString& path);

private:
    // What tells a file changed from outside without reading it.
    struct FileStamp {
        bool exists = false;
        qint64 size = -1;
        qint64 modifiedMs = -1;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& path);

    bool fileHoldsTheList();
    void saveIfChanged();
    void runDue(const QDateTime& now);
    void noteLogResult(bool written);

    Server m_server;
    QString m_filePath;
    TaskLog m_log;
    QList<ScheduledTask> m_tasks;
    bool m_changed = false;
    FileStamp m_checkedStamp; // of the file last seen holding the list
    bool m_saveFailing = false;
    bool m_logFailing = false;
};
