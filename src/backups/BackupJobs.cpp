/*
 * Builds backup archives from a server folder and stages restores from them. runBackup chooses the
 * entries (the whole folder or its world folders) and stores kind, scope, file count and skipped
 * files in the archive comment. It then writes a checked archive under a name not yet taken and
 * applies retention. prepareRestore inspects an archive, extracts it into a temporary folder
 * beside the server folder and compares the result with the entries. When something would be
 * replaced, it first calls runBackup to make a pre-restore backup. swapInRestore comes after a
 * successful plan and only renames folders; removeFolder clears staging or leftover folders.
 */
#include "backups/BackupJobs.h"

#include "backups/ArchiveReader.h"
#include "backups/BackupCatalog.h"
#include "backups/BackupProgress.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace backups {
namespace {

// Each Qt permission flag sets one octal Unix bit; for example ReadOwner, WriteOwner, ReadGroup
// and ReadOther together give 0644.
int unixPermissions(QFileDevice::Permissions p)
{
    int mode = 0;
    mode |= (p & QFileDevice::ReadOwner) ? 0400 : 0;
    mode |= (p & QFileDevice::WriteOwner) ? 0200 : 0;
    mode |= (p & QFileDevice::ExeOwner) ? 0100 : 0;
    mode |= (p & QFileDevice::ReadGroup) ? 0040 : 0;
    mode |= (p & QFileDevice::WriteGroup) ? 0020 : 0;
    mode |= (p & QFileDevice::ExeGroup) ? 0010 : 0;
    mode |= (p & QFileDevice::ReadOther) ? 0004 : 0;
    mode |= (p & QFileDevice::WriteOther) ? 0002 : 0;
    mode |= (p & QFileDevice::ExeOther) ? 0001 : 0;
    return mode;
}

// Links are tested first because QFileInfo::isDir and isFile follow links, so a link to a folder
// would otherwise be archived as a real folder. Folders go in without a source path or size.
void addEntry(const QFileInfo& info, const QString& name, QList<ArchiveItem>* items, QStringList* skipped)
{
    if (info.isSymLink()) {
        skipped->append(name + QStringLiteral("（链接，未跟随）"));
        return;
    }
    ArchiveItem item;
    item.name = name;
    item.modified = info.lastModified();
    item.permissions = unixPermissions(info.permissions());
    if (info.isDir()) {
        item.isFolder = true;
        items->append(item);
        return;
    }
    // Anything neither folder nor regular file (a device or pipe, say) is named in skipped rather
    // than archived.
    if (!info.isFile()) {
        skipped->append(name + QStringLiteral("（不是普通文件）"));
        return;
    }
    // The file is opened only to prove it can be read; the probe closes when it leaves scope, and
    // the item keeps just the path and size for the writer.
    QFile probe(info.filePath());
    if (!probe.open(QIODevice::ReadOnly)) {
        skipped->append(name + QStringLiteral("（无法读取）"));
        return;
    }
    item.sourcePath = info.filePath();
    item.size = info.size();
    items->append(item);
}

QString uniqueArchivePath(const QString& folder, const QDateTime& time, BackupKind kind)
{
    // Tries sequence 1, 2, 3… until neither the archive nor its temporary file exists, so a second
    // backup in the same second gets "_2".
    for (int sequence = 1;; ++sequence) {
        const QString path = folder + QLatin1Char('/') + archiveName(time, kind, sequence);
        if (!QFileInfo::exists(path) && !QFileInfo::exists(temporaryArchivePath(path)))
            return path;
    }
}

// Left-overs of a job that was killed before it could clean up.
void removeTemporaryArchives(const QString& folder)
{
    // Every file whose name isTemporaryArchiveName accepts is deleted; runBackup calls this before
    // choosing a new name.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (isTemporaryArchiveName(name))
            QFile::remove(folder + QLatin1Char('/') + name);
}

QString failureMessage(const ArchiveResult& result)
{
    // Written maps to the empty text. WriteFailed falls out of the switch to the generic message
    // with the writer's detail.
    switch (result.status) {
    case ArchiveResult::Status::Written:
        return {};
    case ArchiveResult::Status::DiskFull:
        return QStringLiteral(
            "磁盘空间不足，备份没有完成，也没有留下不完整的备份文件。请清理磁盘空间后重试。");
    case ArchiveResult::Status::SourceFailed:
        return QStringLiteral("读取文件失败，备份没有完成：") + result.detail;
    case ArchiveResult::Status::VerifyFailed:
        return QStringLiteral("备份写入后校验失败，已删除这个备份：") + result.detail;
    case ArchiveResult::Status::WriteFailed:
        break;
    }
    return QStringLiteral("备份文件写入失败：") + result.detail +
           QStringLiteral("。请检查磁盘空间和文件夹权限。");
}

QString uniqueSibling(const QString& folder, const QString& stem)
{
    // Returns the first stem1, stem2… that neither exists nor is a dangling link;
    // QFileInfo::exists follows links and reports a broken one as absent.
    for (int n = 1;; ++n) {
        const QString path = folder + QLatin1Char('/') + stem + QString::number(n);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

} // namespace

QStringList worldFolders(const QString& serverFolder)
{
    QStringList worlds;
    // Hidden folders count as worlds, links never do, and the names come back sorted.
    const QFileInfoList folders =
        QDir(serverFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& folder : folders)
        if (!folder.isSymLink() && QFileInfo(folder.filePath() + QStringLiteral("/level.dat")).isFile())
            worlds.append(folder.fileName());
    return worlds;
}

QList<ArchiveItem> collectItems(const QString& root, const QStringList& only, QStringList* skipped)
{
    QList<ArchiveItem> items;
    const QDir base(root);
    // An empty `only` becomes one empty start meaning root itself, whose own entry is never added.
    // A named start adds its own folder entry first, then everything below it.
    const QStringList starts = only.isEmpty() ? QStringList{QString()} : only;
    for (const QString& start : starts) {
        const QString folder = start.isEmpty() ? root : base.filePath(start);
        if (!start.isEmpty())
            addEntry(QFileInfo(folder), start, &items, skipped);
        // Without the FollowSymlinks flag the iterator does not descend through links. Names are
        // made relative to root, e.g. "world/region/r.0.0.mca".
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            addEntry(info, base.relativeFilePath(info.filePath()), &items, skipped);
        }
    }
    // Sorting by name gives the archive a fixed order whatever the directory listing returned.
    std::sort(items.begin(), items.end(),
              [](const ArchiveItem& a, const ArchiveItem& b) { return a.name < b.name; });
    return items;
}

BackupOutcome runBackup(const BackupRequest& request, BackupProgress& progress)
{
    // The status starts as WriteFailed, so every early return reports not ok() with only a
    // message.
    BackupOutcome outcome;
    if (!QDir().mkpath(request.backupFolder)) {
        outcome.message = QStringLiteral("无法创建备份文件夹 ") + request.backupFolder;
        return outcome;
    }
    // Temporaries are cleared before a name is chosen, so a stale one does not push the sequence
    // number up.
    removeTemporaryArchives(request.backupFolder);

    // The worlds list matters only for a worlds-only backup; a full backup passes an empty list so
    // collectItems walks the whole root. An empty request.worlds means every world found.
    const QStringList worlds = request.scope != BackupScope::WorldsOnly ? QStringList()
                               : request.worlds.isEmpty()               ? worldFolders(request.serverFolder)
                                                                        : request.worlds;
    if (request.scope == BackupScope::WorldsOnly && worlds.isEmpty()) {
        outcome.message =
            QStringLiteral("服务器文件夹里没有存档（含 level.dat 的文件夹），没有可备份的内容。");
        return outcome;
    }
    const QList<ArchiveItem> items = collectItems(request.serverFolder, worlds, &outcome.skipped);

    ArchiveRecord record;
    record.kind = request.kind;
    record.scope = request.scope;
    record.note = request.note;
    record.skipped = outcome.skipped;
    // The archive is marked incomplete whenever anything was skipped. fileCount counts files only:
    // 3 folders and 10 files give 10.
    record.complete = outcome.skipped.isEmpty();
    for (const ArchiveItem& item : items)
        record.fileCount += item.isFolder ? 0 : 1;
    ArchiveOptions options = request.options;
    options.comment = commentText(record);

    const QString path = uniqueArchivePath(request.backupFolder, request.time, request.kind);
    const ArchiveResult result = writeVerifiedArchive(items, path, options, progress);
    outcome.status = result.status;
    outcome.changed = result.changedFiles;
    if (!result.ok()) {
        outcome.message = failureMessage(result);
        return outcome;
    }
    outcome.fileName = QFileInfo(path).fileName();
    outcome.fileCount = record.fileCount;
    outcome.bytes = result.archiveBytes;

    // Retention runs only after a successful write, never for a pre-restore backup, and keep 0
    // turns it off. The list is read fresh, so it includes the new archive, and only removals that
    // succeed are reported.
    if (request.kind != BackupKind::PreRestore && request.keep > 0) {
        for (const QString& victim :
             retentionVictims(listBackups(request.backupFolder), request.keep, outcome.fileName))
            if (QFile::remove(request.backupFolder + QLatin1Char('/') + victim))
                outcome.removed.append(victim);
    }

    // The first line is the summary; skipped, changed and removed parts follow on later
    // CRLF-separated lines.
    outcome.message = QStringLiteral("备份完成：") + outcome.fileName + QStringLiteral("（") +
                      QString::number(outcome.fileCount) + QStringLiteral(" 个文件，") +
                      sizeText(outcome.bytes) + QStringLiteral("）");
    if (!outcome.skipped.isEmpty())
        outcome.message += QStringLiteral("\r\n以下文件未能备份，这个备份不完整：\r\n") +
                           outcome.skipped.join(QStringLiteral("\r\n"));
    if (!outcome.changed.isEmpty())
        outcome.message += QStringLiteral("\r\n以下文件在备份时一直在变化，已备份最后读到的内容：\r\n") +
                           outcome.changed.join(QStringLiteral("\r\n"));
    if (!outcome.removed.isEmpty())
        outcome.message +=
            QStringLiteral("\r\n按保留数量删除了旧备份：") + outcome.removed.join(QStringLiteral("、"));
    return outcome;
}

RestorePlan prepareRestore(const QString& archivePath, const QString& serverFolder,
                           const QString& backupFolder, BackupProgress& progress)
{
    RestorePlan plan;
    // Nothing in the server folder changes here. Every early return after the QTemporaryDir is
    // made leaves it set to auto-remove, so its destructor deletes the staging folder.
    const ArchiveContents contents = inspectArchive(archivePath);
    if (!contents.ok()) {
        plan.refusal = QStringLiteral("这个备份不能恢复：") + contents.refusal;
        return plan;
    }
    // Without a readable comment the scope stays Full, so an archive this launcher did not write
    // is restored as a whole server folder.
    if (const auto record = parseComment(contents.comment))
        plan.scope = record->scope;
    if (plan.scope == BackupScope::WorldsOnly) {
        // World names are the first path segment of each entry: "world/level.dat" and
        // "world_nether/DIM-1/x" give world and world_nether, each once.
        for (const ArchiveEntry& entry : contents.entries) {
            const QString top = entry.name.section(QLatin1Char('/'), 0, 0);
            if (!plan.worlds.contains(top))
                plan.worlds.append(top);
        }
    }

    const QString parent = QFileInfo(serverFolder).absolutePath();
    // The staging folder is made in the server folder's parent, so the later swap can be done by
    // renames alone.
    QTemporaryDir staging(parent + QStringLiteral("/.恢复中-XXXXXX"));
    if (!staging.isValid()) {
        plan.refusal = QStringLiteral("无法在 ") + parent + QStringLiteral(" 创建临时文件夹");
        return plan;
    }
    const QString failure = extractArchive(archivePath, contents, staging.path(), progress);
    if (!failure.isEmpty()) {
        plan.refusal = QStringLiteral("解压备份失败，服务器文件没有改动：") + failure;
        return plan;
    }
    // The extracted tree must be exactly the archive: every entry there with its size.
    for (const ArchiveEntry& entry : contents.entries) {
        const QFileInfo info(staging.path() + QLatin1Char('/') + entry.name);
        // A folder entry needs a folder; a file entry needs a regular file of exactly the recorded
        // byte count.
        if (entry.isFolder ? !info.isDir() : (!info.isFile() || info.size() != entry.size)) {
            plan.refusal = QStringLiteral("解压后的文件与备份不一致：") + entry.name;
            return plan;
        }
    }

    // What the restore replaces is kept first, so the restore can itself be undone.
    const QStringList replaced = plan.scope == BackupScope::Full ? QStringList() : [&] {
        // A worlds-only restore backs up only those of its worlds already present in the server
        // folder.
        QStringList present;
        for (const QString& world : plan.worlds)
            if (QFileInfo(serverFolder + QLatin1Char('/') + world).isDir())
                present.append(world);
        return present;
    }();
    // For a full restore, any entry at all in the server folder needs keeping. A missing or empty
    // folder needs none, and then preRestore.fileName stays empty.
    const bool somethingToKeep =
        plan.scope == BackupScope::Full
            ? !QDir(serverFolder)
                   .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            : !replaced.isEmpty();
    if (somethingToKeep) {
        BackupRequest before;
        before.serverFolder = serverFolder;
        before.backupFolder = backupFolder;
        before.kind = BackupKind::PreRestore;
        before.scope = plan.scope;
        before.note = QStringLiteral("恢复 ") + QFileInfo(archivePath).fileName() + QStringLiteral(" 之前");
        before.time = QDateTime::currentDateTime();
        before.worlds = replaced;
        // The pre-restore backup keeps keep at 0 and kind PreRestore, so no retention runs. It
        // shares this job's progress object.
        plan.preRestore = runBackup(before, progress);
        if (!plan.preRestore.ok()) {
            plan.refusal = QStringLiteral("恢复前的自动备份失败，恢复已取消，服务器文件没有改动：") +
                           plan.preRestore.message;
            return plan;
        }
        // An incomplete pre-restore backup is refused because the restore would overwrite the
        // unread files with no copy left.
        if (!plan.preRestore.skipped.isEmpty()) {
            plan.refusal =
                QStringLiteral(
                    "恢复前的自动备份不完整（以下文件无法读取），恢复已取消，服务器文件没有改动：\r\n") +
                plan.preRestore.skipped.join(QStringLiteral("\r\n"));
            return plan;
        }
    }
    // Only on success is auto-removal turned off, so the staged folder outlives this function and
    // swapInRestore or the caller removes it.
    staging.setAutoRemove(false);
    plan.stagingFolder = staging.path();
    return plan;
}

QString swapInRestore(const RestorePlan& plan, const QString& serverFolder, QString* leftover)
{
    QDir dir;
    const QString parent = QFileInfo(serverFolder).absolutePath();
    // The replaced contents go to a fresh sibling of the server folder, so each move is a rename
    // within one parent.
    const QString replaced = uniqueSibling(parent, QStringLiteral(".恢复前-"));
    if (plan.scope == BackupScope::Full) {
        const bool hadServer = QFileInfo::exists(serverFolder);
        // The server folder is moved away, then the staged folder is moved in. If the second
        // rename fails, the first is undone. leftover is empty when there was no server folder.
        if (hadServer && !dir.rename(serverFolder, replaced))
            return QStringLiteral("无法移开当前的服务器文件夹，恢复已取消");
        if (!dir.rename(plan.stagingFolder, serverFolder)) {
            if (hadServer)
                dir.rename(replaced, serverFolder);
            return QStringLiteral("无法放入恢复的服务器文件夹，已还原");
        }
        *leftover = hadServer ? replaced : QString();
        return {};
    }

    // Replaced worlds are moved into this folder, and the server folder is created in case it is
    // missing.
    if (!dir.mkpath(replaced))
        return QStringLiteral("无法创建临时文件夹，恢复已取消");
    dir.mkpath(serverFolder);
    QStringList movedAway;
    QStringList movedIn;
    // Undoes in two passes: staged worlds go back to staging first, then the originals return. For
    // worlds A and B, if B cannot be moved away, A goes back to staging and the original A back
    // into place.
    auto rollBack = [&] {
        for (const QString& world : movedIn)
            dir.rename(serverFolder + QLatin1Char('/') + world,
                       plan.stagingFolder + QLatin1Char('/') + world);
        for (const QString& world : movedAway)
            dir.rename(replaced + QLatin1Char('/') + world, serverFolder + QLatin1Char('/') + world);
    };
    for (const QString& world : plan.worlds) {
        const QString live = serverFolder + QLatin1Char('/') + world;
        // A dangling link at the world's path still takes the name, so it is moved away like a
        // real folder.
        if (QFileInfo::exists(live) || QFileInfo(live).isSymLink()) {
            if (!dir.rename(live, replaced + QLatin1Char('/') + world)) {
                rollBack();
                return QStringLiteral("无法移开存档 ") + world + QStringLiteral("，已还原");
            }
            movedAway.append(world);
        }
        if (!dir.rename(plan.stagingFolder + QLatin1Char('/') + world, live)) {
            rollBack();
            return QStringLiteral("无法放入存档 ") + world + QStringLiteral("，已还原");
        }
        movedIn.append(world);
    }
    *leftover = replaced;
    removeFolder(plan.stagingFolder);
    return {};
}

bool removeFolder(const QString& folder)
{
    // An empty path or a missing folder counts as removed. A link is deleted itself, so
    // removeRecursively never reaches the folder it points to.
    if (folder.isEmpty())
        return true;
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QFile::remove(folder);
    return !info.exists() || QDir(folder).removeRecursively();
}

} // namespace backups
