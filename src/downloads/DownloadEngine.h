#pragma once

#include "downloads/PackedRecord.h"

#include <QLibrary>
#include <QString>

#include <mutex>

// The download engine as the launcher calls it: seven functions of a shared library, in the order
//   init; per download createTask, startTask, then queryTaskInfoEx about once a second until "stat"
//   reads 4 or 1; to cancel stopTask and, only when it returned 1, deleteTask; unInit at the end.
// A task is known by the opaque handle createTask returns.
class Engine {
public:
    using TaskHandle = void*;

    virtual ~Engine() = default;
    virtual int init() = 0;
    virtual int unInit() = 0; // 1 = uninitialised
    virtual TaskHandle createTask(PackedRecord& params) = 0;
    virtual int startTask(TaskHandle task) = 0;
    // Nonzero when `info` now describes the task; 0 for no report this time.
    virtual int queryTaskInfoEx(TaskHandle task, PackedRecord& info) = 0;
    virtual int stopTask(TaskHandle task) = 0;   // 1 = stopped
    virtual int deleteTask(TaskHandle task) = 0; // 1 = deleted
};

// The engine library in the run directory, bound by name at its first use. A library that cannot
// be loaded, or lacks a function, leaves the engine unavailable: every call then answers as a
// refusal (0, or no handle) instead of failing. May be called from several threads.
class DownloadEngine : public Engine {
public:
    explicit DownloadEngine(const QString& libraryPath);
    ~DownloadEngine() override;

    // Binds the functions if that has not been done; false when the library is unusable (a later
    // call tries again, so a library written out after a failure is picked up).
    bool available();
    // Uninitialises the engine and unloads the library; the next call binds it again.
    void unload();

    int init() override;
    int unInit() override;
    TaskHandle createTask(PackedRecord& params) override;
    int startTask(TaskHandle task) override;
    int queryTaskInfoEx(TaskHandle task, PackedRecord& info) override;
    int stopTask(TaskHandle task) override;
    int deleteTask(TaskHandle task) override;

private:
    struct Functions {
        int (*init)() = nullptr;
        int (*unInit)() = nullptr;
        void* (*createTask)(void*) = nullptr;
        int (*startTask)(void*) = nullptr;
        int (*queryTaskInfoEx)(void*, void*) = nullptr;
        int (*stopTask)(void*) = nullptr;
        int (*deleteTask)(void*) = nullptr;
    };
    // The bound functions, or nullptr while the library is unusable.
    const Functions* bound();

    std::mutex m_mutex;
    QLibrary m_library;
    Functions m_functions;
    bool m_bound = false;
};
