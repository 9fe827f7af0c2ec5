#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The arithmetic of the status panel: CPU load from two samples of cumulative counters, the memory
// share, a process's own figures, and the connection address. Pure functions over texts in the
// formats of /proc, so that every case is tested with sample texts.
namespace hostload {

// Cumulative processor time from the "cpu" line of /proc/stat, in clock ticks summed over all
// processors: the idle part (idle + iowait) and the total (user to steal; guest time is already
// counted in user).
struct CpuTimes {
    quint64 idle = 0;
    quint64 total = 0;
};
std::optional<CpuTimes> parseCpuTimes(const QByteArray& procStatLine);

// The load between two samples, 1 to 100: 100 − idle share × 100, rounded half up, where a result
// of 0 or less shows as 1 (an idle machine never reads 0). Empty when no time has passed between the
// samples (or the counters went backwards), which would divide by zero.
std::optional<int> cpuLoadPercent(const CpuTimes& previous, const CpuTimes& current);

// used ÷ total rounded half up to one decimal place, in tenths (0 to 10): the memory bar moves in
// steps of ten percent. 0 when total is 0; used below 0 or above total is clamped.
int memoryShareTenths(qint64 totalMb, qint64 freeMb);

// A process's own processor time (utime + stime, fields 14 and 15 of /proc/<pid>/stat) in clock
// ticks; empty for a text that is not such a line. The name in parentheses may hold blanks and ")".
std::optional<quint64> parseProcessCpuTicks(const QByteArray& procPidStat);
// The resident memory (VmRSS of /proc/<pid>/status) in kB; empty when absent.
std::optional<qint64> parseResidentKb(const QByteArray& procPidStatus);
// The process's share of the whole machine between two samples, 0 to 100, in tenths of a percent,
// from its tick delta over the machine's total tick delta; empty when no time has passed.
std::optional<int> processCpuPermille(quint64 previousTicks, quint64 currentTicks, const CpuTimes& previous,
                                      const CpuTimes& current);

// The console page's address label for the server-port value.
QString connectionAddress(const QString& port);

} // namespace hostload
