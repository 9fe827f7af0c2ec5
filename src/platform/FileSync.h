#pragma once

#include <QString>

// Pushing written data to the disk before a rename makes it the real file: without it a crash right
// after the rename can leave a name pointing at an empty or half-written file.
namespace filesync {

// Flushes the file's data and size to the disk. False when it cannot be opened or the flush fails.
bool syncFile(const QString& path);
// Flushes a folder's entries (a rename or a new name in it) to the disk.
bool syncFolder(const QString& path);

} // namespace filesync
