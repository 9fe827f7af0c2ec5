#include "gui/DemoRun.h"
#include "gui/LauncherClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The online players through the real program: the companion plugin installed from the launcher,
// the demo server under the real JVM hosting it, players joining and leaving by the demo's console
// commands, and the player actions and chat answered by the server.
class PlayersTest : public QObject {
    Q_OBJECT

private:
    static constexpr int Timeout = demorun::Timeout;

    static void prepareRunDirectory(const QString& dir)
    {
        demorun::prepareRunDirectory(dir, demorun::freePort());
    }

    // Asks until `done` holds or the time is up.
    static bool waitFor(LauncherClient& launcher, const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < Timeout) {
            if (done())
                return true;
            launcher.send(QStringLiteral("wait 100"));
        }
        return false;
    }
    static bool consoleHas(LauncherClient& launcher, const QString& text)
    {
        return waitFor(launcher, [&] {
            return launcher.value(QStringLiteral("contains 超级编辑框2 ") + LauncherClient::escape(text)) ==
                   QStringLiteral("true");
        });
    }
    static QList<QStringList> players(LauncherClient& launcher)
    {
        return launcher.rows(QStringLiteral("玩家列表框")).value_or(QList<QStringList>{});
    }
    static void ok(LauncherClient& launcher, const QString& line)
    {
        const LauncherClient::Reply reply = launcher.send(line);
        QVERIFY2(reply.ok, qPrintable(line + QStringLiteral(" -> ") + reply.line));
    }
    static void typeCommand(LauncherClient& launcher, const QString& command)
    {
        ok(launcher, QStringLiteral("set 编辑框1 ") + LauncherClient::escape(command));
        ok(launcher, QStringLiteral("key 编辑框1 Return"));
    }
    // The newest box says `text`; it is closed with 确定.
    static void expectBox(LauncherClient& launcher, const QString& text)
    {
        const auto boxes = launcher.boxes();
        QVERIFY(boxes && !boxes->isEmpty());
        QCOMPARE(boxes->first().value(2), text);
        ok(launcher, QStringLiteral("answer 确定"));
    }

private slots:
    void playersJoinAreManagedAndLeave()
    {
        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("run"));
        prepareRunDirectory(dir);
        LauncherClient launcher;
        QVERIFY2(launcher.start(dir), qPrintable(launcher.lastError()));

        // Install the Velk build from the players page.
        ok(launcher, QStringLiteral("click 超级按钮3"));
        ok(launcher, QStringLiteral("click 超级按钮67"));
        QCOMPARE(launcher.value(QStringLiteral("get 标签48")), QStringLiteral("未安装插件"));
        ok(launcher, QStringLiteral("click 安装玩家插件1"));
        expectBox(launcher, QStringLiteral("新版插件安装完成请重启服务器才能生效"));
        QCOMPARE(launcher.value(QStringLiteral("get 标签48")), QStringLiteral("Velk"));

        // Start the server; two players join through the demo's console.
        ok(launcher, QStringLiteral("click 超级按钮4"));
        ok(launcher, QStringLiteral("click 超级按钮16"));
        QVERIFY(consoleHas(launcher, QStringLiteral("已开服，耗时 [")));
        typeCommand(launcher, QStringLiteral("join Steve"));
        typeCommand(launcher, QStringLiteral("join Alex [::1]:40000"));
        ok(launcher, QStringLiteral("click 超级按钮67"));
        QVERIFY2(waitFor(launcher, [&] { return players(launcher).size() == 2; }),
                 qPrintable(launcher.value(QStringLiteral("get 标签41"))));
        const QList<QStringList> rows = players(launcher);
        QCOMPARE(rows[0].value(0), QStringLiteral("Steve"));
        QCOMPARE(rows[0].value(1), QStringLiteral("0"));
        QVERIFY2(rows[0].value(2).startsWith(QStringLiteral("127.0.0.1:")), qPrintable(rows[0].value(2)));
        QCOMPARE(rows[0].value(3), QStringLiteral("新玩家第一次进服务器"));
        QCOMPARE(rows[1].value(0), QStringLiteral("Alex"));
        const QString alexAddress = rows[1].value(2);
        QVERIFY2(alexAddress.startsWith(QLatin1Char('[')) && alexAddress.endsWith(QStringLiteral("]:40000")),
                 qPrintable(alexAddress));
        QCOMPARE(launcher.value(QStringLiteral("get 标签41")), QStringLiteral("2"));
        QCOMPARE(launcher.value(QStringLiteral("get 标签44")), QStringLiteral("20"));

        // A level change reaches the list.
        ok(launcher, QStringLiteral("click 超级按钮4"));
        typeCommand(launcher, QStringLiteral("level Steve 12"));
        ok(launcher, QStringLiteral("click 超级按钮67"));
        QVERIFY(
            waitFor(launcher, [&] { return players(launcher).value(0).value(1) == QStringLiteral("12"); }));

        // Player actions: the server answers in the console.
        ok(launcher, QStringLiteral("click 玩家管理"));
        ok(launcher, QStringLiteral("select 玩家列表框 0"));
        ok(launcher, QStringLiteral("click 设置OP"));
        expectBox(launcher, QStringLiteral("设置OP：Steve 指令已发送控制台！"));
        QVERIFY(consoleHas(launcher, QStringLiteral("Opped Steve")));
        ok(launcher, QStringLiteral("select 玩家列表框 1"));
        ok(launcher, QStringLiteral("click 封禁IP"));
        const QString ip = alexAddress.mid(1, alexAddress.indexOf(QLatin1Char(']')) - 1);
        expectBox(launcher, QStringLiteral("封禁IP：") + ip + QStringLiteral(" 指令已发送控制台！"));
        QVERIFY(consoleHas(launcher, QStringLiteral("Banned IP ") + ip));

        // Chat goes out through velksay and is broadcast with its colour codes converted.
        ok(launcher, QStringLiteral("click 超级按钮4"));
        ok(launcher, QStringLiteral("click 切换模式"));
        QCOMPARE(launcher.value(QStringLiteral("get 切换模式")), QStringLiteral("切换指令模式"));
        ok(launcher, QStringLiteral("focus 编辑框13"));
        ok(launcher,
           QStringLiteral("set 编辑框13 ") + LauncherClient::escape(QStringLiteral("大家好  &aworld")));
        ok(launcher, QStringLiteral("key 编辑框13 Return"));
        QVERIFY(consoleHas(launcher, QStringLiteral("<后台> 大家好  world")));
        ok(launcher, QStringLiteral("click 切换模式"));

        // A player who leaves is gone from the list.
        typeCommand(launcher, QStringLiteral("quit Alex"));
        ok(launcher, QStringLiteral("click 超级按钮67"));
        QVERIFY(waitFor(launcher, [&] { return players(launcher).size() == 1; }));
        QCOMPARE(launcher.value(QStringLiteral("get 标签41")), QStringLiteral("1"));

        // Stopping the server empties the list and removes the player file.
        ok(launcher, QStringLiteral("click 超级按钮4"));
        ok(launcher, QStringLiteral("click 超级按钮15"));
        ok(launcher, QStringLiteral("click 超级按钮67"));
        const QString playerFile = dir + QStringLiteral("/panel/server/plugins/tolvix_velk/playerinfo.txt");
        QVERIFY(waitFor(launcher, [&] {
            return players(launcher).isEmpty() && !QFileInfo::exists(playerFile) &&
                   launcher.value(QStringLiteral("get 标签41")) == QStringLiteral("0");
        }));
    }
};

QTEST_GUILESS_MAIN(PlayersTest)
#include "Players_test.moc"
