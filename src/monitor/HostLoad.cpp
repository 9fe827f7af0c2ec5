/*
 * Turns /proc text and tick counters into displayed figures: parsers pull the aggregate CPU times,
 * a process's CPU ticks and its resident kilobytes, and the ratio functions compare two samples
 * taken in order, previous then current, giving nothing when counters did not advance or went
 * backwards.
 */
#include "monitor/HostLoad.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace hostload {

std::optional<CpuTimes> parseCpuTimes(const QByteArray& procStatLine)
{
    const QList<QByteArray> fields = procStatLine.simplified().split(' ');
    // "cpu" and at least user, nice, system, idle (kernels before 2.6 stop there).
    if (fields.size() < 5 || fields.first() != "cpu")
        return std::nullopt;
    quint64 values[8] = {};
    // Only the first eight values count; a shorter line leaves the rest zero, so with four values
    // the total is user+nice+system+idle.
    const qsizetype count = std::min<qsizetype>(fields.size() - 1, 8);
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        values[i] = fields[i + 1].toULongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    CpuTimes times;
    // Idle includes the fifth value; e.g. values 100 5 50 800 20 give idle 820 and total 975.
    times.idle = values[3] + values[4];
    for (quint64 value : values)
        times.total += value;
    return times;
}

std::optional<int> cpuLoadPercent(const CpuTimes& previous, const CpuTimes& current)
{
    if (current.total <= previous.total || current.idle < previous.idle)
        return std::nullopt;
    const double idleShare = double(current.idle - previous.idle) / double(current.total - previous.total);
    // Rounds to nearest: 100 idle ticks out of 400 gives 75.5, so 75; the clamp reports at least 1
    // even for a fully idle interval.
    const int result = int(100.0 - idleShare * 100.0 + 0.5);
    return std::clamp(result, 1, 100);
}

int memoryShareTenths(qint64 totalMb, qint64 freeMb)
{
    if (totalMb <= 0)
        return 0;
    const qint64 used = std::clamp<qint64>(totalMb - freeMb, 0, totalMb);
    // Free above total counts as nothing used; e.g. 8000 total and 3000 free give 6.25+0.5,
    // floored to 6 tenths.
    return int(std::floor(double(used) / double(totalMb) * 10.0 + 0.5));
}

std::optional<quint64> parseProcessCpuTicks(const QByteArray& procPidStat)
{
    // "1234 (java) S 1 ..." — the name ends at the last ")", and may itself hold blanks.
    const qsizetype close = procPidStat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = procPidStat.mid(close + 1).simplified().split(' ');
    // After the name: state (field 3) first, so utime and stime are at 11 and 12.
    if (fields.size() < 13)
        return std::nullopt;
    bool userOk = false;
    bool systemOk = false;
    const quint64 user = fields[11].toULongLong(&userOk);
    const quint64 system = fields[12].toULongLong(&systemOk);
    if (!userOk || !systemOk)
        return std::nullopt;
    return user + system;
}

std::optional<qint64> parseResidentKb(const QByteArray& procPidStatus)
{
    for (const QByteArray& line : procPidStatus.split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        bool ok = false;
        const qint64 kb = line.mid(6).simplified().split(' ').value(0).toLongLong(&ok);
        return ok && kb >= 0 ? std::optional<qint64>(kb) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> processCpuPermille(quint64 previousTicks, quint64 currentTicks, const CpuTimes& previous,
                                      const CpuTimes& current)
{
    if (current.total <= previous.total || currentTicks < previousTicks)
        return std::nullopt;
    // E.g. 30 process ticks over 600 total ticks gives 50 permille.
    const double share = double(currentTicks - previousTicks) / double(current.total - previous.total);
    return std::clamp(int(share * 1000.0 + 0.5), 0, 1000);
}

QString connectionAddress(const QString& port)
{
    // Only the exact text 25565 leaves the port out of the address.
    if (port == QLatin1String("25565"))
        return QStringLiteral("内网连接地址 127.0.0.1");
    return QStringLiteral("内网连接地址 127.0.0.1:") + port;
}

} // namespace hostload
