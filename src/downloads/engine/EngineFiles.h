#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The engine's few file-system operations, one implementation per operating system (posix/,
// windows/). Paths are UTF-8. No call ever writes through a link: a link in the way is skipped,
// refused or replaced as an entry, as each call says.
namespace xl::files {

using Handle = std::intptr_t;
inline constexpr Handle kNoFile = -1;

enum class OpenResult { Opened, Skip, Failed };
// Opens `path` for reading and writing, creating it when missing, and locks it against every other
// writer (of this process or another) for as long as the handle is open. Skip when a link, a
// folder or another writer's lock is in the way (the caller tries another name); Failed when the
// folder cannot hold the file at all.
OpenResult openLocked(const std::string& path, Handle* out);
void close(Handle file);
// Another handle to the same open file, for a thread that syncs it; kNoFile on failure.
Handle duplicate(Handle file);

bool writeAt(Handle file, const char* data, std::size_t size, int64_t offset);
int64_t sizeOf(Handle file); // -1 on failure
bool truncateToZero(Handle file);
// Claims `size` bytes of disk for the file without changing its length. False only when the disk
// is full; a file system that cannot reserve lets the file grow as it is written.
bool reserveSpace(Handle file, int64_t size);
// The file's data (not necessarily its times) on disk.
bool syncData(Handle file);

enum class RenameResult { Renamed, Exists, Failed };
// Renames without ever replacing anything at `to`.
RenameResult renameNoReplace(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);

// Writes `text` to `path` through a temporary file beside it and a rename, without following a link
// at `path`. False on any failure (the old file is then untouched).
bool replaceFile(const std::string& path, const std::string& text);

// The whole file at `path` (not following a link), or nothing when it cannot be read or is larger
// than `maxBytes`.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes);

} // namespace xl::files
