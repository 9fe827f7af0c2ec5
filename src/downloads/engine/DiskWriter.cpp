/*
 * Runs one download's file writes on a thread started at the first write and fed by a bounded
 * queue. write() moves a batch in and swaps a recycled buffer back to the caller. run() writes
 * jobs one at a time outside the lock, recording each written range or the failure. takeWritten()
 * hands those ranges over, and m_settled wakes both blocked senders and drain().
 */
#include "downloads/engine/DiskWriter.h"

namespace xl {

DiskWriter::DiskWriter(std::size_t maxQueuedBytes) : m_maxQueuedBytes(maxQueuedBytes) {}

DiskWriter::~DiskWriter()
{
    {
        std::lock_guard lock(m_mutex);
        // run() ends only once the queue is empty, so batches still queued are written before the
        // join returns.
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void DiskWriter::write(files::Handle fd, int64_t offset, std::vector<char>& batch)
{
    if (batch.empty())
        return;
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); }); // a task that never receives needs no thread
    // The bound is checked before adding, so one batch can overshoot it: with 8 MiB allowed and 7
    // MiB queued, a 4 MiB batch brings 11 MiB. A failure also releases the wait.
    m_settled.wait(lock, [&] { return m_queuedBytes < m_maxQueuedBytes || m_failed; });
    const std::size_t capacity = batch.capacity();
    m_queuedBytes += batch.size();
    m_pendingBytes += static_cast<int64_t>(batch.size());
    m_jobs.push_back({fd, offset, std::move(batch)});
    if (!m_spare.empty()) {
        batch = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        batch = std::vector<char>();
    }
    batch.clear();
    batch.reserve(capacity);
    lock.unlock();
    m_wake.notify_one();
}

void DiskWriter::drain()
{
    std::unique_lock lock(m_mutex);
    m_settled.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
}

bool DiskWriter::takeWritten(std::vector<Written>& out)
{
    std::lock_guard lock(m_mutex);
    for (const Written& range : m_written) {
        m_pendingBytes -= range.end - range.begin;
        out.push_back(range);
    }
    m_written.clear();
    return !m_failed;
}

int64_t DiskWriter::pendingBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingBytes;
}

void DiskWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return !m_jobs.empty() || m_quit; });
        if (m_jobs.empty())
            return; // asked to end with nothing left to write
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // m_busy keeps drain() waiting while the popped job is written outside the lock.
        m_busy = true;
        const bool failedBefore = m_failed; // after one failure the rest is not written either
        lock.unlock();
        const bool ok =
            !failedBefore && files::writeAt(job.fd, job.bytes.data(), job.bytes.size(), job.offset);
        lock.lock();
        m_busy = false;
        m_queuedBytes -= job.bytes.size();
        if (ok)
            m_written.push_back({job.offset, job.offset + static_cast<int64_t>(job.bytes.size())});
        else {
            m_failed = true;
            // A failed range never reaches m_written, so it leaves the pending count here instead.
            m_pendingBytes -= static_cast<int64_t>(job.bytes.size());
        }
        if (m_spare.size() < 4)
            m_spare.push_back(std::move(job.bytes));
        m_settled.notify_all();
    }
}

} // namespace xl
