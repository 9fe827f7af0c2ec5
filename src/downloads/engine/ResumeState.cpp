/*
 * Writes and reads the text record of a download's progress. The record has a fixed first line,
 * one "key value" line each for address, total, etag and modified, one "done begin end" line per
 * range, and a closing "end" line. serialise writes total before the ranges, so parse can check
 * each range against it. parse turns down anything unknown, malformed, out of range or following
 * "end".
 */
#include "downloads/engine/ResumeState.h"

#include <charconv>
#include <sstream>

namespace xl {
namespace {

constexpr const char* kMagic = "velk-download-state 1";

bool parseNumber(const std::string& text, int64_t& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole value must be a number: "12x", " 12", "+12" and "" all fail.
    return ec == std::errc() && ptr == end;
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
        // serialise ends with "end\n", after which getline finds nothing, so any further line,
        // even an empty one, marks the record as damaged.
        if (ended)
            return std::nullopt;
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        // A line without a space has an empty value, so "end" matches below and "end x" falls
        // through to rejection.
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (key == "address") {
            state.address = value;
        } else if (key == "total") {
            // -1 passes here, but the final check still demands a known total.
            if (!parseNumber(value, state.total) || state.total < -1)
                return std::nullopt;
        } else if (key == "etag") {
            state.etag = value;
        } else if (key == "modified") {
            state.lastModified = value;
        } else if (key == "done") {
            const std::size_t gap = value.find(' ');
            int64_t begin = 0, end = 0;
            // "done 5 3" fails, and so does a range past a total given before it.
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

} // namespace xl
