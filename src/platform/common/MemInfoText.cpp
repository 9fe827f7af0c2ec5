#include "platform/SystemInfo.h"

#include <QFile>
#include <QList>

#include <cmath>

// Reading the /proc/meminfo form, which the monitor's tests also hand in on every system.
namespace sysinfo {
namespace {

// Reads one "Key:   12345 kB" line; -1 when the key is missing or its value is not a number.
qint64 meminfoKilobytes(const QString& meminfoPath, const QByteArray& key)
{
    QFile file(meminfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // /proc files report a size of 0, so QFile::atEnd() is true before the first read; readAll()
    // reads until the real end.
    const QByteArray prefix = key + ':';
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith(prefix))
            continue;
        QByteArray value = line.mid(prefix.size()).trimmed();
        if (value.endsWith("kB"))
            value.chop(2);
        bool ok = false;
        const qint64 kb = value.trimmed().toLongLong(&ok);
        return ok && kb >= 0 ? kb : -1;
    }
    return -1;
}

qint64 kilobytesToRoundedMb(qint64 kb)
{
    return kb < 0 ? 0 : static_cast<qint64>(std::llround(static_cast<double>(kb) / 1024.0));
}

} // namespace

qint64 freeMemoryMb(const QString& meminfoPath)
{
    qint64 kb = meminfoKilobytes(meminfoPath, "MemAvailable");
    // Kernels before 3.14 have no MemAvailable; free memory is the closest they offer.
    if (kb < 0)
        kb = meminfoKilobytes(meminfoPath, "MemFree");
    return kilobytesToRoundedMb(kb);
}

qint64 totalMemoryMb(const QString& meminfoPath)
{
    // The byte count shifted right by 20: whole megabytes, as the status panel shows them.
    const qint64 kb = meminfoKilobytes(meminfoPath, "MemTotal");
    return kb < 0 ? 0 : kb >> 10;
}

} // namespace sysinfo
