#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The plugin folder panel/server/plugins and the mod folder panel/server/mods, as the launcher lists
// and changes them. An entry's state is its extension alone: "*.jar" (and for mods "*.zip") are
// enabled, "*.disable" is disabled; disabling swaps the last four characters for ".disable",
// enabling the last eight for ".jar", so a disabled zip mod comes back as a jar. Names are matched
// in their exact letter case, as the game server loads them.
namespace inventory {

enum class Kind { Plugins, Mods };

QString folderPath(Kind kind);

struct Entry {
    QString name;      // the file name with its extension, as found
    qint64 sizeKb = 0; // fileSizeKb of the file
    bool enabled = false;
};

// The entries of `folder`, enabled patterns first ("*.jar", then for mods "*.zip"), then
// "*.disable"; within a pattern by name. Only files (and links to files) are listed; a missing folder
// gives nothing. Touches the disk for every entry: call it off the user-interface thread.
QList<Entry> scanFolder(Kind kind, const QString& folder);

// The size in KiB rounded up; -1 when the file does not exist.
qint64 fileSizeKb(const QString& path);
// "1023KB" below 1024 KiB, from there the MiB rounded half up to one decimal without trailing zeros:
// "1MB", "1.5MB".
QString sizeText(qint64 sizeKb);

QString enabledName(const QString& disabledName);
QString disabledName(const QString& enabledName);

// The state texts of the list's last column.
inline const QString EnabledText = QStringLiteral("已启用");
inline const QString DisabledText = QStringLiteral("已停用");

// Renames an entry of the folder in place; false when the rename failed or the new name is taken.
bool renameEntry(Kind kind, const QString& from, const QString& to);
// Removes an entry of the folder; false when it could not be removed.
bool deleteEntry(Kind kind, const QString& name);

// What dropping files on a list does: which files are copied, which are already there and how many
// are neither plugins nor mods. A file qualifies by the last three characters of its name ("jar";
// for mods also "zip" and "rar"), case-sensitive, no dot required.
struct DropPlan {
    QStringList toCopy;     // full paths of new files, in the order dropped
    QStringList duplicates; // names already in the folder (or dropped twice), in the order dropped
    int other = 0;          // files that do not qualify
};
bool qualifiesForDrop(Kind kind, const QString& fileName);
DropPlan planDrop(Kind kind, const QString& folder, const QStringList& droppedPaths);

struct CopyOutcome {
    int added = 0;
    int failed = 0;
};
// Copies the planned files into the folder under their own names; slow for big files, so run it off
// the user-interface thread.
CopyOutcome copyIntoFolder(const QString& folder, const QStringList& paths);

} // namespace inventory
