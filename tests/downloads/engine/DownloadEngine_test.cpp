#include "core/TestHttpServer.h"
#include "downloads/EngineLibrary.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <cstring>

// The engine is exercised through its C functions, loaded from the library the program carries,
// against a real HTTP server on 127.0.0.1. The record layouts below are the launcher's side of the
// contract, written out independently of the engine's own header.

namespace {

struct Field {
    const char* name;
    int offset;
    int size;
};

constexpr int kParamsSize = 26564;
constexpr Field kParamsFields[] = {
    {"nReserved", 0, 4},         {"szTaskUrl", 4, 4168},          {"szRefUrl", 4172, 4168},
    {"szCookies", 8340, 8192},   {"szFilename", 16532, 520},      {"szReserved0", 17052, 520},
    {"szSavePath", 17572, 520},  {"hReserved", 18092, 4},         {"bReserved", 18096, 4},
    {"szReserved1", 18100, 128}, {"szReserved2", 18228, 128},     {"IsOnlyOriginal", 18356, 4},
    {"nReserved1", 18360, 4},    {"DisableAutoRename", 18364, 4}, {"IsResume", 18368, 4},
    {"reserved", 18372, 8192},
};

constexpr int kInfoSize = 1429;
constexpr Field kInfoFields[] = {
    {"stat", 0, 4},
    {"fail_code", 4, 4},
    {"szFilename", 8, 520},
    {"szReserved0", 528, 520},
    {"nTotalSize", 1048, 8},
    {"nTotalDownload", 1056, 8},
    {"fPercent", 1064, 4},
    {"nReserved0", 1068, 4},
    {"nSrcTotal", 1072, 4},
    {"nSrcUsing", 1076, 4},
    {"nReserved1", 1080, 4},
    {"nReserved2", 1084, 4},
    {"nReserved3", 1088, 4},
    {"nReserved4", 1092, 4},
    {"nReserved5", 1096, 8},
    {"nDonationP2P", 1104, 8},
    {"nReserved6", 1112, 8},
    {"nDonationOrgin", 1120, 8},
    {"nDonationP2S", 1128, 8},
    {"nReserved7", 1136, 8},
    {"nReserved8", 1144, 8},
    {"nSpeed", 1152, 4},
    {"nSpeedP2S", 1156, 4},
    {"nSpeedP2P", 1160, 4},
    {"bIsOriginUsable", 1164, 1},
    {"fHashPercent", 1165, 4},
    {"IsCreatingFile", 1169, 4},
    {"reserved", 1173, 256},
};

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
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.listen());
        // The launcher's way in: the carried bytes written out as xldl.dll, then bound by name.
        const QByteArray bytes = engineLibraryBytes();
        QVERIFY(bytes.startsWith("\x7f"
                                 "ELF"));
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

    void cleanupTestCase() { QCOMPARE(m_engine.uninit(), 1); }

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
