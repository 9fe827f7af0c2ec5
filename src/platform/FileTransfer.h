#pragma once

#include <QString>

// Moving, copying and renaming whole files, each checked and all-or-nothing: an operation that
// reports failure has changed nothing that the caller can see.
//
// Destinations under the run directory (rundir::path()) must lie in a folder that really is inside
// it: a folder reached through a link that leaves the run directory is refused. A destination entry
// that is itself a link is never written through; it is either refused (copy, rename) or replaced as
// an entry (move).
namespace filetransfer {

// Copies the file `from` (a link is followed) to `to`, which must not exist yet. The bytes go to a
// hidden file beside `to`, are synced and compared with the source, and only then take the name
// `to`; nothing is left behind on failure.
bool copyNewFile(const QString& from, const QString& to);

// Moves the file `from` to `to`, replacing a file `to`. Within one file system this is a rename;
// across file systems (or when `from` is a link, which names the file meant) the bytes are copied
// and verified first, and `from` is removed last. On failure `from` is where it was and `to` keeps
// what it held: there are never two copies, and never none.
bool moveFile(const QString& from, const QString& to);

// Renames `from` to `to` in place, refusing when anything exists under the name `to`.
bool renameWithoutReplacing(const QString& from, const QString& to);

} // namespace filetransfer
