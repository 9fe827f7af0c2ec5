#include "files/ServerFolder.h"

#include "platform/NativePath.h"
#include "platform/RunDirectory.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace serverfolder {
namespace {

QString realRoot()
{
    return QFileInfo(rootPath()).canonicalFilePath();
}

bool isInside(const QString& root, const QString& real)
{
    return !root.isEmpty() && !real.isEmpty() && (real == root || real.startsWith(root + QLatin1Char('/')));
}

// The entry's own folder lies inside the server folder; the entry itself may be a link.
bool folderOfEntryInside(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return isInsideRoot(info.path());
}

// A link rather than what it leads to: a symbolic link, or on Windows also a junction (a folder link
// that mklink /J and many installers make).
bool isLink(const QFileInfo& info)
{
    return info.isSymLink() || info.isJunction();
}

// Removes the entry a link is, never what it leads to. Windows removes a link to a folder (also a
// junction) as a folder, a link to a file as a file; elsewhere every link is unlinked as a file.
bool removeLink(const QString& path)
{
    return QFile::remove(path) || QDir().rmdir(path);
}

// Removes a folder and all it holds, each link inside as a link. Not std::filesystem::remove_all:
// MinGW's libstdc++ has no symlink_status of its own on Windows (its lstat is stat), so a linked
// folder inside the tree looks like a folder, and remove_all would walk in and empty what it leads to.
bool removeTree(const QString& path)
{
    const QFileInfo info(path);
    if (isLink(info))
        return removeLink(path);
    if (!info.isDir())
        return QFile::remove(path);
    bool removedAll = true;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext())
        removedAll = removeTree(it.next()) && removedAll;
    return removedAll && QDir().rmdir(path);
}

EntryKind kindOf(const QFileInfo& info, const QString& root)
{
    if (!isLink(info))
        return info.isDir() ? EntryKind::Folder : EntryKind::File;
    // A link leads to a folder that can be entered only when that folder lies inside.
    return info.isDir() && isInside(root, info.canonicalFilePath()) ? EntryKind::Folder : EntryKind::File;
}

} // namespace

QString rootPath()
{
    return rundir::join(QStringLiteral("panel/server"));
}

bool isInsideRoot(const QString& path)
{
    return isInside(realRoot(), QFileInfo(path).canonicalFilePath());
}

QString resolveFolder(const QString& browserPath)
{
    const QString folder = QDir::cleanPath(rootPath() + QLatin1Char('/') + browserPath);
    const QFileInfo info(folder);
    if (!info.isDir() || !isInsideRoot(folder))
        return {};
    return folder;
}

Listing list(const QString& folder)
{
    Listing listing;
    const QString root = realRoot();
    if (folder.isEmpty() || !isInside(root, QFileInfo(folder).canonicalFilePath()))
        return listing;
    QDir dir(folder);
    if (!dir.isReadable())
        return listing;
    listing.readable = true;
    QList<Entry> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const Entry entry{info.fileName(), kindOf(info, root)};
        if (entry.kind == EntryKind::Folder)
            listing.entries.append(entry);
        else
            files.append(entry);
    }
    listing.folders = int(listing.entries.size());
    listing.files = int(files.size());
    listing.entries.append(files);
    return listing;
}

QString nameRefusal(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QStringLiteral("名称不能包含 / 或 \\ ，也不能是 . 或 ..");
    return {};
}

bool hasEntry(const QString& folder, const QString& name, EntryKind kind)
{
    if (folder.isEmpty() || !nameRefusal(name).isEmpty())
        return false;
    const QFileInfo info(folder + QLatin1Char('/') + name);
    if (!info.exists() && !info.isSymLink())
        return false;
    return kindOf(info, realRoot()) == kind;
}

bool renameEntry(const QString& path, const QString& newPath)
{
    if (!folderOfEntryInside(path) || !folderOfEntryInside(newPath))
        return false;
    // Qt's rename refuses to replace an existing entry, so a name taken by the other kind fails
    // instead of replacing an empty folder or a file.
    return QDir().rename(path, newPath);
}

bool createFolder(const QString& path)
{
    if (!folderOfEntryInside(path))
        return false;
    std::error_code error;
    return std::filesystem::create_directory(nativepath::toFsPath(path), error) && !error;
}

bool createEmptyFile(const QString& path)
{
    if (!folderOfEntryInside(path))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool removeFile(const QString& path)
{
    if (!folderOfEntryInside(path))
        return false;
    const QFileInfo info(path);
    if (isLink(info))
        return removeLink(path);
    return !info.isDir() && QFile::remove(path);
}

bool removeFolderTree(const QString& path)
{
    // A link inside the tree, or the entry itself when it is a link, goes as a link and what it
    // points at stays.
    return folderOfEntryInside(path) && removeTree(path);
}

QString childPath(const QString& browserPath, const QString& name)
{
    return browserPath + name + QLatin1Char('/');
}

QString parentPath(const QString& browserPath)
{
    if (browserPath == QLatin1String("/"))
        return browserPath;
    QStringList pieces = browserPath.split(QLatin1Char('/'));
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    const qsizetype cut = browserPath.size() - pieces.last().size() - 1;
    return cut <= 0 ? QStringLiteral("/") : browserPath.left(cut);
}

} // namespace serverfolder
