#pragma once

#include "downloads/engine/RangeSet.h"

#include <optional>
#include <string>

namespace xl {

// What NAME.cfg holds beside an unfinished NAME.td: the address, the remote file's size and
// validators, and the byte ranges of NAME.td that are written and synced to disk. A download resumes
// from this record only; the size of NAME.td proves nothing (a crash leaves it longer than its data).
struct ResumeState {
    std::string address;
    int64_t total = -1; // -1 = unknown
    std::string etag;
    std::string lastModified;
    RangeSet done;

    std::string serialise() const;
    // Nothing for a record that is not one of ours or is damaged in any way.
    static std::optional<ResumeState> parse(const std::string& text);
};

} // namespace xl
