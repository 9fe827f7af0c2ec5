// Measures the once-a-second housekeeping beat (时钟1) of the real launcher, built in this process
// under the offscreen platform with every feature of the feature table: the time of one
// housekeepingTick() (median over many ticks, goal under 2 ms) and of each phase on its own, with
// the server stopped; then the tick again while the demo server runs under the real JVM (the status
// panel reads the server process's own figures then). The launcher's idle CPU with the server
// stopped comes from launcher_bench.
//
//   build/bench/housekeeping_bench [--ticks N]
#include "app/gui/LauncherController.h"
#include "gui/LauncherFixture.h"
#include "server/ServerRuntime.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

const char* phaseName(HousekeepingPhase phase)
{
    switch (phase) {
    case HousekeepingPhase::Workspace:
        return "Workspace";
    case HousekeepingPhase::InventoryCounters:
        return "InventoryCounters";
    case HousekeepingPhase::HostLoad:
        return "HostLoad";
    case HousekeepingPhase::DropTargets:
        return "DropTargets";
    case HousekeepingPhase::ServerPort:
        return "ServerPort";
    case HousekeepingPhase::IconPreview:
        return "IconPreview";
    case HousekeepingPhase::DownloadCounter:
        return "DownloadCounter";
    case HousekeepingPhase::ConsoleLanguage:
        return "ConsoleLanguage";
    case HousekeepingPhase::CompanionPlugin:
        return "CompanionPlugin";
    case HousekeepingPhase::WindowWidth:
        return "WindowWidth";
    }
    return "?";
}

struct Spread {
    double median = 0;
    double p90 = 0;
    double max = 0;
};

Spread spread(QList<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    return {ms(nanoseconds[nanoseconds.size() / 2]), ms(nanoseconds[nanoseconds.size() * 9 / 10]),
            ms(nanoseconds.last())};
}

QList<qint64> timeTicks(LauncherController& launcher, int ticks)
{
    QList<qint64> times;
    QElapsedTimer timer;
    for (int i = 0; i < ticks; ++i) {
        timer.start();
        launcher.housekeepingTick();
        times.append(timer.nsecsElapsed());
        QCoreApplication::processEvents(); // repaints what the tick changed, as the event loop would
    }
    return times;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

// Starts the demo server through the launch fields, as the operator would; false when it cannot.
bool startDemoServer(LauncherFixture& launcher)
{
    if (!launcher.prepareDemoServer().isEmpty())
        return false;
    ServerRuntime& runtime = launcher.runtime();
    runtime.launch();
    return waitFor([&runtime] { return runtime.isRunning() && runtime.isStartupDone(); }, 30000);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int ticks = 2000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--ticks"))
            ticks = std::max(10, args[i + 1].toInt());

    LauncherFixture launcher;
    QDir(launcher.runDir()).mkdir(QStringLiteral("download"));
    launcher.start();
    launcher.window()->show();
    QCoreApplication::processEvents();
    // Warm-up: the first ticks write the default files.
    for (int i = 0; i < 20; ++i)
        launcher.housekeepingTick();

    const Spread total = spread(timeTicks(launcher, ticks));
    std::printf("housekeepingTick: median %.3f ms, p90 %.3f ms, max %.3f ms (%d ticks, server stopped)\n",
                total.median, total.p90, total.max, ticks);

    QElapsedTimer timer;
    for (HousekeepingPhase phase : housekeepingPhases) {
        QList<qint64> times;
        for (int i = 0; i < std::min(ticks, 500); ++i) {
            timer.start();
            launcher.runHousekeepingPhase(phase);
            times.append(timer.nsecsElapsed());
        }
        const Spread s = spread(times);
        std::printf("  %-18s median %.3f ms, p90 %.3f ms\n", phaseName(phase), s.median, s.p90);
    }

    if (!startDemoServer(launcher)) {
        std::printf("housekeepingTick with the server running: not measured (no Java or demo server)\n");
        return 0;
    }
    const int runningTicks = std::min(ticks, 500);
    const Spread running = spread(timeTicks(launcher, runningTicks));
    std::printf(
        "housekeepingTick: median %.3f ms, p90 %.3f ms, max %.3f ms (%d ticks, demo server running)\n",
        running.median, running.p90, running.max, runningTicks);
    launcher.runtime().stop();
    waitFor([&launcher] { return !launcher.runtime().isRunning(); }, 30000);
    return 0;
}
