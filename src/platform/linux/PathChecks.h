#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <climits>
#include <cstdlib>

// Path helpers the Linux file operations share when they keep writes inside the run directory.
namespace pathchecks {

inline QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// The path with every link resolved; false when some part of it does not exist.
inline bool realPath(const QString& path, QString* out)
{
    char resolved[PATH_MAX];
    if (!::realpath(native(path).constData(), resolved))
        return false;
    *out = QFile::decodeName(resolved);
    return true;
}

// Whether `path` is `root` or lies below it (both absolute and clean).
inline bool isInside(const QString& root, const QString& path)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace pathchecks
