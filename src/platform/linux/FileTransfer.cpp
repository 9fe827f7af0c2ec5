#include "platform/FileTransfer.h"

#include "platform/RunDirectory.h"
#include "platform/linux/PathChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filetransfer {
namespace {

using pathchecks::isInside;
using pathchecks::native;
using pathchecks::realPath;

// The entry `path` names, in its real folder; empty when the folder is missing or, for a path under
// the run directory, when the folder really lies outside the run directory.
QByteArray destinationEntry(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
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
    const QString folder = realFolder == QLatin1String("/") ? QString() : realFolder;
    return native(folder + QLatin1Char('/') + info.fileName());
}

QByteArray folderOf(const QByteArray& entry)
{
    const qsizetype slash = entry.lastIndexOf('/');
    return slash > 0 ? entry.left(slash) : QByteArray("/");
}

bool exists(const QByteArray& entry)
{
    struct stat st;
    return ::lstat(entry.constData(), &st) == 0;
}

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // makes a rename durable; a failure here loses nothing
        ::close(fd);
    }
}

// A hidden name beside `entry` for one of its stages ("copy-", "old-").
QByteArray hiddenName(const QByteArray& entry, const char* purpose)
{
    const QByteArray base = entry.mid(entry.lastIndexOf('/') + 1);
    return folderOf(entry) + "/." + base + '.' + purpose +
           QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// A new, empty hidden file beside `entry`; -1 when none can be made.
int createHidden(const QByteArray& entry, const char* purpose, QByteArray* name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = hiddenName(entry, purpose);
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A hidden name beside `entry` that nothing uses yet.
QByteArray freeHiddenName(const QByteArray& entry, const char* purpose)
{
    QByteArray name;
    do {
        name = hiddenName(entry, purpose);
    } while (exists(name));
    return name;
}

bool readFully(int fd, char* data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

bool writeFully(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Both files hold the same `size` bytes, read back from the disk's view of them.
bool sameContent(int a, int b, off_t size)
{
    constexpr size_t Chunk = 1 << 16;
    QByteArray left(Chunk, Qt::Uninitialized);
    QByteArray right(Chunk, Qt::Uninitialized);
    for (off_t at = 0; at < size;) {
        const size_t n = static_cast<size_t>(std::min<off_t>(Chunk, size - at));
        if (!readFully(a, left.data(), n, at) || !readFully(b, right.data(), n, at) ||
            std::memcmp(left.constData(), right.constData(), n) != 0)
            return false;
        at += static_cast<off_t>(n);
    }
    return true;
}

// Copies the regular file `from` to a new hidden file beside `entry`, synced and verified; the
// hidden file's name, or an empty name on failure (with nothing left behind).
QByteArray copyBeside(const QByteArray& from, const QByteArray& entry)
{
    const int source = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (source < 0)
        return {};
    struct stat st;
    if (::fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(source);
        return {};
    }
    QByteArray temp;
    const int target = createHidden(entry, "copy-", &temp);
    if (target < 0) {
        ::close(source);
        return {};
    }
    bool ok = true;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (off_t at = 0; ok && at < st.st_size;) {
        const size_t n = static_cast<size_t>(std::min<off_t>(buffer.size(), st.st_size - at));
        ok = readFully(source, buffer.data(), n, at) && writeFully(target, buffer.constData(), n);
        at += static_cast<off_t>(n);
    }
    // A source that grew while it was copied is copied no further than its size at the start; one
    // that shrank fails the read above.
    ok = ok && ::fsync(target) == 0;
    ok = ::close(target) == 0 && ok;
    if (ok) {
        const int check = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
        struct stat copied;
        ok = check >= 0 && ::fstat(check, &copied) == 0 && copied.st_size == st.st_size &&
             sameContent(source, check, st.st_size);
        if (check >= 0)
            ::close(check);
    }
    ::close(source);
    if (!ok) {
        ::unlink(temp.constData());
        return {};
    }
    return temp;
}

bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: link() refuses an existing name just as well.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    return false;
}

} // namespace

bool copyNewFile(const QString& from, const QString& to)
{
    const QByteArray entry = destinationEntry(to);
    if (entry.isEmpty() || exists(entry))
        return false;
    const QByteArray temp = copyBeside(native(from), entry);
    if (temp.isEmpty())
        return false;
    if (!renameNoReplace(temp, entry)) {
        ::unlink(temp.constData());
        return false;
    }
    syncFolder(folderOf(entry));
    return true;
}

bool moveFile(const QString& from, const QString& to)
{
    const QByteArray entry = destinationEntry(to);
    const QByteArray source = native(QFileInfo(from).absoluteFilePath());
    struct stat st;
    if (entry.isEmpty() || ::lstat(source.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    struct stat old;
    const bool replacing = ::lstat(entry.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return false;
    if (!S_ISLNK(st.st_mode)) {
        if (::rename(source.constData(), entry.constData()) == 0) {
            syncFolder(folderOf(entry));
            return true;
        }
        if (errno != EXDEV)
            return false;
    }

    // Across file systems: a verified copy takes the name, and the source goes last. The file being
    // replaced is kept under a hidden name until then, so a source that cannot be removed (a folder
    // the user may read but not change) puts everything back as it was.
    const QByteArray temp = copyBeside(source, entry);
    if (temp.isEmpty())
        return false;
    QByteArray backup;
    if (replacing) {
        backup = freeHiddenName(entry, "old-");
        if (::link(entry.constData(), backup.constData()) != 0 &&
            ::rename(entry.constData(), backup.constData()) != 0) {
            ::unlink(temp.constData());
            return false;
        }
    }
    const auto restore = [&] {
        if (replacing)
            ::rename(backup.constData(), entry.constData());
        else
            ::unlink(entry.constData());
    };
    if (::rename(temp.constData(), entry.constData()) != 0) {
        ::unlink(temp.constData());
        if (replacing && !exists(entry))
            ::rename(backup.constData(), entry.constData());
        else if (replacing)
            ::unlink(backup.constData());
        return false;
    }
    if (::unlink(source.constData()) != 0) {
        restore();
        syncFolder(folderOf(entry));
        return false;
    }
    if (replacing)
        ::unlink(backup.constData());
    syncFolder(folderOf(entry));
    return true;
}

bool renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray entry = destinationEntry(to);
    if (entry.isEmpty())
        return false;
    if (!renameNoReplace(native(QFileInfo(from).absoluteFilePath()), entry))
        return false;
    syncFolder(folderOf(entry));
    return true;
}

} // namespace filetransfer
