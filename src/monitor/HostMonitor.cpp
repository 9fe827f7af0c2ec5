/*
 * Samples the host on each call: memory from sysinfo, the machine's CPU load from successive
 * /proc/stat counters, and the server process's tick share and resident memory. cpuLoadPercent
 * must run first, because sampleProcess measures the process against the machine counters it
 * leaves in m_current.
 */
#include "monitor/HostMonitor.h"

#include "platform/SystemInfo.h"

HostMonitor::Figures HostMonitor::sample(qint64 pid)
{
    Figures figures;
    figures.totalMb = sysinfo::totalMemoryMb();
    figures.freeMb = sysinfo::freeMemoryMb();
    figures.cpu = cpuLoadPercent();
    figures.process = sampleProcess(pid);
    return figures;
}

int HostMonitor::cpuLoadPercent()
{
    const std::optional<hostload::CpuTimes> current = hostload::parseCpuTimes(sysinfo::systemCpuTimesLine());
    if (!current)
        return -1;
    // Stored even on the first call, so the process share below is measured against this same
    // sample.
    m_current = *current;
    if (m_previous) {
        if (const std::optional<int> load = hostload::cpuLoadPercent(*m_previous, *current))
            m_lastCpu = *load;
    }
    m_previous = current;
    return m_lastCpu;
}

std::optional<HostMonitor::ProcessFigures> HostMonitor::sampleProcess(qint64 pid)
{
    // A new pid, 0 included, drops the old ticks and history, so its first sample shows 0 CPU.
    if (pid != m_pid) {
        m_pid = pid;
        m_processTicks.reset();
        m_history.clear();
    }
    if (pid <= 0)
        return std::nullopt;
    const std::optional<quint64> ticks = hostload::parseProcessCpuTicks(sysinfo::processStatText(pid));
    const std::optional<qint64> resident = hostload::parseResidentKb(sysinfo::processStatusText(pid));
    if (!ticks || !resident)
        return std::nullopt;
    ProcessFigures figures;
    figures.residentKb = *resident;
    if (m_processTicks) {
        const std::optional<int> share =
            hostload::processCpuPermille(*m_processTicks, *ticks, m_processTimes, m_current);
        // When no time has passed, the last figures are repeated and the stored counters stay, so
        // the next delta covers both ticks.
        if (!share)
            return m_history.empty() ? std::optional<ProcessFigures>(figures) : m_history.back();
        figures.cpuPermille = *share;
    }
    m_processTicks = ticks;
    m_processTimes = m_current;
    m_history.push_back(figures);
    while (m_history.size() > HistoryLength)
        m_history.pop_front();
    return figures;
}
