#include "backups/ArchiveReader.h"
#include "backups/BackupCatalog.h"
#include "backups/BackupJobs.h"
#include "backups/BackupProgress.h"
#include "core/SmallFileSystem.h"
#include "core/TestFiles.h"
#include "platform/NativePath.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <zip.h>

using namespace backups;

using Entries = QList<std::pair<QByteArray, quint32>>;

namespace {

// Every file (with its bytes) and folder under `root`, by relative path.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString name = QDir(root).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir()) {
            out.insert(name + QLatin1Char('/'), QByteArray());
        } else {
            QFile f(it.filePath());
            f.open(QIODevice::ReadOnly);
            out.insert(name, f.readAll());
        }
    }
    return out;
}

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A small server folder: a world with its dimension folder, plugins, Chinese names, an empty folder
// and a 0-byte file.
void makeServer(const QString& server)
{
    writeRaw(server + QStringLiteral("/server.properties"), "server-port=25565\nmotd=A Minecraft Server\n");
    writeRaw(server + QStringLiteral("/world/level.dat"), randomBytes(2048, 1));
    writeRaw(server + QStringLiteral("/world/region/r.0.0.mca"), randomBytes(64 * 1024, 2));
    writeRaw(server + QStringLiteral("/world/DIM-1/region/r.-1.0.mca"), randomBytes(32 * 1024, 3));
    writeRaw(server + QStringLiteral("/world_nether/level.dat"), randomBytes(1024, 4));
    writeRaw(server + QStringLiteral("/plugins/Essentials.jar"), randomBytes(16 * 1024, 5));
    writeRaw(server + QStringLiteral("/plugins/插件配置/配置.yml"),
             QStringLiteral("名字: 测试\n").toUtf8().repeated(50));
    writeRaw(server + QStringLiteral("/logs/empty.log"), QByteArray());
    QDir().mkpath(server + QStringLiteral("/空文件夹"));
}

#ifndef Q_OS_WIN
QString runTool(const QString& program, const QStringList& args, int* exitCode)
{
    QProcess p;
    p.start(program, args);
    // A tool that never started has not passed anything.
    const bool finished = p.waitForFinished(60000);
    *exitCode = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}
#endif

// What another zip reader finds wrong with the archive (`unzip -t` reads every entry and checks its
// CRC), or nothing. Windows has no unzip: there the restore that follows each use, which reads every
// entry back through libzip and checks its CRC, stands alone.
QString unzipFaults(const QString& archive)
{
#ifdef Q_OS_WIN
    Q_UNUSED(archive);
    return {};
#else
    int code = 0;
    const QString output = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, &code);
    return code == 0 ? QString() : QStringLiteral("unzip -t: ") + output;
#endif
}

// Each entry's compression method, in zipinfo's words ("stor", "defN"), on a line with its name:
// zipinfo's listing, or on Windows, which has no zipinfo, the archive's directory as libzip reads it.
QString methodListing(const QString& archive)
{
#ifdef Q_OS_WIN
    int error = 0;
    zip_t* zip = zip_open(nativepath::toZipPath(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        return {};
    QString listing;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0)
            continue;
        const char* method = st.comp_method == ZIP_CM_STORE     ? "stor"
                             : st.comp_method == ZIP_CM_DEFLATE ? "defN"
                                                                : "?";
        listing += QLatin1String(method) + QLatin1Char(' ') + QString::fromUtf8(st.name) + QLatin1Char('\n');
    }
    zip_discard(zip);
    return listing;
#else
    int code = 0;
    return runTool(QStringLiteral("zipinfo"), {archive}, &code);
#endif
}

BackupOutcome backUp(const QString& server, const QString& folder, BackupScope scope, const QDateTime& time,
                     int keep = 0, const ArchiveOptions& options = {})
{
    BackupRequest request;
    request.serverFolder = server;
    request.backupFolder = folder;
    request.kind = scope == BackupScope::Full ? BackupKind::Full : BackupKind::WorldsOnly;
    request.scope = scope;
    request.time = time;
    request.keep = keep;
    request.options = options;
    BackupProgress progress;
    return runBackup(request, progress);
}

QString restore(const QString& archive, const QString& server, const QString& folder)
{
    BackupProgress progress;
    const RestorePlan plan = prepareRestore(archive, server, folder, progress);
    if (!plan.ok())
        return plan.refusal;
    QString leftover;
    const QString failure = swapInRestore(plan, server, &leftover);
    removeFolder(leftover);
    return failure;
}

// Writes a crafted archive with libzip: each (name, unix mode) gets a few bytes.
void writeCrafted(const QString& path, const Entries& entries)
{
    int error = 0;
    zip_t* archive = zip_open(nativepath::toZipPath(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    static const char data[] = "payload";
    for (const auto& [name, mode] : entries) {
        zip_source_t* source = zip_source_buffer(archive, data, sizeof data - 1, 0);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW);
        QVERIFY(index >= 0);
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    QCOMPARE(zip_close(archive), 0);
}

} // namespace

class BackupJobsTest : public QObject {
    Q_OBJECT

private slots:
    // A whole server folder and a worlds-only backup come back byte for byte after the originals
    // were deleted; the archive is one every zip tool accepts, with the compressed kinds stored.
    void backupsRestoreByteForByte()
    {
        QTemporaryDir run;
        const QString server = run.filePath(QStringLiteral("panel/server"));
        const QString folder = run.filePath(QStringLiteral("panel/backups"));
        makeServer(server);
        const QMap<QString, QByteArray> before = snapshot(server);

        const BackupOutcome full = backUp(server, folder, BackupScope::Full, QDateTime::currentDateTime());
        QVERIFY2(full.ok(), qPrintable(full.message));
        QVERIFY(full.skipped.isEmpty());
        QCOMPARE(full.fileCount, 8);
        const QString archive = folder + QLatin1Char('/') + full.fileName;
        const QString faults = unzipFaults(archive);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        const QString listing = methodListing(archive);
        QVERIFY(
            listing.contains(QRegularExpression(QStringLiteral("stor[^\\n]*world/region/r\\.0\\.0\\.mca"))));
        QVERIFY(listing.contains(QRegularExpression(QStringLiteral("stor[^\\n]*plugins/Essentials\\.jar"))));
        QVERIFY(listing.contains(QRegularExpression(QStringLiteral("defN[^\\n]*server\\.properties"))));
        // Nothing half-written stays in the backup folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{full.fileName});

        QVERIFY(QDir(server).removeRecursively());
        QVERIFY(QDir().mkpath(server));
        writeRaw(server + QStringLiteral("/server.properties"), "default\n");
        QCOMPARE(restore(archive, server, folder), QString());
        QCOMPARE(snapshot(server), before);
        // The folder the restore replaced was kept first, as a pre-restore backup.
        const QList<BackupInfo> listed = listBackups(folder);
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.first().kind(), BackupKind::PreRestore);
        // Nothing of the restore's work stays beside the server folder.
        QCOMPARE(QDir(run.filePath(QStringLiteral("panel")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("backups"), QStringLiteral("server")}));

        // Worlds only: the two world folders and nothing else; a restore replaces just them.
        const BackupOutcome worlds =
            backUp(server, folder, BackupScope::WorldsOnly, QDateTime::currentDateTime().addSecs(5));
        QVERIFY2(worlds.ok(), qPrintable(worlds.message));
        QCOMPARE(worlds.fileCount, 4);
        QVERIFY(QDir(server + QStringLiteral("/world")).removeRecursively());
        writeRaw(server + QStringLiteral("/world_nether/level.dat"), "changed");
        writeRaw(server + QStringLiteral("/plugins/new.jar"), "kept");
        QCOMPARE(restore(folder + QLatin1Char('/') + worlds.fileName, server, folder), QString());
        QMap<QString, QByteArray> expected = before;
        expected.insert(QStringLiteral("plugins/new.jar"), "kept");
        QCOMPARE(snapshot(server), expected);
    }

    // A file that is appended to while the backup reads it is archived as one state it had.
    void fileChangingDuringTheCopy()
    {
        QTemporaryDir run;
        const QString server = run.filePath(QStringLiteral("server"));
        makeServer(server);
        const QString log = server + QStringLiteral("/logs/latest.log");
        writeRaw(log, QByteArray());
        std::atomic<bool> done{false};
        std::thread writer([&] {
            QFile f(log);
            f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
            for (int i = 0; !done.load() && i < 200000; ++i)
                f.write(QByteArray("[Server thread/INFO]: line ") + QByteArray::number(i) + '\n');
        });
        const BackupOutcome outcome = backUp(server, run.filePath(QStringLiteral("backups")),
                                             BackupScope::Full, QDateTime::currentDateTime());
        done = true;
        writer.join();
        QVERIFY2(outcome.ok(), qPrintable(outcome.message));

        const QString restored = run.filePath(QStringLiteral("restored"));
        QCOMPARE(restore(run.filePath(QStringLiteral("backups/")) + outcome.fileName, restored,
                         run.filePath(QStringLiteral("backups"))),
                 QString());
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        QFile g(restored + QStringLiteral("/logs/latest.log"));
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QByteArray copy = g.readAll();
        QVERIFY(now.startsWith(copy));
        QVERIFY(copy.isEmpty() || copy.endsWith('\n'));
    }

    // Large files go through libzip as a stream rather than being prepared in memory.
    void streamedFilesRoundTrip()
    {
        QTemporaryDir run;
        const QString server = run.filePath(QStringLiteral("server"));
        makeServer(server);
        const QMap<QString, QByteArray> before = snapshot(server);
        ArchiveOptions options;
        options.streamLimit = 1000; // everything above 1000 bytes is streamed
        options.readAheadLimit = 1;
        const QString folder = run.filePath(QStringLiteral("backups"));
        const BackupOutcome outcome =
            backUp(server, folder, BackupScope::Full, QDateTime::currentDateTime(), 0, options);
        QVERIFY2(outcome.ok(), qPrintable(outcome.message));
        const QString faults = unzipFaults(folder + QLatin1Char('/') + outcome.fileName);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        const QString restored = run.filePath(QStringLiteral("restored"));
        QCOMPARE(restore(folder + QLatin1Char('/') + outcome.fileName, restored, folder), QString());
        QCOMPARE(snapshot(restored), before);
    }

    void hostileArchivesAreRefused_data()
    {
        QTest::addColumn<Entries>("entries");
        const quint32 file = 0100644;
        QTest::newRow("parent folder") << Entries{{"world/level.dat", file}, {"../evil.txt", file}};
        QTest::newRow("nested parent") << Entries{{"world/../../evil.txt", file}};
        QTest::newRow("absolute path") << Entries{{"ok.txt", file}, {"/tmp/velk-evil.txt", file}};
        QTest::newRow("backslashes") << Entries{{"..\\evil.txt", file}};
        QTest::newRow("link") << Entries{{"world/level.dat", file}, {"world/link", 0120777}};
        QTest::newRow("file and folder") << Entries{{"world", file}, {"world/level.dat", file}};
    }

    // A hostile archive is refused as a whole, before anything is written: the server folder keeps
    // every byte and no staging folder or stray file is left.
    void hostileArchivesAreRefused()
    {
        QFETCH(Entries, entries);
        QTemporaryDir run;
        const QString server = run.filePath(QStringLiteral("panel/server"));
        const QString folder = run.filePath(QStringLiteral("panel/backups"));
        makeServer(server);
        const QMap<QString, QByteArray> before = snapshot(server);
        QVERIFY(QDir().mkpath(folder));
        const QString archive = folder + QStringLiteral("/2026-01-01_00-00-00_完整备份.zip");
        writeCrafted(archive, entries);

        const QString refusal = restore(archive, server, folder);
        QVERIFY(refusal.startsWith(QStringLiteral("这个备份不能恢复")));
        QCOMPARE(snapshot(server), before);
        QCOMPARE(QDir(run.filePath(QStringLiteral("panel")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("backups"), QStringLiteral("server")}));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(archive).fileName()});
        QVERIFY(!QFile::exists(run.filePath(QStringLiteral("evil.txt"))));
        QVERIFY(!QFile::exists(run.filePath(QStringLiteral("panel/evil.txt"))));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/velk-evil.txt")));
    }

    void truncatedArchiveIsRefused()
    {
        QTemporaryDir run;
        const QString server = run.filePath(QStringLiteral("panel/server"));
        const QString folder = run.filePath(QStringLiteral("panel/backups"));
        makeServer(server);
        const BackupOutcome outcome = backUp(server, folder, BackupScope::Full, QDateTime::currentDateTime());
        QVERIFY(outcome.ok());
        const QString archive = folder + QLatin1Char('/') + outcome.fileName;
        QFile f(archive);
        QVERIFY(f.resize(f.size() / 2));
        const QMap<QString, QByteArray> before = snapshot(server);
        QVERIFY(!restore(archive, server, folder).isEmpty());
        QCOMPARE(snapshot(server), before);
        QCOMPARE(QDir(run.filePath(QStringLiteral("panel")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("backups"), QStringLiteral("server")}));
    }

    // A full disk leaves no archive and no temporary file, and says so.
    void fullDiskLeavesNothing()
    {
        SmallFileSystem fs(256 * 1024);
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.error()));
        QTemporaryDir run;
        const QString server = run.filePath(QStringLiteral("server"));
        makeServer(server);
        writeRaw(server + QStringLiteral("/world/region/r.1.0.mca"), randomBytes(600 * 1024, 9));
        const BackupOutcome outcome =
            backUp(server, fs.path(), BackupScope::Full, QDateTime::currentDateTime());
        QCOMPARE(outcome.status, ArchiveResult::Status::DiskFull);
        QVERIFY(outcome.message.contains(QStringLiteral("磁盘空间不足")));
        QCOMPARE(QDir(fs.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A file that cannot be read is named, and the backup is marked incomplete, never verified.
    void unreadableFileMakesTheBackupIncomplete()
    {
#ifdef Q_OS_WIN
        QSKIP("the unreadable file is a named pipe (mkfifo), which Windows file systems do not hold");
#endif
        QTemporaryDir run;
        const QString server = run.filePath(QStringLiteral("server"));
        makeServer(server);
        const QString folder = run.filePath(QStringLiteral("backups"));
        // A pipe cannot be read as a file, by root either.
        QProcess::execute(QStringLiteral("mkfifo"), {server + QStringLiteral("/plugins/pipe")});
        const BackupOutcome outcome = backUp(server, folder, BackupScope::Full, QDateTime::currentDateTime());
        QVERIFY2(outcome.ok(), qPrintable(outcome.message));
        QCOMPARE(outcome.skipped.size(), 1);
        QVERIFY(outcome.skipped.first().startsWith(QStringLiteral("plugins/pipe")));
        QVERIFY(outcome.message.contains(QStringLiteral("plugins/pipe")));
        const QList<BackupInfo> listed = listBackups(folder);
        QCOMPARE(listed.size(), 1);
        QVERIFY(!listed.first().verified());
        QCOMPARE(checkText(listed.first()), QStringLiteral("不完整"));
    }

    // Retention keeps the newest N, never removes the backup just made nor a pre-restore backup.
    void retentionKeepsTheNewest()
    {
        QTemporaryDir run;
        const QString server = run.filePath(QStringLiteral("server"));
        writeRaw(server + QStringLiteral("/world/level.dat"), "level");
        const QString folder = run.filePath(QStringLiteral("backups"));
        const QDateTime start = QDateTime::currentDateTime().addDays(-1);
        QVERIFY(backUp(server, folder, BackupScope::Full, start).ok());
        {
            BackupRequest request;
            request.serverFolder = server;
            request.backupFolder = folder;
            request.kind = BackupKind::PreRestore;
            request.time = start.addSecs(1);
            BackupProgress progress;
            QVERIFY(runBackup(request, progress).ok());
        }
        for (int i = 2; i <= 4; ++i)
            QVERIFY(backUp(server, folder, BackupScope::WorldsOnly, start.addSecs(i), 2).ok());
        QStringList kinds;
        for (const BackupInfo& info : listBackups(folder))
            kinds << info.fileName;
        QCOMPARE(kinds, (QStringList{archiveName(start.addSecs(4), BackupKind::WorldsOnly),
                                     archiveName(start.addSecs(3), BackupKind::WorldsOnly),
                                     archiveName(start.addSecs(1), BackupKind::PreRestore)}));
        // The one just made stays even when its time sorts it last.
        QVERIFY(backUp(server, folder, BackupScope::Full, start.addDays(-1), 1).ok());
        QVERIFY(QFile::exists(folder + QLatin1Char('/') + archiveName(start.addDays(-1), BackupKind::Full)));
    }
};

QTEST_GUILESS_MAIN(BackupJobsTest)
#include "BackupJobs_test.moc"
