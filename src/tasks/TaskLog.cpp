#include "tasks/TaskLog.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"

TaskLog::TaskLog(QString folder) : m_folder(std::move(folder)) {}

QString TaskLog::defaultFolder()
{
    return rundir::join(QStringLiteral("panel/task-logs"));
}

QString TaskLog::fileName(const QDate& date)
{
    return QStringLiteral("%1-%2-%3.txt").arg(date.year()).arg(date.month()).arg(date.day());
}

QString TaskLog::line(const QTime& time, const QString& command, const QString& note)
{
    return QStringLiteral("[%1-%2-%3] [执行指令：%4] [任务备注：%5]")
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second())
        .arg(command, note);
}

bool TaskLog::append(const QDateTime& when, const QString& command, const QString& note)
{
    m_pending.append({m_folder + QLatin1Char('/') + fileName(when.date()),
                      codepage::toGbkExtended(line(when.time(), command, note))});
    if (m_pending.size() > MaxPending)
        m_pending.remove(0, m_pending.size() - MaxPending);
    return retryPending();
}

bool TaskLog::retryPending()
{
    if (m_pending.isEmpty())
        return true;
    // The folder is made at start-up and every second by the workspace step; a log written between
    // the two (or after the user removed it) makes it here.
    makeFolders(m_folder);
    while (!m_pending.isEmpty()) {
        const Line& next = m_pending.first();
        if (!appendToFile(next.path, next.bytes, QByteArrayLiteral("\r\n")))
            return false;
        m_pending.removeFirst();
    }
    return true;
}
