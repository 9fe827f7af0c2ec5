/*
 * Compiles a list of patterns into a dense Aho–Corasick transition table and scans texts with one
 * table lookup per UTF-16 unit. build first assigns a column to each distinct unit and grows a
 * sparse trie. A breadth-first pass then computes failure states, copies each failure state's row,
 * and merges the pattern lists. Finally it flattens those lists into m_out and m_outBegin and
 * stores every cell as a premultiplied row, negated when patterns end at the target. firstPresent
 * and presentMask share the scan loop and look at pattern lists only on negative cells. confirmed
 * re-checks letter case for exact patterns.
 */
#include "console/PatternMatcher.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <map>

namespace {

char16_t foldedUnit(char16_t c)
{
    // ASCII folds only A–Z by adding 32; other units use Qt's single-unit case fold.
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return QChar(c).toCaseFolded().unicode();
}

} // namespace

bool PatternMatcher::build(const QStringList& patterns, Case letterCase, const QList<bool>& exact,
                           qsizetype maxTableEntries)
{
    *this = PatternMatcher();
    const bool folded = letterCase == Case::Folded;
    auto unitAt = [&](const QString& pattern, qsizetype i) {
        const char16_t c = pattern.at(i).unicode();
        return folded ? foldedUnit(c) : c;
    };

    // Columns: one per unit that some pattern holds, column 0 for every other unit.
    std::vector<quint16> columnOfUnit(0x10000, 0);
    int columns = 1;
    for (const QString& pattern : patterns) {
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            quint16& column = columnOfUnit[unitAt(pattern, i)];
            if (column == 0) {
                // Columns are stored as quint16, so at most 65534 distinct units get their own
                // column besides column 0.
                if (columns == 0xFFFF)
                    return false;
                column = quint16(columns++);
            }
        }
    }

    // The trie, its children kept sparse while it grows.
    std::vector<std::map<int, int32_t>> children(1);
    std::vector<std::vector<int32_t>> ends(1);
    for (int p = 0; p < patterns.size(); ++p) {
        int32_t state = 0;
        for (qsizetype i = 0; i < patterns[p].size(); ++i) {
            const int column = columnOfUnit[unitAt(patterns[p], i)];
            auto found = children[state].find(column);
            if (found == children[state].end()) {
                // The new state's number is the current count, and both children and ends grow by
                // one to keep that numbering aligned.
                found = children[state].emplace(column, int32_t(children.size())).first;
                children.emplace_back();
                ends.emplace_back();
            }
            state = found->second;
        }
        // Several patterns may end at the same state, so each state keeps a list.
        ends[state].push_back(p); // an empty pattern is in every text: the root holds it
    }
    const qsizetype states = qsizetype(children.size());
    // With the default limit of 8 << 20, 2000 states times 500 columns (1,000,000 cells) fits.
    if (states * columns > maxTableEntries)
        return false;

    // Breadth first: each state's failure state is done before it, so its table row and its
    // patterns can be taken over.
    std::vector<int32_t> next(std::size_t(states * columns), 0);
    std::vector<int32_t> fail(static_cast<std::size_t>(states), 0);
    std::vector<std::vector<int32_t>> out(static_cast<std::size_t>(states));
    std::deque<int32_t> queue;
    out[0] = ends[0];
    // Depth-one states fail to the root, since fail starts at 0, and root cells with no child stay
    // at 0, the root.
    for (const auto& [column, child] : children[0]) {
        next[std::size_t(column)] = child;
        queue.push_back(child);
    }
    while (!queue.empty()) {
        const int32_t state = queue.front();
        queue.pop_front();
        out[std::size_t(state)] = ends[std::size_t(state)];
        // A state's patterns also include those of its failure state, because that state spells a
        // suffix of the same text.
        const auto& inherited = out[std::size_t(fail[std::size_t(state)])];
        out[std::size_t(state)].insert(out[std::size_t(state)].end(), inherited.begin(), inherited.end());
        // Sorted ascending so firstPresent can start with lower_bound and stop at the first
        // confirmed pattern.
        std::sort(out[std::size_t(state)].begin(), out[std::size_t(state)].end());
        // The failure state's row is complete already because it is shallower; copying it first
        // gives every missing transition, and the loop then overwrites the state's own children.
        std::copy_n(next.begin() + fail[std::size_t(state)] * columns, columns,
                    next.begin() + state * columns);
        for (const auto& [column, child] : children[std::size_t(state)]) {
            fail[std::size_t(child)] = next[std::size_t(fail[std::size_t(state)] * columns + column)];
            next[std::size_t(state * columns + column)] = child;
            queue.push_back(child);
        }
    }

    // One entry more than there are states: the last marks the end of m_out, so state s spans
    // [m_outBegin[s], m_outBegin[s+1]).
    m_outBegin.assign(std::size_t(states + 1), 0);
    for (qsizetype s = 0; s < states; ++s) {
        m_outBegin[std::size_t(s)] = int32_t(m_out.size());
        m_out.insert(m_out.end(), out[std::size_t(s)].begin(), out[std::size_t(s)].end());
    }
    m_outBegin[std::size_t(states)] = int32_t(m_out.size());
    if (folded) {
        // The text's units are folded on the way in: a unit's column is that of its folded form.
        m_columnOf.resize(0x10000);
        // A unit gets the column of its folded form, e.g. 'A' that of 'a', so the scan never folds
        // the text itself.
        for (int c = 0; c < 0x10000; ++c)
            m_columnOf[std::size_t(c)] = columnOfUnit[foldedUnit(char16_t(c))];
    } else {
        m_columnOf = std::move(columnOfUnit);
    }
    // Each cell holds the row where the next state's cells start, so that a step is one addition;
    // a state at which patterns end is stored inverted, which the scan tests by its sign.
    for (int32_t& cell : next) {
        const int32_t target = cell;
        // With 5 columns and target state 3 the cell holds 15, or ~15 = -16 if patterns end at 3;
        // the scan inverts it back to 15 and divides by 5 to get state 3.
        cell = target * columns;
        if (!out[std::size_t(target)].empty())
            cell = ~cell;
    }
    m_columns = columns;
    m_next = std::move(next);
    m_patterns = patterns;
    m_exact = exact;
    // Patterns without an entry in `exact` are matched folded only.
    m_exact.resize(patterns.size(), false);
    m_folded = folded;
    return true;
}

bool PatternMatcher::confirmed(QStringView text, qsizetype end, int pattern) const
{
    // Without folding, or for a pattern not marked exact, the automaton's match is already the
    // answer.
    if (!m_folded || !m_exact[pattern])
        return true;
    // Found with the letter case folded; the letter case is checked here, at the one place.
    const QString& wanted = m_patterns[pattern];
    // Folding is unit by unit, so the match ending at `end` has the pattern's length and can be
    // compared directly with the original spelling.
    return end >= wanted.size() && text.mid(end - wanted.size(), wanted.size()) == QStringView(wanted);
}

int PatternMatcher::firstPresent(QStringView text, int from) const
{
    if (!isBuilt())
        return -1;
    int best = INT_MAX;
    auto consider = [&](int32_t state, qsizetype end) {
        const auto first = m_out.begin() + m_outBegin[std::size_t(state)];
        const auto last = m_out.begin() + m_outBegin[std::size_t(state) + 1];
        // Patterns below `from` are skipped, and since the list is ascending, none at or above
        // `best` can improve the result.
        for (auto it = std::lower_bound(first, last, from); it != last && *it < best; ++it) {
            if (confirmed(text, end, *it)) {
                best = *it;
                break;
            }
        }
    };
    // Patterns held at the root (empty patterns) count before any unit is read.
    consider(0, 0);
    // Nothing lower than `from` can be returned, so finding it ends the search.
    if (best == from)
        return best;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const quint16* columnOf = m_columnOf.data();
    const int32_t* table = m_next.data();
    const qsizetype size = text.size();
    int32_t row = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const int32_t next = table[row + columnOf[units[i]]];
        // A non-negative cell means no pattern ends here, so the scan only adds.
        if (next >= 0) {
            row = next;
            continue;
        }
        row = ~next;
        // The match ends after unit i, hence i + 1 for the case check.
        consider(row / m_columns, i + 1);
        if (best == from)
            break;
    }
    return best == INT_MAX ? -1 : best;
}

quint64 PatternMatcher::presentMask(QStringView text) const
{
    if (!isBuilt())
        return 0;
    quint64 mask = 0;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const quint16* columnOf = m_columnOf.data();
    const int32_t* table = m_next.data();
    const qsizetype size = text.size();
    int32_t row = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const int32_t next = table[row + columnOf[units[i]]];
        if (next >= 0) {
            row = next;
            continue;
        }
        row = ~next;
        const int32_t state = row / m_columns;
        for (int32_t k = m_outBegin[std::size_t(state)]; k < m_outBegin[std::size_t(state) + 1]; ++k) {
            const int pattern = m_out[std::size_t(k)];
            // Patterns from 64 up have no bit; a bit already set skips another case check.
            if (pattern < 64 && !(mask & (quint64(1) << pattern)) && confirmed(text, i + 1, pattern))
                mask |= quint64(1) << pattern;
        }
    }
    return mask;
}
