// Measures the download engine against curl and aria2c on one loopback nginx:
//  - a 1 GiB file: throughput of each client (median of --runs), and CPU seconds per GiB of the
//    engine and of curl;
//  - a 100 MiB file served at 2 MiB/s per connection (nginx limit_rate): the engine's and aria2c's
//    throughput against one connection (curl);
//  - a hostile server (a Content-Length that lies, no ranges, the connection dropped at the same byte
//    every time): how long until the engine reports the task failed, with its default limits.
// The clients take turns within each run (engine, curl, aria2c, engine, curl, ...), so that a load
// that comes and goes on a shared machine falls on all of them; each run's engine ÷ curl ratio is
// printed with the medians, to show the spread.
//
//   build/bench/download_engine_bench [--runs N] [--dir FOLDER] [--no-limited] [--no-hostile]
//
// Needs nginx, curl and aria2c (Debian: apt-get install -y nginx-light curl aria2). Files go to a
// temporary folder on disk (under FOLDER, default the system's temporary folder), removed at the end.
#include "downloads/EngineLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// One client's result: wall seconds, processor seconds, and ok when the client reported success.
struct Measure {
    double seconds = 0;
    double cpuSeconds = 0;
    bool ok = false;
};

using InitFn = int (*)();
using CreateFn = void* (*)(const void*);
using TaskFn = int (*)(void*);
using QueryFn = int (*)(void*, void*);

// The library's entry points, filled in main from QLibrary::resolve.
struct Engine {
    InitFn init = nullptr;
    CreateFn create = nullptr;
    TaskFn start = nullptr;
    QueryFn query = nullptr;
    TaskFn remove = nullptr;
};

// Copies the text's UTF-16 code units, two bytes each, with no terminator. The record is
// zero-filled, so the bytes that follow stay zero. The caller's offset plus twice the length must
// fit in the record.
void putText(QByteArray& record, int offset, const QString& text)
{
    std::memcpy(record.data() + offset, text.utf16(), text.size() * 2);
}

double processCpuSeconds()
{
    // Sums user and system time for this whole process. That includes the engine's threads, which
    // run in this process, and the polling loop.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Keeps the fail code that the info record holds at offset 4 beside the timing.
struct EngineResult {
    Measure measure;
    qint32 failCode = 0;
};

EngineResult runEngineTask(const Engine& engine, const QString& url, const QString& folder,
                           const QString& name)
{
    // A zero-filled record of fixed size. Only the URL, name and folder texts and three
    // little-endian 32-bit fields are set at fixed offsets; every other byte stays zero.
    QByteArray params(26564, '\0');
    putText(params, 4, url);
    putText(params, 16532, name);
    // The folder is passed with a trailing slash.
    putText(params, 17572, folder + QLatin1Char('/'));
    qToLittleEndian<qint32>(5, params.data() + 18360);
    qToLittleEndian<qint32>(1, params.data() + 18364);
    qToLittleEndian<qint32>(0, params.data() + 18368);
    // Receives each query's result; its first four bytes are read as the task's status.
    QByteArray info(1429, '\0');
    Measure m;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    void* task = engine.create(params.constData());
    engine.start(task);
    qint32 stat = 0;
    // Polls every 20 ms until the status reads 4 or 1, and only 4 counts as success. The status
    // changes only when query returns non-zero, so a failed query keeps the previous value.
    while (stat != 4 && stat != 1) {
        QThread::msleep(20);
        if (engine.query(task, info.data()))
            stat = qFromLittleEndian<qint32>(info.constData());
    }
    // Because of the 20 ms polling, the measured time can run up to about 20 ms past the task's
    // end.
    m.seconds = timer.nsecsElapsed() / 1e9;
    m.cpuSeconds = processCpuSeconds() - cpuBefore;
    m.ok = stat == 4;
    // Read from the last info record filled by the final successful query.
    const qint32 failCode = qFromLittleEndian<qint32>(info.constData() + 4);
    // The task is deleted only after its info has been read.
    engine.remove(task);
    return {m, failCode};
}

Measure runEngine(const Engine& engine, const QString& url, const QString& folder, const QString& name)
{
    // Drops the fail code; only the hostile test in main needs it.
    return runEngineTask(engine, url, folder, name).measure;
}

// A server that answers every request with 200 and a Content-Length of twice what it sends, ignores
// Range, and closes the connection after 300000 bytes: a download that can never finish.
class HostileServer {
public:
    bool start()
    {
        // Port 0 on loopback lets the kernel choose a free port, and getsockname reads it back
        // into m_port.
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 16) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        // The serving thread starts only after bind, listen and getsockname have all succeeded.
        m_thread = std::thread([this] { serve(); });
        return true;
    }
    ~HostileServer()
    {
        // m_quit is set first. shutdown and close then make the blocked accept return, so serve
        // sees m_quit and its loop ends before the join.
        m_quit = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        if (m_thread.joinable())
            m_thread.join();
    }
    quint16 port() const { return m_port; }
    // Atomic because the serving thread counts while the main thread reads.
    int requests() const { return m_requests.load(); }

private:
    void serve()
    {
        // The header promises 600000 bytes but only 300000 are sent before the connection closes.
        // Every request gets 200 whatever Range it asks for, so no attempt can complete or resume.
        const QByteArray body(300000, 'x');
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/java-archive\r\n"
                                "Content-Length: 600000\r\nConnection: close\r\n\r\n";
        while (!m_quit) {
            const int client = ::accept(m_socket, nullptr, nullptr);
            // A failed accept is retried. After shutdown the loop ends through m_quit.
            if (client < 0)
                continue;
            char request[4096];
            // A single recv of up to 4096 bytes, not parsed; any non-empty read counts as a
            // request.
            if (::recv(client, request, sizeof request, 0) > 0) {
                // MSG_NOSIGNAL makes a send to a client that has already closed return an error
                // instead of raising SIGPIPE, which would end the bench.
                ++m_requests;
                ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
                ::send(client, body.constData(), size_t(body.size()), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// Runs a client under GNU time for its CPU seconds.
Measure runTool(const QString& program, const QStringList& args, const QString& timesFile)
{
    QProcess process;
    // The client's standard error is forwarded so its messages show; standard output goes to the
    // null device.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    // GNU time with -f "%U %S" -o writes the child's user and system processor seconds to
    // timesFile. The wall time also covers time's own start.
    process.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-f"), QStringLiteral("%U %S"),
                                                               QStringLiteral("-o"), timesFile, program} +
                                                       args);
    process.waitForFinished(-1);
    Measure m;
    m.seconds = timer.nsecsElapsed() / 1e9;
    QFile times(timesFile);
    if (times.open(QIODevice::ReadOnly)) {
        // Takes the last line, the one the format produced; a line GNU time may write before it is
        // skipped. "1.23 0.45" gives 1.68.
        const QList<QByteArray> parts = times.readAll().trimmed().split('\n').last().split(' ');
        m.cpuSeconds = parts.value(0).toDouble() + parts.value(1).toDouble();
    }
    // ok only for a normal exit with code 0.
    m.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return m;
}

bool writeServedFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Filled with pseudo-random bytes one 1 MiB block at a time, so size is rounded up to whole
    // MiB; both served sizes are exact multiples. The fixed seed gives the same content on every
    // run.
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 x = 12345;
    for (qint64 written = 0; written < size; written += block.size()) {
        for (char& c : block) {
            // A linear congruential step; the top eight bits of the state become each byte.
            x = x * 1664525U + 1013904223U;
            c = static_cast<char>(x >> 24);
        }
        if (file.write(block) != block.size())
            return false;
    }
    return file.flush();
}

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 makes the kernel pick a free loopback port; the probe closes when it goes out of
    // scope, and the number is returned.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle value: {1, 2, 3, 4} gives 3. An empty vector
    // gives 0.
    return values.empty() ? 0 : values[values.size() / 2];
}

void printSpread(const char* what, const std::vector<double>& ratios)
{
    std::printf("  %s per run:", what);
    for (double ratio : ratios)
        std::printf(" %.2f", ratio);
    // runs is at least 1, so the ratio vectors are never empty here.
    std::printf("  (spread %.2f-%.2f)\n", *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Takes the argument after --runs. A missing or non-numeric value reads as 0, and std::max
    // raises it to 1.
    const int runs = args.contains(QStringLiteral("--runs"))
                         ? std::max(1, args.value(args.indexOf(QStringLiteral("--runs")) + 1).toInt())
                         : 5;
    const QString base = args.contains(QStringLiteral("--dir"))
                             ? args.value(args.indexOf(QStringLiteral("--dir")) + 1)
                             : QDir::tempPath();

    // nginx is searched for only in these two folders.
    const QString nginx = QStandardPaths::findExecutable(
        QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const QString aria2c = QStandardPaths::findExecutable(QStringLiteral("aria2c"));
    if (nginx.isEmpty() || curl.isEmpty() || aria2c.isEmpty() ||
        !QFile::exists(QStringLiteral("/usr/bin/time"))) {
        std::fprintf(stderr, "download_engine_bench needs nginx, curl, aria2c and GNU time; as root run:\n"
                             "    apt-get update && apt-get install -y nginx-light curl aria2 time\n");
        return 1;
    }

    // QTemporaryDir replaces XXXXXX with random characters and removes the folder and everything
    // in it when dir is destroyed at return.
    QTemporaryDir dir(base + QStringLiteral("/velk-download-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    // nginx's workers may run as another user: the served tree must be readable by them.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup);
    const QString www = dir.filePath(QStringLiteral("www"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(www + QStringLiteral("/limited"));
    QDir().mkpath(out);
    std::printf("writing the served files in %s\n", qPrintable(dir.path()));
    std::fflush(stdout);
    // The 1 GiB file is for the throughput runs; the 100 MiB file goes under /limited/, where the
    // rate limit applies.
    if (!writeServedFile(www + QStringLiteral("/big.bin"), qint64(1) << 30) ||
        !writeServedFile(www + QStringLiteral("/limited/medium.bin"), qint64(100) << 20)) {
        std::fprintf(stderr, "could not write the served files\n");
        return 1;
    }

    const quint16 port = freePort();
    const QString conf = dir.filePath(QStringLiteral("nginx.conf"));
    QFile confFile(conf);
    confFile.open(QIODevice::WriteOnly);
    // daemon off keeps nginx in the foreground as the QProcess child, so terminate stops it. The
    // pid file, logs and temporary paths all point into the temporary folder. limit_rate 2m caps
    // each connection under /limited/.
    confFile.write(
        QStringLiteral("daemon off;\nworker_processes 2;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
                       "events { worker_connections 256; }\n"
                       "http {\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n"
                       "  client_body_temp_path %1/tmp-body;\n  proxy_temp_path %1/tmp-proxy;\n"
                       "  fastcgi_temp_path %1/tmp-fastcgi;\n  uwsgi_temp_path %1/tmp-uwsgi;\n"
                       "  scgi_temp_path %1/tmp-scgi;\n"
                       "  server {\n    listen 127.0.0.1:%2;\n    root %3;\n"
                       "    location /limited/ { limit_rate 2m; }\n  }\n}\n")
            .arg(dir.path())
            .arg(port)
            .arg(www)
            .toUtf8());
    confFile.close();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    // -p sets the prefix, -c the config, and -e the error log, all inside the temporary folder.
    server.start(nginx, {QStringLiteral("-p"), dir.path(), QStringLiteral("-c"), conf, QStringLiteral("-e"),
                         dir.filePath(QStringLiteral("error.log"))});
    if (!server.waitForStarted()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    // waitForStarted only reports that the process launched; the fixed 500 ms gives nginx time to
    // start listening before the first request.
    QThread::msleep(500);

    const QString libraryPath = dir.filePath(QStringLiteral("xldl.dll"));
    QLibrary library(libraryPath);
    Engine engine;
    // writeEngineLibrary writes the library to libraryPath first, then QLibrary loads it from
    // there.
    if (!writeEngineLibrary(libraryPath) || !library.load()) {
        std::fprintf(stderr, "could not load the engine: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    engine.init = reinterpret_cast<InitFn>(library.resolve("XL_Init"));
    engine.create = reinterpret_cast<CreateFn>(library.resolve("XL_CreateTask"));
    engine.start = reinterpret_cast<TaskFn>(library.resolve("XL_StartTask"));
    engine.query = reinterpret_cast<QueryFn>(library.resolve("XL_QueryTaskInfoEx"));
    engine.remove = reinterpret_cast<TaskFn>(library.resolve("XL_DeleteTask"));
    // Called once, before any task is created.
    engine.init();

    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString times = dir.filePath(QStringLiteral("times"));
    // Removes every file in out between clients, so each starts with an empty folder and the
    // previous 1 GiB copy no longer takes disk space.
    auto clean = [&] {
        for (const QString& name : QDir(out).entryList(QDir::Files))
            QFile::remove(out + QLatin1Char('/') + name);
    };
    // Prints a warning when the client failed or the file has the wrong size, but returns the
    // measure unchanged, so it still enters the medians.
    auto checked = [&](const Measure& m, const QString& file, qint64 size) {
        if (!m.ok || QFileInfo(out + QLatin1Char('/') + file).size() != size)
            std::fprintf(stderr, "warning: %s did not complete correctly\n", qPrintable(file));
        return m;
    };
    // The big file is exactly one GiB, so processor seconds per GiB equal the processor seconds
    // measured.
    const double gib = 1.0;
    const qint64 bigSize = qint64(1) << 30;

    std::vector<double> engineSeconds, curlSeconds, ariaSeconds, engineCpu, curlCpu;
    // Within each run the turn order is always engine, curl, aria2c.
    for (int run = 0; run < runs; ++run) {
        clean();
        Measure m = checked(
            runEngine(engine, address + QStringLiteral("/big.bin"), out, QStringLiteral("engine.bin")),
            QStringLiteral("engine.bin"), bigSize);
        engineSeconds.push_back(m.seconds);
        engineCpu.push_back(m.cpuSeconds);
        clean();
        m = checked(runTool(curl,
                            {QStringLiteral("-s"), QStringLiteral("-o"), out + QStringLiteral("/curl.bin"),
                             address + QStringLiteral("/big.bin")},
                            times),
                    QStringLiteral("curl.bin"), bigSize);
        curlSeconds.push_back(m.seconds);
        curlCpu.push_back(m.cpuSeconds);
        clean();
        m = checked(
            runTool(aria2c,
                    {QStringLiteral("-x5"), QStringLiteral("-s5"), QStringLiteral("--file-allocation=none"),
                     QStringLiteral("--allow-overwrite=true"), QStringLiteral("--console-log-level=warn"),
                     QStringLiteral("--summary-interval=0"), QStringLiteral("-d"), out, QStringLiteral("-o"),
                     QStringLiteral("aria2c.bin"), address + QStringLiteral("/big.bin")},
                    times),
            QStringLiteral("aria2c.bin"), bigSize);
        ariaSeconds.push_back(m.seconds);
        clean();
    }
    // Throughput is 1024 MiB divided by the median seconds: 2.0 s gives 512 MiB/s.
    const double engineRate = 1024 / median(engineSeconds), curlRate = 1024 / median(curlSeconds),
                 ariaRate = 1024 / median(ariaSeconds);
    std::vector<double> rateRatios, cpuRatios;
    for (int run = 0; run < runs; ++run) {
        // curl's time over the engine's, so values above 1 mean the engine was faster. curl's
        // processor time is floored at 1 ms to keep the divisor non-zero.
        rateRatios.push_back(curlSeconds[std::size_t(run)] / engineSeconds[std::size_t(run)]);
        cpuRatios.push_back(engineCpu[std::size_t(run)] / std::max(curlCpu[std::size_t(run)], 1e-3));
    }
    std::printf("1 GiB from loopback nginx, median of %d runs:\n", runs);
    std::printf("  engine  %8.1f MiB/s   CPU %.2f s/GiB\n", engineRate, median(engineCpu) / gib);
    std::printf("  curl    %8.1f MiB/s   CPU %.2f s/GiB\n", curlRate, median(curlCpu) / gib);
    std::printf("  aria2c  %8.1f MiB/s   (-x5 -s5)\n", ariaRate);
    std::printf("  engine / curl throughput: %.2fx (goal >= 1.0x, moonshot >= 1.3x)\n",
                engineRate / curlRate);
    printSpread("engine / curl throughput", rateRatios);
    std::printf("  engine / curl CPU seconds per GiB: %.2fx (goal <= 1.0x)\n",
                median(engineCpu) / std::max(median(curlCpu), 1e-3));
    printSpread("engine / curl CPU", cpuRatios);
    std::fflush(stdout);

    // The hostile test runs unless --no-hostile is given; clean then removes any partial file.
    if (!args.contains(QStringLiteral("--no-hostile"))) {
        HostileServer hostile;
        if (hostile.start()) {
            const EngineResult result =
                runEngineTask(engine, QStringLiteral("http://127.0.0.1:%1/core.jar").arg(hostile.port()), out,
                              QStringLiteral("hostile.jar"));
            std::printf(
                "hostile server (Content-Length lies, no ranges, drops at byte 300000 every time):\n");
            std::printf("  %s after %.1f s, %d requests, fail_code %d (goal: fails within 120 s)\n",
                        result.measure.ok ? "finished (wrong)" : "failed", result.measure.seconds,
                        hostile.requests(), result.failCode);
            std::fflush(stdout);
        }
        clean();
    }

    // With --no-limited, nginx is stopped here and the program ends; otherwise it is stopped at
    // the end.
    if (args.contains(QStringLiteral("--no-limited"))) {
        server.terminate();
        server.waitForFinished();
        return 0;
    }
    const qint64 mediumSize = qint64(100) << 20;
    const QString limited = address + QStringLiteral("/limited/medium.bin");
    // The rate-limited download is timed once per client, not as a median.
    const Measure e = checked(runEngine(engine, limited, out, QStringLiteral("engine.bin")),
                              QStringLiteral("engine.bin"), mediumSize);
    clean();
    const Measure a = checked(
        runTool(aria2c,
                {QStringLiteral("-x5"), QStringLiteral("-s5"), QStringLiteral("--file-allocation=none"),
                 QStringLiteral("--allow-overwrite=true"), QStringLiteral("--console-log-level=warn"),
                 QStringLiteral("--summary-interval=0"), QStringLiteral("-d"), out, QStringLiteral("-o"),
                 QStringLiteral("aria2c.bin"), limited},
                times),
        QStringLiteral("aria2c.bin"), mediumSize);
    clean();
    const Measure c = checked(
        runTool(curl,
                {QStringLiteral("-s"), QStringLiteral("-o"), out + QStringLiteral("/curl.bin"), limited},
                times),
        QStringLiteral("curl.bin"), mediumSize);
    clean();
    std::printf("100 MiB at 2 MiB/s per connection:\n");
    // Throughput is 100 MiB divided by the seconds each client took.
    std::printf("  engine  %6.2f MiB/s\n  aria2c  %6.2f MiB/s\n  curl    %6.2f MiB/s (one connection)\n",
                100 / e.seconds, 100 / a.seconds, 100 / c.seconds);
    // curl's single-connection time over each client's time: curl 50 s against the engine's 10 s
    // prints 5.00x.
    std::printf("  engine / one connection: %.2fx (goal: keep >= 5x); aria2c: %.2fx\n", c.seconds / e.seconds,
                c.seconds / a.seconds);

    // terminate sends SIGTERM to the foreground nginx, and waitForFinished waits for it to exit.
    server.terminate();
    server.waitForFinished();
    return 0;
}
