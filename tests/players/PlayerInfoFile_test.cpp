/*
 * Checks the reader of the companion plugin's player file. parse splits the text on '|' into a
 * header (version, online, maximum) and comma-separated player records. ipOfAddress cuts the
 * address used for a ban out of the address column, decode turns raw bytes into text, and poll
 * takes the chosen build's file. rowText flattens each parsed row so that one string comparison
 * covers all four fields. The poll test runs its steps in order on one temporary folder, and each
 * step depends on the files the step before it left behind.
 */
#include "core/TestFiles.h"
#include "platform/CodePage.h"
#include "players/PlayerInfoFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using playerinfo::PlayerRow;

namespace {
// The fields are joined in the order name, level, address, joined, which matches the expected
// strings in the rows below.
QString rowText(const PlayerRow& row)
{
    return QStringList{row.name, row.level, row.address, row.joined}.join(QLatin1Char(';'));
}
} // namespace

// The companion plugin's player file, as the online players page reads it.
class PlayerInfoFileTest : public QObject {
    Q_OBJECT

private slots:
    void parsesRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("online"); // empty: the header was not taken
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("header only") << QStringLiteral("1.12.2-R0.1,0,20|") << QStringLiteral("0")
                                     << QStringLiteral("20") << QStringList{};
        // A join time at the epoch marks a first visit and is shown as a fixed text instead of a
        // date. The '/' before the address is dropped.
        QTest::newRow("first-time player")
            << QStringLiteral("1.12.2,1,20|Steve,0,/127.0.0.1:51234,1970-01-01 00-00-00|")
            << QStringLiteral("1") << QStringLiteral("20")
            << QStringList{QStringLiteral("Steve;0;127.0.0.1:51234;新玩家第一次进服务器")};
        // 19:00 on the last day of 1969 is the epoch written by a clock five hours west of UTC. It
        // still counts as a first visit, so the check cannot depend on the zone that wrote the
        // file.
        QTest::newRow("epoch written in a zone west of UTC")
            << QStringLiteral("v,1,20|Steve,0,/127.0.0.1:1,1969-12-31 19-00-00|") << QStringLiteral("1")
            << QStringLiteral("20")
            << QStringList{QStringLiteral("Steve;0;127.0.0.1:1;新玩家第一次进服务器")};
        // A time written as yyyy-MM-dd HH-mm-ss is shown as yyyy-MM-dd HH:mm, seconds dropped:
        // 20-37-52 gives 20:37. Names that are not ASCII come through unchanged.
        QTest::newRow("IPv4, time without seconds")
            << QStringLiteral("v,2,50|Alex,30,/192.168.1.7:60001,2018-10-22 20-37-52|"
                              "中文名,5,/10.0.0.2:2,2019-01-02 03-04-05|")
            << QStringLiteral("2") << QStringLiteral("50")
            << QStringList{QStringLiteral("Alex;30;192.168.1.7:60001;2018-10-22 20:37"),
                           QStringLiteral("中文名;5;10.0.0.2:2;2019-01-02 03:04")};
        // An IPv6 address is kept as written, whether or not it is bracketed.
        QTest::newRow("IPv6 both forms")
            << QStringLiteral("v,2,20|A,1,/[::1]:40000,2018-10-22 20-37-52|"
                              "B,2,/0:0:0:0:0:0:0:1:40001,2018-10-22 20-37-52|")
            << QStringLiteral("2") << QStringLiteral("20")
            << QStringList{QStringLiteral("A;1;[::1]:40000;2018-10-22 20:37"),
                           QStringLiteral("B;2;0:0:0:0:0:0:0:1:40001;2018-10-22 20:37")};
        // Anything before the '/' is dropped from the address column.
        QTest::newRow("host name before the address")
            << QStringLiteral("v,1,20|A,1,localhost/127.0.0.1:5,2018-10-22 20-37-52|") << QStringLiteral("1")
            << QStringLiteral("20") << QStringList{QStringLiteral("A;1;127.0.0.1:5;2018-10-22 20:37")};
        // A last record without a closing '|' is still read.
        QTest::newRow("no trailing bar")
            << QStringLiteral("v,1,20|A,1,/1.2.3.4:5,2018-10-22 20-37-52") << QStringLiteral("1")
            << QStringLiteral("20") << QStringList{QStringLiteral("A;1;1.2.3.4:5;2018-10-22 20:37")};
        // Only B is shown. "A,1" has two fields and "Na,me,…" has five. The empty record between
        // the bars is skipped, as is C, whose level "x" is no number, and the last record, whose
        // name is empty. The header still reports 3 online.
        QTest::newRow("short and long records are skipped, the rest shown")
            << QStringLiteral("v,3,20|A,1|B,2,/1.2.3.4:5,2018-10-22 20-37-52|Na,me,3,/1.2.3.4:6,2018-10-22 "
                              "20-37-52||C,x,/1.2.3.4:7,2018-10-22 20-37-52|,1,/1.2.3.4:8,t|")
            << QStringLiteral("3") << QStringLiteral("20")
            << QStringList{QStringLiteral("B;2;1.2.3.4:5;2018-10-22 20:37")};
        // A header with fewer than three fields leaves hasCounts false and both counts empty, yet
        // the records after it are still read.
        QTest::newRow("short header keeps the counts, players still shown")
            << QStringLiteral("v,1|A,1,/1.2.3.4:5,2018-10-22 20-37-52|") << QString() << QString()
            << QStringList{QStringLiteral("A;1;1.2.3.4:5;2018-10-22 20:37")};
        // An empty header behaves the same way. A joined value that is no date, here "x", is shown
        // unchanged.
        QTest::newRow("empty header") << QStringLiteral("|A,1,/1.2.3.4:5,x|") << QString() << QString()
                                      << QStringList{QStringLiteral("A;1;1.2.3.4:5;x")};
        QTest::newRow("nothing") << QString() << QString() << QString() << QStringList{};
    }
    void parsesRecords()
    {
        QFETCH(QString, text);
        QFETCH(QString, online);
        QFETCH(QString, maximum);
        QFETCH(QStringList, rows);
        const playerinfo::PlayerInfo info = playerinfo::parse(text);
        // hasCounts is expected exactly when the row gives an online count.
        QCOMPARE(info.hasCounts, !online.isEmpty());
        QCOMPARE(info.online, online);
        QCOMPARE(info.maximum, maximum);
        QStringList shown;
        for (const PlayerRow& row : info.players)
            shown << rowText(row);
        QCOMPARE(shown, rows);
    }

    void banIpTakesTheWholeAddress_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("ip");
        QTest::newRow("IPv4") << QStringLiteral("192.168.1.7:60001") << QStringLiteral("192.168.1.7");
        QTest::newRow("IPv6 in brackets") << QStringLiteral("[::1]:40000") << QStringLiteral("::1");
        // A zone after '%' stays part of the address; only the brackets and the port go.
        QTest::newRow("IPv6 with zone")
            << QStringLiteral("[fe80::1%eth0]:1") << QStringLiteral("fe80::1%eth0");
        // Without brackets, the part after the last colon is taken as the port, so the full IPv6
        // form loses only ":40001".
        QTest::newRow("IPv6 in full, then the port")
            << QStringLiteral("0:0:0:0:0:0:0:1:40001") << QStringLiteral("0:0:0:0:0:0:0:1");
        // A column without a port comes back whole.
        QTest::newRow("no port") << QStringLiteral("1.2.3.4") << QStringLiteral("1.2.3.4");
    }
    void banIpTakesTheWholeAddress()
    {
        QFETCH(QString, column);
        QFETCH(QString, ip);
        QCOMPARE(playerinfo::ipOfAddress(column), ip);
    }

    void decodesUtf8ElseGbk()
    {
        // The name is not ASCII, so the UTF-8 bytes and the GBK bytes differ, yet both must decode
        // to the same text.
        const QString text = QStringLiteral("v,1,20|中文名,1,/1.2.3.4:5,x|");
        QCOMPARE(playerinfo::decode(text.toUtf8()), text);
        QCOMPARE(playerinfo::decode(codepage::toGbk(text)), text);
    }

    // Reading takes the chosen file's content and leaves an empty file behind, so the next poll
    // tells "nothing new" from "no file"; the other build's file is only looked at.
    void pollTakesTheChosenFile()
    {
        QTemporaryDir dir;
        // The Velk file is the chosen one, and paths lists the files of both builds.
        const QString velk = dir.filePath(QStringLiteral("tolvix_velk/playerinfo.txt"));
        const QString manager = dir.filePath(QStringLiteral("tolvix_manager/playerinfo.txt"));
        const QStringList paths = {manager, velk};

        // Before any file exists, poll reports that none exists and takes nothing.
        playerinfo::PollResult none = playerinfo::poll(paths, velk);
        QVERIFY(!none.anyExists);
        QVERIFY(!none.taken);

        // An empty chosen file next to a non-empty other file: a file exists and not both are
        // empty, but nothing is taken, because only the chosen file's content counts.
        writeRaw(velk, QByteArray());
        writeRaw(manager, "other");
        const playerinfo::PollResult empty = playerinfo::poll(paths, velk);
        QVERIFY(empty.anyExists);
        QVERIFY(!empty.bothEmpty);
        QVERIFY(!empty.taken);

        writeRaw(velk, "v,0,20|");
        // Taking returns the content and truncates the chosen file to zero bytes in place. No
        // temporary or backup file stays in its folder, and the other build's file keeps its 5
        // bytes.
        const playerinfo::PollResult taken = playerinfo::poll(paths, velk);
        QVERIFY(taken.taken);
        QCOMPARE(taken.content, QByteArray("v,0,20|"));
        QVERIFY(QFile::exists(velk));
        QCOMPARE(QFileInfo(velk).size(), 0);
        QCOMPARE(QFileInfo(manager).size(), 5);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("tolvix_velk"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("playerinfo.txt")});

        // Not chosen (server stopped or no build): nothing is taken.
        writeRaw(velk, "v,0,20|");
        // With an empty chosen path nothing is taken, and the 7 bytes written just before stay in
        // the file.
        QVERIFY(!playerinfo::poll(paths, QString()).taken);
        QCOMPARE(QFileInfo(velk).size(), 7);

        // A poll that ends after the launcher removed the files leaves no empty file behind.
        const std::atomic<bool> ending{true};
        // With the ending flag set the content is still taken, but the file is removed instead of
        // being left empty.
        QVERIFY(playerinfo::poll(paths, velk, &ending).taken);
        QVERIFY(!QFile::exists(velk));
    }
};

QTEST_GUILESS_MAIN(PlayerInfoFileTest)
#include "PlayerInfoFile_test.moc"
