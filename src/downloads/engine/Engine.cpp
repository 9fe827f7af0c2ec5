/*
 * Implements the process-wide download engine: one thread drives every Transfer through a libcurl
 * multi handle, while callers on any thread touch only the task table under m_mutex. Callers queue
 * commands and wake the multi handle. The thread applies them, copies snapshots into the table and
 * signals m_commandDone. While the thread is down, start() only remembers ids, and stop or delete
 * act directly under the life-cycle lock.
 */
#include "downloads/engine/Engine.h"

#include "downloads/engine/EngineApi.h"

#include <chrono>

namespace xl {
namespace {

constexpr int kConnectionsPerTask = 5;
constexpr auto kStopWait = std::chrono::seconds(20);
constexpr auto kPublishInterval = std::chrono::milliseconds(100);

} // namespace

Engine& Engine::instance()
{
    // Never destroyed: a static destructor could run while a caller's thread still queries.
    static Engine* engine = new Engine();
    return *engine;
}

int Engine::init()
{
    std::lock_guard lifecycle(m_lifecycle);
    if (m_running)
        return 1;
    // Global setup runs once per process, even over several init and uninit cycles; the multi
    // handle below is likewise kept and reused.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (!m_multi)
        m_multi = curl_multi_init();
    if (!m_multi)
        return 0;
    {
        std::lock_guard lock(m_mutex);
        // A previous uninit() left this true, and the new thread reads it under m_mutex.
        m_quit = false;
    }
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return 1;
}

int Engine::uninit()
{
    std::lock_guard lifecycle(m_lifecycle);
    if (!m_running)
        return 1;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    curl_multi_wakeup(m_multi);
    m_thread.join();
    m_running = false;
    return 1;
}

uintptr_t Engine::create(const unsigned char* params)
{
    TaskRequest request = readTaskParams(params);
    std::lock_guard lock(m_mutex);
    // Ids count up from 1, so a handle is never null or reused; the entry starts as kStatCreated
    // with its file name, so a query before start already has a record.
    const uintptr_t id = ++m_nextId;
    Entry& entry = m_entries[id];
    entry.snapshot.stat = kStatCreated;
    entry.snapshot.fileName = request.fileName;
    entry.request = std::move(request);
    return id;
}

bool Engine::exists(uintptr_t id)
{
    std::lock_guard lock(m_mutex);
    return m_entries.count(id) != 0;
}

int Engine::start(uintptr_t id)
{
    std::lock_guard lifecycle(m_lifecycle);
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end() || it->second.deleted)
        return 0;
    // m_lifecycle is held, so uninit() cannot join the thread between this check and the queueing.
    if (m_running) {
        m_commands.push_back(std::make_shared<Command>(Command{CommandKind::Start, id}));
        curl_multi_wakeup(m_multi);
    } else {
        m_resumeAtInit.insert(id); // runs as soon as the engine is initialised
    }
    return 1;
}

int Engine::query(uintptr_t id, unsigned char* info)
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return 0;
    writeTaskInfo(it->second.snapshot, info);
    return 1;
}

int Engine::stop(uintptr_t id)
{
    if (!exists(id))
        return 0;
    return submitAndWait(CommandKind::Stop, id);
}

int Engine::remove(uintptr_t id)
{
    if (!exists(id))
        return 0;
    return submitAndWait(CommandKind::Delete, id);
}

// Returns once the transfer thread has closed the task's files, so that a caller may delete them.
int Engine::submitAndWait(CommandKind kind, uintptr_t id)
{
    std::lock_guard lifecycle(m_lifecycle);
    if (!m_running) {
        apply(kind, id);
        publish(true);
        return 1;
    }
    auto command = std::make_shared<Command>(Command{kind, id});
    std::unique_lock lock(m_mutex);
    m_commands.push_back(command);
    curl_multi_wakeup(m_multi);
    // Gives up after 20 seconds with 0; the command stays queued and is still applied later.
    return m_commandDone.wait_for(lock, kStopWait, [&] { return command->done; }) ? 1 : 0;
}

void Engine::apply(CommandKind kind, uintptr_t id)
{
    TaskRequest request;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(id);
        if (it == m_entries.end() || it->second.deleted)
            return;
        if (kind == CommandKind::Delete) {
            it->second.deleted = true;
            // The failed snapshot is set before the transfer is erased, and publish() skips
            // deleted entries, so the handle keeps reporting it.
            it->second.snapshot.stat = kStatFailed;
            it->second.snapshot.failCode = kFailDeleted;
            it->second.snapshot.speed = 0;
        }
        request = it->second.request;
    }
    auto found = m_transfers.find(id);
    switch (kind) {
    case CommandKind::Start:
        // A stopped task keeps its Transfer, so starting again resumes that object instead of
        // building a new one.
        if (found == m_transfers.end())
            found = m_transfers.emplace(id, std::make_unique<Transfer>(m_multi, request, kConnectionsPerTask))
                        .first;
        found->second->start();
        break;
    case CommandKind::Stop:
        m_resumeAtInit.erase(id);
        if (found != m_transfers.end())
            found->second->pause();
        break;
    case CommandKind::Delete:
        m_resumeAtInit.erase(id);
        if (found != m_transfers.end())
            m_transfers.erase(found); // its destructor ends the requests and closes the files
        break;
    }
}

void Engine::publish(bool all)
{
    std::vector<std::pair<uintptr_t, TaskSnapshot>> snapshots;
    for (auto& [id, transfer] : m_transfers) {
        if (transfer->takeChanged() || all)
            snapshots.emplace_back(id, transfer->snapshot());
    }
    std::lock_guard lock(m_mutex);
    for (auto& [id, snapshot] : snapshots) {
        auto it = m_entries.find(id);
        if (it != m_entries.end() && !it->second.deleted)
            it->second.snapshot = std::move(snapshot);
    }
}

void Engine::run()
{
    // Tasks paused at the last shutdown, or started while the engine was down, are started first.
    for (uintptr_t id : std::set<uintptr_t>(m_resumeAtInit))
        apply(CommandKind::Start, id);
    m_resumeAtInit.clear();
    auto lastPublish = Clock::now();
    for (;;) {
        std::vector<std::shared_ptr<Command>> commands;
        bool quit = false;
        {
            std::lock_guard lock(m_mutex);
            commands.swap(m_commands);
            quit = m_quit;
        }
        for (const auto& command : commands)
            apply(command->kind, command->id);
        // done is set only after publish(true), so a waiting stop or delete returns with the table
        // already showing the new state.
        if (!commands.empty()) {
            publish(true);
            std::lock_guard lock(m_mutex);
            for (const auto& command : commands)
                command->done = true;
            m_commandDone.notify_all();
        }
        // The quit check follows the commands, so a stop or delete queued just before uninit()
        // still completes.
        if (quit)
            break;

        int stillRunning = 0;
        curl_multi_perform(m_multi, &stillRunning);
        int queued = 0;
        // Each finished easy handle carries its Segment as private data; the result goes to the
        // segment's owning transfer.
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Segment* segment = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &segment);
            const CURLcode result = message->data.result;
            if (segment)
                segment->owner->onDone(segment, result);
        }
        const auto now = Clock::now();
        for (auto& [id, transfer] : m_transfers)
            transfer->tick(now);
        // Every 100 ms all snapshots are refreshed; in between, only transfers reporting a change
        // are copied.
        if (now - lastPublish >= kPublishInterval) {
            publish(true);
            lastPublish = now;
        } else {
            publish(false);
        }
        long timeout = -1;
        curl_multi_timeout(m_multi, &timeout);
        // The wait is capped at 100 ms so ticks and publishing go on when libcurl has no shorter
        // timer pending.
        if (timeout < 0 || timeout > 100)
            timeout = 100;
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(timeout), nullptr);
    }

    // Shutting down: running downloads keep their files and resume at the next XL_Init.
    for (auto& [id, transfer] : m_transfers) {
        // Only transfers still active are paused and remembered; a stopped one waits for a new
        // start.
        if (transfer->isActive()) {
            transfer->pause();
            m_resumeAtInit.insert(id);
        }
    }
    publish(true);
}

} // namespace xl
