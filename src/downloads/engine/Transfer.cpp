#include "downloads/engine/Transfer.h"

#include "downloads/engine/EngineApi.h"
#include "downloads/engine/EngineFiles.h"
#include "downloads/engine/SafeName.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace xl {
namespace {

// Pieces of libcurl's 64 KiB reads are gathered into one write of 256 KiB. Both sizes are kept
// small on purpose: the kernel's copy into the page cache then reads bytes still in the processor's
// cache. With 512 KiB reads and 1 MiB batches the same download took twice the CPU time.
constexpr long kReceiveBufferBytes = 64 * 1024;
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr int64_t kMinPieceBytes = 512 * 1024;    // a segment is never split below this
constexpr std::size_t kMaxQueuedBytes = 16 << 20; // received, waiting for the disk
constexpr int kMaxFailures = 5;                   // failed tries of one segment without progress
constexpr int kMaxRestarts = 3;                   // times the remote file may change under us
// One connection that carries this much within kChoiceTime fills the pipe on its own (a loopback
// or a fast local link); more connections would only share its processor and memory bandwidth.
constexpr int64_t kFastPipeBytes = 16 << 20;
constexpr auto kChoiceTime = std::chrono::milliseconds(250);
constexpr auto kFirstLook = std::chrono::milliseconds(100);
constexpr auto kCommitInterval = std::chrono::seconds(1);
constexpr auto kSpeedWindow = std::chrono::seconds(2);

// Percent-encodes what libcurl would otherwise send raw: spaces, control bytes and non-ASCII.
std::string encodedAddress(const std::string& address)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : address) {
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool isHttpAddress(const std::string& address)
{
    CURLU* url = curl_url();
    bool ok = curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    ok = ok && curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
         curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    ok = ok && (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) && host[0] != 0;
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(url);
    return ok;
}

bool startsWithNoCase(const char* data, std::size_t size, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return size >= n && strncasecmp(data, prefix, n) == 0;
}

std::string headerValue(const char* data, std::size_t size, std::size_t nameLength)
{
    std::string value(data + nameLength, size - nameLength);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    const std::size_t first = value.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : value.substr(first);
}

struct ContentRange {
    int64_t first = -1, last = -1, total = -1;
};

// "bytes 100-199/1000"; a '*' total or anything malformed gives nothing.
bool parseContentRange(const std::string& text, ContentRange& out)
{
    if (text.rfind("bytes ", 0) != 0)
        return false;
    const char* p = text.data() + 6;
    const char* end = text.data() + text.size();
    auto number = [&](int64_t& value, char stop) {
        auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc() || value < 0 || (stop && (next == end || *next != stop)))
            return false;
        p = next + (stop ? 1 : 0);
        return true;
    };
    return number(out.first, '-') && number(out.last, '/') && number(out.total, 0) && p == end &&
           out.first <= out.last && out.last < out.total;
}

bool isWebPage(const std::string& contentType)
{
    return startsWithNoCase(contentType.data(), contentType.size(), "text/html");
}

bool namesWebPage(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = fileName.substr(dot + 1);
    return strcasecmp(extension.c_str(), "html") == 0 || strcasecmp(extension.c_str(), "htm") == 0;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace

Transfer::Transfer(CURLM* multi, TaskRequest request, int maxConnections)
    : m_multi(multi), m_request(std::move(request)), m_maxConnections(std::clamp(maxConnections, 1, 5)),
      m_writer(std::make_unique<DiskWriter>(kMaxQueuedBytes))
{
    m_name = m_request.fileName;
}

Transfer::~Transfer()
{
    pause();
    joinCommitter();
}

void Transfer::setStat(int stat)
{
    if (m_stat != stat) {
        m_stat = stat;
        m_changed = true;
    }
}

bool Transfer::takeChanged()
{
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

bool Transfer::isActive() const
{
    return m_stat == kStatConnecting || m_stat == kStatDownloading;
}

void Transfer::start()
{
    if (isActive() || m_stat == kStatFinished || m_stat == kStatFailed)
        return;
    m_tuning = Tuning::fromEnvironment();
    m_connectionsChosen = false;
    m_fatal = 0;
    m_commitFailed = false;
    m_writeFailed = false;
    m_restartPending = false;
    m_url = encodedAddress(m_request.address);
    if (!isHttpAddress(m_url)) {
        fail(kFailBadAddress);
        return;
    }
    if (!openFiles()) {
        fail(kFailFileSystem);
        return;
    }
    setStat(kStatConnecting);
    loadResumeState();
    m_lastCommit = Clock::now();
    const auto gaps = m_state.done.gaps(m_state.total);
    if (m_state.total >= 0 && gaps.empty()) {
        finishIfComplete();
        return;
    }
    addProbe(m_state.total >= 0 ? gaps.front().begin : 0);
}

bool Transfer::openFiles()
{
    std::error_code error;
    // Read as UTF-8 on every system (Windows would take a narrow path in its ANSI code page).
    const std::filesystem::path folder(
        std::u8string(m_request.saveFolder.begin(), m_request.saveFolder.end()));
    std::filesystem::create_directories(folder, error);
    if (m_request.saveFolder.empty() || !std::filesystem::is_directory(folder, error))
        return false;
    // Another task (of this process or another) writing the same NAME.td holds its lock; this task
    // then works under the next numbered name instead of mixing its bytes into that file.
    for (int n = 0; n < 1000; ++n) {
        const std::string name = n == 0 ? m_request.fileName : numberedName(m_request.fileName, n);
        const std::string path = joinPath(m_request.saveFolder, name + ".td");
        files::Handle file = files::kNoFile;
        const files::OpenResult opened = files::openLocked(path, &file);
        if (opened == files::OpenResult::Skip)
            continue; // a link, a folder or another writer's lock in the way
        if (opened == files::OpenResult::Failed)
            return false;
        m_fd = file;
        if (m_name != name)
            m_changed = true;
        m_name = name;
        return true;
    }
    return false;
}

void Transfer::closeFiles()
{
    m_writer->drain(); // nothing may still be on its way into the file
    collectWritten();
    files::close(m_fd);
    m_fd = files::kNoFile;
}

void Transfer::loadResumeState()
{
    const std::string cfgPath = joinPath(m_request.saveFolder, m_name + ".cfg");
    if (m_request.resume) {
        const auto text = files::readSmallFile(cfgPath, 16 << 20);
        auto state = text ? ResumeState::parse(*text) : std::nullopt;
        // The record must describe this address, and NAME.td must still hold every byte it claims.
        if (state && state->address == m_request.address && files::sizeOf(m_fd) >= state->done.maxEnd()) {
            m_state = std::move(*state);
            return;
        }
    }
    startOver();
}

void Transfer::startOver()
{
    joinCommitter(); // a record still being written would claim bytes about to be dropped
    m_writer->drain();
    std::vector<DiskWriter::Written> dropped;
    if (!m_writer->takeWritten(dropped))
        m_writeFailed = true;
    m_queued.clear();
    m_state = ResumeState();
    m_state.address = m_request.address;
    if (m_fd != files::kNoFile && !files::truncateToZero(m_fd))
        m_writeFailed = true;
}

void Transfer::addProbe(int64_t from)
{
    m_mode = Mode::Unknown;
    auto segment = std::make_unique<Segment>();
    segment->owner = this;
    segment->probe = true;
    segment->bufferStart = from;
    segment->end = -1;
    Segment& added = *segment;
    m_segments.push_back(std::move(segment));
    startRequest(added);
}

void Transfer::startRequest(Segment& s)
{
    s.requestStart = s.pos();
    s.requestEnd = s.end;
    s.attemptStart = s.pos();
    s.bestPos = std::max(s.bestPos, s.pos());
    s.responseEnd = -1;
    s.checked = s.accepted = s.reachedEnd = s.wrongRange = false;
    s.contentRange.clear();
    s.contentType.clear();
    s.etag.clear();
    s.lastModified.clear();
    s.buffer.reserve(kBatchBytes + kReceiveBufferBytes);

    CURL* easy = curl_easy_init();
    if (!easy) {
        retryLater(s, kFailNetwork);
        return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &s);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    // A connection that crawls below the floor for a minute is given up and tried again.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, m_tuning.lowSpeedBytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, m_tuning.lowSpeedSeconds);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "VelkManager-Engine/1.0");
    if (!m_request.referer.empty())
        curl_easy_setopt(easy, CURLOPT_REFERER, m_request.referer.c_str());
    if (!m_request.cookies.empty())
        curl_easy_setopt(easy, CURLOPT_COOKIE, m_request.cookies.c_str());
    if (s.withRange) {
        std::string range = std::to_string(s.requestStart) + "-";
        if (s.requestEnd >= 0)
            range += std::to_string(s.requestEnd - 1);
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str()); // libcurl copies the text
        // With a validator the server answers a changed file with the whole new file (200), never
        // with a range of it that would be spliced onto the old bytes.
        const bool strongTag = !m_state.etag.empty() && m_state.etag.rfind("W/", 0) != 0;
        const std::string validator = strongTag ? m_state.etag : m_state.lastModified;
        if (!validator.empty()) {
            s.headers = curl_slist_append(nullptr, ("If-Range: " + validator).c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, s.headers);
        }
    }
    s.easy = easy;
    if (curl_multi_add_handle(m_multi, easy) != CURLM_OK) {
        endRequest(s);
        retryLater(s, kFailNetwork);
    }
}

void Transfer::endRequest(Segment& s)
{
    if (s.easy) {
        curl_multi_remove_handle(m_multi, s.easy);
        curl_easy_cleanup(s.easy);
        s.easy = nullptr;
    }
    curl_slist_free_all(s.headers);
    s.headers = nullptr;
}

size_t Transfer::onHeader(char* data, size_t size, size_t count, void* userData)
{
    auto& s = *static_cast<Segment*>(userData);
    const std::size_t n = size * count;
    if (startsWithNoCase(data, n, "HTTP/")) {
        // Each response of a redirect chain starts afresh.
        s.contentRange.clear();
        s.contentType.clear();
        s.etag.clear();
        s.lastModified.clear();
    } else if (startsWithNoCase(data, n, "content-range:")) {
        s.contentRange = headerValue(data, n, 14);
    } else if (startsWithNoCase(data, n, "content-type:")) {
        s.contentType = headerValue(data, n, 13);
    } else if (startsWithNoCase(data, n, "etag:")) {
        s.etag = headerValue(data, n, 5);
    } else if (startsWithNoCase(data, n, "last-modified:")) {
        s.lastModified = headerValue(data, n, 14);
    }
    return n;
}

size_t Transfer::onWrite(char* data, size_t size, size_t count, void* userData)
{
    auto& s = *static_cast<Segment*>(userData);
    if (s.abandoned)
        return 0;
    return s.owner->write(s, data, size * count);
}

size_t Transfer::write(Segment& s, const char* data, size_t size)
{
    if (!s.checked) {
        s.checked = true;
        s.accepted = acceptResponse(s);
    }
    if (!s.accepted)
        return 0; // ends the transfer; nothing of this response reaches the file
    setStat(kStatDownloading);
    size_t take = size;
    if (s.end >= 0 && s.pos() + static_cast<int64_t>(take) >= s.end) {
        take = static_cast<size_t>(std::max<int64_t>(0, s.end - s.pos()));
        s.reachedEnd = true;
    }
    s.buffer.insert(s.buffer.end(), data, data + take);
    if (s.buffer.size() >= kBatchBytes && !flush(s))
        return 0;
    if (s.reachedEnd && take < size)
        return take; // the rest belongs to another segment: stop here
    return size;
}

bool Transfer::flush(Segment& s)
{
    if (s.buffer.empty())
        return true;
    if (m_fd == files::kNoFile || m_writeFailed) {
        m_writeFailed = true;
        return false;
    }
    const int64_t next = s.pos();
    m_queued.push_back({s.bufferStart, next});
    m_writer->write(m_fd, s.bufferStart, s.buffer);
    s.bufferStart = next;
    return true;
}

// What the disk writer has finished becomes part of the record; a record never claims bytes that
// are still queued.
bool Transfer::collectWritten()
{
    std::vector<DiskWriter::Written> written;
    const bool ok = m_writer->takeWritten(written);
    for (const DiskWriter::Written& range : written) {
        m_state.done.add(range.begin, range.end);
        if (!m_queued.empty())
            m_queued.pop_front(); // the writer works through its queue in order
    }
    if (!ok)
        m_writeFailed = true;
    return ok;
}

// Claims the whole size at once: the file lies in one piece, and a full disk shows before the
// download instead of at its end. The size itself stays: it tells how far the bytes reached.
bool Transfer::reserveSpace()
{
    if (m_fd == files::kNoFile || m_state.total <= 0)
        return true;
    return files::reserveSpace(m_fd, m_state.total);
}

// A 200 to a later range: the server does not do ranges (or the file changed and If-Range said so).
// The answer holds the whole file, so this connection carries on with it from the start, alone.
void Transfer::takeOverAsSingle(Segment& s, int64_t length)
{
    for (auto& other : m_segments) {
        if (other.get() == &s)
            continue;
        other->abandoned = true; // its requests end at the next tick, outside libcurl's callbacks
        other->accepted = false;
        other->buffer.clear();
    }
    startOver();
    m_mode = Mode::Single;
    m_state.total = length;
    m_state.etag = s.etag;
    m_state.lastModified = s.lastModified;
    s.probe = false;
    s.bufferStart = 0;
    s.buffer.clear();
    s.requestStart = s.attemptStart = 0;
    s.end = m_state.total;
}

bool Transfer::acceptResponse(Segment& s)
{
    long code = 0;
    curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &code);
    const bool tagChanged = !m_state.etag.empty() && !s.etag.empty() && s.etag != m_state.etag;
    const bool dateChanged = m_state.etag.empty() && !m_state.lastModified.empty() &&
                             !s.lastModified.empty() && s.lastModified != m_state.lastModified;
    if (code == 206 && s.withRange) {
        // A server may send less than asked for (RFC 9110, 14.2): what it sends is kept and the rest
        // asked for again. It may not send anything else.
        ContentRange range;
        const bool rangeOk = parseContentRange(s.contentRange, range) && range.first == s.requestStart &&
                             (s.requestEnd < 0 || range.last <= s.requestEnd - 1);
        if (!rangeOk) {
            s.wrongRange = true;
            return false;
        }
        if ((m_state.total >= 0 && range.total != m_state.total) || tagChanged || dateChanged) {
            m_restartPending = true; // the file changed since its first bytes were written
            return false;
        }
        s.responseEnd = range.last + 1;
        if (m_mode == Mode::Unknown) {
            m_mode = Mode::Ranged;
            s.probe = false;
            m_rangedSince = Clock::now();
            m_rangedFromBytes = downloaded();
            const bool newTotal = m_state.total != range.total;
            m_state.total = range.total;
            if (newTotal && !reserveSpace()) {
                m_fatal = kFailFileSystem;
                return false;
            }
            if (m_state.etag.empty() && m_state.lastModified.empty()) {
                m_state.etag = s.etag;
                m_state.lastModified = s.lastModified;
            }
            // The probe asked for everything from its start; it keeps only the gap it starts in.
            for (const auto& gap : m_state.done.gaps(m_state.total)) {
                if (gap.begin <= s.requestStart && s.requestStart < gap.end) {
                    s.end = gap.end;
                    break;
                }
            }
        }
        return true;
    }
    if (code == 200) {
        if (isWebPage(s.contentType) && !namesWebPage(m_request.fileName)) {
            m_fatal = kFailNotTheFile; // an error or login page, sent with 200 in place of the file
            return false;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        const int64_t total = length >= 0 ? static_cast<int64_t>(length) : -1;
        if (!s.probe || m_mode != Mode::Unknown) {
            if (++m_restarts > kMaxRestarts) {
                m_fatal = kFailUnstable;
                return false;
            }
            takeOverAsSingle(s, total);
            if (!reserveSpace()) {
                m_fatal = kFailFileSystem;
                return false;
            }
            return true;
        }
        // The whole file follows: the server takes no ranges, or it changed since the record.
        startOver();
        m_mode = Mode::Single;
        m_state.total = total;
        m_state.etag = s.etag;
        m_state.lastModified = s.lastModified;
        s.bufferStart = 0;
        s.buffer.clear();
        s.requestStart = s.attemptStart = 0;
        s.end = m_state.total;
        if (!reserveSpace()) {
            m_fatal = kFailFileSystem;
            return false;
        }
        return true;
    }
    if (code == 416 && s.probe) {
        if (m_state.done.size() == 0) {
            s.withRange = false; // an empty file has no range to give: ask for it whole
            s.switchedToPlain = true;
        } else
            m_restartPending = true;
        return false;
    }
    if (code >= 400 && code < 500 && code != 408 && code != 429)
        m_fatal = kFailHttpStatus;
    return false;
}

void Transfer::onDone(Segment* s, CURLcode result)
{
    if (s->abandoned) {
        endRequest(*s);
        removeSegment(s);
        finishIfComplete();
        return;
    }
    if (result == CURLE_OK && !s->checked && s->easy) {
        // A response without a body (an empty file) is judged here.
        s->checked = true;
        s->accepted = acceptResponse(*s);
    }
    endRequest(*s);
    if (s->accepted && !flush(*s))
        m_writeFailed = true;
    if (m_writeFailed) {
        fail(kFailFileSystem);
        return;
    }
    if (result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_TOO_MANY_REDIRECTS ||
        result == CURLE_URL_MALFORMAT)
        m_fatal = kFailBadAddress; // a redirect elsewhere than http or https: no retry mends it
    if (m_fatal) {
        fail(m_fatal);
        return;
    }
    if (m_restartPending) {
        restartFromScratch();
        return;
    }
    const bool ok = s->accepted && (result == CURLE_OK || (result == CURLE_WRITE_ERROR && s->reachedEnd));
    if (ok && m_mode == Mode::Single && m_state.total < 0)
        m_state.total = s->pos(); // a response of unknown length ended cleanly
    if (ok && (s->end < 0 || s->pos() >= s->end)) {
        removeSegment(s);
        finishIfComplete();
        return;
    }
    if (ok && result == CURLE_OK && s->responseEnd >= 0 && s->pos() == s->responseEnd) {
        startRequest(*s); // a shorter 206, received whole: the rest is asked for at once
        return;
    }
    if (s->switchedToPlain) {
        s->switchedToPlain = false;
        startRequest(*s); // a 416 turned this probe into a plain request: no failure
        return;
    }
    // A connection held below the speed floor counts as a failed try, whatever trickled through.
    retryLater(*s, s->wrongRange ? kFailWrongRange : kFailNetwork, result == CURLE_OPERATION_TIMEDOUT);
}

void Transfer::retryLater(Segment& s, int failCode, bool stalled)
{
    const bool progressed = !stalled && s.pos() > s.bestPos;
    s.bestPos = std::max(s.bestPos, s.pos());
    s.failures = progressed ? 1 : s.failures + 1;
    if (s.failures > kMaxFailures) {
        fail(failCode);
        return;
    }
    if (m_mode != Mode::Ranged) {
        // A single stream resumes through a new probe from its end; a server without ranges then
        // sends the whole file again and the download starts over.
        if (m_state.total < 0) {
            startOver();
            s.bufferStart = 0;
            s.buffer.clear();
        }
        m_mode = Mode::Unknown;
        s.probe = true;
        s.withRange = true;
        s.end = -1;
    }
    // Each failure in a row doubles the pause: a server that fails at once is not asked again and
    // again, and the task ends within a couple of minutes.
    const std::chrono::milliseconds delay = std::min<std::chrono::milliseconds>(
        m_tuning.retryDelay * (1 << std::min(s.failures - 1, 20)), m_tuning.maxRetryDelay);
    s.retryAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(delay);
}

void Transfer::removeSegment(Segment* s)
{
    std::erase_if(m_segments, [s](const auto& owned) { return owned.get() == s; });
}

void Transfer::restartFromScratch()
{
    for (auto& s : m_segments)
        endRequest(*s);
    m_segments.clear();
    m_restartPending = false;
    if (++m_restarts > kMaxRestarts) {
        fail(kFailUnstable);
        return;
    }
    startOver();
    addProbe(0);
}

int Transfer::allowedConnections(Clock::time_point now)
{
    if (m_connectionsChosen)
        return m_chosenConnections;
    // Fast: the connection carried kFastPipeBytes before kChoiceTime. Slow: after a first look its
    // rate is already below that pace, so the split is not put off any longer.
    const auto elapsed = now - m_rangedSince;
    const int64_t bytes = downloaded() - m_rangedFromBytes;
    const bool fast = bytes >= kFastPipeBytes;
    const bool slow =
        elapsed >= kFirstLook &&
        double(bytes) < double(kFastPipeBytes) * (std::chrono::duration<double>(elapsed) / kChoiceTime);
    if (!fast && !slow && elapsed < kChoiceTime)
        return 1;
    m_connectionsChosen = true;
    m_chosenConnections = fast ? 1 : m_maxConnections;
    return m_chosenConnections;
}

void Transfer::fillConnections(Clock::time_point now)
{
    const bool anyAbandoned =
        std::any_of(m_segments.begin(), m_segments.end(), [](const auto& s) { return s->abandoned; });
    if (anyAbandoned) {
        for (auto& s : m_segments) {
            if (s->abandoned)
                endRequest(*s);
        }
        std::erase_if(m_segments, [](const auto& s) { return s->abandoned; });
        finishIfComplete();
        if (!isActive())
            return;
    }
    const int allowed = m_mode == Mode::Ranged ? allowedConnections(now) : 1;
    const bool allRunning =
        std::all_of(m_segments.begin(), m_segments.end(), [](const auto& s) { return s->running(); });
    if (allRunning && (m_mode != Mode::Ranged || static_cast<int>(m_segments.size()) >= allowed))
        return; // the common case, checked on every round of the loop
    if (m_mode == Mode::Ranged) {
        RangeSet covered = m_state.done;
        for (const auto& queued : m_queued)
            covered.add(queued.begin, queued.end);
        for (const auto& s : m_segments)
            covered.add(s->bufferStart, s->end);
        for (const auto& gap : covered.gaps(m_state.total)) {
            if (static_cast<int>(m_segments.size()) >= allowed)
                break;
            auto segment = std::make_unique<Segment>();
            segment->owner = this;
            segment->bufferStart = gap.begin;
            segment->end = gap.end;
            m_segments.push_back(std::move(segment));
        }
        // Free connections take over the far half of the segment with most left to fetch.
        while (static_cast<int>(m_segments.size()) < allowed) {
            Segment* largest = nullptr;
            for (const auto& s : m_segments) {
                if (!largest || s->end - s->pos() > largest->end - largest->pos())
                    largest = s.get();
            }
            if (!largest)
                break;
            const int64_t left = largest->end - largest->pos();
            const int pieces = static_cast<int>(
                std::min<int64_t>(allowed - static_cast<int>(m_segments.size()) + 1, left / kMinPieceBytes));
            if (pieces < 2)
                break;
            const int64_t piece = left / pieces;
            const int64_t oldEnd = largest->end;
            largest->end = largest->pos() + piece;
            for (int k = 1; k < pieces; ++k) {
                auto segment = std::make_unique<Segment>();
                segment->owner = this;
                segment->bufferStart = largest->end + (k - 1) * piece;
                segment->end = k == pieces - 1 ? oldEnd : segment->bufferStart + piece;
                m_segments.push_back(std::move(segment));
            }
        }
    }
    // By index: a start that fails for good clears the list.
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        if (!m_segments[i]->running() && m_segments[i]->retryAt <= now)
            startRequest(*m_segments[i]);
    }
}

void Transfer::tick(Clock::time_point now)
{
    if (!isActive())
        return;
    if (!collectWritten()) {
        fail(kFailFileSystem);
        return;
    }
    fillConnections(now);
    if (!isActive())
        return;
    if (m_commitFailed.load()) {
        fail(kFailFileSystem);
        return;
    }
    if (now - m_lastCommit >= kCommitInterval && !m_committing.load()) {
        m_lastCommit = now;
        commitInBackground();
        if (!isActive())
            return;
    }
    if (!m_samples.empty() && now - m_samples.back().first < std::chrono::milliseconds(100))
        return;
    const int64_t bytes = downloaded();
    m_samples.emplace_back(now, bytes);
    while (m_samples.size() > 2 && now - m_samples[1].first >= kSpeedWindow)
        m_samples.pop_front();
    const auto span = std::chrono::duration<double>(now - m_samples.front().first).count();
    const int32_t speed =
        span > 0.2 ? static_cast<int32_t>(std::min((bytes - m_samples.front().second) / span, 2147483647.0))
                   : m_speed;
    if (speed != m_speed) {
        m_speed = speed;
        m_changed = true;
    }
}

void Transfer::joinCommitter()
{
    if (m_committer.joinable())
        m_committer.join();
}

void Transfer::commitInBackground()
{
    joinCommitter();
    if (m_fd == files::kNoFile || m_state.total < 0)
        return;
    for (auto& s : m_segments) {
        if (s->accepted && !flush(*s)) {
            fail(kFailFileSystem);
            return;
        }
    }
    if (!collectWritten()) {
        fail(kFailFileSystem);
        return;
    }
    const files::Handle fd = files::duplicate(m_fd);
    if (fd == files::kNoFile)
        return;
    // The record is taken now, after the writes it claims; the thread syncs them before writing it.
    m_committing = true;
    m_committer = std::thread(
        [this, fd, path = joinPath(m_request.saveFolder, m_name + ".cfg"), text = m_state.serialise()] {
            const bool ok = files::syncData(fd) && files::replaceFile(path, text);
            files::close(fd);
            if (!ok)
                m_commitFailed = true;
            m_committing = false;
        });
}

bool Transfer::commit()
{
    joinCommitter();
    if (m_fd == files::kNoFile || m_state.total < 0)
        return true; // a stream of unknown length cannot be resumed: nothing to record
    for (auto& s : m_segments) {
        if (s->accepted && !flush(*s))
            return false;
    }
    m_writer->drain();
    if (!collectWritten())
        return false;
    // The data must be on disk before the record that claims it.
    if (!files::syncData(m_fd))
        return false;
    return files::replaceFile(joinPath(m_request.saveFolder, m_name + ".cfg"), m_state.serialise());
}

void Transfer::finishIfComplete()
{
    if (!m_segments.empty() || m_state.total < 0)
        return;
    m_writer->drain();
    if (!collectWritten()) {
        fail(kFailFileSystem);
        return;
    }
    if (!m_state.done.covers(0, m_state.total))
        return;
    joinCommitter();
    const std::string td = joinPath(m_request.saveFolder, m_name + ".td");
    // A file of the same name in the save folder is the user's: the new file takes a numbered name.
    for (int n = 0; n < 10000; ++n) {
        const std::string name = n == 0 ? m_request.fileName : numberedName(m_request.fileName, n);
        const files::RenameResult renamed = files::renameNoReplace(td, joinPath(m_request.saveFolder, name));
        if (renamed == files::RenameResult::Exists)
            continue;
        if (renamed == files::RenameResult::Failed)
            break;
        files::removeFile(joinPath(m_request.saveFolder, m_name + ".cfg"));
        closeFiles();
        m_finalName = name;
        m_speed = 0;
        setStat(kStatFinished);
        return;
    }
    fail(kFailFileSystem);
}

void Transfer::pause()
{
    if (!isActive())
        return;
    for (auto& s : m_segments) {
        endRequest(*s);
        if (s->accepted)
            flush(*s);
    }
    m_segments.clear();
    commit();
    closeFiles();
    m_speed = 0;
    m_samples.clear();
    m_request.resume = true; // a later start continues from the record just written
    setStat(kStatStopped);
}

void Transfer::fail(int failCode)
{
    joinCommitter();
    if (isActive()) {
        pause();
    }
    for (auto& s : m_segments)
        endRequest(*s);
    m_segments.clear();
    closeFiles();
    m_failCode = failCode;
    m_speed = 0;
    setStat(kStatFailed);
}

int64_t Transfer::downloaded() const
{
    int64_t total = m_state.done.size() + m_writer->pendingBytes();
    for (const auto& s : m_segments)
        total += static_cast<int64_t>(s->buffer.size());
    return total;
}

TaskSnapshot Transfer::snapshot() const
{
    TaskSnapshot out;
    out.stat = m_stat;
    out.failCode = m_failCode;
    out.fileName = m_stat == kStatFinished ? m_finalName : m_name;
    out.total = std::max<int64_t>(m_state.total, 0);
    out.downloaded = m_stat == kStatFinished ? out.total : downloaded();
    out.speed = m_speed;
    int running = 0;
    for (const auto& s : m_segments)
        running += s->running() ? 1 : 0;
    out.connections = running;
    return out;
}

} // namespace xl
