/*
 * Reads zip backups with libzip in two passes. inspectArchive checks each entry's name, Unix type,
 * encryption, compression, uniqueness and file/folder clashes, and returns either the entry list
 * or a refusal text. extractArchive then writes those entries under a folder and reports byte
 * progress. It matches the inspected entries to archive indices by position, so it relies on the
 * count and order inspectArchive found. Archives are opened read-only through a handle that
 * discards them on scope exit.
 */
#include "backups/ArchiveReader.h"

#include "backups/BackupProgress.h"
#include "platform/NativePath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <vector>
#include <zip.h>

namespace backups {
namespace {

// Mask and values for the file-type bits of a Unix st_mode, which zip keeps in the upper 16 bits
// of an entry's external attributes.
constexpr zip_uint32_t UnixTypeMask = 0170000;
constexpr zip_uint32_t UnixLink = 0120000;
constexpr zip_uint32_t UnixFile = 0100000;
constexpr zip_uint32_t UnixFolder = 0040000;

struct ArchiveCloser {
    // zip_discard closes without writing anything back to the archive.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveCloser>;

ArchiveHandle openArchive(const QString& path, int flags, QString* error)
{
    int code = 0;
    // ZIP_RDONLY is always added to the caller's flags. On failure the handle is empty, and error,
    // when given, gets libzip's text for the open error code.
    zip_t* archive = zip_open(nativepath::toZipPath(path).constData(), flags | ZIP_RDONLY, &code);
    if (!archive && error) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
    }
    return ArchiveHandle(archive);
}

// Maps each rwx bit to Qt flags, with owner bits setting both the Owner and User flags; 0644 gives
// read and write for the owner and user, and read for group and other.
QFileDevice::Permissions permissionsOf(int mode)
{
    QFileDevice::Permissions p;
    if (mode & 0400)
        p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100)
        p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040)
        p |= QFileDevice::ReadGroup;
    if (mode & 0020)
        p |= QFileDevice::WriteGroup;
    if (mode & 0010)
        p |= QFileDevice::ExeGroup;
    if (mode & 0004)
        p |= QFileDevice::ReadOther;
    if (mode & 0001)
        p |= QFileDevice::ExeOther;
    return p;
}

} // namespace

// Returns an empty string for an acceptable name, otherwise a short reason that inspectArchive
// puts into its refusal text. Names must be relative and use forward slashes only. In "a/../b" the
// ".." part is caught, and "a//b" or "./a" fail as irregular because one part is empty or ".".
// Callers strip the one trailing slash of a folder entry before asking, so "mods/" is checked as
// "mods".
QString unsafeNameReason(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("空的条目名");
    if (name.startsWith(QLatin1Char('/')))
        return QStringLiteral("绝对路径");
    if (name.contains(QLatin1Char('\\')))
        return QStringLiteral("反斜杠路径");
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return QStringLiteral("带盘符的路径");
    if (name.contains(QChar(0)))
        return QStringLiteral("名称含空字符");
    // Every slash-separated part is checked; a ".." anywhere refuses the name before an empty part
    // further on is seen.
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return QStringLiteral("指向上级目录");
        if (part.isEmpty() || part == QLatin1String("."))
            return QStringLiteral("路径不规范");
    }
    return {};
}

ArchiveContents inspectArchive(const QString& path)
{
    ArchiveContents contents;
    QString error;
    ArchiveHandle archive = openArchive(path, ZIP_CHECKCONS, &error);
    if (!archive) {
        contents.refusal = QStringLiteral("备份文件已损坏或不是 zip 文件（") + error + QStringLiteral("）");
        return contents;
    }
    int commentLength = 0;
    // The comment is read raw and decoded as UTF-8.
    if (const char* comment = zip_get_archive_comment(archive.get(), &commentLength, ZIP_FL_ENC_RAW))
        contents.comment = QString::fromUtf8(comment, commentLength);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QSet<QString> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // ZIP_FL_ENC_RAW gives the name bytes as stored, which are then decoded as UTF-8 whatever
        // encoding flag the entry carries.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 || !st.name) {
            contents.refusal = QStringLiteral("无法读取第 %1 个条目").arg(i + 1);
            return contents;
        }
        QString name = QString::fromUtf8(st.name);
        ArchiveEntry entry;
        // A trailing slash marks a folder. It is chopped so that a folder "mods/" and a file
        // "mods" compare as the same name in the duplicate check.
        entry.isFolder = name.endsWith(QLatin1Char('/'));
        if (entry.isFolder)
            name.chop(1);
        const QString unsafe = unsafeNameReason(name);
        if (!unsafe.isEmpty()) {
            contents.refusal = QStringLiteral("条目“") + QString::fromUtf8(st.name) +
                               QStringLiteral("”不安全（") + unsafe + QStringLiteral("）");
            return contents;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &system, &attributes);
        const zip_uint32_t mode = attributes >> 16;
        // Entries without a Unix mode keep these defaults, 0755 for folders and 0644 for files.
        entry.permissions = entry.isFolder ? 0755 : 0644;
        if (system == ZIP_OPSYS_UNIX && mode != 0) {
            const zip_uint32_t type = mode & UnixTypeMask;
            // A mode whose type bits are 0 passes; links, and any type other than plain file or
            // folder, are refused.
            if (type == UnixLink || (type != 0 && type != UnixFile && type != UnixFolder)) {
                contents.refusal = QStringLiteral("条目“") + name + QStringLiteral("”是链接或特殊文件");
                return contents;
            }
            // Owner read and write always stay, so a restored server can use its files.
            entry.permissions = int(mode & 0755) | 0600;
        }
        // Refused only when libzip marks the field valid; an entry whose method is unknown goes
        // on.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            contents.refusal = QStringLiteral("条目“") + name + QStringLiteral("”已加密");
            return contents;
        }
        if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
            st.comp_method != ZIP_CM_DEFLATE) {
            contents.refusal = QStringLiteral("条目“") + name + QStringLiteral("”的压缩方式不受支持");
            return contents;
        }
        // Checked after the trailing slash is removed, so a folder and a file with the same path
        // are refused as duplicates too.
        if (seen.contains(name)) {
            contents.refusal = QStringLiteral("条目“") + name + QStringLiteral("”重复");
            return contents;
        }
        seen.insert(name);
        entry.name = name;
        // An unknown size counts as 0 towards the progress total.
        entry.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        contents.entries.append(entry);
    }
    // A file that is also the folder of another entry cannot be laid out.
    QSet<QString> files;
    for (const ArchiveEntry& entry : contents.entries)
        if (!entry.isFolder)
            files.insert(entry.name);
    // Every ancestor path is tried; for "a/b/c" the parents are "a/b" and "a", and either one
    // listed as a file refuses the archive.
    for (const ArchiveEntry& entry : contents.entries) {
        QString parent = entry.name;
        while (parent.contains(QLatin1Char('/'))) {
            parent = parent.left(parent.lastIndexOf(QLatin1Char('/')));
            if (files.contains(parent)) {
                contents.refusal = QStringLiteral("条目“") + parent + QStringLiteral("”既是文件又是文件夹");
                return contents;
            }
        }
    }
    return contents;
}

QString readArchiveComment(const QString& path)
{
    ArchiveHandle archive = openArchive(path, 0, nullptr);
    if (!archive)
        return {};
    int length = 0;
    const char* comment = zip_get_archive_comment(archive.get(), &length, ZIP_FL_ENC_RAW);
    return comment ? QString::fromUtf8(comment, length) : QString();
}

QString extractArchive(const QString& path, const ArchiveContents& contents, const QString& folder,
                       BackupProgress& progress)
{
    QString error;
    ArchiveHandle archive = openArchive(path, ZIP_CHECKCONS, &error);
    if (!archive)
        return QStringLiteral("备份文件无法打开（") + error + QStringLiteral("）");
    // Only the count is compared. Entries are then opened by their position i, so the list must
    // still line up with the archive's index order.
    if (zip_get_num_entries(archive.get(), 0) != contents.entries.size())
        return QStringLiteral("备份文件在检查后被改动");
    for (const ArchiveEntry& entry : contents.entries)
        progress.addTotal(entry.size);

    const QDir root(folder);
    // One 1 MiB buffer serves every entry.
    std::vector<char> buffer(1 << 20);
    for (int i = 0; i < contents.entries.size(); ++i) {
        const ArchiveEntry& entry = contents.entries[i];
        progress.setCurrentFile(entry.name);
        const QString target = root.filePath(entry.name);
        if (entry.isFolder) {
            if (!root.mkpath(entry.name))
                return QStringLiteral("无法创建文件夹 ") + entry.name;
            continue;
        }
        const int slash = entry.name.lastIndexOf(QLatin1Char('/'));
        // Creates the parents of a file whose folder entry is absent or comes later; slash > 0
        // always holds for a nested name, since inspection refused a leading slash.
        if (slash > 0 && !root.mkpath(entry.name.left(slash)))
            return QStringLiteral("无法创建文件夹 ") + entry.name.left(slash);
        QFile out(target);
        // With the exists() check and NewOnly, an existing file is never overwritten, so
        // extraction expects a folder without these names.
        if (out.exists() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return QStringLiteral("无法写入 ") + entry.name;
        zip_file_t* in = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!in)
            return entry.name + QStringLiteral("：") + QString::fromUtf8(zip_strerror(archive.get()));
        zip_int64_t n = 0;
        QString failure;
        // Reads until zip_fread returns 0 at the end or a negative value on error. A short write
        // stops the loop, and progress counts only bytes written.
        while ((n = zip_fread(in, buffer.data(), buffer.size())) > 0) {
            if (out.write(buffer.data(), n) != n) {
                failure = QStringLiteral("无法写入 ") + entry.name + QStringLiteral("（") +
                          out.errorString() + QStringLiteral("）");
                break;
            }
            progress.addDone(n);
        }
        // A failed write leaves n positive, so this read error only replaces an empty failure.
        if (n < 0)
            failure = entry.name + QStringLiteral(" 已损坏（") + QString::fromUtf8(zip_file_strerror(in)) +
                      QStringLiteral("）");
        zip_fclose(in);
        if (failure.isEmpty() && !out.flush())
            failure = QStringLiteral("无法写入 ") + entry.name + QStringLiteral("（") + out.errorString() +
                      QStringLiteral("）");
        if (!failure.isEmpty())
            return failure;
        // Applied after the data is flushed; the 0600 added at inspection keeps the owner's read
        // and write.
        out.setPermissions(permissionsOf(entry.permissions));
        zip_stat_t st;
        // The modification time is set only when libzip reports one.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME))
            out.setFileTime(QDateTime::fromSecsSinceEpoch(st.mtime), QFileDevice::FileModificationTime);
        out.close();
        // Errors that appear only on close still fail the entry.
        if (out.error() != QFileDevice::NoError)
            return QStringLiteral("无法写入 ") + entry.name;
    }
    // An empty string means every entry was written.
    return {};
}

} // namespace backups
