#pragma once

#include <QList>
#include <QString>

// The server folder panel/server as the file browser sees it: listing a folder, and the checks and
// operations that keep every path the browser builds inside it.
//
// Paths inside the server folder are "browser paths": "/" for the root, otherwise beginning and
// ending with "/" (/world/region/). A link is shown as an entry of its own; it counts as a folder
// only when it leads to a folder inside the server folder, so nothing outside is ever listed,
// entered, opened or changed through it.
namespace serverfolder {

enum class EntryKind { Folder, File };

struct Entry {
    QString name;
    EntryKind kind = EntryKind::File;
};

struct Listing {
    bool readable = false; // false: the folder is gone, unreadable or outside the server folder
    QList<Entry> entries;  // folders first, then files, each in the order the file system gives them
    int folders = 0;
    int files = 0;
};

// The server folder's absolute path (run directory + "panel/server").
QString rootPath();

// The absolute path of the folder at `browserPath`, or the empty text when it does not exist or its
// real location lies outside the server folder.
QString resolveFolder(const QString& browserPath);

// True when the real location of `path` (links resolved) lies inside the server folder.
bool isInsideRoot(const QString& path);

// Lists the folder at an absolute path as resolveFolder gives it. Runs off the user-interface
// thread: a folder of a world can hold tens of thousands of entries.
Listing list(const QString& folder);

// Why a typed name cannot name an entry of the current folder, or the empty text when it can: a
// separator would address another folder, "." and ".." are the folder itself and its parent.
QString nameRefusal(const QString& name);

// True when `folder` holds an entry named `name` of this kind, as the listing would classify it.
bool hasEntry(const QString& folder, const QString& name, EntryKind kind);

// Each operation reports whether it did what it says. `path` names an entry inside the server
// folder (its own folder must lie inside); a link is renamed or removed itself, never its target.
bool renameEntry(const QString& path, const QString& newPath);
bool createFolder(const QString& path);
bool createEmptyFile(const QString& path); // never replaces an entry that exists
bool removeFile(const QString& path);
bool removeFolderTree(const QString& path); // never follows a link out of the folder

// `currentPath` with the folder `name` appended, and its parent ("/" stays "/").
QString childPath(const QString& browserPath, const QString& name);
QString parentPath(const QString& browserPath);

} // namespace serverfolder
