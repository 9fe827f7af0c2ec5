#pragma once

#include "downloads/DownloadEngine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <mutex>

// A download engine whose reports the test writes: the speeds, fractions and endings a real engine
// on a real network gives only by chance. Stop and delete may come from a worker thread; a task
// stopped and deleted then reports "stat" 1, as the real engine does.
class ScriptedEngine : public Engine {
public:
    struct Report {
        int answer = 1; // queryTaskInfoEx's result
        int stat = 2;
        QString fileName;
        float fraction = 0;
        qint32 speed = 0;
    };

    void setReport(int task, const Report& report)
    {
        std::lock_guard lock(m_mutex);
        m_reports[task] = report;
    }
    QStringList createdAddresses() const
    {
        std::lock_guard lock(m_mutex);
        return m_created;
    }
    int unInitCalls() const
    {
        std::lock_guard lock(m_mutex);
        return m_unInitCalls;
    }
    static TaskHandle handle(int task) { return reinterpret_cast<TaskHandle>(intptr_t(task)); }

    int init() override { return 1; }
    int unInit() override
    {
        std::lock_guard lock(m_mutex);
        return ++m_unInitCalls >= 3 ? 1 : 0; // as an engine still winding down
    }
    TaskHandle createTask(PackedRecord& params) override
    {
        std::lock_guard lock(m_mutex);
        m_created.append(params.text("szTaskUrl"));
        const int task = int(m_created.size());
        m_reports[task].fileName = params.text("szFilename");
        return handle(task);
    }
    int startTask(TaskHandle) override { return 1; }
    int queryTaskInfoEx(TaskHandle task, PackedRecord& info) override
    {
        std::lock_guard lock(m_mutex);
        const Report& r = m_reports[int(reinterpret_cast<intptr_t>(task))];
        if (r.answer == 0)
            return 0;
        info.setInt32("stat", r.stat);
        info.setText("szFilename", r.fileName);
        info.setFloat("fPercent", r.fraction);
        info.setInt32("nSpeed", r.speed);
        return 1;
    }
    int stopTask(TaskHandle) override { return 1; }
    int deleteTask(TaskHandle task) override
    {
        std::lock_guard lock(m_mutex);
        m_reports[int(reinterpret_cast<intptr_t>(task))].stat = 1;
        return 1;
    }

private:
    mutable std::mutex m_mutex;
    std::map<int, Report> m_reports;
    QStringList m_created;
    int m_unInitCalls = 0;
};
