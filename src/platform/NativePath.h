#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>

// A launcher path in the forms the libraries below it take, each losing nothing of a Chinese name.
namespace nativepath {

// For std::filesystem: the file-name bytes Qt uses on Linux; on Windows the UTF-16 name itself (a
// narrow path would be read in the ANSI code page there).
std::filesystem::path toFsPath(const QString& path);

// For libzip's zip_open: the file-name bytes Qt uses on Linux; UTF-8 on Windows, where libzip turns
// the name into UTF-16 itself (QFile::encodeName would give the ANSI code page, in which
// "完整备份.zip" becomes "????.zip" on a system whose code page has no Chinese).
QByteArray toZipPath(const QString& path);

} // namespace nativepath
