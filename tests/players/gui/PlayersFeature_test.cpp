/*
 * Drives the online players page end to end through a launcher fixture, with a demo server running
 * in a real JVM. It covers the install buttons, the player list fed from the plugin's player file,
 * the four player actions, the items window and the chat. A hook set in init catches every message
 * box, records it in m_seen as title|text|kind and answers it at once, so click returns exactly
 * the boxes that one press produced. Tests that need a server start it through its button and wait
 * for its startup line. cleanup removes the hook, stops the server, drops the fixture and clears
 * the run directory override, so each test begins on fresh files.
 */
#include "app/gui/LauncherController.h"
#include "config/ServerProperties.h"
#include "core/LocalJavaAndPort.h"
#include "core/TestFiles.h"
#include "gui/LauncherFixture.h"
#include "platform/RunDirectory.h"
#include "players/CompanionArchives.h"
#include "players/gui/ItemToolWindow.h"
#include "players/gui/PlayerChat.h"
#include "players/gui/PlayersFeature.h"
#include "server/JavaDiscovery.h"
#include "server/ServerRuntime.h"
#include "server/gui/ConsoleView.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/Navigation.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Starting and stopping the JVM get the longer limit. Waits for a file poll or a console echo use
// the shorter one.
constexpr int StartTimeoutMs = 30000;
constexpr int PollTimeoutMs = 15000;

// The archive names of the two companion builds. Which build counts as installed depends on which
// of these files sits in the plugins folder.
const QString VelkJar = QStringLiteral("[tolvix5.0]获取在线玩家插件velk.jar");
const QString ManagerJar = QStringLiteral("[tolvix5.0]获取在线玩家插件manager.jar");

} // namespace

// The online players page, the player actions, the items window and the chat, driven through their
// real controls; the demo server under the real JVM answers the commands.
class PlayersFeatureTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LauncherFixture> m_launcher;
    QStringList m_seen; // "title|text|kind" of every box shown, answered at once

    // Looks up a launcher widget by its object name, cast to T.
    template <typename T = QWidget> T* control(const QString& name) { return m_launcher->control<T>(name); }
    PlayersFeature* players() { return m_launcher->feature<PlayersFeature>(); }
    ServerRuntime* server() { return &m_launcher->runtime(); }
    QString console() { return control<ConsoleView>(QStringLiteral("超级编辑框2"))->toPlainText(); }
    QString label(const QString& name) { return control<QLabel>(name)->text(); }
    // rows() reads the first five columns of this tree.
    QTreeWidget* list() { return players()->controls().playerList; }
    QString plugins(const QString& name = {})
    {
        return m_launcher->filePath(QStringLiteral("panel/server/plugins/") + name);
    }
    // Each build writes its player file in its own folder under plugins; the argument names that
    // folder, such as tolvix_velk.
    QString playerFile(const QString& plugin) { return plugins(plugin + QStringLiteral("/playerinfo.txt")); }

    // Clicks and returns the boxes it showed.
    QStringList click(FlatButton* button)
    {
        // The list is cleared first, so boxes from earlier steps stay out of the result. The hook
        // appends to it while the click is handled.
        m_seen.clear();
        button->click();
        return m_seen;
    }
    QStringList click(const QString& name) { return click(control<FlatButton>(name)); }
    static QString box(const QString& title, const QString& text, int kind)
    {
        // kind is the box's infoKind property. In these tests, 1 comes with sent commands and
        // success, 2 with a refused install and 3 with an unmet precondition.
        return title + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(kind);
    }

    QStringList rows()
    {
        QStringList out;
        // Each row is its five cells joined by ';'. The expectations below show that the first
        // cell counts from 2.
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << list()->topLevelItem(i)->text(c);
            out << cells.join(QLatin1Char(';'));
        }
        return out;
    }

    // The plugin counts as installed once its archive is in the plugins folder.
    void markInstalled(const QString& jar)
    {
        writeRaw(plugins(jar), "jar");
        // Detection runs on a housekeeping tick, so one is run here and the archive is seen at
        // once.
        m_launcher->housekeepingTick();
    }
    bool startServer()
    {
        control<FlatButton>(QStringLiteral("超级按钮16"))->click();
        // isRunning alone is not enough. The console must also show the startup line before the
        // test sends any commands.
        return QTest::qWaitFor(
            [this] { return server()->isRunning() && console().contains(QStringLiteral("已开服，耗时 [")); },
            StartTimeoutMs);
    }
    bool stopServer()
    {
        control<FlatButton>(QStringLiteral("超级按钮15"))->click();
        return QTest::qWaitFor([this] { return !server()->isRunning(); }, StartTimeoutMs);
    }
    bool waitForConsole(const QString& text)
    {
        return QTest::qWaitFor([&] { return console().contains(text); }, PollTimeoutMs);
    }
    void selectRow(int row)
    {
        list()->setCurrentItem(list()->topLevelItem(row));
        // setCurrentItem must also select the row, because the actions act on the selected player.
        QVERIFY(list()->currentItem()->isSelected());
    }

private slots:
    void init()
    {
        m_launcher = std::make_unique<LauncherFixture>();
        m_launcher->start();
        // A non-empty return is the reason the demo server could not be prepared.
        const QString problem = m_launcher->prepareDemoServer(QStringLiteral("3"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_launcher->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_launcher->window()));
        // Each box is recorded and then closed with its OK button, so no modal dialog blocks the
        // test.
        boxes::setBoxShownHook([this](QWidget* shown) {
            m_seen << box(shown->findChild<QLabel*>(QStringLiteral("标签1"))->text(),
                          shown->findChild<QLabel*>(QStringLiteral("标签2"))->text(),
                          shown->property("infoKind").toInt());
            boxes::pressButton(shown, QStringLiteral("确定"));
        });
    }
    void cleanup()
    {
        // The hook captures this, so it is removed before the fixture is destroyed.
        boxes::setBoxShownHook(nullptr);
        if (server()->isRunning())
            stopServer();
        m_launcher.reset();
        rundir::setOverride({});
    }

    void installsOneBuildAndDetectsIt()
    {
        const QStringList chatSetting = {QStringLiteral("标签聊天"), QStringLiteral("编辑框6"),
                                         QStringLiteral("超级按钮68")};
        const auto chatSettingShown = [&] {
            for (const QString& name : chatSetting)
                if (control(name)->isHidden())
                    return false;
            return true;
        };
        // With nothing in plugins, the build label shows the not-installed text and the chat name
        // controls are hidden.
        QCOMPARE(label(QStringLiteral("标签48")), QStringLiteral("未安装插件"));
        QVERIFY(!chatSettingShown());
        // Older archives are placed here. Installing must delete these three, while the older
        // Manager archive written next is left alone.
        const QStringList earlier = {QStringLiteral("[tolvix]获取在线玩家插件.jar"),
                                     QStringLiteral("[tolvix3.0]获取在线玩家插件.jar"),
                                     QStringLiteral("[tolvix4.0]获取在线玩家插件velk.jar")};
        for (const QString& jar : earlier)
            writeRaw(plugins(jar), "old");
        writeRaw(plugins(QStringLiteral("[tolvix4.0]获取在线玩家插件manager.jar")), "old");

        // The second install button installs the Velk build and confirms with a kind 1 box.
        QCOMPARE(click(QStringLiteral("安装玩家插件1")),
                 QStringList{box(QStringLiteral("在线玩家"),
                                 QStringLiteral("新版插件安装完成请重启服务器才能生效"), 1)});
        QFile jar(plugins(VelkJar));
        QVERIFY(jar.open(QIODevice::ReadOnly));
        // The written archive matches the embedded one byte for byte. The next line makes sure the
        // embedded one is not empty, so this comparison proves something.
        QCOMPARE(jar.readAll(), players::companionArchive(VelkJar));
        QVERIFY(!players::companionArchive(VelkJar).isEmpty());
        for (const QString& old : earlier)
            QVERIFY2(!QFile::exists(plugins(old)), qPrintable(old));
        QVERIFY(QFile::exists(plugins(QStringLiteral("[tolvix4.0]获取在线玩家插件manager.jar"))));
        // The build label and the supported version range follow the installed build, and the chat
        // name controls appear.
        QCOMPARE(label(QStringLiteral("标签48")), QStringLiteral("Velk"));
        QCOMPARE(label(QStringLiteral("标签64")), QStringLiteral("支持版本 1.9 - 1.13.1"));
        QVERIFY(chatSettingShown());

        // One build at a time: both buttons are refused now.
        const QStringList refused = {
            box(QStringLiteral("在线玩家"), QStringLiteral("插件已安装请勿重复安装"), 2)};
        // While one build is installed, both install buttons are refused with a kind 2 box, and no
        // Manager archive appears.
        QCOMPARE(click(QStringLiteral("安装玩家插件")), refused);
        QCOMPARE(click(QStringLiteral("安装玩家插件1")), refused);
        QVERIFY(!QFile::exists(plugins(ManagerJar)));

        // Both archives: Manager wins. None: not installed, the versions label keeps its text.
        writeRaw(plugins(ManagerJar), "jar");
        m_launcher->housekeepingTick();
        QCOMPARE(label(QStringLiteral("标签48")), QStringLiteral("Manager"));
        QCOMPARE(label(QStringLiteral("标签64")), QStringLiteral("支持版本 1.7 - 1.8.9"));
        QVERIFY(QFile::remove(plugins(ManagerJar)));
        QVERIFY(QFile::remove(plugins(VelkJar)));
        m_launcher->housekeepingTick();
        QCOMPARE(label(QStringLiteral("标签48")), QStringLiteral("未安装插件"));
        // After both archives are removed, the versions label keeps the Manager range it showed
        // last.
        QCOMPARE(label(QStringLiteral("标签64")), QStringLiteral("支持版本 1.7 - 1.8.9"));
        QVERIFY(!chatSettingShown());

        // While the server runs nothing is installed.
        QVERIFY(startServer());
        // No archive is installed now, so this refusal comes only from the running server.
        QCOMPARE(click(QStringLiteral("安装玩家插件")),
                 QStringList{box(QStringLiteral("在线玩家"),
                                 QStringLiteral("服务器正在运行，请先关闭再进行操作"), 2)});
        QVERIFY(!QFile::exists(plugins(ManagerJar)));
    }

    void listFollowsThePlayerFile()
    {
        // Detection needs only the archive's presence, not its content.
        markInstalled(VelkJar);
        QVERIFY(startServer());
        // The plugin writes in the server's character set: GBK here.
        writeRaw(playerFile(QStringLiteral("tolvix_velk")),
                 QByteArray("1.12.2,2,20|Steve,7,/127.0.0.1:51234,2018-10-22 20-37-52|") +
                     QByteArray("\xd6\xd0\xce\xc4,0,/[::1]:40000,1970-01-01 00-00-00|"));
        // The list fills only after the launcher's next poll, so the compare waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(list()->topLevelItemCount(), 2, PollTimeoutMs);
        // Steve's time is cut to minutes. The second record's epoch join shows the first-visit
        // text, and its name is shown decoded from the raw bytes written above.
        QCOMPARE(rows(), (QStringList{QStringLiteral("2;Steve;7;127.0.0.1:51234;2018-10-22 20:37"),
                                      QStringLiteral("3;中文;0;[::1]:40000;新玩家第一次进服务器")}));
        // The online and maximum labels take the header's 2 and 20.
        QCOMPARE(label(QStringLiteral("标签41")), QStringLiteral("2"));
        QCOMPARE(label(QStringLiteral("标签44")), QStringLiteral("20"));
        QVERIFY(label(QStringLiteral("标签40")).startsWith(QStringLiteral("上次刷新时间 ")));
        // The refresh label must carry a real date, never the zero year.
        QVERIFY(!label(QStringLiteral("标签40")).contains(QStringLiteral("0000年")));
        QCOMPARE(label(QStringLiteral("标签43")), label(QStringLiteral("标签40")));
        // Once the file has been read, the launcher truncates it to zero bytes instead of deleting
        // it.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(playerFile(QStringLiteral("tolvix_velk"))).size(), 0,
                                  PollTimeoutMs);

        // An empty file changes nothing; a malformed one never fails the page.
        QTest::qWait(2500);
        QCOMPARE(list()->topLevelItemCount(), 2);
        // Only the last record is well formed. The header has just one field, so the counts are
        // not replaced and the online label still reads 2.
        writeRaw(playerFile(QStringLiteral("tolvix_velk")),
                 "garbage|A,1|,,,|Alex,3,/10.0.0.9:1,2019-01-02 03-04-05");
        QTRY_COMPARE_WITH_TIMEOUT(rows(), QStringList{QStringLiteral("2;Alex;3;10.0.0.9:1;2019-01-02 03:04")},
                                  PollTimeoutMs);
        QCOMPARE(label(QStringLiteral("标签41")), QStringLiteral("2"));

        // With both builds the Manager file is the one read.
        markInstalled(ManagerJar);
        writeRaw(playerFile(QStringLiteral("tolvix_velk")),
                 "v,1,20|FromVelk,1,/1.1.1.1:1,2019-01-02 03-04-05|");
        writeRaw(playerFile(QStringLiteral("tolvix_manager")),
                 "v,1,30|FromManager,1,/1.1.1.1:1,2019-01-02 03-04-05|");
        QTRY_COMPARE_WITH_TIMEOUT(label(QStringLiteral("标签44")), QStringLiteral("30"), PollTimeoutMs);
        QCOMPARE(list()->topLevelItem(0)->text(1), QStringLiteral("FromManager"));

        // The server stops: the list empties, the files go and the counts read 0.
        QVERIFY(stopServer());
        QTRY_COMPARE_WITH_TIMEOUT(list()->topLevelItemCount(), 0, PollTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(playerFile(QStringLiteral("tolvix_velk"))) &&
                                     !QFile::exists(playerFile(QStringLiteral("tolvix_manager"))),
                                 PollTimeoutMs);
        QCOMPARE(label(QStringLiteral("标签41")), QStringLiteral("0"));
        QCOMPARE(label(QStringLiteral("标签44")), QStringLiteral("0"));
    }

    void playerActionsRefuseThenSend()
    {
        const QString title = QStringLiteral("在线玩家");
        // Without a plugin, all four actions refuse with the same box before any other check.
        for (const QString& action : {QStringLiteral("设置OP"), QStringLiteral("取消OP"),
                                      QStringLiteral("封禁IP"), QStringLiteral("封禁ID")})
            QCOMPARE(click(action), QStringList{box(title, QStringLiteral("请先点安装插件"), 3)});
        markInstalled(VelkJar);
        // With the plugin installed but no server running, the refusal changes to the next
        // precondition.
        QCOMPARE(click(QStringLiteral("设置OP")),
                 QStringList{box(title, QStringLiteral("请先点启动开服"), 3)});
        // Copying a name needs a running server as well.
        m_seen.clear();
        players()->copyPlayerName();
        QCOMPARE(m_seen, QStringList{box(title, QStringLiteral("请先点启动开服"), 3)});

        QVERIFY(startServer());
        // The server runs but no row is selected, so the action asks for a player.
        QCOMPARE(click(QStringLiteral("封禁ID")),
                 QStringList{box(title, QStringLiteral("请选择一个玩家"), 3)});
        writeRaw(
            playerFile(QStringLiteral("tolvix_velk")),
            "v,2,20|Steve,7,/127.0.0.1:51234,2018-10-22 20-37-52|Alex,1,/[::1]:40000,2018-10-22 20-37-52|");
        QTRY_COMPARE_WITH_TIMEOUT(list()->topLevelItemCount(), 2, PollTimeoutMs);

        // Op and the IP ban go to Steve's row. The IP ban sends the address without its port.
        selectRow(0);
        QCOMPARE(click(QStringLiteral("设置OP")),
                 QStringList{box(title, QStringLiteral("设置OP：Steve 指令已发送控制台！"), 1)});
        // The demo server's console reply proves that the command reached it.
        QVERIFY(waitForConsole(QStringLiteral("Opped Steve")));
        QCOMPARE(click(QStringLiteral("封禁IP")),
                 QStringList{box(title, QStringLiteral("封禁IP：127.0.0.1 指令已发送控制台！"), 1)});
        QVERIFY(waitForConsole(QStringLiteral("Banned IP 127.0.0.1")));
        selectRow(1);
        // The bracketed IPv6 address of the second row is banned as "::1".
        QCOMPARE(click(QStringLiteral("封禁IP")),
                 QStringList{box(title, QStringLiteral("封禁IP：::1 指令已发送控制台！"), 1)});
        QVERIFY(waitForConsole(QStringLiteral("Banned IP ::1")));
        QCOMPARE(click(QStringLiteral("取消OP")),
                 QStringList{box(title, QStringLiteral("取消OP：Alex 指令已发送控制台！"), 1)});
        QVERIFY(waitForConsole(QStringLiteral("De-opped Alex")));

        // A double-click on the row copies the name.
        m_seen.clear();
        QWidget* viewport = list()->viewport();
        // The double click goes to the centre of row 0 in viewport coordinates, where the tree
        // receives its mouse events.
        const QPoint where = list()->visualItemRect(list()->topLevelItem(0)).center();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, where);
        // The test waits for the box instead of checking at once. The name must also land on the
        // clipboard.
        QTRY_COMPARE(m_seen, QStringList{box(title, QStringLiteral("复制 Steve 玩家游戏名成功~ "), 1)});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Steve"));
    }

    void itemWindowLimitsAndCommands()
    {
        // Opening the items window shows no box.
        QCOMPARE(click(players()->controls().giveItems), QStringList{});
        ItemToolWindow* window = players()->itemWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->size(), QSize(650, 350));
        const ItemToolWindow::Controls& c = window->controls();
        // Typing 60 digits into each box shows its cap: 9 for experience, 36 for each player name,
        // 40 for the item and 3 for the count.
        const QList<std::pair<QLineEdit*, int>> limits = {
            {c.experience, 9}, {c.xpPlayer, 36}, {c.item, 40}, {c.count, 3}, {c.givePlayer, 36}};
        for (const auto& [box, limit] : limits) {
            QTest::keyClicks(box, QString(60, QLatin1Char('7')));
            QCOMPARE(box->text().size(), limit);
            box->clear();
        }

        const QString title = QStringLiteral("在线玩家");
        // Both sends need a running server before any field is checked.
        QCOMPARE(click(c.sendXp), QStringList{box(title, QStringLiteral("请先点启动开服"), 3)});
        QCOMPARE(click(c.sendGive), QStringList{box(title, QStringLiteral("请先点启动开服"), 3)});
        QVERIFY(startServer());
        // Neither command needs the plugin or a selected player; the checks come in their order.
        QCOMPARE(click(c.sendXp), QStringList{box(title, QStringLiteral("请先填写经验值"), 3)});
        c.experience->setText(QStringLiteral("100"));
        QCOMPARE(click(c.sendXp), QStringList{box(title, QStringLiteral("请先填写玩家"), 3)});
        c.xpPlayer->setText(QStringLiteral("Alex"));
        QCOMPARE(
            click(c.sendXp),
            QStringList{box(title, QStringLiteral("给予玩家:Alex - 给予经验：100 指令已发送控制台！"), 1)});
        QVERIFY(waitForConsole(QStringLiteral("Given 100 experience to Alex")));
        // The fields keep their text after a send.
        QCOMPARE(c.experience->text(), QStringLiteral("100"));

        // The give checks run in the order item, count, player, and each one stops the send.
        QCOMPARE(click(c.sendGive), QStringList{box(title, QStringLiteral("请先填写物品ID"), 3)});
        c.item->setText(QStringLiteral("stone"));
        QCOMPARE(click(c.sendGive), QStringList{box(title, QStringLiteral("请先填写物品数量"), 3)});
        c.count->setText(QStringLiteral("64"));
        QCOMPARE(click(c.sendGive), QStringList{box(title, QStringLiteral("请先填写玩家"), 3)});
        c.givePlayer->setText(QStringLiteral("Steve"));
        QCOMPARE(click(c.sendGive),
                 QStringList{
                     box(title,
                         QStringLiteral("给予玩家:Steve - 给予物品：stone - 给予数量：64 指令已发送控制台！"),
                         1)});
        // The console line confirms that the give arrived with count 64.
        QVERIFY(waitForConsole(QStringLiteral("Given [stone] * 64 to Steve")));

        // A second open shows the same window with its boxes; the close button destroys it.
        click(players()->controls().giveItems);
        // Reopening returns the same window object, so the text typed earlier is still there.
        QCOMPARE(players()->itemWindow(), window);
        QCOMPARE(c.givePlayer->text(), QStringLiteral("Steve"));
        c.close->click();
        // The window pointer becomes null only once the window is gone, so the check waits for it.
        QTRY_VERIFY(!players()->itemWindow());
    }

    void chatRefusesThenSendsOneLine()
    {
        QLineEdit* chat = players()->chat()->controls().chatBox;
        FlatButton* mode = players()->chat()->controls().modeButton;
        // The chat box starts hidden. The mode button toggles it and switches its own caption.
        QVERIFY(chat->isHidden());
        QCOMPARE(mode->text(), QStringLiteral("切换聊天模式"));
        mode->click();
        QVERIFY(!chat->isHidden());
        QCOMPARE(mode->text(), QStringLiteral("切换指令模式"));

        const QString title = QStringLiteral("发送命令");
        chat->setText(QStringLiteral("hi"));
        m_seen.clear();
        QTest::keyClick(chat, Qt::Key_Return);
        // Without a plugin, Enter shows the install refusal, and the field is cleared even though
        // nothing was sent.
        QCOMPARE(m_seen, QStringList{box(title, QStringLiteral("请先安装在线玩家管理插件"), 3)});
        QVERIFY(chat->text().isEmpty());

        click(QStringLiteral("安装玩家插件1")); // the real plugin: the demo server hosts it
        // The chat name box is emptied so that the next Enter runs into the name check.
        control<QLineEdit>(QStringLiteral("编辑框6"))->clear();
        chat->setText(QStringLiteral("hi"));
        m_seen.clear();
        QTest::keyClick(chat, Qt::Key_Return);
        QCOMPARE(m_seen, QStringList{box(title, QStringLiteral("请设置聊天名称"), 3)});
        QVERIFY(chat->text().isEmpty());

        // While the chat box is shown, Enter in the command box below it sends nothing.
        QVERIFY(startServer());
        // The chat box must be visible on the console page, above the command box.
        m_launcher->navigation()->openPage(Page::Console);
        QTRY_VERIFY(chat->isVisible());
        QLineEdit* command = control<QLineEdit>(QStringLiteral("编辑框1"));
        command->setText(QStringLiteral("echo from-the-command-box"));
        // This Enter must send nothing while chat mode is on. The missing echo is checked after
        // the chat line has arrived.
        QTest::keyClick(command, Qt::Key_Return);
        control<QLineEdit>(QStringLiteral("编辑框6"))->setText(QStringLiteral("&f后台"));
        // A pasted line break must not reach the server as a second command ("stop").
        chat->setText(QStringLiteral("a  &cb\nstop"));
        m_seen.clear();
        QTest::keyClick(chat, Qt::Key_Return);
        // A sent chat shows no box and clears the field.
        QVERIFY(m_seen.isEmpty());
        QVERIFY(chat->text().isEmpty());
        // The plugin broadcasts "<NAME> TEXT" with the blanks back and the colour codes converted
        // (the demo server prints broadcasts without them).
        QVERIFY(waitForConsole(QStringLiteral("<后台> a  b")));
        QVERIFY(!console().contains(QStringLiteral("&c")));
        // The one second wait lets a stray "stop" or command-box line arrive before the server is
        // checked to be still running.
        QTest::qWait(1000);
        QVERIFY(server()->isRunning());
        QVERIFY(!console().contains(QStringLiteral("from-the-command-box")));

        // Back in command mode, the chat box hides and the caption returns.
        mode->click();
        QVERIFY(chat->isHidden());
        QCOMPARE(mode->text(), QStringLiteral("切换聊天模式"));
    }
};

QTEST_MAIN(PlayersFeatureTest)
#include "PlayersFeature_test.moc"
