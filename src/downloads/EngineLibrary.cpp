/*
 * Reads the engine library out of the program's resources, compares a file on disk with those
 * bytes, and writes them out atomically; an empty resource read counts as missing and blocks the
 * write.
 */
#include "downloads/EngineLibrary.h"

#include "platform/AtomicFile.h"

#include <QFile>

QByteArray engineLibraryBytes()
{
    QFile resource(QStringLiteral(":/engine/xldl.dll"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

bool engineLibraryMatches(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray carried = engineLibraryBytes();
    return file.size() == carried.size() && file.readAll() == carried;
}

bool writeEngineLibrary(const QString& path)
{
    const QByteArray bytes = engineLibraryBytes();
    return !bytes.isEmpty() && writeFileAtomically(path, bytes);
}
