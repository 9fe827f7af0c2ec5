#pragma once

#include <QFile>
#include <QString>

// A launcher path as libzip's zip_open takes it. On Linux that is the file-name bytes Qt uses. On
// Windows libzip reads the name as UTF-8 and turns it into UTF-16 itself (its Windows file source,
// zip_source_file_win32_utf8.c), whereas QFile::encodeName gives the ANSI code page there, in which
// "完整备份.zip" becomes "????.zip" on a system whose code page has no Chinese.
inline QByteArray toZipPath(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}
