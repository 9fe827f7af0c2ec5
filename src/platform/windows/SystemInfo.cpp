#include "platform/SystemInfo.h"

#include <QFile>

#include <cmath>

// The system headers in the order they need: windows.h (or winsock2.h) first.
// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

// Memory and processor figures come from the system's calls; they are handed on in the text forms
// the monitor reads on Linux (/proc/meminfo, /proc/stat, /proc/<pid>/stat and status), so one parser
// serves both systems.
namespace sysinfo {
namespace {

bool memoryStatus(MEMORYSTATUSEX* status)
{
    status->dwLength = sizeof *status;
    return ::GlobalMemoryStatusEx(status);
}

quint64 ticks(const FILETIME& time)
{
    // 100 ns units to the 10 ms ticks of the Linux form.
    return ((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 100000;
}

} // namespace

qint64 freeMemoryMb()
{
    MEMORYSTATUSEX status{};
    if (!memoryStatus(&status))
        return 0;
    return static_cast<qint64>(std::llround(static_cast<double>(status.ullAvailPhys) / (1024.0 * 1024.0)));
}

qint64 totalMemoryMb()
{
    MEMORYSTATUSEX status{};
    return memoryStatus(&status) ? static_cast<qint64>(status.ullTotalPhys >> 20) : 0;
}

QByteArray systemCpuTimesLine()
{
    FILETIME idle{};
    FILETIME kernel{};
    FILETIME user{};
    if (!::GetSystemTimes(&idle, &kernel, &user))
        return {};
    // The kernel time includes the idle time.
    const quint64 idleTicks = ticks(idle);
    const quint64 kernelTicks = ticks(kernel);
    const quint64 systemTicks = kernelTicks > idleTicks ? kernelTicks - idleTicks : 0;
    return QByteArrayLiteral("cpu  ") + QByteArray::number(ticks(user)) + " 0 " +
           QByteArray::number(systemTicks) + ' ' + QByteArray::number(idleTicks) + " 0 0 0 0 0 0\n";
}

QByteArray processStatText(qint64 pid)
{
    if (pid <= 0)
        return {};
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return {};
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    const bool ok = ::GetProcessTimes(process, &created, &exited, &kernel, &user);
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    if (!ok || !running)
        return {};
    // Fields 14 and 15 of the Linux form are the user and system ticks.
    return QByteArray::number(pid) + " (process) R 0 0 0 0 0 0 0 0 0 0 " + QByteArray::number(ticks(user)) +
           ' ' + QByteArray::number(ticks(kernel)) + " 0 0\n";
}

QByteArray processStatusText(qint64 pid)
{
    if (pid <= 0)
        return {};
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return {};
    PROCESS_MEMORY_COUNTERS counters{};
    const bool ok = ::K32GetProcessMemoryInfo(process, &counters, sizeof counters);
    ::CloseHandle(process);
    if (!ok)
        return {};
    return QByteArrayLiteral("VmRSS:\t") + QByteArray::number(qulonglong(counters.WorkingSetSize / 1024)) +
           " kB\n";
}

bool isSixtyFourBitMachine(const QString& machine)
{
    return machine.contains(QStringLiteral("64")) || machine == QStringLiteral("s390x");
}

bool is64BitSystem()
{
#if defined(_WIN64)
    return true;
#else
    // A 32-bit launcher on a 64-bit system runs under WOW64.
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
#endif
}

// The word size of a Windows executable, from the machine field of its PE header; an ELF file
// (a Linux runtime on a shared drive) is read by its class as on Linux.
int elfClass(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(64);
    if (head.size() >= 5 && head.startsWith("\x7f"
                                            "ELF"))
        return head.at(4) == 1 ? 32 : head.at(4) == 2 ? 64 : 0;
    if (head.size() < 64 || !head.startsWith("MZ"))
        return 0;
    const quint32 peOffset = quint32(quint8(head[60])) | quint32(quint8(head[61])) << 8 |
                             quint32(quint8(head[62])) << 16 | quint32(quint8(head[63])) << 24;
    if (!file.seek(peOffset))
        return 0;
    const QByteArray pe = file.read(6);
    if (pe.size() < 6 || !pe.startsWith(QByteArrayLiteral("PE\0\0")))
        return 0;
    switch (quint16(quint8(pe[4]) | quint8(pe[5]) << 8)) {
    case IMAGE_FILE_MACHINE_I386:
    case IMAGE_FILE_MACHINE_ARMNT:
        return 32;
    case IMAGE_FILE_MACHINE_AMD64:
    case IMAGE_FILE_MACHINE_ARM64:
        return 64;
    default:
        return 0;
    }
}

} // namespace sysinfo
