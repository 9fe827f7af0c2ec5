/*
 * Runs the launcher's ServerRuntime end to end with a shell script in place of the Java program.
 * The script answers version queries as a 17.0.8 runtime, and for any other invocation prints a
 * failure log from the test data and exits with status 1. init points the run directory at a
 * temporary folder, prepares the workspace, writes a server.jar and a free port, and creates a
 * fresh runtime whose console output is gathered into m_console. Each row then checks that exactly
 * one analysis line appears, and whether crashRestarted fires or the runtime states it will not
 * restart.
 */
#include "app/Workspace.h"
#include "config/ServerProperties.h"
#include "core/LocalJavaAndPort.h"
#include "core/ReplayingJava.h"
#include "core/TestFiles.h"
#include "platform/RunDirectory.h"
#include "server/ServerRuntime.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// This bound applies to each QTRY wait separately: the launch, the analysis text, the stopped
// state and the restart.
constexpr int EndTimeoutMs = 20000;

class Inputs : public LaunchInputSource {
public:
    Fields fields;
    Fields launchFields() const override { return fields; }
    // Crash restart is always on, so only the runtime's own judgement of the failure decides
    // whether a restart happens.
    bool crashRestartEnabled() const override { return true; }
};

} // namespace

// Real server logs through the launcher's server runtime: a stand-in `java` prints the log and ends,
// as the real server would have, and the console gets the analysis.
class FailureRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Inputs m_inputs;
    // The runtime is recreated for every test function, so signal connections and state never
    // carry over.
    std::unique_ptr<ServerRuntime> m_runtime;
    QString m_console;

    // A `java` that answers the version questions like a Java 17 and otherwise prints `log`.
    QString standInJava(const QString& log)
    {
#ifdef Q_OS_WIN
        // On Windows the program comes from replayingJava, and the shell script below is never
        // written there.
        return replayingJava(m_dir.filePath(QStringLiteral("jdk/bin/java.exe")),
                             QStringLiteral(VELK_TEST_DATA_DIR "/failures/") + log);
#endif
        const QString program = m_dir.filePath(QStringLiteral("jdk/bin/java"));
        // Any argument list containing -version gets a version banner on stderr and exit status 0,
        // so the version probe succeeds. Every other run prints the log file and exits with status
        // 1.
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "case \"$*\" in *-version*)\n"
                                              "  echo 'openjdk version \"17.0.8\" 2023-07-18' >&2\n"
                                              "  echo '    java.version = 17.0.8' >&2\n"
                                              "  exit 0;;\n"
                                              "esac\n"
                                              "cat '%1'\n"
                                              "exit 1\n")
                                   .arg(QStringLiteral(VELK_TEST_DATA_DIR "/failures/") + log);
        writeRaw(program, script.toUtf8());
        // Without the owner-execute bit the script could not be started as a program.
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        return program;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The override must come before prepareWorkspace so that every workspace file lands in the
        // temporary folder.
        rundir::setOverride(m_dir.path());
        workspace::prepareWorkspace();
        writeRaw(m_dir.filePath(QStringLiteral("panel/server/server.jar")), "not a real jar");
        // Taking a port known to be free keeps other processes on the machine from affecting the
        // launch.
        serverprops::writeServerProperty(QStringLiteral("server-port"), QString::number(testenv::freePort()));
        m_runtime = std::make_unique<ServerRuntime>();
        m_runtime->setLaunchInputs(&m_inputs);
        m_console.clear();
        // Every batch of lines is appended, and consoleCleared empties the text, so only output
        // after the last clear is checked.
        connect(m_runtime.get(), &ServerRuntime::linesReady, this, [this](const ConsoleLines& lines) {
            for (const ConsoleLine& line : lines)
                m_console += line.text;
        });
        connect(m_runtime.get(), &ServerRuntime::consoleCleared, this, [this] { m_console.clear(); });
    }
    void cleanup()
    {
        m_runtime.reset();
    }

    void explainsAndRestartsOnlyWhenARestartCanHelp_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("restarted");
        // Only the world-locked and crash rows expect a restart; every other cause is expected to
        // stop without one.
        QTest::newRow("eula") << "eula_vanilla_1_7.log"
                              << "未同意EULA" << false;
        QTest::newRow("port") << "port_taken_paper.log"
                              << "端口被占用" << false;
        QTest::newRow("java too old") << "java_too_old_paper.log"
                                      << "Java版本过低" << false;
        QTest::newRow("memory") << "memory_reserve_2g.log"
                                << "内存不足" << false;
        QTest::newRow("broken jar") << "jar_unable_to_access.log"
                                    << "核心文件损坏" << false;
        QTest::newRow("world locked") << "world_locked_paper.log"
                                      << "存档被占用" << true;
        QTest::newRow("crash") << "crash_forge_serversync.log"
                               << "服务器崩溃" << true;
    }
    void explainsAndRestartsOnlyWhenARestartCanHelp()
    {
        QFETCH(QString, log);
        QFETCH(QString, cause);
        QFETCH(bool, restarted);
        // The first field is the script path. The rest are passed through unchanged to the
        // runtime.
        m_inputs.fields = {standInJava(log), QStringLiteral("256"), QStringLiteral("server.jar"),
                           QStringLiteral("3"), QString()};
        // The spies are attached before launch() so that no emission is missed.
        QSignalSpy restarts(m_runtime.get(), &ServerRuntime::crashRestarted);
        QSignalSpy launched(m_runtime.get(), &ServerRuntime::launchFinished);
        m_runtime->launch();
        QTRY_COMPARE_WITH_TIMEOUT(launched.size(), 1, EndTimeoutMs);
        // The launch itself reports success; the failure only comes later, from the process
        // exiting.
        QCOMPARE(launched.first().first().toBool(), true);
        // The expected analysis text is the prefix, then the cause, then a full-width colon.
        const QString analysis = QStringLiteral("错误分析: ") + cause + QStringLiteral("：");
        QTRY_VERIFY_WITH_TIMEOUT(m_console.contains(analysis), EndTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_runtime->state() == ServerState::Stopped, EndTimeoutMs);
        // Exactly one analysis line: the analysis must not repeat, even in rows that restart.
        QCOMPARE(m_console.count(QStringLiteral("错误分析: ")), 1);
        QVERIFY(m_console.contains(QStringLiteral("纠正错误: ")));
        const QString noRestart = QStringLiteral("重启也无法解决，已不再自动重启");
        if (restarted) {
            QTRY_VERIFY_WITH_TIMEOUT(restarts.size() >= 1, EndTimeoutMs);
            QVERIFY(!m_console.contains(noRestart));
        } else {
            QVERIFY(
                m_console.contains(QStringLiteral("因“") + cause + QStringLiteral("”停止，") + noRestart));
            QTest::qWait(1000); // the crash restart would have come after 200 ms
            QCOMPARE(restarts.size(), 0);
        }
        // Ends any restarted run before cleanup destroys the runtime.
        m_runtime->forceStop();
    }
};

// Runs without a GUI, and the .moc include is needed because the Q_OBJECT class is defined in this
// .cpp.
QTEST_GUILESS_MAIN(FailureRunTest)
#include "FailureRun_test.moc"
