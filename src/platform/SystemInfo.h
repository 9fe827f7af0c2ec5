#pragma once

#include <QString>

// What the launcher needs to know about the host: memory for the suggested heap size and the status
// panel, and the word size of the system and of a Java program.
namespace sysinfo {

// Available physical memory in MB (MemAvailable of /proc/meminfo, rounded to the nearest MB); 0 when
// the file cannot be read. The overload reads the given file in the /proc/meminfo format.
qint64 freeMemoryMb();
qint64 freeMemoryMb(const QString& meminfoPath);

// Installed physical memory in MB (MemTotal, whole MB, rounded down); 0 when unreadable.
qint64 totalMemoryMb();
qint64 totalMemoryMb(const QString& meminfoPath);

// The first line of /proc/stat ("cpu  user nice system idle iowait irq softirq steal ..."): the time
// all processors together have spent in each state since boot. Empty when it cannot be read.
QByteArray systemCpuTimesLine();

// /proc/<pid>/stat and /proc/<pid>/status of a process; empty when the process is gone.
QByteArray processStatText(qint64 pid);
QByteArray processStatusText(qint64 pid);

// True when the machine the launcher runs on is a 64-bit system (uname's machine name).
bool isSixtyFourBitMachine(const QString& machine);
bool is64BitSystem();

// 32 or 64 for an executable of that word size (an ELF file by its class; on Windows also a PE file
// by its machine); 0 when the file is neither or cannot be read.
int elfClass(const QString& path);

} // namespace sysinfo
