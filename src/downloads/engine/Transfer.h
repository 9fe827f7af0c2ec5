#pragma once

#include "downloads/engine/DiskWriter.h"
#include "downloads/engine/EngineFiles.h"
#include "downloads/engine/ResumeState.h"
#include "downloads/engine/TaskRecords.h"
#include "downloads/engine/Tuning.h"

#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace xl {

class Transfer;
using Clock = std::chrono::steady_clock;

// One connection's share of a download: the bytes [bufferStart, end) of the file, received into a
// batch buffer that the disk writer takes a quarter of a mebibyte at a time.
struct Segment {
    Transfer* owner = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool probe = false;       // the first request, which finds out whether the server takes ranges
    bool withRange = true;    // false for a plain GET of the whole file
    int64_t requestStart = 0; // the range asked for in the running request
    int64_t requestEnd = -1;  // exclusive; -1 = open-ended
    int64_t end = -1;         // where this segment stops writing (lowered when it is split)
    int64_t bufferStart = 0;  // file offset of buffer[0]
    std::vector<char> buffer;
    int64_t attemptStart = 0; // where the running attempt began
    // The furthest this segment ever got. A try counts as progress only beyond it: a server that
    // drops at the same byte after a start from scratch makes no progress, however much it sends.
    int64_t bestPos = 0;
    int64_t responseEnd = -1; // where the accepted response's bytes stop (a 206 may be shorter)
    bool abandoned = false;   // another connection took the download over; ended at the next tick
    bool checked = false;     // the response's status and range have been judged
    bool accepted = false;
    bool reachedEnd = false; // stopped by us at `end`, not a failure
    bool wrongRange = false;
    bool switchedToPlain = false;
    int failures = 0;
    Clock::time_point retryAt{};
    std::string contentRange, contentType, etag, lastModified; // of the response being received

    int64_t pos() const { return bufferStart + static_cast<int64_t>(buffer.size()); }
    bool running() const { return easy != nullptr; }
};

// One download task, driven by the engine thread only: requests, responses, NAME.td and NAME.cfg.
class Transfer {
public:
    Transfer(CURLM* multi, TaskRequest request, int maxConnections);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void start();
    // Ends every request, writes what was received and the resume record, closes the files.
    void pause();
    bool isActive() const;
    // Retries, splits, the periodic resume record: called after each round of the multi loop.
    void tick(Clock::time_point now);
    void onDone(Segment* segment, CURLcode result);
    TaskSnapshot snapshot() const;
    bool takeChanged();

    // Libcurl callbacks.
    static size_t onWrite(char* data, size_t size, size_t count, void* segment);
    static size_t onHeader(char* data, size_t size, size_t count, void* segment);

private:
    enum class Mode { Unknown, Ranged, Single };

    bool openFiles();
    void closeFiles();
    void loadResumeState();
    void startOver();
    void addProbe(int64_t from);
    void startRequest(Segment& segment);
    void endRequest(Segment& segment);
    bool acceptResponse(Segment& segment);
    size_t write(Segment& segment, const char* data, size_t size);
    bool flush(Segment& segment);
    bool collectWritten();
    bool reserveSpace();
    void takeOverAsSingle(Segment& segment, int64_t length);
    int allowedConnections(Clock::time_point now);
    void fillConnections(Clock::time_point now);
    void retryLater(Segment& segment, int failCode, bool stalled = false);
    void removeSegment(Segment* segment);
    void restartFromScratch();
    bool commit();
    void commitInBackground();
    void joinCommitter();
    void finishIfComplete();
    void fail(int failCode);
    void setStat(int stat);
    int64_t downloaded() const;

    CURLM* m_multi;
    TaskRequest m_request;
    int m_maxConnections;
    Tuning m_tuning;
    // Ranges help where each connection is held to a rate, and only cost on a pipe that one
    // connection already fills: the first connection's speed decides, once, before any split.
    bool m_connectionsChosen = false;
    int m_chosenConnections = 1;
    Clock::time_point m_rangedSince{};
    int64_t m_rangedFromBytes = 0;
    int m_stat = 0;
    int m_failCode = 0;
    bool m_changed = true;
    Mode m_mode = Mode::Unknown;
    std::string m_url;       // encoded address; the redirect's target once the first answer came
    std::string m_name;      // NAME of NAME.td and NAME.cfg
    std::string m_finalName; // the finished file's name
    files::Handle m_fd = files::kNoFile;
    std::unique_ptr<DiskWriter> m_writer;
    std::deque<DiskWriter::Written> m_queued; // handed to the writer, not yet reported written
    ResumeState m_state;
    std::vector<std::unique_ptr<Segment>> m_segments;
    bool m_restartPending = false;
    int m_restarts = 0;
    int m_fatal = 0; // a failure that no retry mends, found inside a callback
    bool m_writeFailed = false;
    Clock::time_point m_lastCommit{};
    // The periodic resume record is synced on a thread of its own so that the transfers never wait
    // for the disk; it is joined before anything else changes NAME.td or NAME.cfg.
    std::thread m_committer;
    std::atomic<bool> m_committing{false};
    std::atomic<bool> m_commitFailed{false};
    std::deque<std::pair<Clock::time_point, int64_t>> m_samples;
    int32_t m_speed = 0;
};

} // namespace xl
