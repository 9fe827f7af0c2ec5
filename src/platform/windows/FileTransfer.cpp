#include "platform/FileTransfer.h"

#include "platform/RunDirectory.h"
#include "platform/windows/PathChecks.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace filetransfer {
namespace {

using pathchecks::attributesOf;
using pathchecks::cleanAbsolute;
using pathchecks::isInside;
using pathchecks::isLink;
using pathchecks::native;
using pathchecks::realPath;

// The entry `path` names, in its real folder; empty when the folder is missing or, for a path under
// the run directory, when the folder really lies outside the run directory.
QString destinationEntry(const QString& path)
{
    const QString clean = cleanAbsolute(path);
    const QFileInfo info(clean);
    QString realFolder;
    if (info.fileName().isEmpty() || !realPath(info.path(), &realFolder))
        return {};
    const QString runRoot = rundir::path();
    QString realRoot;
    const bool haveRoot = realPath(runRoot, &realRoot);
    const bool underRun = isInside(runRoot, clean) || (haveRoot && isInside(realRoot, realFolder));
    if (underRun && (!haveRoot || !isInside(realRoot, realFolder)))
        return {};
    return realFolder + QLatin1Char('/') + info.fileName();
}

bool exists(const QString& entry)
{
    return attributesOf(entry) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !isLink(attributes);
}

// A hidden name beside `entry` for one of its stages ("copy-", "old-") that nothing uses yet.
QString freeHiddenName(const QString& entry, const char* purpose)
{
    const QFileInfo info(entry);
    QString name;
    do {
        name = info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
               QLatin1String(purpose) + QString::number(QRandomGenerator::global()->generate(), 36);
    } while (exists(name));
    return name;
}

bool flushToDisk(const QString& path)
{
    const HANDLE file = ::CreateFileW(native(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = ::FlushFileBuffers(file);
    return ::CloseHandle(file) && ok;
}

bool sameContent(const QString& a, const QString& b)
{
    QFile left(a);
    QFile right(b);
    if (!left.open(QIODevice::ReadOnly) || !right.open(QIODevice::ReadOnly) || left.size() != right.size())
        return false;
    while (!left.atEnd()) {
        const QByteArray chunk = left.read(1 << 16);
        if (chunk.isEmpty() || chunk != right.read(chunk.size()))
            return false;
    }
    return true;
}

// Copies the file `from` (a link is followed) to a new hidden file beside `entry`, flushed and
// verified; the hidden file's name, or an empty name on failure (with nothing left behind).
QString copyBeside(const QString& from, const QString& entry)
{
    const DWORD attributes = ::GetFileAttributesW(native(from).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    const QString temp = freeHiddenName(entry, "copy-");
    BOOL cancel = FALSE;
    if (!::CopyFileExW(native(from).c_str(), native(temp).c_str(), nullptr, nullptr, &cancel,
                       COPY_FILE_FAIL_IF_EXISTS))
        return {};
    // The copy keeps the source's attributes; a read-only copy could not be replaced later.
    ::SetFileAttributesW(native(temp).c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!flushToDisk(temp) || !sameContent(from, temp)) {
        ::DeleteFileW(native(temp).c_str());
        return {};
    }
    return temp;
}

bool renameNoReplace(const QString& from, const QString& to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing name.
    return ::MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_WRITE_THROUGH);
}

bool renameReplacing(const QString& from, const QString& to)
{
    return ::MoveFileExW(native(from).c_str(), native(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

} // namespace

bool copyNewFile(const QString& from, const QString& to)
{
    const QString entry = destinationEntry(to);
    if (entry.isEmpty() || exists(entry))
        return false;
    const QString temp = copyBeside(from, entry);
    if (temp.isEmpty())
        return false;
    if (!renameNoReplace(temp, entry)) {
        ::DeleteFileW(native(temp).c_str());
        return false;
    }
    return true;
}

bool moveFile(const QString& from, const QString& to)
{
    const QString entry = destinationEntry(to);
    const QString source = cleanAbsolute(from);
    const DWORD sourceAttributes = attributesOf(source);
    if (entry.isEmpty() || sourceAttributes == INVALID_FILE_ATTRIBUTES || isFolder(sourceAttributes))
        return false;
    const DWORD old = attributesOf(entry);
    const bool replacing = old != INVALID_FILE_ATTRIBUTES;
    if (isFolder(old))
        return false;
    if (!isLink(sourceAttributes)) {
        if (renameReplacing(source, entry))
            return true;
        if (::GetLastError() != ERROR_NOT_SAME_DEVICE)
            return false;
    }

    // Across volumes: a verified copy takes the name, and the source goes last. The file being
    // replaced is kept under a hidden name until then, so a source that cannot be removed puts
    // everything back as it was.
    const QString temp = copyBeside(source, entry);
    if (temp.isEmpty())
        return false;
    QString backup;
    if (replacing) {
        backup = freeHiddenName(entry, "old-");
        if (!renameNoReplace(entry, backup)) {
            ::DeleteFileW(native(temp).c_str());
            return false;
        }
    }
    if (!renameNoReplace(temp, entry)) {
        ::DeleteFileW(native(temp).c_str());
        if (replacing)
            renameNoReplace(backup, entry);
        return false;
    }
    if (!::DeleteFileW(native(source).c_str())) {
        if (replacing)
            renameReplacing(backup, entry);
        else
            ::DeleteFileW(native(entry).c_str());
        return false;
    }
    if (replacing)
        ::DeleteFileW(native(backup).c_str());
    return true;
}

bool renameWithoutReplacing(const QString& from, const QString& to)
{
    const QString entry = destinationEntry(to);
    return !entry.isEmpty() && renameNoReplace(cleanAbsolute(from), entry);
}

} // namespace filetransfer
