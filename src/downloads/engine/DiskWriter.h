#pragma once

#include "downloads/engine/EngineFiles.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace xl {

// Writes a download's batches to its file on a thread of its own, so that the transfer thread goes
// on receiving while the disk works. A batch changes hands by move: the bytes are copied once, from
// libcurl's buffer into the batch, and never again before the kernel takes them. The queue is
// bounded; a disk slower than the network holds the sender back instead of filling the memory.
class DiskWriter {
public:
    struct Written {
        int64_t begin;
        int64_t end;
    };

    explicit DiskWriter(std::size_t maxQueuedBytes);
    ~DiskWriter();
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

    // Queues `batch` for the file `fd` at `offset` and hands back an empty buffer of the same
    // capacity in its place. Waits while the queue is full.
    void write(files::Handle fd, int64_t offset, std::vector<char>& batch);
    // Returns once every queued batch is written (or has failed).
    void drain();
    // Moves the ranges written since the last call into `out`. False once any write has failed.
    bool takeWritten(std::vector<Written>& out);
    // Bytes handed to write() and not yet taken by takeWritten().
    int64_t pendingBytes() const;

private:
    struct Job {
        files::Handle fd;
        int64_t offset;
        std::vector<char> bytes;
    };

    void run();

    const std::size_t m_maxQueuedBytes;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;    // the writer: a job arrived or it should end
    std::condition_variable m_settled; // the sender: room in the queue, or the queue ran dry
    std::deque<Job> m_jobs;
    std::vector<std::vector<char>> m_spare; // written buffers, kept for reuse
    std::vector<Written> m_written;
    std::size_t m_queuedBytes = 0;
    int64_t m_pendingBytes = 0;
    bool m_busy = false;
    bool m_failed = false;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace xl
