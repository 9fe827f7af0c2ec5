#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <string>
#include <windows.h>

// Path helpers the Windows file operations share when they keep writes inside the run directory.
// Paths are Qt's form ("C:/x/y"); the wide form goes to the system.
namespace pathchecks {

inline std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// The path with every link and junction resolved; false when some part of it does not exist.
inline bool realPath(const QString& path, QString* out)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return false;
    *out = real;
    return true;
}

// Whether `path` is `root` or lies below it (both absolute and clean). Names compare without regard
// to case, as the file system does.
inline bool isInside(const QString& root, const QString& path)
{
    const QString base = root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root;
    return path.compare(base, Qt::CaseInsensitive) == 0 ||
           path.startsWith(base + QLatin1Char('/'), Qt::CaseInsensitive);
}

inline DWORD attributesOf(const QString& path)
{
    return ::GetFileAttributesW(native(path).c_str());
}

// A symbolic link or a junction (both reparse points) rather than the file or folder itself.
inline bool isLink(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

inline QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace pathchecks
