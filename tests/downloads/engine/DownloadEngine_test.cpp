#include "core/TaskRecordLayouts.h"
#include "core/TestHttpServer.h"
#include "downloads/EngineLibrary.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <cstring>

// The engine is exercised through its C functions, loaded from the library the program carries,
// against a real HTTP server on 127.0.0.1. The record layouts come from the tests' own table of the
// contract, written out independently of the engine's own header.

namespace {

using recordlayout::Field;
constexpr int kParamsSize = recordlayout::TaskParamsSize;
constexpr int kInfoSize = recordlayout::TaskInfoSize;
constexpr auto& kParamsFields = recordlayout::TaskParamsFields;
constexpr auto& kInfoFields = recordlayout::TaskInfoFields;

template <std::size_t N> const Field& field(const Field (&table)[N], const char* name)
{
    for (const Field& f : table) {
        if (std::strcmp(f.name, name) == 0)
            return f;
    }
    qFatal("no field %s", name);
}

void putText(QByteArray& record, const Field& f, const QString& text)
{
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    std::memcpy(record.data() + f.offset, utf16.constData(), qMin<qsizetype>(utf16.size(), f.size - 2));
}

QByteArray taskParams(const QString& url, const QString& name, const QString& folder, int resume = 1)
{
    QByteArray record(kParamsSize, '\0');
    putText(record, field(kParamsFields, "szTaskUrl"), url);
    putText(record, field(kParamsFields, "szFilename"), name);
    QString savePath = folder;
    if (!savePath.endsWith(QLatin1Char('/')))
        savePath += QLatin1Char('/');
    putText(record, field(kParamsFields, "szSavePath"), savePath);
    qToLittleEndian<qint32>(5, record.data() + field(kParamsFields, "nReserved1").offset);
    qToLittleEndian<qint32>(1, record.data() + field(kParamsFields, "DisableAutoRename").offset);
    qToLittleEndian<qint32>(resume, record.data() + field(kParamsFields, "IsResume").offset);
    return record;
}

struct Info {
    qint32 stat = -1;
    qint32 failCode = 0;
    QString fileName;
    qint64 total = 0;
    qint64 downloaded = 0;
    float percent = 0;
    qint32 speed = 0;
};

Info readInfo(const QByteArray& record)
{
    auto at = [&](const char* name) { return record.constData() + field(kInfoFields, name).offset; };
    Info info;
    info.stat = qFromLittleEndian<qint32>(at("stat"));
    info.failCode = qFromLittleEndian<qint32>(at("fail_code"));
    info.fileName = QString::fromUtf16(reinterpret_cast<const char16_t*>(at("szFilename")));
    info.total = qFromLittleEndian<qint64>(at("nTotalSize"));
    info.downloaded = qFromLittleEndian<qint64>(at("nTotalDownload"));
    info.percent = qFromLittleEndian<float>(at("fPercent"));
    info.speed = qFromLittleEndian<qint32>(at("nSpeed"));
    return info;
}

using InitFn = int (*)();
using CreateFn = void* (*)(const void*);
using TaskFn = int (*)(void*);
using QueryFn = int (*)(void*, void*);

struct EngineFunctions {
    InitFn init = nullptr;
    InitFn uninit = nullptr;
    CreateFn create = nullptr;
    TaskFn start = nullptr;
    QueryFn query = nullptr;
    TaskFn stop = nullptr;
    TaskFn remove = nullptr;

    bool load(QLibrary& library)
    {
        init = reinterpret_cast<InitFn>(library.resolve("XL_Init"));
        uninit = reinterpret_cast<InitFn>(library.resolve("XL_UnInit"));
        create = reinterpret_cast<CreateFn>(library.resolve("XL_CreateTask"));
        start = reinterpret_cast<TaskFn>(library.resolve("XL_StartTask"));
        query = reinterpret_cast<QueryFn>(library.resolve("XL_QueryTaskInfoEx"));
        stop = reinterpret_cast<TaskFn>(library.resolve("XL_StopTask"));
        remove = reinterpret_cast<TaskFn>(library.resolve("XL_DeleteTask"));
        return init && uninit && create && start && query && stop && remove;
    }
};

QByteArray pattern(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2654435761U * static_cast<quint32>(seed + 1);
    for (qint64 i = 0; i < size; ++i) {
        x = x * 1664525U + 1013904223U;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

TestHttpServer::File served(const QByteArray& bytes, bool ranges = true, qint64 bytesPerSecond = 0)
{
    TestHttpServer::File file;
    file.bytes = bytes;
    file.ranges = ranges;
    file.bytesPerSecond = bytesPerSecond;
    return file;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child of the kill test: runs one download in its own engine until it is killed.
int runEngineChild(const QStringList& args)
{
    QLibrary library(args.value(0));
    EngineFunctions engine;
    if (!library.load() || !engine.load(library))
        return 2;
    engine.init();
    const QByteArray params = taskParams(args.value(1), args.value(2), args.value(3));
    void* task = engine.create(params.constData());
    engine.start(task);
    for (;;)
        QThread::sleep(1);
}

} // namespace

class DownloadEngineTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_libraryPath;
    QLibrary m_library;
    EngineFunctions m_engine;
    TestHttpServer m_server;

    QString folder(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    void* startTask(const QString& url, const QString& name, const QString& folder, int resume = 1)
    {
        const QByteArray params = taskParams(url, name, folder, resume);
        void* task = m_engine.create(params.constData());
        m_engine.start(task);
        return task;
    }

    Info query(void* task)
    {
        QByteArray record(kInfoSize, '\0');
        if (!m_engine.query(task, record.data()))
            return {};
        return readInfo(record);
    }

    // Waits until the task has ended (4 or 1) and returns its last report.
    Info waitForEnd(void* task)
    {
        Info info;
        const bool ended = QTest::qWaitFor(
            [&] {
                info = query(task);
                return info.stat == 4 || info.stat == 1;
            },
            120000);
        if (!ended)
            info.stat = -2;
        return info;
    }

private slots:
    void initTestCase()
    {
        // Hostile servers must end their tasks in seconds here, not minutes: short pauses between
        // tries and a speed floor judged over 3 s. Read by each task as it starts.
        qputenv("VELK_ENGINE_RETRY_MS", "50");
        qputenv("VELK_ENGINE_LOW_SPEED", "1024:3");
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.listen());
        // The launcher's way in: the carried bytes written out as xldl.dll, then bound by name.
        const QByteArray bytes = engineLibraryBytes();
        // A library the system loader takes: a PE DLL on Windows, an ELF shared object elsewhere.
#ifdef Q_OS_WIN
        QVERIFY(bytes.startsWith("MZ"));
#else
        QVERIFY(bytes.startsWith("\x7f"
                                 "ELF"));
#endif
        m_libraryPath = m_dir.filePath(QStringLiteral("xldl.dll"));
        QVERIFY(writeEngineLibrary(m_libraryPath));
        const QDateTime written = QFileInfo(m_libraryPath).lastModified();
        QTest::qWait(20);
        QVERIFY(writeEngineLibrary(m_libraryPath));
        QCOMPARE(QFileInfo(m_libraryPath).lastModified(), written); // same bytes: not rewritten
        QCOMPARE(readAll(m_libraryPath), bytes);
        m_library.setFileName(m_libraryPath);
        QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
        QVERIFY(m_engine.load(m_library));
        QCOMPARE(m_engine.init(), 1);
        QCOMPARE(m_engine.init(), 1); // called twice on each workspace check
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_engine.uninit(), 1);
    }

    // The fields sit at the offsets of the launcher's tables: the engine reads the address, name and
    // folder from TaskParams and writes TaskInfo within its 1429 bytes.
    void recordsFollowTheLayout()
    {
        const QByteArray content = pattern(300000, 1);
        m_server.setFile("/layout.bin", served(content));
        const QString dir = folder(QStringLiteral("layout"));
        void* task = startTask(m_server.url(QStringLiteral("/layout.bin")), QStringLiteral("named.bin"), dir);
        QVERIFY(task);

        QByteArray record(kInfoSize + 64, '\x5a');
        QTRY_VERIFY_WITH_TIMEOUT((m_engine.query(task, record.data()), readInfo(record).stat == 4), 60000);
        QCOMPARE(record.mid(kInfoSize), QByteArray(64, '\x5a'));
        const Info info = readInfo(record);
        QCOMPARE(info.fileName, QStringLiteral("named.bin"));
        QCOMPARE(info.total, qint64(content.size()));
        QCOMPARE(info.downloaded, qint64(content.size()));
        QCOMPARE(info.percent, 1.0F);
        QCOMPARE(readAll(dir + QStringLiteral("/named.bin")), content);
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("named.bin")});

        QVERIFY(!m_engine.query(reinterpret_cast<void*>(quintptr(0xdead00)), record.data()));
    }

    void downloads_data()
    {
        QTest::addColumn<bool>("ranges");
        QTest::addColumn<bool>("redirect");
        QTest::addColumn<int>("connections");
        QTest::newRow("ranged server: five segments") << true << false << 5;
        QTest::newRow("server without ranges: one connection") << false << false << 1;
        QTest::newRow("redirected to a ranged server") << true << true << 5;
    }

    void downloads()
    {
        QFETCH(bool, ranges);
        QFETCH(bool, redirect);
        QFETCH(int, connections);
        const QByteArray content = pattern(6 << 20, 2);
        TestHttpServer::File file = served(content, ranges, 1 << 20);
        file.etag = "\"v1\"";
        m_server.setFile("/big.bin", file);
        TestHttpServer::File moved;
        moved.redirectTo = m_server.url(QStringLiteral("/big.bin")).toUtf8();
        m_server.setFile("/moved", moved);
        // Connections of earlier cases that the engine ended early must not count here.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.activeConnections(), 0, 30000);
        m_server.resetCounters();
        const QString dir =
            folder(QStringLiteral("downloads-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        void* task = startTask(m_server.url(redirect ? QStringLiteral("/moved") : QStringLiteral("/big.bin")),
                               QStringLiteral("big.bin"), dir);

        bool sawProgress = false;
        Info info;
        QTRY_VERIFY_WITH_TIMEOUT(
            (info = query(task),
             sawProgress |= (info.stat == 3 && info.percent > 0 && info.percent < 1 && info.speed > 0),
             info.stat == 4 || info.stat == 1),
            120000);
        QCOMPARE(info.stat, 4);
        QVERIFY(sawProgress);
        QVERIFY(readAll(dir + QStringLiteral("/big.bin")) == content);
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("big.bin")});
        QCOMPARE(m_server.maxConcurrent(), connections);
        if (!ranges)
            QCOMPARE(m_server.requests().size(), 1);
        // Nothing is fetched twice; a split segment's request may run a few kilobytes past its end.
        QVERIFY(m_server.bodyBytesSent() < content.size() + 256 * 1024);
    }
    // Every way a task can end badly reports 1 and leaves no final file.
    void failuresReportOne_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("failCode");
        QTest::newRow("missing file (404)") << QStringLiteral("/missing.jar") << 4;
        QTest::newRow("ftp address") << QStringLiteral("ftp://127.0.0.1/x.jar") << 1;
        QTest::newRow("file address") << QStringLiteral("file:///etc/hostname") << 1;
        QTest::newRow("redirect to a file address") << QStringLiteral("/to-file") << 1;
        QTest::newRow("wrong Content-Range") << QStringLiteral("/shifted.bin") << 5;
        QTest::newRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/x.jar") << 3;
        QTest::newRow("a web page in place of the jar") << QStringLiteral("/page.jar") << 8;
    }

    void failuresReportOne()
    {
        QFETCH(QString, url);
        QFETCH(int, failCode);
        TestHttpServer::File toFile;
        toFile.redirectTo = "file:///etc/hostname";
        m_server.setFile("/to-file", toFile);
        // Every range comes back labelled one byte off what it holds: none of it may be written.
        TestHttpServer::File shifted = served(pattern(2 << 20, 3));
        shifted.contentRangeShift = 1;
        m_server.setFile("/shifted.bin", shifted);
        TestHttpServer::File page = served("<html><body>Please log in</body></html>", false);
        page.contentType = "text/html; charset=utf-8";
        m_server.setFile("/page.jar", page);
        const QString dir =
            folder(QStringLiteral("fail-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        void* task = startTask(url.startsWith(QLatin1Char('/')) ? m_server.url(url) : url,
                               QStringLiteral("x.jar"), dir);
        const Info info = waitForEnd(task);
        QCOMPARE(info.stat, 1);
        QCOMPARE(info.failCode, failCode);
        QVERIFY(!QFile::exists(dir + QStringLiteral("/x.jar")));
        const QByteArray partial = readAll(dir + QStringLiteral("/x.jar.td"));
        QVERIFY(partial.count('\0') == partial.size()); // nothing of a rejected answer is written
    }

    // A server that never lets a task finish makes it fail, with a bounded number of requests,
    // instead of keeping it retrying for ever.
    void hostileServersEndTheTask_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("drops at the same byte, lies about its length, ignores ranges") << 0;
        QTest::newRow("trickles below the speed floor") << 1;
    }

    void hostileServersEndTheTask()
    {
        QFETCH(int, kind);
        const QByteArray content = pattern(1 << 20, 12);
        TestHttpServer::File file = served(content, false);
        if (kind == 0) {
            file.declaredLength = 2 * content.size();
            file.dropAfter = 300000;
            file.drops = 1 << 30;
        } else {
            file.ranges = true;
            file.bytesPerSecond = 50;
        }
        const QByteArray path = "/hostile-" + QByteArray::number(kind) + ".jar";
        m_server.setFile(path, file);
        m_server.resetCounters();
        const QString dir = folder(QStringLiteral("hostile-%1").arg(kind));
        QElapsedTimer timer;
        timer.start();
        void* task = startTask(m_server.url(QString::fromLatin1(path)), QStringLiteral("x.jar"), dir);
        const Info info = waitForEnd(task);
        QCOMPARE(info.stat, 1);
        QCOMPARE(info.failCode, 3);
        QVERIFY(timer.elapsed() < 60000);
        QVERIFY2(m_server.requests().size() <= 12, qPrintable(QString::number(m_server.requests().size())));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/x.jar")));
    }

    // Answers HTTP allows are used, not failed: a 206 shorter than asked for, a 200 to a later range
    // (the server stopped doing ranges: the download goes on as one connection from the start), and
    // a web page asked for as one.
    void legalAnswersAreUsed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("short 206s") << 0 << QStringLiteral("short.bin");
        QTest::newRow("200 to a later range") << 1 << QStringLiteral("later.bin");
        QTest::newRow("a web page named as one") << 2 << QStringLiteral("index.html");
    }

    void legalAnswersAreUsed()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        const QByteArray content =
            kind == 2 ? QByteArray("<html><body>hello</body></html>") : pattern(3 << 20, 13);
        TestHttpServer::File file = served(content);
        if (kind == 0)
            file.maxRangeBytes = 100000;
        if (kind == 1) {
            file.bytesPerSecond = 1 << 20; // slow enough that the engine opens more connections
            file.rangedAnswers = 1;
        }
        if (kind == 2)
            file.contentType = "text/html";
        const QByteArray path = "/legal-" + QByteArray::number(kind);
        m_server.setFile(path, file);
#ifndef Q_OS_WIN
        // Under Wine the test's server is never told that the engine reset a connection the server
        // was blocked writing to: after the wrong Content-Range case the host lists no connection,
        // yet QTcpSocket never reports one ended, so the count never returns to 0. Nothing below
        // depends on it (requests() counts only requests made after the reset).
        QTRY_COMPARE_WITH_TIMEOUT(m_server.activeConnections(), 0, 30000);
#endif
        m_server.resetCounters();
        const QString dir = folder(QStringLiteral("legal-%1").arg(kind));
        void* task = startTask(m_server.url(QString::fromLatin1(path)), name, dir);
        QCOMPARE(waitForEnd(task).stat, 4);
        QVERIFY(readAll(dir + QLatin1Char('/') + name) == content);
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{name});
        if (kind == 1) {
            // The probe's 206 was the only one: a later range was answered with the whole file.
            bool laterRange = false;
            for (const auto& request : m_server.requests())
                laterRange |= !request.range.isEmpty() && !request.range.startsWith("bytes=0-");
            QVERIFY(laterRange);
        }
    }

    // The cancel path of the launcher: stop, delete, then the handle reports 1 and the files are
    // closed and left for the caller to remove.
    void stopAndDeleteReportOne()
    {
        m_server.setFile("/slow.bin", served(pattern(4 << 20, 4), true, 256 * 1024));
        const QString dir = folder(QStringLiteral("cancel"));
        void* task = startTask(m_server.url(QStringLiteral("/slow.bin")), QStringLiteral("slow.bin"), dir);
        QTRY_VERIFY_WITH_TIMEOUT(query(task).downloaded > 0, 60000);
        QCOMPARE(m_engine.stop(task), 1);
        QCOMPARE(m_engine.remove(task), 1);
        QCOMPARE(query(task).stat, 1);
        QVERIFY(QFile::remove(dir + QStringLiteral("/slow.bin.td")));
        QVERIFY(QFile::remove(dir + QStringLiteral("/slow.bin.cfg")));
        QTest::qWait(1500); // a late write would bring a file back
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList());
        QCOMPARE(query(task).stat, 1);
        QCOMPARE(m_engine.stop(reinterpret_cast<void*>(quintptr(0xdead00))), 0);
    }

    // The forced re-initialisation: tasks keep their handles and running ones carry on.
    void reinitialisingResumesRunningTasks()
    {
        const QByteArray content = pattern(3 << 20, 5);
        m_server.setFile("/reinit.bin", served(content, true, 512 * 1024));
        const QString dir = folder(QStringLiteral("reinit"));
        void* task =
            startTask(m_server.url(QStringLiteral("/reinit.bin")), QStringLiteral("reinit.bin"), dir);
        QTRY_VERIFY_WITH_TIMEOUT(query(task).downloaded > 0, 60000);
        QCOMPARE(m_engine.uninit(), 1);
        QCOMPARE(m_engine.uninit(), 1);
        QVERIFY(query(task).stat != 1);
        QCOMPARE(m_engine.init(), 1);
        QCOMPARE(waitForEnd(task).stat, 4);
        QCOMPARE(readAll(dir + QStringLiteral("/reinit.bin")), content);
    }

    // A process killed mid-way leaves NAME.td and NAME.cfg; a new task resumes from the record, and
    // without the record it starts over (the size of NAME.td proves nothing).
    void resumesAfterKill_data()
    {
        QTest::addColumn<bool>("keepRecord");
        QTest::newRow("record kept: resumed") << true;
        QTest::newRow("record lost: started over") << false;
    }

    void resumesAfterKill()
    {
        QFETCH(bool, keepRecord);
        const QByteArray content = pattern(4 << 20, 6);
        TestHttpServer::File file = served(content, true, 512 * 1024);
        file.etag = "\"kill\"";
        m_server.setFile("/kill.bin", file);
        const QString dir = folder(QStringLiteral("kill-%1").arg(keepRecord));
        const QString cfg = dir + QStringLiteral("/kill.bin.cfg");

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--engine-child"), m_libraryPath,
                     m_server.url(QStringLiteral("/kill.bin")), QStringLiteral("kill.bin"), dir});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(readAll(cfg).contains("\ndone 0 "), 60000);
        child.kill(); // SIGKILL: no chance to write anything more
        QVERIFY(child.waitForFinished());
        if (!keepRecord)
            QVERIFY(QFile::remove(cfg));

        m_server.resetCounters();
        void* task = startTask(m_server.url(QStringLiteral("/kill.bin")), QStringLiteral("kill.bin"), dir);
        QCOMPARE(waitForEnd(task).stat, 4);
        QVERIFY(readAll(dir + QStringLiteral("/kill.bin")) == content);
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("kill.bin")});
        if (keepRecord) {
            QVERIFY(m_server.bodyBytesSent() < content.size());
            for (const auto& request : m_server.requests())
                QVERIFY2(!request.range.startsWith("bytes=0-"), request.range.constData());
        } else {
            QVERIFY(m_server.bodyBytesSent() >= content.size());
        }
    }

    // A remote file that changes between stop and resume is fetched again whole: the finished file
    // is the new version, never old bytes spliced with new ones.
    void changedRemoteStartsOver_data()
    {
        QTest::addColumn<QByteArray>("oldTag");
        QTest::addColumn<QByteArray>("newTag");
        QTest::addColumn<QByteArray>("oldDate");
        QTest::addColumn<QByteArray>("newDate");
        QTest::addColumn<bool>("honourIfRange");
        QTest::newRow("ETag changed")
            << QByteArray("\"a\"") << QByteArray("\"b\"") << QByteArray() << QByteArray() << true;
        QTest::newRow("Last-Modified changed")
            << QByteArray() << QByteArray() << QByteArray("Mon, 01 Jan 2024 00:00:00 GMT")
            << QByteArray("Tue, 02 Jan 2024 00:00:00 GMT") << true;
        QTest::newRow("If-Range ignored, ETag changed")
            << QByteArray("\"a\"") << QByteArray("\"b\"") << QByteArray() << QByteArray() << false;
    }

    void changedRemoteStartsOver()
    {
        QFETCH(QByteArray, oldTag);
        QFETCH(QByteArray, newTag);
        QFETCH(QByteArray, oldDate);
        QFETCH(QByteArray, newDate);
        QFETCH(bool, honourIfRange);
        const QByteArray oldContent = pattern(3 << 20, 7);
        const QByteArray newContent = pattern(3 << 20, 8);
        TestHttpServer::File file = served(oldContent, true, 512 * 1024);
        file.etag = oldTag;
        file.lastModified = oldDate;
        file.honourIfRange = honourIfRange;
        m_server.setFile("/changing.bin", file);
        const QString dir =
            folder(QStringLiteral("changed-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        void* task =
            startTask(m_server.url(QStringLiteral("/changing.bin")), QStringLiteral("changing.bin"), dir);
        QTRY_VERIFY_WITH_TIMEOUT(query(task).downloaded > 0, 60000);
        QCOMPARE(m_engine.stop(task), 1);
        QCOMPARE(query(task).stat, 5);

        file.bytes = newContent;
        file.etag = newTag;
        file.lastModified = newDate;
        file.bytesPerSecond = 0;
        m_server.setFile("/changing.bin", file);
        QCOMPARE(m_engine.start(task), 1);
        QCOMPARE(waitForEnd(task).stat, 4);
        QVERIFY(readAll(dir + QStringLiteral("/changing.bin")) == newContent);
    }

    // A connection that ends mid-way is taken up again, from where it ended on a server with ranges.
    void droppedConnectionResumes_data()
    {
        QTest::addColumn<bool>("ranges");
        QTest::newRow("ranged server") << true;
        QTest::newRow("server without ranges") << false;
    }

    void droppedConnectionResumes()
    {
        QFETCH(bool, ranges);
        const QByteArray content = pattern(2 << 20, 9);
        TestHttpServer::File file = served(content, ranges);
        file.dropAfter = 300000;
        file.drops = 2;
        m_server.setFile("/dropping.bin", file);
        const QString dir = folder(QStringLiteral("dropped-%1").arg(ranges));
        void* task =
            startTask(m_server.url(QStringLiteral("/dropping.bin")), QStringLiteral("dropping.bin"), dir);
        QCOMPARE(waitForEnd(task).stat, 4);
        QVERIFY(readAll(dir + QStringLiteral("/dropping.bin")) == content);
    }

    // Names from the caller or the address stay plain names inside the save folder.
    void hostileNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("parent steps")
            << QStringLiteral("../../evil.jar") << QStringLiteral("/ok.jar") << QStringLiteral("evil.jar");
        QTest::newRow("backslashes") << QStringLiteral("..\\..\\evil.jar") << QStringLiteral("/ok.jar")
                                     << QStringLiteral("evil.jar");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("/ok.jar")
                                 << QStringLiteral("download");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QStringLiteral("/ok.jar")
                                  << QStringLiteral("passwd");
        QTest::newRow("control characters")
            << QStringLiteral("a\nb\tc.jar") << QStringLiteral("/ok.jar") << QStringLiteral("abc.jar");
        QTest::newRow("encoded steps in the address")
            << QString() << QStringLiteral("/files/..%2F..%2Fescape.jar?x=1") << QStringLiteral("escape.jar");
        QTest::newRow("address ending in a slash")
            << QString() << QStringLiteral("/files/") << QStringLiteral("download");
        QTest::newRow("Chinese name")
            << QStringLiteral("汉化包.jar") << QStringLiteral("/ok.jar") << QStringLiteral("汉化包.jar");
    }

    void hostileNamesStayInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QByteArray content = pattern(1000, 10);
        m_server.setFile(path.toUtf8(), served(content));
        const QString root =
            folder(QStringLiteral("names-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        const QString dir =
            folder(QStringLiteral("names-%1/save").arg(QString::fromLatin1(QTest::currentDataTag())));
        void* task = startTask(m_server.url(path), name, dir);
        const Info info = waitForEnd(task);
        QCOMPARE(info.stat, 4);
        QCOMPARE(info.fileName, expected);
        QCOMPARE(readAll(dir + QLatin1Char('/') + expected), content);
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{expected});
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("save")});
    }

    // A file of the final name is never overwritten; two tasks of one name never share a NAME.td.
    void existingNamesAreNumbered()
    {
        const QByteArray content = pattern(2 << 20, 11);
        m_server.setFile("/mod.jar", served(content, true, 1 << 20));
        const QString dir = folder(QStringLiteral("numbered"));
        writeFile(dir + QStringLiteral("/mod.jar"), "the user's own file");
        void* first = startTask(m_server.url(QStringLiteral("/mod.jar")), QStringLiteral("mod.jar"), dir);
        void* second = startTask(m_server.url(QStringLiteral("/mod.jar")), QStringLiteral("mod.jar"), dir);
        const Info a = waitForEnd(first);
        const Info b = waitForEnd(second);
        QCOMPARE(a.stat, 4);
        QCOMPARE(b.stat, 4);
        const QStringList names{a.fileName, b.fileName};
        QVERIFY2(names.contains(QStringLiteral("mod (1).jar")) &&
                     names.contains(QStringLiteral("mod (2).jar")),
                 qPrintable(names.join(QLatin1Char(','))));
        QCOMPARE(readAll(dir + QStringLiteral("/mod.jar")), QByteArray("the user's own file"));
        QVERIFY(readAll(dir + QStringLiteral("/mod (1).jar")) == content);
        QVERIFY(readAll(dir + QStringLiteral("/mod (2).jar")) == content);
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 3);
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--engine-child") == 0) {
        QCoreApplication app(argc, argv);
        return runEngineChild(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    DownloadEngineTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "DownloadEngine_test.moc"
