#pragma once

#include <QString>

#include <algorithm>
#include <atomic>
#include <mutex>

// What a running backup or restore has done so far. The job's threads write it, the page reads it
// on its timer; nothing here waits.
class BackupProgress {
public:
    void addTotal(qint64 bytes) { m_total += bytes; }
    void addDone(qint64 bytes) { m_done += bytes; }
    qint64 total() const { return m_total.load(); }
    qint64 done() const { return m_done.load(); }
    // Percent of the work done, 0 to 100.
    int percent() const
    {
        const qint64 total = m_total.load();
        return total <= 0 ? 0 : int(std::clamp<qint64>(m_done.load() * 100 / total, 0, 100));
    }

    void setCurrentFile(const QString& name)
    {
        std::lock_guard lock(m_mutex);
        m_current = name;
    }
    QString currentFile() const
    {
        std::lock_guard lock(m_mutex);
        return m_current;
    }

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_done{0};
    mutable std::mutex m_mutex;
    QString m_current;
};
