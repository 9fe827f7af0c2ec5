#include "platform/FileSync.h"

#include <QDir>

#include <windows.h>

namespace filesync {

bool syncFile(const QString& path)
{
    // FlushFileBuffers needs a handle that may write; the reparse-point flag keeps a link from being
    // followed to a file elsewhere.
    const HANDLE file = ::CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = ::FlushFileBuffers(file) != 0;
    ::CloseHandle(file);
    return ok;
}

bool syncFolder(const QString& path)
{
    // NTFS journals its folder entries itself, and a folder handle cannot be flushed on most Windows
    // file systems. What is left is to know that the folder is there.
    const DWORD attributes = ::GetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace filesync
