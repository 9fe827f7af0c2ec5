/*
 * Drives the real launcher through its automation socket in a temporary run directory and checks
 * both the window and the files on disk. One test clicks the PVP toggle on the configuration page
 * and compares server.properties byte for byte with its earlier contents. The other starts the
 * demo server, drops a jar on the plugin list, stops the server and drops it again. The refused
 * drop and the later successful one are each confirmed by the message box they raise, which
 * answerBox reads and closes with 确定.
 */
#include "config/ServerProperties.h"
#include "core/TestFiles.h"
#include "gui/DemoRun.h"
#include "gui/LauncherClient.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The configuration page and the plugin page of the real program, driven through its automation
// socket, with the demo server as the game server.
class ServerFilesTest : public QObject {
    Q_OBJECT

private:
    // Milliseconds, shared with the demorun helpers, and compared against QElapsedTimer readings.
    static constexpr int Timeout = demorun::Timeout;

    // The newest box as "title|text|kind", answered with 确定.
    static QString answerBox(LauncherClient& launcher)
    {
        QElapsedTimer timer;
        timer.start();
        std::optional<QList<QStringList>> open = launcher.boxes();
        // Polls every 50 ms until a box shows up or Timeout runs out; if boxes() gives no answer
        // at all, the loop stops at once and the result is "<no box>".
        while (open && open->isEmpty() && timer.elapsed() < Timeout) {
            launcher.send(QStringLiteral("wait 50"));
            open = launcher.boxes();
        }
        if (!open || open->isEmpty())
            return QStringLiteral("<no box>");
        // The box is copied before 确定 closes it; fields 1 to 3 are joined, field 0 is not used.
        const QStringList box = open->first();
        launcher.send(QStringLiteral("answer 确定"));
        // A refused drop, for example, yields "插件提示|服务器正在运行请先关闭|2".
        return box.value(1) + u'|' + box.value(2) + u'|' + box.value(3);
    }

private slots:
    // A click on a toggle of "主要配置" changes that one line of server.properties and no other byte.
    void toggleChangesExactlyOneLine()
    {
        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/download")));
        LauncherClient launcher;
        QVERIFY2(launcher.start(dir), qPrintable(launcher.lastError()));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮6")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮10")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.value(QStringLiteral("get 服务器端口")), QStringLiteral("25565"));
        QCOMPARE(launcher.value(QStringLiteral("prop PVP按钮 checked")), QStringLiteral("true"));

        const QString path = dir + QStringLiteral("/panel/server/server.properties");
        // Read before the click, so the expected file can be derived from it by a single
        // replacement that also keeps the CRLF line ends.
        const QByteArray before = readWholeFile(path);
        QCOMPARE(launcher.send(QStringLiteral("click PVP按钮")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.value(QStringLiteral("prop PVP按钮 checked")), QStringLiteral("false"));
        QCOMPARE(readWholeFile(path), QByteArray(before).replace("\r\npvp=true\r\n", "\r\npvp=false\r\n"));
        // If the pvp=true line were missing, the replace above would change nothing and the
        // comparison would pass on an untouched file; this check rules that out.
        QVERIFY(readWholeFile(path) != before);
    }

    // While the demo server runs, files dropped on the plugin list are refused and the folder keeps
    // its files; once it has stopped, the same drop installs the plugin.
    void dropIsRefusedWhileTheServerRuns()
    {
        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("run"));
        demorun::prepareRunDirectory(dir, demorun::freePort());
        // The jar lives outside the run directory, as a file dragged in from elsewhere would.
        const QString jar = root.filePath(QStringLiteral("desktop/hello.jar"));
        writeRaw(jar, "plugin bytes");
        LauncherClient launcher;
        QVERIFY2(launcher.start(dir), qPrintable(launcher.lastError()));

        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮3")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮16")).line, QStringLiteral("ok"));
        QString last;
        QVERIFY2(demorun::waitForText(launcher, QStringLiteral("超级编辑框2"),
                                      QStringLiteral("已开服，耗时 ["), &last),
                 qPrintable(last));
        // The PID in the console title means the server process is up before the plugin page is
        // opened.
        QVERIFY2(demorun::waitForText(launcher, QStringLiteral("标签4"),
                                      QStringLiteral("服务器 控制台（PID: "), &last),
                 qPrintable(last));

        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮6")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮8")).line, QStringLiteral("ok"));
        const QString drop = QStringLiteral("drop 插件列表框 ") + LauncherClient::escape(jar);
        // The drop target is attached by the once-a-second beat.
        LauncherClient::Reply dropped = launcher.send(drop);
        QElapsedTimer attach;
        attach.start();
        // Drops are retried every 100 ms because they fail until the beat attaches the target; the
        // last reply is printed on failure.
        while (!dropped.ok && attach.elapsed() < Timeout) {
            launcher.send(QStringLiteral("wait 100"));
            dropped = launcher.send(drop);
        }
        QVERIFY2(dropped.ok, qPrintable(dropped.line));
        // Kind 2 marks the refusal; the success box below has kind 1.
        QCOMPARE(answerBox(launcher), QStringLiteral("插件提示|服务器正在运行，请先关闭再进行操作|2"));
        QVERIFY(QFileInfo(dir + QStringLiteral("/panel/server/plugins")).isDir());
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/panel/server/plugins/hello.jar")));
        // The other plugin action, 超级按钮85, is refused while running as well, with its own wording.
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮85")).line, QStringLiteral("ok"));
        QCOMPARE(answerBox(launcher), QStringLiteral("插件提示|服务器正在运行请先关闭|2"));

        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮3")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮15")).line, QStringLiteral("ok"));
        QElapsedTimer timer;
        timer.start();
        // The title loses its "（PID: " suffix once the server has stopped.
        while (launcher.value(QStringLiteral("get 标签4")) != QStringLiteral("服务器 控制台") &&
               timer.elapsed() < Timeout)
            launcher.send(QStringLiteral("wait 100"));
        QCOMPARE(launcher.value(QStringLiteral("get 标签4")), QStringLiteral("服务器 控制台"));

        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮6")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮8")).line, QStringLiteral("ok"));
        // Sent once, since the drop target was attached during the first attempt.
        QVERIFY(launcher.send(drop).ok);
        // One plugin added and zero non-plugin files, the two counts separated by CRLF.
        QCOMPARE(answerBox(launcher),
                 QStringLiteral("插件提示|已成功添加 1 个插件\r\n非插件文件 0 个文件|1"));
        QCOMPARE(readWholeFile(dir + QStringLiteral("/panel/server/plugins/hello.jar")),
                 QByteArray("plugin bytes"));
        // The list refreshes on its own, so the rows are polled until hello.jar appears.
        QVERIFY2(demorun::waitForReply(launcher, QStringLiteral("rows 插件列表框"),
                                       QStringLiteral("hello.jar"), &last),
                 qPrintable(last));
    }
};

QTEST_MAIN(ServerFilesTest)
#include "ServerFiles_test.moc"
