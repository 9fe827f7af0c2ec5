#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace xl {

// A set of byte offsets kept as disjoint, merged half-open ranges [begin, end).
class RangeSet {
public:
    struct Range {
        int64_t begin;
        int64_t end;
    };

    void add(int64_t begin, int64_t end);
    void clear() { m_ranges.clear(); }
    int64_t size() const;
    bool covers(int64_t begin, int64_t end) const;
    // The ranges of [0, total) that the set does not hold, in order.
    std::vector<Range> gaps(int64_t total) const;
    std::vector<Range> ranges() const;
    int64_t maxEnd() const { return m_ranges.empty() ? 0 : m_ranges.rbegin()->second; }

private:
    std::map<int64_t, int64_t> m_ranges; // begin -> end
};

} // namespace xl
