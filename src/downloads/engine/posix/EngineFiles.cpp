/*
 * Implements the engine's file operations on POSIX. It opens files with an exclusive lock and
 * never follows links, and it writes at given offsets with retries for short and interrupted
 * writes. It also reserves space, syncs, and renames without replacing an existing name. Small
 * text files are replaced by writing a synced temporary file and renaming it over the target. A
 * lock held elsewhere, a link or a non-regular file all give Skip rather than Failed.
 */
#include "downloads/engine/EngineFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xl::files {

OpenResult openLocked(const std::string& path, Handle* out)
{
    // O_NOFOLLOW makes open fail with ELOOP when the last component is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == ELOOP ? OpenResult::Skip : OpenResult::Failed; // a link is never written through
    struct stat info {};
    // LOCK_NB turns a lock held by another descriptor into an immediate failure instead of a wait,
    // so a file in use elsewhere is skipped.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return OpenResult::Skip;
    }
    *out = fd;
    return OpenResult::Opened;
}

void close(Handle file)
{
    if (file >= 0)
        ::close(static_cast<int>(file));
}

Handle duplicate(Handle file)
{
    const int fd = ::dup(static_cast<int>(file));
    return fd < 0 ? kNoFile : fd;
}

bool writeAt(Handle file, const char* data, std::size_t size, int64_t offset)
{
    while (size > 0) {
        // pwrite may write fewer bytes than asked, so the loop moves data and offset on by what
        // was written until nothing is left.
        const ssize_t n = ::pwrite(static_cast<int>(file), data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of zero counts as failure, because the loop would otherwise never end.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

int64_t sizeOf(Handle file)
{
    struct stat info {};
    return ::fstat(static_cast<int>(file), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

bool truncateToZero(Handle file)
{
    return ::ftruncate(static_cast<int>(file), 0) == 0;
}

bool reserveSpace(Handle file, int64_t size)
{
    // FALLOC_FL_KEEP_SIZE allocates blocks without changing the size that sizeOf reports.
    if (::fallocate(static_cast<int>(file), FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return true;
    // Only a full disk is a failure; a file system that cannot preallocate is treated as success.
    return errno != ENOSPC;
}

bool syncData(Handle file)
{
    return ::fdatasync(static_cast<int>(file)) == 0;
}

RenameResult renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return RenameResult::Renamed;
    if (errno == EEXIST)
        return RenameResult::Exists;
    // Only these two codes mean that the flag itself is unsupported; any other error is final.
    if (errno != EINVAL && errno != ENOSYS)
        return RenameResult::Failed;
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno == EEXIST ? RenameResult::Exists : RenameResult::Failed;
    ::unlink(from.c_str());
    return RenameResult::Renamed;
}

bool removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool replaceFile(const std::string& path, const std::string& text)
{
    // A path containing CR or LF is refused before anything on disk is touched.
    if (path.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    // The data is synced before the rename, so the name never points at a file whose contents have
    // not reached the disk.
    ok = ok && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // rename() replaces a link at `path` itself rather than writing through it.
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string out;
    char buffer[8192];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        // Reaching exactly maxBytes is accepted; one byte more gives nullopt.
        if (out.size() > maxBytes) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace xl::files
