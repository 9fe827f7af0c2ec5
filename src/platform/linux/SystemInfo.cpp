/*
 * Reads memory, CPU and per-process figures from /proc and answers questions about word size, for
 * the machine and for an executable's ELF header. The two memory readers pass /proc/meminfo to
 * overloads that take a file path.
 */
#include "platform/SystemInfo.h"

#include <QFile>
#include <QList>

#include <sys/utsname.h>

namespace sysinfo {

qint64 freeMemoryMb()
{
    return freeMemoryMb(QStringLiteral("/proc/meminfo"));
}

qint64 totalMemoryMb()
{
    return totalMemoryMb(QStringLiteral("/proc/meminfo"));
}

QByteArray systemCpuTimesLine()
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line, at most 4096 bytes: the summed cpu line of /proc/stat.
    return file.readLine(4096);
}

namespace {

QByteArray readProcessFile(qint64 pid, const char* name)
{
    // Pids at or below zero name no /proc entry, so they give empty text.
    if (pid <= 0)
        return {};
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QByteArray processStatText(qint64 pid)
{
    return readProcessFile(pid, "stat");
}

QByteArray processStatusText(qint64 pid)
{
    return readProcessFile(pid, "status");
}

bool isSixtyFourBitMachine(const QString& machine)
{
    // x86_64, aarch64, ppc64le, s390x, riscv64, loongarch64, ...
    return machine.contains(QStringLiteral("64")) || machine == QStringLiteral("s390x");
}

bool is64BitSystem()
{
    struct utsname name {};
    if (uname(&name) != 0)
        return false;
    return isSixtyFourBitMachine(QString::fromLatin1(name.machine));
}

int elfClass(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(5);
    if (head.size() < 5 || !head.startsWith("\x7f"
                                            "ELF"))
        return 0;
    // Byte 4 of the ELF header is the class: 1 gives 32, 2 gives 64; any other value, a short file
    // or a non-ELF file gives 0.
    switch (head.at(4)) {
    case 1:
        return 32;
    case 2:
        return 64;
    default:
        return 0;
    }
}

} // namespace sysinfo
