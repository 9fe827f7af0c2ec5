#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The daily log of task runs: panel/task-logs/<year>-<month>-<day>.txt (no leading zeros), one line
// per run, "[9-5-3] [执行指令：say hi] [任务备注：]", lines separated by "\r\n" with none after the
// last, GBK. Lines are appended, never rewritten: a day's log is never read back.
//
// A line that cannot be written (a full disk, a read-only folder) is kept and written before the next
// one, at the next run or the next retry, so the log keeps every run in order once writing works again.
class TaskLog {
public:
    // Past this many waiting lines the oldest are given up: a log that never becomes writable must
    // not grow the launcher's memory without end.
    static constexpr qsizetype MaxPending = 10000;

    explicit TaskLog(QString folder);

    static QString defaultFolder();
    static QString fileName(const QDate& date);
    static QString line(const QTime& time, const QString& command, const QString& note);

    // Appends the run's line to its day's file. False when a line (this one or an earlier one) is
    // still waiting.
    bool append(const QDateTime& when, const QString& command, const QString& note);
    // Writes the waiting lines; false when some still wait.
    bool retryPending();

    qsizetype pendingCount() const { return m_pending.size(); }
    // The file of the first waiting line, for the message that says so.
    QString pendingPath() const { return m_pending.isEmpty() ? QString() : m_pending.first().path; }

private:
    struct Line {
        QString path;
        QByteArray bytes;
    };

    QString m_folder;
    QList<Line> m_pending;
};
