/*
 * Implements the same engine file operations on Windows with wide-character paths converted from
 * UTF-8. A handle value is carried in Handle by cast. Paths that are not valid UTF-8 convert to
 * empty strings, which the callers turn into failure. Locking comes from denying write sharing
 * instead of from a separate lock call. Links and directories are refused by checking attributes
 * after opening the reparse point itself. Small files are replaced through a flushed temporary
 * file that is then moved over the target.
 */
#include "downloads/engine/EngineFiles.h"

#include <windows.h>

namespace xl::files {
namespace {

std::wstring wide(const std::string& utf8)
{
    // An empty path converts to an empty string, just as a failed conversion does.
    if (utf8.empty())
        return {};
    // MB_ERR_INVALID_CHARS makes any invalid UTF-8 sequence give a length of zero, so the result
    // is empty instead of a path with replacement characters.
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                             static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                          out.data(), length);
    return out;
}

HANDLE native(Handle file)
{
    return reinterpret_cast<HANDLE>(file);
}

bool isLink(DWORD attributes)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, so it is excluded first; otherwise a missing file
    // would count as a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

OpenResult openLocked(const std::string& path, Handle* out)
{
    const std::wstring name = wide(path);
    // A path that cannot be converted cannot be opened; it reports Failed, not Skip.
    if (name.empty())
        return OpenResult::Failed;
    // No sharing for writes: a second writer's open fails, which is the lock. Sharing for delete lets
    // the finished NAME.td be renamed to its final name while this handle still holds it, as a rename
    // of an open file works on Linux; without it MoveFileExW fails with a sharing violation and every
    // finished download failed. FILE_FLAG_OPEN_REPARSE_POINT opens a link (or junction) itself, which
    // the attribute check then turns away.
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // These two errors are how another holder of the file shows up, matching the POSIX lock
        // conflict, so the file is skipped.
        return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ? OpenResult::Skip
                                                                                : OpenResult::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // The checks use the handle that was opened, not the name, so they judge the object actually
    // held.
    if (!::GetFileInformationByHandle(file, &info) || isLink(info.dwFileAttributes) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(file);
        return OpenResult::Skip;
    }
    *out = reinterpret_cast<Handle>(file);
    return OpenResult::Opened;
}

void close(Handle file)
{
    if (file != kNoFile)
        ::CloseHandle(native(file));
}

Handle duplicate(Handle file)
{
    HANDLE copy = nullptr;
    const HANDLE self = ::GetCurrentProcess();
    // DUPLICATE_SAME_ACCESS gives the copy the same rights. The copy is a separate handle and
    // needs its own close.
    if (!::DuplicateHandle(self, native(file), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return kNoFile;
    return reinterpret_cast<Handle>(copy);
}

bool writeAt(Handle file, const char* data, std::size_t size, int64_t offset)
{
    while (size > 0) {
        OVERLAPPED at{};
        // The 64-bit offset is split into two 32-bit halves. For example, 0x100000010 gives Offset
        // 0x10 and OffsetHigh 1.
        at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xffffffffu);
        at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
        // WriteFile takes a DWORD count, so each call writes at most 1 GiB; a 3 GiB buffer takes
        // three calls.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        // Zero bytes written counts as failure, so the loop cannot spin forever.
        if (!::WriteFile(native(file), data, chunk, &written, &at) || written == 0)
            return false;
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

int64_t sizeOf(Handle file)
{
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(native(file), &size) ? static_cast<int64_t>(size.QuadPart) : -1;
}

bool truncateToZero(Handle file)
{
    FILE_END_OF_FILE_INFO end{};
    // A zero-initialised EndOfFile value sets the file's length to 0.
    return ::SetFileInformationByHandle(native(file), FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool reserveSpace(Handle file, int64_t size)
{
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = size;
    // Setting the allocation size reserves clusters without changing the end of file.
    if (::SetFileInformationByHandle(native(file), FileAllocationInfo, &allocation, sizeof allocation) != 0)
        return true;
    const DWORD error = ::GetLastError();
    // As on POSIX, only the two disk-full codes count as failure; any other refusal is treated as
    // success.
    return error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL;
}

bool syncData(Handle file)
{
    // FlushFileBuffers writes both data and metadata, which covers what fdatasync covers on POSIX.
    return ::FlushFileBuffers(native(file)) != 0;
}

RenameResult renameNoReplace(const std::string& from, const std::string& to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails on any existing name.
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return RenameResult::Renamed;
    const DWORD error = ::GetLastError();
    // Both codes mean the target name exists, which callers handle differently from other
    // failures.
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? RenameResult::Exists
                                                                       : RenameResult::Failed;
}

bool removeFile(const std::string& path)
{
    return ::DeleteFileW(wide(path).c_str()) != 0;
}

bool replaceFile(const std::string& path, const std::string& text)
{
    // A path containing CR or LF is refused, as on POSIX.
    if (path.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::wstring target = wide(path);
    const std::wstring temporary = wide(path + ".tmp");
    // A failed conversion of either name stops here, before anything is deleted or created.
    if (target.empty() || temporary.empty())
        return false;
    ::DeleteFileW(temporary.c_str());
    const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Writing starts at offset 0 of the new file, through the same chunked positioned write used
    // for downloads.
    bool ok =
        writeAt(reinterpret_cast<Handle>(file), text.data(), text.size(), 0) && ::FlushFileBuffers(file);
    // The handle is always closed, even after a failed write, and a failed close also fails the
    // whole call.
    ok = ::CloseHandle(file) && ok;
    // MoveFileExW replaces a link at `path` itself rather than writing through it.
    ok = ok &&
         ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        ::DeleteFileW(temporary.c_str());
    return ok;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes)
{
    const std::wstring name = wide(path);
    // The name is checked for a reparse point before opening; the open then uses
    // FILE_FLAG_OPEN_REPARSE_POINT so that no link is followed.
    if (name.empty() || isLink(::GetFileAttributesW(name.c_str())))
        return std::nullopt;
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string out;
    char buffer[8192];
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        // A read error discards whatever was read and gives nullopt.
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        out.append(buffer, got);
        // As on POSIX, exactly maxBytes is accepted, and anything longer gives nullopt.
        if (out.size() > maxBytes) {
            ok = false;
            break;
        }
    }
    ::CloseHandle(file);
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace xl::files
