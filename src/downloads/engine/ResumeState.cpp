#include "downloads/engine/ResumeState.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace xl {
namespace {

constexpr const char* kMagic = "velk-download-state 1";

bool parseNumber(const std::string& text, int64_t& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool hasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::string ResumeState::serialise() const
{
    std::string out = kMagic;
    out += "\naddress " + address;
    out += "\ntotal " + std::to_string(total);
    out += "\netag " + etag;
    out += "\nmodified " + lastModified;
    for (const auto& r : done.ranges())
        out += "\ndone " + std::to_string(r.begin) + " " + std::to_string(r.end);
    out += "\nend\n";
    return out;
}

std::optional<ResumeState> ResumeState::parse(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic)
        return std::nullopt;
    ResumeState state;
    bool ended = false;
    while (std::getline(in, line)) {
        if (ended)
            return std::nullopt;
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (key == "address") {
            state.address = value;
        } else if (key == "total") {
            if (!parseNumber(value, state.total) || state.total < -1)
                return std::nullopt;
        } else if (key == "etag") {
            state.etag = value;
        } else if (key == "modified") {
            state.lastModified = value;
        } else if (key == "done") {
            const std::size_t gap = value.find(' ');
            int64_t begin = 0, end = 0;
            if (gap == std::string::npos || !parseNumber(value.substr(0, gap), begin) ||
                !parseNumber(value.substr(gap + 1), end) || begin < 0 || end < begin ||
                (state.total >= 0 && end > state.total))
                return std::nullopt;
            state.done.add(begin, end);
        } else if (key == "end" && value.empty()) {
            ended = true;
        } else {
            return std::nullopt;
        }
    }
    // A record cut short (a full disk) lacks its last line and is not trusted.
    if (!ended || state.address.empty() || state.total < 0)
        return std::nullopt;
    return state;
}

bool replaceFile(const std::string& path, const std::string& text)
{
    if (hasLineBreak(path))
        return false;
    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    ok = ok && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // rename() replaces a link at `path` itself rather than writing through it.
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string out;
    char buffer[8192];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > maxBytes) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace xl
