/*
 * Checks the text builders behind the player actions, the items window and the chat. Each builder
 * returns the console command, and the action and items builders also return the confirmation
 * shown in a box. The playerActions rows pair an action and an address column with the expected
 * strings, so the IP ban is seen taking only the host part of the address. The chat rows and
 * everyCommandIsOneLine check that blanks and line breaks inside arguments are rewritten, so a
 * value can never become a second console line.
 */
#include "players/PlayerCommands.h"

#include <QTest>

using playercommands::PlayerAction;

// The console commands and confirmations of the player actions, the items window and the chat.
class PlayerCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Every row passes the same name, Steve, and an address that keeps its port. Only BanIp uses
    // the address, so the op, deop and ban rows expect the name whatever the address holds.
    void playerActions_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("op") << int(PlayerAction::Op) << QStringLiteral("1.2.3.4:5")
                            << QStringLiteral("op Steve")
                            << QStringLiteral("设置OP：Steve 指令已发送控制台！");
        QTest::newRow("deop") << int(PlayerAction::Deop) << QStringLiteral("1.2.3.4:5")
                              << QStringLiteral("deop Steve")
                              << QStringLiteral("取消OP：Steve 指令已发送控制台！");
        QTest::newRow("ban") << int(PlayerAction::BanName) << QStringLiteral("1.2.3.4:5")
                             << QStringLiteral("ban Steve")
                             << QStringLiteral("封禁ID：Steve 指令已发送控制台！");
        QTest::newRow("ban-ip IPv4") << int(PlayerAction::BanIp) << QStringLiteral("1.2.3.4:5")
                                     << QStringLiteral("ban-ip 1.2.3.4")
                                     << QStringLiteral("封禁IP：1.2.3.4 指令已发送控制台！");
        // Both the brackets and the port are dropped from IPv6: "[::1]:5" gives "ban-ip ::1".
        QTest::newRow("ban-ip IPv6") << int(PlayerAction::BanIp) << QStringLiteral("[::1]:5")
                                     << QStringLiteral("ban-ip ::1")
                                     << QStringLiteral("封禁IP：::1 指令已发送控制台！");
    }
    void playerActions()
    {
        QFETCH(int, action);
        QFETCH(QString, address);
        QFETCH(QString, command);
        QFETCH(QString, confirmation);
        const playercommands::Sent sent =
            playercommands::playerAction(PlayerAction(action), QStringLiteral("Steve"), address);
        QCOMPARE(sent.command, command);
        QCOMPARE(sent.confirmation, confirmation);
    }

    void itemWindowCommands()
    {
        const playercommands::Sent xp =
            playercommands::xpCommand(QStringLiteral("100"), QStringLiteral("Alex"));
        QCOMPARE(xp.command, QStringLiteral("xp 100 Alex"));
        QCOMPARE(xp.confirmation, QStringLiteral("给予玩家:Alex - 给予经验：100 指令已发送控制台！"));
        const playercommands::Sent give = playercommands::giveCommand(
            QStringLiteral("Alex"), QStringLiteral("minecraft:stone"), QStringLiteral("64"));
        QCOMPARE(give.command, QStringLiteral("give Alex minecraft:stone 64"));
        QCOMPARE(
            give.confirmation,
            QStringLiteral("给予玩家:Alex - 给予物品：minecraft:stone - 给予数量：64 指令已发送控制台！"));
    }

    void chatIsOneArgument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("command");
        // Each blank becomes one underscore, so two blanks give two underscores and the whole
        // message stays a single console argument after the chat name.
        QTest::newRow("two blanks") << QStringLiteral("hello  world")
                                    << QStringLiteral("velksay &f后台 hello__world");
        // An empty text still yields the prefix and the name, followed by one trailing blank.
        QTest::newRow("empty") << QString() << QStringLiteral("velksay &f后台 ");
        QTest::newRow("colours kept")
            << QStringLiteral("&a绿色 字") << QStringLiteral("velksay &f后台 &a绿色_字");
        QTest::newRow("line breaks") << QStringLiteral("a\r\nstop\nb\u2028c")
                                     << QStringLiteral("velksay &f后台 a__stop_b_c");
    }
    void chatIsOneArgument()
    {
        QFETCH(QString, text);
        QFETCH(QString, command);
        QCOMPARE(playercommands::chatCommand(QStringLiteral("&f后台"), text), command);
    }

    // A line break in any field (pasted, or in a name from the player file) never makes a second
    // command.
    void everyCommandIsOneLine()
    {
        // The text holds both CR and LF. It is passed as every argument, including the names, the
        // address, the item and the count.
        const QString evil = QStringLiteral("x\nstop\r");
        const QStringList commands = {
            playercommands::playerAction(PlayerAction::Op, evil, evil).command,
            playercommands::playerAction(PlayerAction::BanIp, evil, evil).command,
            playercommands::xpCommand(evil, evil).command,
            playercommands::giveCommand(evil, evil, evil).command,
            playercommands::chatCommand(evil, evil),
        };
        for (const QString& command : commands) {
            QVERIFY2(!command.contains(QLatin1Char('\n')) && !command.contains(QLatin1Char('\r')),
                     qPrintable(command));
        }
        // In a player action the line breaks become blanks, not underscores. "x\nstop\r" gives "op
        // x stop ", with the trailing CR turned into the final blank.
        QCOMPARE(commands[0], QStringLiteral("op x stop "));
    }
};

QTEST_GUILESS_MAIN(PlayerCommandsTest)
#include "PlayerCommands_test.moc"
