#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

// A launcher path as std::filesystem takes it: on Linux the file-name bytes Qt uses, on Windows the
// UTF-16 name itself (a narrow path would be read in the ANSI code page and lose Chinese names).
inline std::filesystem::path toFsPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
