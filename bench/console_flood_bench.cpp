// Measures how well the console keeps pace with a flooding server, as a user meets it: the demo
// server's "flood N" (about 100 bytes a line) typed into the real launcher binary, from the command
// until "FLOOD-DONE" shows in the console, against the same server jar under the same JVM printing
// into a reader that discards its output. While the launcher shows the flood, a cheap automation
// command is sent over and over; its longest round trip is the longest time the launcher's
// user-interface thread did not answer.
//
// It also times the console processing alone, in this process, on the same lines cut into the
// reader's chunks: the matcher the console uses against the plain search of each marker and phrase
// (the reference), taking turns, with the default language file. On a busy machine this figure is
// steadier than the end-to-end one; `--processing-only` prints it alone (for valgrind's callgrind).
//
//   build/bench/console_flood_bench [--lines N] [--runs N] [--processing-only] [--compare OTHER_VELK]
//
// With --compare, each run also drives OTHER_VELK (another build of the launcher, e.g. one without a
// change under test) right after this build, so both meet the same machine load; the medians of
// both and their ratio are printed.
//
// Runs under QT_QPA_PLATFORM=offscreen unless a display is set. Needs a Java runtime.
#include "console/ChunkRewrite.h"
#include "console/ConsoleLanguage.h"
#include "gui/LauncherClient.h"
#include "monitor/HostLoad.h"
#include "platform/ChildProcess.h"
#include "platform/CodePage.h"
#include "platform/SystemInfo.h"
#include "server/ConsoleChunker.h"
#include "server/JavaDiscovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int TimeoutMs = 300000;
// How often the console's text is fetched to see whether the flood has been shown; fetching it is
// itself work for the launcher, so not at every ping.
constexpr int DoneCheckMs = 50;

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Reads the child's output until `marker` has passed by, discarding it. False on end or timeout.
bool readUntil(ChildProcess& child, const QByteArray& marker, qint64* bytes = nullptr)
{
    std::vector<char> buffer(256 * 1024);
    QByteArray tail;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < TimeoutMs) {
        qsizetype n = 0;
        const auto status = child.readOutput(buffer.data(), qsizetype(buffer.size()), 1000, &n);
        if (status == ChildProcess::ReadStatus::Timeout)
            continue;
        if (status != ChildProcess::ReadStatus::Data)
            return false;
        if (bytes)
            *bytes += n;
        tail += QByteArray::fromRawData(buffer.data(), n).right(marker.size() + 64);
        if (tail.contains(marker))
            return true;
        tail = tail.right(marker.size());
    }
    return false;
}

// The demo server alone: its output read and thrown away as fast as the pipe delivers it.
qint64 baselineMs(const QString& java, const QString& jar, int lines)
{
    QTemporaryDir dir;
    QFile::copy(jar, dir.filePath(QStringLiteral("demo-server.jar")));
    writeFile(dir.filePath(QStringLiteral("eula.txt")), "eula=true\n");
    writeFile(dir.filePath(QStringLiteral("server.properties")),
              "server-port=" + QByteArray::number(freePort()) + "\nonline-mode=false\n");
    auto child = ChildProcess::spawn(
        java, {QStringLiteral("-Xmx256M"), QStringLiteral("-jar"), QStringLiteral("demo-server.jar")},
        dir.path());
    if (!child || !readUntil(*child, "Done ("))
        return -1;
    QElapsedTimer clock;
    clock.start();
    child->writeInput("flood " + QByteArray::number(lines) + "\r\n", 1000);
    qint64 bytes = 0;
    const bool done = readUntil(*child, "FLOOD-DONE", &bytes);
    const qint64 elapsed = clock.elapsed();
    child->writeInput("stop\r\n", 1000);
    readUntil(*child, "\x01never"); // to the end of output
    if (child->waitForEnd())
        child->collect();
    std::printf("  baseline: %lld ms for %.1f MB\n", static_cast<long long>(elapsed), double(bytes) / 1e6);
    return done ? elapsed : -1;
}

struct LauncherRun {
    qint64 ms = -1;
    qint64 longestGapMs = -1;
    qint64 cpuMs = -1; // the launcher process's processor time during the flood, all its threads
};

// /proc counts processor time in USER_HZ ticks, 100 a second on every Linux.
qint64 cpuMsOf(qint64 pid)
{
    const std::optional<quint64> ticks = hostload::parseProcessCpuTicks(sysinfo::processStatText(pid));
    return ticks ? qint64(*ticks) * 10 : -1;
}

bool waitForConsole(LauncherClient& launcher, const QString& part)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < TimeoutMs) {
        if (launcher.value(QStringLiteral("get 超级编辑框2")).contains(part))
            return true;
        launcher.send(QStringLiteral("wait 50"));
    }
    return false;
}

LauncherRun launcherRun(const QString& javaBin, const QString& jar, int lines, const QString& program = {})
{
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("run"));
    QDir().mkpath(dir + QStringLiteral("/download"));
    QDir().mkpath(dir + QStringLiteral("/panel/server"));
    QFile::copy(jar, dir + QStringLiteral("/panel/server/demo-server.jar"));
    writeFile(dir + QStringLiteral("/panel/server/server.properties"),
              QStringLiteral("server-port=%1\r\nonline-mode=false\r\n").arg(freePort()).toLatin1());
    writeFile(dir + QStringLiteral("/panel/server.ini"),
              codepage::toGbk(
                  QStringLiteral("[服务器数据]\r\nJava路径=%1java\r\n核心=demo-server.jar\r\n内存=256\r\n"
                                 "自动保存=3\r\n聊天名称=&f后台\r\n后置参数=\r\n")
                      .arg(javaBin)));

    LauncherRun run;
    LauncherClient launcher;
    if (!program.isEmpty())
        launcher.setProgram(program);
    if (!launcher.start(dir)) {
        std::fprintf(stderr, "launcher: %s\n", qPrintable(launcher.lastError()));
        return run;
    }
    launcher.send(QStringLiteral("click 超级按钮3"));
    launcher.send(QStringLiteral("click 超级按钮16"));
    if (!waitForConsole(launcher, QStringLiteral("已开服，耗时 ["))) {
        std::fprintf(stderr, "the server did not start\n");
        return run;
    }
    launcher.send(QStringLiteral("set 编辑框1 flood %1").arg(lines));
    const qint64 cpuBefore = cpuMsOf(launcher.pid());
    QElapsedTimer clock;
    clock.start();
    launcher.send(QStringLiteral("key 编辑框1 Return"));
    qint64 lastCheck = 0;
    qint64 longest = 0;
    bool done = false;
    while (!done && clock.elapsed() < TimeoutMs) {
        QElapsedTimer ping;
        ping.start();
        if (!launcher.send(QStringLiteral("prop 超级按钮16 visible")).ok)
            break;
        longest = std::max(longest, ping.elapsed());
        if (clock.elapsed() - lastCheck >= DoneCheckMs) {
            lastCheck = clock.elapsed();
            // Searched inside the launcher: copying the whole console out every check would cost the
            // launcher more than the flood itself.
            done = launcher.value(QStringLiteral("contains 超级编辑框2 FLOOD-DONE")) == QLatin1String("true");
        } else {
            QThread::msleep(5);
        }
    }
    if (done) {
        run.ms = clock.elapsed();
        run.longestGapMs = longest;
        run.cpuMs = cpuMsOf(launcher.pid()) - cpuBefore;
    }
    launcher.send(QStringLiteral("click 超级按钮15"));
    // The end shows in the console page's title; a farewell line may be left untranslated when it
    // shares its chunk with another phrase.
    QElapsedTimer stopping;
    stopping.start();
    while (launcher.value(QStringLiteral("get 标签4")) != QStringLiteral("服务器 控制台") &&
           stopping.elapsed() < TimeoutMs)
        launcher.send(QStringLiteral("wait 50"));
    std::printf("  launcher: %lld ms, longest UI-thread gap %lld ms, launcher CPU %lld ms\n",
                static_cast<long long>(run.ms), static_cast<long long>(run.longestGapMs),
                static_cast<long long>(run.cpuMs));
    return run;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The demo server's flood lines (its four templates, one clock prefix), cut into chunks as the
// console reader cuts them.
QStringList floodChunks(int lines)
{
    const char* templates[] = {
        "UUID of player Player%1 is 8667ba71-b85a-4004-af54-457a9734eed7 (flood line)",
        "Player%1[/127.0.0.1:52144] logged in with entity id 4711 at (12.5, 64.0, -3.5)",
        "Player%1 lost connection: Disconnected by the server while saving chunk data",
        "Saving chunks for level 'world'/overworld, region r.0.0.mca, batch %1 of the flood",
    };
    QByteArray output;
    for (int i = 0; i < lines; ++i)
        output += "[12:00:00 INFO]: " + QString::fromLatin1(templates[i % 4]).arg(i).toLatin1() + "\n";
    ConsoleChunker chunker;
    QStringList chunks;
    for (qsizetype at = 0; at < output.size(); at += 65536)
        chunks += chunker.feed(output.mid(at, 65536));
    chunks += chunker.finish();
    return chunks;
}

void processingAlone(int lines, int runs)
{
    const QStringList chunks = floodChunks(lines);
    const QString languageText = codepage::fromGbk(consolelang::defaultLanguageFileBytes());
    chunkrewrite::Translations language;
    for (const QString& phrase : consolelang::phraseListOf(languageText))
        language.append({phrase, consolelang::translationIn(languageText, phrase)});
    const PatternMatcher phrases = chunkrewrite::phraseMatcher(language);
    std::vector<qint64> plainNs, matchedNs;
    qsizetype runsOut = 0;
    for (int run = 0; run < runs; ++run) {
        std::atomic<bool> startupDone{true};
        QElapsedTimer timer;
        timer.start();
        for (const QString& chunk : chunks)
            runsOut += chunkrewrite::plain(chunk, startupDone, language).size();
        plainNs.push_back(timer.nsecsElapsed());
        timer.restart();
        for (const QString& chunk : chunks)
            runsOut -= chunkrewrite::matched(chunk, startupDone, language, phrases).size();
        matchedNs.push_back(timer.nsecsElapsed());
    }
    std::printf("processing alone, %lld chunks of %d lines, median of %d (in turns):\n",
                static_cast<long long>(chunks.size()), lines, runs);
    std::printf("  plain search %.1f ms, matcher %.1f ms: %.2fx faster%s\n", median(plainNs) / 1e6,
                median(matchedNs) / 1e6,
                double(median(plainNs)) / double(std::max<qint64>(1, median(matchedNs))),
                runsOut == 0 ? "" : " (RUNS DIFFER)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    int lines = 200000;
    int runs = 5;
    QString other;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--lines"))
            lines = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--runs"))
            runs = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--compare"))
            other = args.at(i + 1);
    }
    processingAlone(lines, runs);
    if (args.contains(QStringLiteral("--processing-only")))
        return 0;
    const JavaInfo java = discoverJava();
    if (java.binFolder.isEmpty()) {
        std::fprintf(stderr, "no Java runtime found\n");
        return 1;
    }
    const QString jar = QStringLiteral(VELK_DEMO_SERVER_JAR);
    std::printf("mode: the real velk binary driven over its automation socket (offscreen Qt)\n");
    std::printf("flood %d lines, %d runs\n", lines, runs);

    std::vector<qint64> baselines;
    std::vector<qint64> shown;
    std::vector<qint64> gaps;
    std::vector<qint64> otherShown;
    std::vector<qint64> cpu;
    std::vector<qint64> otherCpu;
    for (int i = 0; i < runs; ++i) {
        const qint64 base = baselineMs(java.binFolder + QStringLiteral("java"), jar, lines);
        // With a second build, every other run starts with it, so that neither build always meets
        // the machine after the other has warmed (or loaded) it.
        const bool otherFirst = !other.isEmpty() && i % 2 == 1;
        const auto runOther = [&] {
            std::printf("  (the other build)\n");
            const LauncherRun otherRun = launcherRun(java.binFolder, jar, lines, other);
            otherShown.push_back(otherRun.ms);
            otherCpu.push_back(otherRun.cpuMs);
            return otherRun.ms >= 0;
        };
        if (otherFirst && !runOther()) {
            std::fprintf(stderr, "run %d of the other build failed\n", i + 1);
            return 1;
        }
        const LauncherRun run = launcherRun(java.binFolder, jar, lines);
        if (base < 0 || run.ms < 0) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        if (!other.isEmpty() && !otherFirst && !runOther()) {
            std::fprintf(stderr, "run %d of the other build failed\n", i + 1);
            return 1;
        }
        baselines.push_back(base);
        shown.push_back(run.ms);
        cpu.push_back(run.cpuMs);
        gaps.push_back(run.longestGapMs);
    }
    const qint64 base = median(baselines);
    const qint64 launcher = median(shown);
    std::printf("baseline (read and discarded), median: %lld ms\n", static_cast<long long>(base));
    std::printf("shown by the launcher, median: %lld ms\n", static_cast<long long>(launcher));
    std::printf("ratio: %.2f (goal <= 1.5, moonshot <= 1.1)\n",
                base > 0 ? double(launcher) / double(base) : 0.0);
    std::printf("  per run:");
    for (std::size_t i = 0; i < shown.size(); ++i)
        std::printf(" %.2f", baselines[i] > 0 ? double(shown[i]) / double(baselines[i]) : 0.0);
    std::printf("\n");
    std::printf("longest UI-thread gap (largest of all runs): %lld ms (goal <= 50, moonshot <= 16)\n",
                static_cast<long long>(*std::max_element(gaps.begin(), gaps.end())));
    if (!otherShown.empty()) {
        const qint64 otherMedian = median(otherShown);
        std::printf("other build (%s), shown, median: %lld ms\n", qPrintable(other),
                    static_cast<long long>(otherMedian));
        std::printf("ratio this build / other build: %.3f\n",
                    otherMedian > 0 ? double(launcher) / double(otherMedian) : 0.0);
        const qint64 cpuMedian = median(cpu);
        const qint64 otherCpuMedian = median(otherCpu);
        std::printf(
            "launcher CPU during the flood, median: this build %lld ms, other build %lld ms, ratio %.3f\n",
            static_cast<long long>(cpuMedian), static_cast<long long>(otherCpuMedian),
            otherCpuMedian > 0 ? double(cpuMedian) / double(otherCpuMedian) : 0.0);
    }
    return 0;
}
