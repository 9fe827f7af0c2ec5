#pragma once

#include "monitor/HostLoad.h"

#include <QtGlobal>

#include <deque>
#include <optional>

// Samples the host once a tick: memory, the CPU load since the previous sample, and the server
// process's own CPU share and resident memory. Keeps only the previous counters, and the short
// history of the server's figures that the home page draws.
class HostMonitor {
public:
    struct ProcessFigures {
        int cpuPermille = 0; // tenths of a percent of the whole machine
        qint64 residentKb = 0;
    };
    struct Figures {
        qint64 totalMb = 0;
        qint64 freeMb = 0;
        int cpu = -1; // 1 to 100, -1 when /proc/stat cannot be read
        std::optional<ProcessFigures> process;
    };

    // The history kept of the server's figures: one point a second for three minutes.
    static constexpr int HistoryLength = 180;

    // One sample. `pid` is the running server's process (0 for none); a new pid starts a new history.
    Figures sample(qint64 pid);

    // The CPU load as the status panel shows it: 100 on the first call (there is no earlier sample to
    // compare with), then the load since the previous call; the previous value again when no time has
    // passed between the two; -1 when the counters cannot be read (the previous sample is kept).
    int cpuLoadPercent();

    const std::deque<ProcessFigures>& history() const { return m_history; }

private:
    std::optional<ProcessFigures> sampleProcess(qint64 pid);

    std::optional<hostload::CpuTimes> m_previous;
    hostload::CpuTimes m_current;
    int m_lastCpu = 100;
    qint64 m_pid = 0;
    std::optional<quint64> m_processTicks;
    hostload::CpuTimes m_processTimes; // the machine's counters at m_processTicks
    std::deque<ProcessFigures> m_history;
};
