/*
 * Keeps disjoint half-open ranges as a map from begin to end, merging on insert, and answers size,
 * coverage and gap questions over them.
 */
#include "downloads/engine/RangeSet.h"

namespace xl {

void RangeSet::add(int64_t begin, int64_t end)
{
    if (begin >= end)
        return;
    // Ranges that overlap or merely touch merge: holding [0,10) and [20,30), adding [10,20) leaves
    // [0,30).
    auto it = m_ranges.upper_bound(begin);
    if (it != m_ranges.begin()) {
        auto before = std::prev(it);
        if (before->second >= begin) {
            begin = before->first;
            if (before->second > end)
                end = before->second;
            it = m_ranges.erase(before);
        }
    }
    while (it != m_ranges.end() && it->first <= end) {
        if (it->second > end)
            end = it->second;
        it = m_ranges.erase(it);
    }
    m_ranges.emplace(begin, end);
}

int64_t RangeSet::size() const
{
    int64_t total = 0;
    for (const auto& [begin, end] : m_ranges)
        total += end - begin;
    return total;
}

bool RangeSet::covers(int64_t begin, int64_t end) const
{
    if (begin >= end)
        return true;
    // Only the last range starting at or before begin can cover it, as stored ranges never overlap
    // or touch.
    auto it = m_ranges.upper_bound(begin);
    if (it == m_ranges.begin())
        return false;
    --it;
    return it->first <= begin && it->second >= end;
}

std::vector<RangeSet::Range> RangeSet::gaps(int64_t total) const
{
    std::vector<Range> out;
    int64_t at = 0;
    // Holding [10,20) and [50,60) with total 100 gives [0,10), [20,50) and [60,100).
    for (const auto& [begin, end] : m_ranges) {
        if (begin >= total)
            break;
        if (begin > at)
            out.push_back({at, begin});
        if (end > at)
            at = end;
    }
    if (at < total)
        out.push_back({at, total});
    return out;
}

std::vector<RangeSet::Range> RangeSet::ranges() const
{
    std::vector<Range> out;
    for (const auto& [begin, end] : m_ranges)
        out.push_back({begin, end});
    return out;
}

} // namespace xl
