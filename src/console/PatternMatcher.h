#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

// Finds which of many patterns occur in a text in one pass over it (an Aho–Corasick automaton made
// into a table: one lookup per UTF-16 unit, whatever the number of patterns). The units that occur
// in no pattern share one column of the table, so a language file of a few hundred phrases makes a
// table of tens of kilobytes.
class PatternMatcher {
public:
    enum class Case { Sensitive, Folded };

    // Builds the automaton. With Case::Folded, the text and the patterns are compared as
    // case-folded unit by unit; a pattern marked in `exact` must in addition occur with its own
    // letter case. False (and nothing built) when the patterns would make a table of more than
    // `maxTableEntries` cells; the caller then searches the plain way.
    bool build(const QStringList& patterns, Case letterCase = Case::Sensitive, const QList<bool>& exact = {},
               qsizetype maxTableEntries = 8 << 20);
    bool isBuilt() const { return !m_next.empty(); }
    qsizetype patternCount() const { return m_patterns.size(); }

    // The lowest index >= `from` of a pattern that occurs in `text`, or -1.
    int firstPresent(QStringView text, int from = 0) const;
    // Bit i set when pattern i (< 64) occurs in `text`.
    quint64 presentMask(QStringView text) const;

private:
    bool confirmed(QStringView text, qsizetype end, int pattern) const;

    QStringList m_patterns;
    QList<bool> m_exact;
    bool m_folded = false;
    std::vector<quint16> m_columnOf; // UTF-16 unit -> column
    int m_columns = 0;
    std::vector<int32_t> m_next;     // row + column -> the next state's row (inverted: patterns end there)
    std::vector<int32_t> m_outBegin; // state -> first of its patterns in m_out (one past: state + 1)
    std::vector<int32_t> m_out;      // the patterns ending at each state, ascending
};
