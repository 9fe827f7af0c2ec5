// The demo server is the stand-in game server of the launcher's tests and demo: these tests run the
// real jar under the real JVM and hold it to the console behaviour the launcher relies on.
#include "players/CompanionArchives.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// JVM start-up on a loaded two-core machine can take seconds; the limit only guards against a hang.
constexpr int kTimeoutMs = 60000;

// Matches one console line: an HH:MM:SS time and a level (group 1), then the message (group 2). It
// is anchored at both ends, so a line with any other prefix, or none, does not match.
const QRegularExpression kLogLine(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d (INFO|WARN|ERROR)\\]: (.*)$"));

/// A TCP socket on 127.0.0.1, closed when it goes out of scope.
class LoopbackSocket {
public:
    // If socket() fails, m_fd is −1: the destructor then skips close, and bind, listen and connect
    // simply return false.
    LoopbackSocket() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {}
    ~LoopbackSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is forbidden so that the descriptor is closed exactly once.
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    // bind and connect both go through addr(), which rewrites m_addr for the given port on every
    // call.
    bool bind(quint16 port) { return ::bind(m_fd, addr(port), sizeof(m_addr)) == 0; }
    // A backlog of 4 pending connections.
    bool listen() { return ::listen(m_fd, 4) == 0; }
    bool connect(quint16 port) { return ::connect(m_fd, addr(port), sizeof(m_addr)) == 0; }
    // Reads back the address actually bound through getsockname, so after bind(0) it gives the
    // port the system chose. It returns 0 if the call fails.
    quint16 boundPort()
    {
        socklen_t len = sizeof(m_addr);
        if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_addr), &len) != 0)
            return 0;
        return ntohs(m_addr.sin_port);
    }

private:
    // Always builds a loopback IPv4 address; htons and htonl put the port and address into network
    // byte order.
    const sockaddr* addr(quint16 port)
    {
        m_addr = {};
        m_addr.sin_family = AF_INET;
        m_addr.sin_port = htons(port);
        m_addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return reinterpret_cast<const sockaddr*>(&m_addr);
    }

    int m_fd;
    // Shared by addr() for input and by boundPort as the output buffer of getsockname.
    sockaddr_in m_addr{};
};

// Binds port 0 to get a port the system considers free, then releases it when the socket goes out
// of scope, so the server can bind the same number. It returns 0 when no port could be bound.
quint16 freePort()
{
    LoopbackSocket socket;
    return socket.bind(0) ? socket.boundPort() : 0;
}

// Succeeds only while something listens on the port. The client socket closes on return, which the
// second connect in startsListensAndStops relies on.
bool portAcceptsConnections(quint16 port)
{
    LoopbackSocket socket;
    return socket.connect(port);
}

/// One demo server process in its own temporary server folder.
class ServerRun {
public:
    // Output is appended as each signal arrives, so QTRY loops that check out or err see new text
    // while the process runs.
    ServerRun()
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { out += m_process.readAllStandardOutput(); });
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { err += m_process.readAllStandardError(); });
    }
    // Kills a process that is still running and waits for it. The body runs before the members are
    // destroyed, so the process has ended before the temporary folder is removed.
    ~ServerRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kTimeoutMs);
        }
    }
    ServerRun(const ServerRun&) = delete;
    ServerRun& operator=(const ServerRun&) = delete;

    // Creates the parent folders first, so names such as plugins/x/y.jar work, then writes the
    // bytes and checks that all of them were written.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(name).path()));
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    /// An accepted EULA and a server.properties on a free port, followed by `extraProperties`.
    void prepare(const QByteArray& extraProperties = {})
    {
        // Takes a free port first, because it is written into server.properties and reused by the
        // tests to connect and to check the log.
        port = freePort();
        QVERIFY(port != 0);
        writeFile(QStringLiteral("eula.txt"), "#By changing the setting below to TRUE...\neula=true\n");
        writeFile(QStringLiteral("server.properties"),
                  "server-port=" + QByteArray::number(port) + "\n" + extraProperties);
    }

    // The working directory is the temporary folder, so the server finds eula.txt and
    // server.properties there. JVM arguments go before -jar, and the jar path is the
    // VELK_DEMO_SERVER_JAR build definition.
    void start(const QStringList& jvmArguments = {})
    {
        m_process.setWorkingDirectory(dir.path());
        m_process.start(QStringLiteral("java"),
                        jvmArguments +
                            QStringList{QStringLiteral("-jar"), QStringLiteral(VELK_DEMO_SERVER_JAR)});
    }

    // Writes raw bytes to the server's standard input. The tests end each command with \r\n.
    void send(const QByteArray& bytes) { m_process.write(bytes); }
    void closeInput() { m_process.closeWriteChannel(); }

    // Returns false if the process does not exit within kTimeoutMs. It then collects any output
    // not yet delivered by the signals, so out and err are complete after exit.
    bool finish()
    {
        const bool finished = m_process.waitForFinished(kTimeoutMs);
        out += m_process.readAllStandardOutput();
        err += m_process.readAllStandardError();
        return finished;
    }
    // True when the process was killed or crashed rather than exiting by itself, whatever its exit
    // code.
    bool crashed() const { return m_process.exitStatus() != QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }

    /// The messages (log prefix removed) of the complete lines from byte `from` on; a line
    /// without the log prefix is kept whole.
    QStringList messages(qsizetype from = 0) const
    {
        // Example: out = "A\n[12:00:00 INFO]: B\npar" from 0 gives ["A", "B"]. The unfinished
        // "par" is dropped, and output with no newline at all gives an empty list.
        QStringList result;
        const QByteArray tail = out.mid(from);
        const qsizetype end = tail.lastIndexOf('\n');
        if (end < 0)
            return result;
        // Only the text up to the last newline is split, so a line the server is still printing is
        // never compared half-written.
        for (const QByteArray& raw : tail.left(end).split('\n')) {
            const QString line = QString::fromUtf8(raw);
            const QRegularExpressionMatch match = kLogLine.match(line);
            result << (match.hasMatch() ? match.captured(2) : line);
        }
        return result;
    }
    bool hasMessage(const QString& message, qsizetype from = 0) const
    {
        return messages(from).contains(message);
    }
    // Looks for the start-up "Done (" line anywhere in out, so it stays true once it has been
    // printed.
    bool started() const { return out.contains(" INFO]: Done ("); }

    // Public, so tests can read the folder, the raw output and the chosen port directly.
    QTemporaryDir dir;
    QByteArray out;
    QByteArray err;
    quint16 port = 0;

private:
    QProcess m_process;
};

// The four warning lines printed when online-mode is false. They are checked to appear in this
// order as WARN lines with that setting, and never without it.
const QStringList kOfflineBlock = {
    QStringLiteral("**** SERVER IS RUNNING IN OFFLINE/INSECURE MODE!"),
    QStringLiteral("The server will make no attempt to authenticate usernames. Beware."),
    QStringLiteral("While this makes the game possible to play without internet access, it also opens up the "
                   "ability for hackers to connect with any username they choose."),
    QStringLiteral("To change this, set \"online-mode\" to \"true\" in the server.properties file."),
};

} // namespace

class DemoServerTest : public QObject {
    Q_OBJECT

private slots:
    // Fails the whole test case up front if java is not on PATH or the jar has not been built,
    // rather than letting each test time out.
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty(),
                 "java must be on PATH: the launcher's tests run the demo server under a real JVM");
        QVERIFY2(QFileInfo::exists(QStringLiteral(VELK_DEMO_SERVER_JAR)),
                 VELK_DEMO_SERVER_JAR " is not built");
    }

    // The explicit length 8 keeps the embedded zero byte of the last row in the array.
    void refusesToRunWithoutAcceptedEula_data()
    {
        QTest::addColumn<QByteArray>("eula");
        QTest::newRow("no eula.txt") << QByteArray();
        QTest::newRow("eula=false") << QByteArray("eula=false\r\n");
        QTest::newRow("not a boolean") << QByteArray("eula=yes please\n");
        QTest::newRow("binary garbage") << QByteArray("\xff\xfe\x00\x01=\r\r\n", 8);
    }
    void refusesToRunWithoutAcceptedEula()
    {
        QFETCH(QByteArray, eula);
        ServerRun run;
        run.prepare();
        // prepare writes an accepted eula.txt, so it is removed first; the empty row then leaves
        // no file at all.
        QVERIFY(QFile::remove(run.dir.filePath(QStringLiteral("eula.txt"))));
        if (!eula.isEmpty())
            run.writeFile(QStringLiteral("eula.txt"), eula);
        run.start();
        // The server must exit by itself, normally and with code 1, after printing the EULA
        // warning and before any "Done" line, with nothing on stderr.
        QVERIFY(run.finish());
        QVERIFY(!run.crashed());
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(run.out.contains(" WARN]: You need to agree to the EULA in order to run the server. Go to "
                                  "eula.txt for more info."),
                 run.out.constData());
        QVERIFY(!run.started());
        QCOMPARE(run.err, QByteArray());
    }

    void startsListensAndStops()
    {
        ServerRun run;
        run.prepare();
        run.start();
        // Waits for "Done", then for a complete final line, so messages() includes the "Done" line
        // itself.
        QTRY_VERIFY2_WITH_TIMEOUT(run.started(), run.out.constData(), kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(run.out.endsWith('\n'), kTimeoutMs);

        const QStringList messages = run.messages();
        const QStringList inOrder = {
            QStringLiteral("Starting minecraft server version 1.12.2"),
            QStringLiteral("Loading properties"),
            QStringLiteral("Default game type: SURVIVAL"),
            QStringLiteral("Generating keypair"),
            QStringLiteral("Starting Minecraft server on *:%1").arg(run.port),
            QStringLiteral("Preparing level \"world\""),
            QStringLiteral("Preparing start region for level 0"),
        };
        // at starts at −1. Each message must be found after the one before it: a missing message
        // gives indexOf −1, which is never greater than at.
        qsizetype at = -1;
        for (const QString& message : inOrder) {
            const qsizetype next = messages.indexOf(message);
            QVERIFY2(next > at, qPrintable(message));
            at = next;
        }
        // A spawn-area percentage line must come after the last of the ordered messages.
        QVERIFY(messages.indexOf(QRegularExpression(QStringLiteral("^Preparing spawn area: \\d+%$"))) > at);
        // The last start-up message gives its time with exactly three decimals.
        QVERIFY(messages.last().contains(QRegularExpression(
            QStringLiteral("^Done \\(\\d+\\.\\d{3}s\\)! For help, type \"help\" or \"\\?\"$"))));
        // chopped(1) drops the final newline. Every line printed during start-up must then carry
        // the log prefix.
        const QList<QByteArray> raw = run.out.chopped(1).split('\n');
        for (const QByteArray& line : raw)
            QVERIFY2(kLogLine.match(QString::fromUtf8(line)).hasMatch(), line.constData());
        for (const QString& notice : kOfflineBlock)
            QVERIFY(!messages.contains(notice));

        // Connects twice, so the server must keep accepting connections after the first client has
        // closed.
        QVERIFY(portAcceptsConnections(run.port));
        QVERIFY(portAcceptsConnections(run.port)); // still serving after the first client left

        // mark keeps only what the stop command produces.
        const qsizetype mark = run.out.size();
        run.send("stop\r\n");
        QVERIFY(run.finish());
        QVERIFY(!run.crashed());
        QCOMPARE(run.exitCode(), 0);
        // Exactly these four lines, in this order, follow the stop command.
        QCOMPARE(run.messages(mark),
                 (QStringList{QStringLiteral("Stopping the server"), QStringLiteral("Stopping server"),
                              QStringLiteral("Saving players"), QStringLiteral("Saving worlds")}));
        // After exit the port no longer accepts connections.
        QVERIFY(!portAcceptsConnections(run.port));
        QCOMPARE(run.err, QByteArray());
    }

    // Hand-edited files: \r\n line ends, comments, junk lines and bytes that are no text at all.
    void readsOfflineModeFromAMessyPropertiesFile()
    {
        // prepare supplies the eula and the port; server.properties is then rewritten in full,
        // reusing run.port.
        ServerRun run;
        run.prepare();
        run.writeFile(QStringLiteral("server.properties"), "#Minecraft server properties\r\n"
                                                           "this line means nothing\r\n"
                                                           "=\r\n\xff\xfe\x80\r\n"
                                                           "server-port=" +
                                                               QByteArray::number(run.port) +
                                                               "\r\n"
                                                               "online-mode=false\r\n"
                                                               "max-players=7\r\n"
                                                               "max-players-typo=3\r\n");
        run.start();
        QTRY_VERIFY2_WITH_TIMEOUT(run.started(), run.out.constData(), kTimeoutMs);

        // The port setting is still read despite the comment, junk and non-text lines before it.
        QVERIFY(run.hasMessage(QStringLiteral("Starting Minecraft server on *:%1").arg(run.port)));
        const QStringList messages = run.messages();
        const qsizetype first = messages.indexOf(kOfflineBlock.first());
        // first > 0 means the offline block was found and is not the very first message.
        QVERIFY2(first > 0, run.out.constData());
        // The four warning lines must come one right after another.
        QCOMPARE(messages.mid(first, kOfflineBlock.size()), kOfflineBlock);
        for (const QString& notice : kOfflineBlock)
            QVERIFY(run.out.contains(" WARN]: " + notice.toUtf8() + '\n'));

        // The list answer shows a maximum of 7, so max-players was read while the max-players-typo
        // key was ignored.
        const qsizetype mark = run.out.size();
        run.send("list\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(
            run.hasMessage(QStringLiteral("There are 0 of a max of 7 players online: "), mark), kTimeoutMs);
    }

    void answersConsoleCommands()
    {
        // answer holds exactly the messages expected before the fence line; an empty answer means
        // the command prints nothing.
        struct Case {
            QByteArray command;
            QStringList answer;
        };
        // Builds a one-line answer, used for the usage and error replies.
        const auto usage = [](const char* text) { return QStringList{QString::fromLatin1(text)}; };
        const QList<Case> cases = {
            {"list", {QStringLiteral("There are 0 of a max of 20 players online: ")}},
            {"LiSt", {QStringLiteral("There are 0 of a max of 20 players online: ")}},
            {"/say hello  world", {QStringLiteral("[Server] hello  world")}},
            {"say", usage("Usage: /say <message ...>")},
            {"save-all", {QStringLiteral("Saving..."), QStringLiteral("Saved the world")}},
            {"/op Steve", {QStringLiteral("Opped Steve")}},
            {"op", usage("Usage: /op <player>")},
            {"deop Steve", {QStringLiteral("De-opped Steve")}},
            {"ban Griefer spamming", {QStringLiteral("Banned player Griefer")}},
            {"ban-ip 10.0.0.7", {QStringLiteral("Banned IP 10.0.0.7")}},
            {"ban-ip", usage("Usage: /ban-ip <address|name> [reason ...]")},
            {"give Steve diamond 5", {QStringLiteral("Given [diamond] * 5 to Steve")}},
            {"give Steve stone", {QStringLiteral("Given [stone] * 1 to Steve")}},
            {"give Steve", usage("Usage: /give <player> <item> [amount]")},
            {"xp 30 Steve", {QStringLiteral("Given 30 experience to Steve")}},
            {"xp lots Steve", usage("Usage: /xp <amount> <player>")},
            {"frobnicate now", {QStringLiteral("Unknown command. Type \"help\" for help.")}},
            {"\xff\xfe\x01 garbage", {QStringLiteral("Unknown command. Type \"help\" for help.")}},
            {"flood 0", {QStringLiteral("FLOOD-DONE")}},
            {"flood -1", usage("Usage: /flood <count> (0 to 10000000)")},
            {"flood 10000001", usage("Usage: /flood <count> (0 to 10000000)")},
            {"flood lots", usage("Usage: /flood <count> (0 to 10000000)")},
            {"", {}},
            {"plugins", {QStringLiteral("Plugins (0): ")}},
            {"velksay Bob hi", {QStringLiteral("Unknown command. Type \"help\" for help.")}},
            {"join", usage("Usage: join <name> [<ip>:<port>]")},
            {"join Steve 256.0.0.1:5", usage("Usage: join <name> [<ip>:<port>]")},
            {"join Steve example.org:5", usage("Usage: join <name> [<ip>:<port>]")},
            {"join Steve [::1]:65536", usage("Usage: join <name> [<ip>:<port>]")},
            {"join Steve 10.0.0.1", usage("Usage: join <name> [<ip>:<port>]")},
            {"quit Nobody", usage("That player cannot be found")},
            {"level Nobody 3", usage("That player cannot be found")},
            {"level Nobody -3", usage("Usage: level <name> <level>")},
        };

        ServerRun run;
        run.prepare();
        run.start();
        QTRY_VERIFY2_WITH_TIMEOUT(run.started(), run.out.constData(), kTimeoutMs);
        // Used as an end marker: "echo" prints this text as its own line.
        const QString fence = QStringLiteral("--fence--");
        for (const Case& c : cases) {
            // mark is taken before each send, so only the output of this command and its echo is
            // compared.
            const qsizetype mark = run.out.size();
            // The echoed fence marks the end of the answer, so extra or missing lines show.
            run.send(c.command + "\r\necho " + fence.toUtf8() + "\r\n");
            QTRY_VERIFY2_WITH_TIMEOUT(run.hasMessage(fence, mark), c.command.constData(), kTimeoutMs);
            // The messages after mark must equal the answer followed by the fence, so a missing or
            // extra line fails the case.
            QCOMPARE(run.messages(mark), c.answer + QStringList{fence});
        }

        // help is only checked for a "/stop" line, not for its full text.
        const qsizetype mark = run.out.size();
        run.send("help\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(run.hasMessage(QStringLiteral("/stop"), mark), kTimeoutMs);
        QCOMPARE(run.err, QByteArray());
    }

    // The launcher writes commands in the charset it last read, so text must survive both pipes
    // byte for byte in either charset.
    void echoesChineseTextInTheConsoleCharset_data()
    {
        // The UTF-8 row uses the JVM default; the GBK row sets file.encoding and gives its text as
        // raw bytes.
        QTest::addColumn<QStringList>("jvmArguments");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("UTF-8") << QStringList() << QStringLiteral("你好，世界  [Steve] ok ").toUtf8();
        QTest::newRow("GBK") << QStringList{QStringLiteral("-Dfile.encoding=GBK")}
                             << QByteArray("\xc4\xe3\xba\xc3\xa3\xac\xca\xc0\xbd\xe7  [Steve] ok ");
    }
    void echoesChineseTextInTheConsoleCharset()
    {
        QFETCH(QStringList, jvmArguments);
        QFETCH(QByteArray, text);
        ServerRun run;
        run.prepare();
        run.start(jvmArguments);
        QTRY_VERIFY2_WITH_TIMEOUT(run.started(), run.out.constData(), kTimeoutMs);
        const qsizetype mark = run.out.size();
        // Closing input right after the echo ends the server on end of input, so finish() returns
        // without a stop command.
        run.send("echo " + text + "\r\n");
        run.closeInput();
        QVERIFY(run.finish());
        QCOMPARE(run.exitCode(), 0);
        // The echo comes back unprefixed and must match byte for byte. On failure the output is
        // shown as hex.
        QVERIFY2(run.out.mid(mark).startsWith(text + '\n'), run.out.mid(mark).toHex(' ').constData());
    }

    void floodPrintsEveryLineThenItsEndMark()
    {
        // The flood size, large enough that the launcher side has to read a long burst of output.
        constexpr int kLines = 20000;
        ServerRun run;
        run.prepare();
        run.start();
        QTRY_VERIFY2_WITH_TIMEOUT(run.started(), run.out.constData(), kTimeoutMs);
        // Waits for a complete last line, so mark falls on a line boundary.
        QTRY_VERIFY_WITH_TIMEOUT(run.out.endsWith('\n'), kTimeoutMs);

        const qsizetype mark = run.out.size();
        run.send("flood " + QByteArray::number(kLines) + "\r\n");
        // FLOOD-DONE is the end mark that follows the flood lines.
        QTRY_VERIFY_WITH_TIMEOUT(run.out.endsWith(" INFO]: FLOOD-DONE\n"), kTimeoutMs);

        // Dropping the final newline and splitting gives the flood lines plus FLOOD-DONE, so 20000
        // + 1 = 20001 lines.
        const QList<QByteArray> lines = run.out.mid(mark).chopped(1).split('\n');
        QCOMPARE(lines.size(), kLines + 1);
        qsizetype bytes = 0;
        // Every flood line must be an INFO line. Each line's bytes, newline included, go into the
        // average.
        for (int i = 0; i < kLines; ++i) {
            QVERIFY2(kLogLine.match(QString::fromUtf8(lines.at(i))).captured(1) == QLatin1String("INFO"),
                     lines.at(i).constData());
            bytes += lines.at(i).size() + 1;
        }
        // The average line length must lie between 80 and 120 bytes; for example, 2000000 bytes /
        // 20000 lines = 100.
        QVERIFY2(bytes / kLines >= 80 && bytes / kLines <= 120,
                 QByteArray::number(bytes / kLines).constData());

        run.send("stop\r\n");
        QVERIFY(run.finish());
        QCOMPARE(run.exitCode(), 0);
    }

    // Three ways to end: an upper-case STOP, end of input with no command, and "crash", which
    // exits with code 3 and prints nothing more (the following list is never answered).
    void endsWithTheStatusOfHowItWasStopped_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("closeInput");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lastWords");
        const QStringList shutdown = {QStringLiteral("Stopping server"), QStringLiteral("Saving players"),
                                      QStringLiteral("Saving worlds")};
        QTest::newRow("stop") << QByteArray("STOP\r\n") << false << 0
                              << QStringList{QStringLiteral("Stopping the server")} + shutdown;
        // End of input gives the shutdown lines without "Stopping the server", which only the stop
        // command prints.
        QTest::newRow("end of input") << QByteArray() << true << 0 << shutdown;
        QTest::newRow("crash") << QByteArray("crash\r\nlist\r\n") << false << 3 << QStringList();
    }
    void endsWithTheStatusOfHowItWasStopped()
    {
        QFETCH(QByteArray, command);
        QFETCH(bool, closeInput);
        QFETCH(int, status);
        QFETCH(QStringList, lastWords);
        ServerRun run;
        run.prepare();
        run.start();
        QTRY_VERIFY2_WITH_TIMEOUT(run.started(), run.out.constData(), kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(run.out.endsWith('\n'), kTimeoutMs);

        const qsizetype mark = run.out.size();
        // In the end-of-input row the command is empty, so nothing is written before stdin is
        // closed.
        run.send(command);
        if (closeInput)
            run.closeInput();
        QVERIFY(run.finish());
        // Even the crash row must be a normal exit; it differs only by its exit code.
        QVERIFY(!run.crashed());
        QCOMPARE(run.exitCode(), status);
        QCOMPARE(run.messages(mark), lastWords);
        QCOMPARE(run.err, QByteArray());
    }

    // The companion plugin as the launcher installs it, hosted by the demo server: the player file it
    // keeps for the launcher, and its chat command.
    void hostsTheCompanionPlugin_data()
    {
        // index selects an entry of companionBuilds(); welcome and farewell are the lines that
        // build prints when enabled and disabled.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("welcome");
        QTest::addColumn<QString>("farewell");
        QTest::newRow("Manager") << 0 << QStringLiteral("欢迎使用tolvix_manager插件！本插件支持1.7-1.8.9")
                                 << QStringLiteral("已成功卸载tolvix_manager插件！");
        QTest::newRow("Velk") << 1 << QStringLiteral("欢迎使用tolvix_velk插件！本插件支持1.9-1.13")
                              << QStringLiteral("已成功卸载tolvix_velk插件！");
    }
    void hostsTheCompanionPlugin()
    {
        QFETCH(int, index);
        QFETCH(QString, welcome);
        QFETCH(QString, farewell);
        const players::CompanionBuild build = players::companionBuilds().at(index);
        // Every plugin line starts with the plugin name in brackets and a space.
        const QString tag = QStringLiteral("[%1] ").arg(build.pluginName);
        ServerRun run;
        run.prepare();
        // The archive is installed as the launcher would install it. A second file that is not a
        // jar must be reported without stopping the start.
        run.writeFile(QStringLiteral("plugins/") + build.jarFileName,
                      players::companionArchive(build.jarFileName));
        run.writeFile(QStringLiteral("plugins/broken.jar"), "not a jar at all");
        run.start();
        QTRY_VERIFY2_WITH_TIMEOUT(run.started(), run.out.constData(), kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(run.out.endsWith('\n'), kTimeoutMs);

        const QStringList startup = run.messages();
        QVERIFY2(startup.contains(tag + welcome), run.out.constData());
        // The welcome line comes before the start-up "Done" line.
        QVERIFY(startup.indexOf(tag + welcome) <
                startup.indexOf(QRegularExpression(QStringLiteral("^Done .*"))));
        // The broken jar is reported as an ERROR line naming its path.
        QVERIFY(run.out.contains(" ERROR]: Could not load 'plugins/broken.jar' in folder 'plugins'\n"));

        const QString folder = run.dir.filePath(QStringLiteral("plugins/") + build.pluginName);
        const QString infoPath = folder + QStringLiteral("/playerinfo.txt");
        // Reads the file fresh on each call and returns an empty string while it does not exist,
        // so QTRY loops can poll it.
        const auto info = [&] {
            QFile file(infoPath);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QVERIFY(!QFileInfo::exists(infoPath)); // nothing is written before the first player event

        // Joins and a level change are written at once; the name that holds the separators is made
        // harmless; an IPv6 address shows as the server prints it.
        run.send(
            "join Steve\r\njoin Alex [::1]:25570\r\njoin Odd,Name|X 10.0.0.7:4242\r\nlevel Steve 12\r\n");
        // The last-join value written for a player who has not joined before.
        const QString never = QStringLiteral("1970-01-01 00-00-00");
        const QRegularExpression allThree(
            QStringLiteral("^1\\.12\\.2-R0\\.1-SNAPSHOT,3,20\\|Steve,12,/127\\.0\\.0\\.1:\\d+,%1\\|Alex,0,/"
                           "\\[0:0:0:0:0:0:0:1\\]:25570,%1\\|"
                           "Odd_Name_X,0,/10\\.0\\.0\\.7:4242,%1\\|$")
                .arg(never));
        // Waits until all three joins and the level change are written.
        QTRY_VERIFY2_WITH_TIMEOUT(allThree.match(info()).hasMatch(), qPrintable(info()), kTimeoutMs);

        // A quit is written after a few ticks, without the player who left; no temporary file stays.
        qsizetype mark = run.out.size();
        // quit is expected to remove the player from the file; the wait below polls for the new
        // count of 2.
        run.send("quit Alex\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(run.hasMessage(QStringLiteral("Alex left the game"), mark), kTimeoutMs);
        QTRY_VERIFY2_WITH_TIMEOUT(info().startsWith(QStringLiteral("1.12.2-R0.1-SNAPSHOT,2,20|Steve,12,")),
                                  qPrintable(info()), kTimeoutMs);
        QVERIFY(!info().contains(QStringLiteral("Alex")));
        // Only playerinfo.txt is left in the plugin folder; no temporary file stays after the
        // write.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("playerinfo.txt")});

        // The launcher empties the file after reading; a returning player has a last join time.
        run.writeFile(QStringLiteral("plugins/") + build.pluginName + QStringLiteral("/playerinfo.txt"), {});
        // The file was just emptied, so the player who joins again is written anew, this time with
        // a recorded last-join time.
        mark = run.out.size();
        run.send("join Alex 10.0.0.2:4\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(run.hasMessage(QStringLiteral("Alex joined the game"), mark), kTimeoutMs);
        // Captures the last-join time, which uses dashes between the hour, minute and second.
        const QRegularExpression returning(
            QStringLiteral("\\|Alex,0,/10\\.0\\.0\\.2:4,(\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d)\\|$"));
        QTRY_VERIFY2_WITH_TIMEOUT(returning.match(info()).hasMatch(), qPrintable(info()), kTimeoutMs);
        const QDateTime lastJoin =
            QDateTime::fromString(returning.match(info()).captured(1), QStringLiteral("yyyy-MM-dd HH-mm-ss"));
        // The recorded time must be within 600 seconds of now.
        QVERIFY2(qAbs(lastJoin.secsTo(QDateTime::currentDateTime())) < 600, qPrintable(info()));

        struct Case {
            QByteArray command;
            QStringList answer;
        };
        // velksay drops '&' with the letter after it and turns '_' into a space, keeping only the
        // name and one word: "&aBob" gives "Bob", and "hi__there_&cyou" gives "hi  there you".
        const QList<Case> cases = {
            {"velksay &aBob hi__there_&cyou ignored", {QStringLiteral("<Bob> hi  there you")}},
            {"velksay Bob", {QStringLiteral("[Server] 正确指令/velksay 名字 内容")}},
            {"velksay", {QStringLiteral("[Server] 正确指令/velksay 名字 内容")}},
            // Declared for the launcher with no handler: it does nothing, whatever it is given.
            {"showplayerinfo", {}},
            {"showplayerinfo &aBob hi", {}},
            {"list", {QStringLiteral("There are 3 of a max of 20 players online: Steve, Odd,Name|X, Alex")}},
            {"op Steve", {QStringLiteral("Opped Steve")}},
            {"ban Steve",
             {QStringLiteral("Steve lost connection: You are banned from this server."),
              QStringLiteral("Steve left the game"), QStringLiteral("Banned player Steve")}},
            {"ban-ip 10.0.0.7",
             {QStringLiteral("Odd,Name|X lost connection: You have been IP banned."),
              QStringLiteral("Odd,Name|X left the game"), QStringLiteral("Banned IP 10.0.0.7")}},
        };
        // The same fence scheme as answersConsoleCommands.
        const QString fence = QStringLiteral("--fence--");
        for (const Case& c : cases) {
            mark = run.out.size();
            run.send(c.command + "\r\necho " + fence.toUtf8() + "\r\n");
            QTRY_VERIFY2_WITH_TIMEOUT(run.hasMessage(fence, mark), c.command.constData(), kTimeoutMs);
            QCOMPARE(run.messages(mark), c.answer + QStringList{fence});
        }
        // After the two bans only one player is online, so the file count falls to 1.
        QTRY_VERIFY2_WITH_TIMEOUT(info().startsWith(QStringLiteral("1.12.2-R0.1-SNAPSHOT,1,20|Alex,0,")),
                                  qPrintable(info()), kTimeoutMs);

        mark = run.out.size();
        // On stop the plugin is disabled, with its version and farewell, between the server
        // stopping and the saving steps.
        run.send("stop\r\n");
        QVERIFY(run.finish());
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(run.messages(mark),
                 (QStringList{QStringLiteral("Stopping the server"), QStringLiteral("Stopping server"),
                              tag + QStringLiteral("Disabling %1 v5.0").arg(build.pluginName), tag + farewell,
                              QStringLiteral("Saving players"), QStringLiteral("Saving worlds")}));
        QCOMPARE(run.err, QByteArray());
    }

    // Servers before 1.7.10 hand out the online players as an array only, servers from 1.7.10 on (all
    // of 1.8, within the Manager build's range) as a collection only: both builds list them on both.
    void bothBuildsListPlayersInEitherGeneration_data()
    {
        // Every build is paired with every generation, which gives four rows.
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("generation");
        for (int build : {0, 1})
            for (const char* generation : {"array", "collection"})
                QTest::addRow("%s on a %s server", qPrintable(players::companionBuilds().at(build).label),
                              generation)
                    << build << QString::fromLatin1(generation);
    }
    void bothBuildsListPlayersInEitherGeneration()
    {
        QFETCH(int, build);
        QFETCH(QString, generation);
        const players::CompanionBuild companion = players::companionBuilds().at(build);
        ServerRun run;
        run.prepare();
        run.writeFile(QStringLiteral("plugins/") + companion.jarFileName,
                      players::companionArchive(companion.jarFileName));
        // The velk.demo.onlinePlayers system property chooses whether the server hands out online
        // players as an array or as a collection.
        run.start({QStringLiteral("-Dvelk.demo.onlinePlayers=") + generation});
        QTRY_VERIFY2_WITH_TIMEOUT(run.started(), run.out.constData(), kTimeoutMs);
        run.send("join Steve\r\njoin Alex\r\nlevel Alex 3\r\n");
        const QString infoPath =
            run.dir.filePath(QStringLiteral("plugins/%1/playerinfo.txt").arg(companion.pluginName));
        const auto info = [&] {
            QFile file(infoPath);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // Both players, in join order, with the level set for the second one; the addresses and
        // times are only required to be non-empty.
        const QRegularExpression both(
            QStringLiteral("^1\\.12\\.2-R0\\.1-SNAPSHOT,2,20\\|Steve,0,[^|]+\\|Alex,3,[^|]+\\|$"));
        QTRY_VERIFY2_WITH_TIMEOUT(both.match(info()).hasMatch(),
                                  qPrintable(info() + QString::fromUtf8(run.out)), kTimeoutMs);
        // A quit is written too, without the player who left.
        run.send("quit Alex\r\n");
        QTRY_VERIFY2_WITH_TIMEOUT(info().startsWith(QStringLiteral("1.12.2-R0.1-SNAPSHOT,1,20|Steve,0,")),
                                  qPrintable(info()), kTimeoutMs);
        // Neither generation may cause any error or warning anywhere in the output.
        QVERIFY2(!run.out.contains("ERROR]") && !run.out.contains("WARN]"), run.out.constData());
    }

    // The file is written in the server's charset, which is also its console's: the launcher reads
    // both with the same code page.
    void writesThePlayerFileInTheServerCharset_data()
    {
        // The GBK row gives the name as raw bytes, which must appear unchanged in the file.
        QTest::addColumn<QStringList>("jvmArguments");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("UTF-8") << QStringList() << QStringLiteral("史蒂夫").toUtf8();
        QTest::newRow("GBK") << QStringList{QStringLiteral("-Dfile.encoding=GBK")}
                             << QByteArray("\xca\xb7\xb5\xd9\xb7\xf2");
    }
    void writesThePlayerFileInTheServerCharset()
    {
        QFETCH(QStringList, jvmArguments);
        QFETCH(QByteArray, name);
        const players::CompanionBuild build = players::companionBuilds().at(1);
        ServerRun run;
        run.prepare();
        run.writeFile(QStringLiteral("plugins/") + build.jarFileName,
                      players::companionArchive(build.jarFileName));
        run.start(jvmArguments);
        QTRY_VERIFY2_WITH_TIMEOUT(run.started(), run.out.constData(), kTimeoutMs);
        // The name goes into the console as raw bytes in the row's charset, and the file is
        // checked for the same bytes.
        run.send("join " + name + "\r\n");
        const QString infoPath = run.dir.filePath(QStringLiteral("plugins/tolvix_velk/playerinfo.txt"));
        const auto info = [&] {
            QFile file(infoPath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(info().contains("|" + name + ",0,/127.0.0.1:"),
                                  info().toHex(' ').constData(), kTimeoutMs);
    }

    // A write that fails is reported in the plugin's words, tried once more, and leaves no temporary
    // file behind.
    void reportsAPlayerFileThatCannotBeWritten()
    {
        // Build 1 is the one whose folder, tolvix_velk, is named in the paths below.
        const players::CompanionBuild build = players::companionBuilds().at(1);
        ServerRun run;
        run.prepare();
        run.writeFile(QStringLiteral("plugins/") + build.jarFileName,
                      players::companionArchive(build.jarFileName));
        // A folder in the file's place, with something in it, cannot be replaced by a file.
        run.writeFile(QStringLiteral("plugins/tolvix_velk/playerinfo.txt/keep"), "x");
        // playerinfo.txt is already a non-empty folder when the server starts, so every write of
        // the file fails.
        run.start();
        QTRY_VERIFY2_WITH_TIMEOUT(run.started(), run.out.constData(), kTimeoutMs);
        run.send("join Steve\r\n");
        // The warning carries the plugin's own text followed by the exception name from
        // java.nio.file.
        QTRY_VERIFY2_WITH_TIMEOUT(run.out.contains(" WARN]: [tolvix_velk] 文件创建写出异常!java.nio.file."),
                                  run.out.constData(), kTimeoutMs);
        // It is tried once more a second later (a reader on Windows blocks the rename for a moment).
        QTRY_COMPARE_WITH_TIMEOUT(run.out.count(" WARN]: [tolvix_velk] 文件创建写出异常!"), 2, kTimeoutMs);
        // No temporary file is left after the failed writes, and the blocking folder with its
        // content is left untouched.
        QVERIFY(
            !QFileInfo::exists(run.dir.filePath(QStringLiteral("plugins/tolvix_velk/playerinfo.txt.tmp"))));
        QVERIFY(
            QFileInfo::exists(run.dir.filePath(QStringLiteral("plugins/tolvix_velk/playerinfo.txt/keep"))));
        // The server keeps running after the failed writes, and the player who joined is still
        // listed.
        const qsizetype mark = run.out.size();
        run.send("list\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(
            run.hasMessage(QStringLiteral("There are 1 of a max of 20 players online: Steve"), mark),
            kTimeoutMs);
    }

    // holder binds and listens on the very port written into server.properties, and stays open
    // until the test ends, so the server cannot bind it.
    void refusesAPortThatIsTaken()
    {
        ServerRun run;
        run.prepare();
        LoopbackSocket holder;
        QVERIFY(holder.bind(run.port));
        QVERIFY(holder.listen());
        run.start();
        QVERIFY(run.finish());
        // A taken port makes the server exit with code 1 after the bind warning and before any
        // "Done" line.
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(run.out.contains(" WARN]: **** FAILED TO BIND TO PORT!\n"), run.out.constData());
        QVERIFY(!run.started());
    }
};

// No widgets are used, so a non-GUI application is enough; it still runs the event loop that
// delivers QProcess output.
QTEST_GUILESS_MAIN(DemoServerTest)
#include "DemoServer_test.moc"
