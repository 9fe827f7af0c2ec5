#pragma once

#include "downloads/engine/TaskRecords.h"
#include "downloads/engine/Transfer.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace xl {

// The engine behind the C functions: a table of tasks that any thread may query, and one transfer
// thread that runs every download through a libcurl multi handle (each task's disk writes go to a
// writer thread of the task, see DiskWriter). Callers never touch a Transfer:
// they queue commands for the thread and read the snapshots it publishes under the lock. While the
// thread is not running (before XL_Init, after XL_UnInit) the callers act on the transfers
// themselves, holding the life-cycle lock that XL_Init and XL_UnInit take.
class Engine {
public:
    static Engine& instance();

    int init();
    int uninit();
    uintptr_t create(const unsigned char* params);
    int start(uintptr_t id);
    int query(uintptr_t id, unsigned char* info);
    int stop(uintptr_t id);
    int remove(uintptr_t id);

private:
    enum class CommandKind { Start, Stop, Delete };
    struct Command {
        CommandKind kind;
        uintptr_t id;
        bool done = false;
    };
    struct Entry {
        TaskRequest request;
        TaskSnapshot snapshot;
        bool deleted = false;
    };

    Engine() = default;
    void run();
    void apply(CommandKind kind, uintptr_t id);
    void publish(bool all);
    int submitAndWait(CommandKind kind, uintptr_t id);
    bool exists(uintptr_t id);

    std::mutex m_lifecycle; // held by init, uninit and by callers acting while the thread is down
    bool m_running = false; // read and changed under m_lifecycle
    std::thread m_thread;
    CURLM* m_multi = nullptr;

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_commandDone;
    std::vector<std::shared_ptr<Command>> m_commands;
    bool m_quit = false;
    uintptr_t m_nextId = 0;
    std::map<uintptr_t, Entry> m_entries;

    // Touched by the transfer thread only, or under m_lifecycle while it is down.
    std::map<uintptr_t, std::unique_ptr<Transfer>> m_transfers;
    std::set<uintptr_t> m_resumeAtInit;
};

} // namespace xl
