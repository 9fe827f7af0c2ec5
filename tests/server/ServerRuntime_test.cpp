/*
 * Runs the ServerRuntime against a real JVM and a demo server jar. Each case gets a new temporary
 * run directory holding a prepared workspace, the demo core, the default console language file and
 * a free server port. Launch settings reach the runtime through Inputs, a LaunchInputSource whose
 * fields and crash-restart flag a case may change before launching. Console batches from
 * linesReady are gathered into m_console, which consoleCleared empties, so cases look for the
 * server's replies in that text. Every wait polls runtime state with one time limit, and the cases
 * drive the demo server with its console commands echo, crash and hang.
 */
#include "app/Workspace.h"
#include "config/ServerProperties.h"
#include "console/ConsoleLanguage.h"
#include "core/LocalJavaAndPort.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/RunDirectory.h"
#include "server/JavaDiscovery.h"
#include "server/ServerRuntime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One time limit shared by the startup, end and restart waits on the real JVM.
constexpr int StartTimeoutMs = 20000;

// Returns whatever the case stored; the runtime receives it through the LaunchInputSource
// interface set in init.
class Inputs : public LaunchInputSource {
public:
    Fields fields;
    bool crashRestart = false;

    Fields launchFields() const override { return fields; }
    bool crashRestartEnabled() const override { return crashRestart; }
};

} // namespace

// The server runtime with the core library alone: no window, the demo server under the real JVM.
class ServerRuntimeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to the runtime by pointer in init; declared before m_runtime, so it is destroyed
    // after it.
    Inputs m_inputs;
    std::unique_ptr<ServerRuntime> m_runtime;
    // All console text received since the last consoleCleared, joined without separators.
    QString m_console;

    // Passes only when the process is running and the runtime reports startup done, so a process
    // that is still loading does not count.
    bool waitForStartup()
    {
        return QTest::qWaitFor([this] { return m_runtime->isRunning() && m_runtime->isStartupDone(); },
                               StartTimeoutMs);
    }
    bool launchAndWait()
    {
        m_runtime->launch();
        return waitForStartup();
    }
    // The server has ended and the runtime has handled its end.
    bool waitForEnd()
    {
        return QTest::qWaitFor(
            [this] {
                return !m_runtime->isRunning() && m_runtime->state() == ServerState::Stopped &&
                       !m_runtime->isLaunchGathering();
            },
            StartTimeoutMs);
    }
    // Exists after a normal stop or shutdown and is absent after a kill, which is how the cases
    // tell whether the world was saved.
    QString worldSaved() const { return m_dir->filePath(QStringLiteral("panel/server/world/saved.txt")); }

private slots:
    void init()
    {
        // Fails at once with a clear message when no Java is found, since every case launches the
        // JVM.
        const JavaInfo java = discoverJava();
        QVERIFY2(!java.binFolder.isEmpty(), "the tests need a Java runtime (set-up installs one)");
        m_dir = std::make_unique<QTemporaryDir>();
        // A new temporary folder for each case, so each one starts from an empty workspace.
        rundir::setOverride(m_dir->path());
        workspace::prepareWorkspace();
        // The demo core is copied under the name that the launch fields below use.
        QVERIFY(QFile::copy(QStringLiteral(VELK_DEMO_SERVER_JAR),
                            m_dir->filePath(QStringLiteral("panel/server/demo-server.jar"))));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("panel/Console-lang"))));
        QVERIFY(writeFileAtomically(consolelang::languageFilePath(consolelang::DefaultLanguageFileName),
                                    consolelang::defaultLanguageFileBytes()));
        // A port reported free at set-up, so the demo server can bind to it.
        serverprops::writeServerProperty(QStringLiteral("server-port"), QString::number(testenv::freePort()));

        m_inputs = Inputs();
        // Field order: java executable, memory 256, core name, autosave 3 and empty extra
        // arguments.
        m_inputs.fields = {java.binFolder + QStringLiteral("java"), QStringLiteral("256"),
                           QStringLiteral("demo-server.jar"), QStringLiteral("3"), QString()};
        m_runtime = std::make_unique<ServerRuntime>();
        m_runtime->setLaunchInputs(&m_inputs);
        m_runtime->setConsoleLanguage(consolelang::DefaultLanguageFileName);
        m_console.clear();
        // Appends each batch's lines in arrival order.
        connect(m_runtime.get(), &ServerRuntime::linesReady, this, [this](const ConsoleLines& lines) {
            for (const ConsoleLine& line : lines)
                m_console += line.text;
        });
        connect(m_runtime.get(), &ServerRuntime::consoleCleared, this, [this] { m_console.clear(); });
    }
    void cleanup()
    {
        // The runtime is destroyed before the temporary folder it runs in.
        m_runtime.reset();
        m_dir.reset();
    }

    void launchesAnswersCommandsAndStopsCleanly()
    {
        // stateChanged fires exactly twice over this case, the last time with Stopped.
        QSignalSpy states(m_runtime.get(), &ServerRuntime::stateChanged);
        QSignalSpy launched(m_runtime.get(), &ServerRuntime::launchFinished);
        QVERIFY(launchAndWait());
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched.first().first().toBool(), true);
        QCOMPARE(m_runtime->state(), ServerState::Running);
        QCOMPARE(serverStateText(m_runtime->state()), QStringLiteral("已开服"));

        // The echo reply must carry the Chinese text back, so console encoding is checked in both
        // directions.
        QVERIFY(m_runtime->sendConsoleCommand(QStringLiteral("echo 你好 runtime")));
        QTRY_VERIFY(m_console.contains(QStringLiteral("你好 runtime")));

        m_runtime->stop();
        // The stop reason reads Manual as soon as stop is called and returns to None once the end
        // is handled.
        QCOMPARE(m_runtime->stopReason(), StopReason::Manual);
        QVERIFY(waitForEnd());
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.last().first().value<ServerState>(), ServerState::Stopped);
        QCOMPARE(m_runtime->stopReason(), StopReason::None);
        QVERIFY(QFileInfo::exists(worldSaved()));
        // With no server process, commands are refused.
        QVERIFY(!m_runtime->sendConsoleCommand(QStringLiteral("list")));
    }

    void forceStopKillsWithoutARestart()
    {
        m_inputs.crashRestart = true;
        QSignalSpy restarts(m_runtime.get(), &ServerRuntime::crashRestarted);
        QVERIFY(launchAndWait());
        const qint64 pid = m_runtime->pid();
        // The kill message naming the pid must already be in the console when forceStop returns,
        // before the end is handled.
        m_runtime->forceStop();
        QVERIFY(
            m_console.contains(QStringLiteral("服务器进程ID（%1）已终止，服务器强制关闭完成。").arg(pid)));
        QVERIFY(waitForEnd());
        // Gives a late crash restart time to fire before the restarts are counted.
        QTest::qWait(600);
        QCOMPARE(restarts.size(), 0);
        QVERIFY(!m_runtime->isRunning());
        QVERIFY(!QFileInfo::exists(worldSaved()));
    }

    void restartStartsANewServerOnceTheOldHasEnded()
    {
        QVERIFY(launchAndWait());
        const qint64 first = m_runtime->pid();
        QSignalSpy launched(m_runtime.get(), &ServerRuntime::launchFinished);
        m_runtime->restart();
        // The restart waits until the old server has ended. Only then does a new pid appear, and
        // the old process must be gone by that point.
        QVERIFY(m_runtime->isRestartPending());
        QTRY_VERIFY_WITH_TIMEOUT(m_runtime->pid() != first && m_runtime->isStartupDone(), StartTimeoutMs);
        QVERIFY(!processExists(first));
        QCOMPARE(launched.size(), 1);
        QVERIFY(QFileInfo::exists(worldSaved()));
    }

    // A second "开始" while the server is alive (here still starting, not yet on its port) never
    // replaces it.
    void aSecondLaunchNeverReplacesALiveServer()
    {
        QSignalSpy launched(m_runtime.get(), &ServerRuntime::launchFinished);
        m_runtime->launch();
        QTRY_COMPARE_WITH_TIMEOUT(launched.size(), 1, StartTimeoutMs);
        const qint64 pid = m_runtime->pid();
        // A launch while the server lives answers at once with launchFinished(false) and a console
        // line naming the running pid; the process stays the same.
        m_runtime->launch();
        QCOMPARE(launched.size(), 2);
        QCOMPARE(launched.last().first().toBool(), false);
        QVERIFY(m_console.contains(QStringLiteral("服务器正在运行（PID: %1）").arg(pid)));
        QVERIFY(waitForStartup());
        QCOMPARE(m_runtime->pid(), pid);
    }

    // Crashes are restarted until they come too fast: the sixth crash within ten minutes is left
    // stopped with one red line; a manual start begins counting again.
    void crashRestartsStopAtACrashLoop()
    {
        m_inputs.crashRestart = true;
        QSignalSpy restarts(m_runtime.get(), &ServerRuntime::crashRestarted);
        QVERIFY(launchAndWait());
        // Each of the first CrashLoopLimit crashes brings one crashRestarted signal and a new pid,
        // which must finish startup before the next crash.
        for (int crash = 1; crash <= ServerRuntime::CrashLoopLimit; ++crash) {
            const qint64 pid = m_runtime->pid();
            m_runtime->sendConsoleCommand(QStringLiteral("crash"));
            QTRY_COMPARE_WITH_TIMEOUT(restarts.size(), crash, StartTimeoutMs);
            QTRY_VERIFY_WITH_TIMEOUT(m_runtime->pid() != pid, StartTimeoutMs);
            QVERIFY(waitForStartup());
        }
        // Started here so that its last batch is the one carrying the crash-loop notice.
        QSignalSpy lines(m_runtime.get(), &ServerRuntime::linesReady);
        m_runtime->sendConsoleCommand(QStringLiteral("crash"));
        QVERIFY(waitForEnd());
        QTRY_VERIFY(m_console.contains(QStringLiteral("已停止自动重启")));
        QTest::qWait(600);
        QCOMPARE(restarts.size(), ServerRuntime::CrashLoopLimit);
        QVERIFY(!m_runtime->isRunning());
        // The guard text is the second line of that last batch.
        const QString guardLine = lines.last().first().value<ConsoleLines>().at(1).text;
        QCOMPARE(guardLine, QStringLiteral(" 崩溃重启"));

        // A manual launch resets the count, so the next crash is restarted again.
        QVERIFY(launchAndWait());
        m_runtime->sendConsoleCommand(QStringLiteral("crash"));
        QTRY_COMPARE_WITH_TIMEOUT(restarts.size(), ServerRuntime::CrashLoopLimit + 1, StartTimeoutMs);
    }

    void shutdownLetsTheServerSave()
    {
        QVERIFY(launchAndWait());
        QSignalSpy finished(m_runtime.get(), &ServerRuntime::shutdownFinished);
        // A graceful shutdown lets the server save and end before shutdownFinished is emitted.
        m_runtime->shutdown();
        QVERIFY(finished.wait(StartTimeoutMs));
        QVERIFY(!m_runtime->isRunning());
        QVERIFY(QFileInfo::exists(worldSaved()));
        // Nothing is launched once the launcher is ending.
        m_runtime->launch();
        QVERIFY(!m_runtime->isLaunchGathering());
    }

    void shutdownKillsAServerThatDoesNotEnd()
    {
        QVERIFY(launchAndWait());
        // hang makes the demo server stop reading its console, so it never sees a stop command.
        m_runtime->sendConsoleCommand(QStringLiteral("hang"));
        QTRY_VERIFY(m_console.contains(QStringLiteral("No longer reading the console")));
        const qint64 pid = m_runtime->pid();
        QSignalSpy finished(m_runtime.get(), &ServerRuntime::shutdownFinished);
        QElapsedTimer took;
        took.start();
        // With a 500 ms grace period the runtime waits at least that long before killing;
        // afterwards the pid is gone and no save ran.
        m_runtime->shutdown(500);
        QVERIFY(finished.wait(StartTimeoutMs));
        QVERIFY2(took.elapsed() >= 500, qPrintable(QString::number(took.elapsed())));
        QVERIFY(!processExists(pid));
        QVERIFY(!QFileInfo::exists(worldSaved()));
    }

    void shutdownWithoutAServerIsImmediate()
    {
        QSignalSpy finished(m_runtime.get(), &ServerRuntime::shutdownFinished);
        m_runtime->shutdown();
        // With no server, shutdownFinished is emitted before shutdown returns.
        QCOMPARE(finished.size(), 1);
    }
};

QTEST_GUILESS_MAIN(ServerRuntimeTest)
#include "ServerRuntime_test.moc"
