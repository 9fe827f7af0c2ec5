/*
 * Drives DownloadManager against a ScriptedEngine: setReport() gives a task its next report, and
 * poll() picks the reports up. The tests then check the row texts, the recorded signal and which
 * partial files remain. The free functions in downloads are tested directly: progress, speed and
 * state texts, the removal of a name's unfinished files inside the desktop folder, file names per
 * catalogue kind, and the rewriting of mirror core addresses. Each test uses its own temporary
 * desktop folder.
 */
#include "core/ScriptedEngine.h"
#include "core/TestFiles.h"
#include "downloads/DownloadManager.h"
#include "downloads/TaskRecords.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The manager against a scripted engine, and the plain functions of its behaviour.
class DownloadManagerTest : public QObject {
    Q_OBJECT

private slots:
    void rowsFollowTheReports()
    {
        QTemporaryDir desktop;
        ScriptedEngine engine;
        DownloadManager manager(engine, desktop.path());
        // Until the first report the row shows only the requested name, and the type column stays
        // empty.
        QVERIFY(manager.addTask(QStringLiteral("http://h/a.jar"), QStringLiteral("a.jar"),
                                QStringLiteral("服务器模组")));
        QCOMPARE(manager.text(0, DownloadManager::FileName), QStringLiteral("a.jar"));
        QCOMPARE(manager.text(0, DownloadManager::Type), QString());

        // The engine's own file name, a(1).jar, replaces the requested one. 2000 bytes per second
        // shows as 1 KB/s because of whole division by 1024, and 0.375 shows as 37.50 %.
        engine.setReport(1, {1, 5, QStringLiteral("a(1).jar"), 0.375f, 2000});
        manager.poll();
        QCOMPARE(manager.text(0, DownloadManager::FileName), QStringLiteral("a(1).jar"));
        QCOMPARE(manager.text(0, DownloadManager::Type), QStringLiteral("服务器模组"));
        QCOMPARE(manager.text(0, DownloadManager::Speed), QStringLiteral("1 KB/s"));
        QCOMPARE(manager.text(0, DownloadManager::Progress), QStringLiteral("37.50 %"));
        QCOMPARE(manager.text(0, DownloadManager::State), QStringLiteral("下载中"));
        // FractionRole returns the unformatted fraction beside the display text.
        QCOMPARE(manager.data(manager.index(0, 3), DownloadManager::FractionRole).toDouble(), 0.375);

        // No report this time: the row keeps its texts.
        engine.setReport(1, {0, 5, QString(), 0.9f, 0});
        manager.poll();
        QCOMPARE(manager.text(0, DownloadManager::Progress), QStringLiteral("37.50 %"));
    }

    // stateText depends only on the speed: the rows with 1000 and -5 give one text, and the rows
    // with 2000 and above give the other. Below 1048576 bytes per second the speed is shown in
    // whole KB/s rounded down; from 1048576 on it is shown in MB/s.
    void formatting_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("speedText");
        QTest::addColumn<QString>("state");
        QTest::newRow("half") << 0.5 << qint64(2000) << "50.00 %"
                              << "1 KB/s"
                              << "下载中";
        QTest::newRow("whole") << 1.0 << qint64(1000) << "100.00 %"
                               << "0 KB/s"
                               << "解析中";
        // 0.00125 is 0.125 percent, which shows as 0.13 with two decimals, so the half rounds up.
        // 1048575 is one byte short of 1048576, and 1048575 / 1024 gives 1023 KB/s.
        QTest::newRow("rounds half up") << 0.00125 << qint64(1048575) << "0.13 %"
                                        << "1023 KB/s"
                                        << "下载中";
        QTest::newRow("one MB/s") << 0.0 << qint64(1048576) << "0.00 %"
                                  << "1 MB/s"
                                  << "下载中";
        QTest::newRow("negative speed") << 0.0 << qint64(-5) << "0.00 %"
                                        << "0 KB/s"
                                        << "解析中";
    }
    void formatting()
    {
        QFETCH(double, fraction);
        QFETCH(qint64, speed);
        QFETCH(QString, progress);
        QFETCH(QString, speedText);
        QFETCH(QString, state);
        QCOMPARE(downloads::progressText(fraction), progress);
        QCOMPARE(downloads::speedText(speed), speedText);
        QCOMPARE(downloads::stateText(speed), state);
    }

    // Two tasks ending in the same second leave one per tick; an ended task takes its own two
    // unfinished files and no other file.
    void endingsAreRecordedOnePerTick()
    {
        QTemporaryDir desktop;
        ScriptedEngine engine;
        DownloadManager manager(engine, desktop.path());
        // The spy keeps each emission's arguments, and records[i][0] is the recorded line's text.
        QSignalSpy records(&manager, &DownloadManager::recorded);
        manager.addTask(QStringLiteral("http://h/a.jar"), QStringLiteral("a.jar"),
                        QStringLiteral("服务器模组"));
        manager.addTask(QStringLiteral("http://h/b.jar"), QStringLiteral("b.jar"),
                        QStringLiteral("服务器核心"));
        manager.addTask(QStringLiteral("http://h/c.jar"), QStringLiteral("c.jar"),
                        QStringLiteral("服务器插件"));
        // a and c each get a .td and a .cfg file, and b gets a finished b.jar besides its .td.
        for (const char* name : {"a.jar.td", "a.jar.cfg", "b.jar", "b.jar.td", "c.jar.td", "c.jar.cfg"})
            writeRaw(desktop.filePath(QLatin1String(name)), "x");

        engine.setReport(1, {1, 4, QStringLiteral("a.jar"), 1.0f, 0});
        engine.setReport(2, {1, 4, QStringLiteral("b.jar"), 1.0f, 0});
        engine.setReport(3, {1, 1, QStringLiteral("c.jar"), 0.2f, 0});
        // a and b both report a fraction of 1.0, yet the first poll ends only a: one task leaves
        // the model and one line is recorded.
        manager.poll();
        QCOMPARE(manager.taskCount(), 2);
        QCOMPARE(records.size(), 1);
        QVERIFY(records[0][0].toString().endsWith(QStringLiteral(" 服务器模组 a.jar 已下载任务成功\r\n")));
        // The line starts with a date in year/month/day order and a time, and single-digit fields
        // are allowed.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d\\d:\\d{1,2} "))
                    .match(records[0][0].toString())
                    .hasMatch());
        // Each of the next two polls ends one more task, so three lines in all come from three
        // polls.
        manager.poll();
        manager.poll();
        QCOMPARE(manager.taskCount(), 0);
        QCOMPARE(records.size(), 3);
        // Each line names its task's own type, also for a task that ended on its first report.
        QVERIFY(records[1][0].toString().endsWith(QStringLiteral(" 服务器核心 b.jar 已下载任务成功\r\n")));
        QVERIFY(records[2][0].toString().endsWith(QStringLiteral(" 服务器插件 c.jar 已取消下载任务\r\n")));
        // Only the cancelled task c loses its .td and .cfg files; the partial and finished files
        // of a and b stay.
        QCOMPARE(QDir(desktop.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("a.jar.cfg"), QStringLiteral("a.jar.td"),
                              QStringLiteral("b.jar"), QStringLiteral("b.jar.td")}));
    }

    void unfinishedFilesStayInTheFolder()
    {
        QTemporaryDir root;
        // The removals get a Desktop folder inside the temporary root, so files placed in the root
        // lie outside it.
        const QString desktop = root.filePath(QStringLiteral("Desktop"));
        QDir().mkpath(desktop);
        writeRaw(root.filePath(QStringLiteral("secret.td")), "keep");
        writeRaw(root.filePath(QStringLiteral("target.td")), "keep");
        // The link inside the folder points to target.td in the parent folder.
        QVERIFY(
            QFile::link(root.filePath(QStringLiteral("target.td")), desktop + QStringLiteral("/link.td")));
        QDir().mkpath(desktop + QStringLiteral("/dir.td"));
        writeRaw(desktop + QStringLiteral("/secret.td"), "x");

        // The directory part of ../secret is not followed: the file removed is secret.td inside
        // the folder, and the copy in the parent stays. The return value is the number of files
        // removed.
        QCOMPARE(downloads::removeUnfinishedFiles(desktop, QStringLiteral("../secret")), 1);
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("secret.td"))));
        QVERIFY(!QFile::exists(desktop + QStringLiteral("/secret.td")));
        // .. matches nothing, and a directory named dir.td is not removed.
        QCOMPARE(downloads::removeUnfinishedFiles(desktop, QStringLiteral("..")), 0);
        QCOMPARE(downloads::removeUnfinishedFiles(desktop, QStringLiteral("dir")), 0);
        QVERIFY(QFileInfo(desktop + QStringLiteral("/dir.td")).isDir());
        // A link is removed, its target stays.
        QCOMPARE(downloads::removeUnfinishedFiles(desktop, QStringLiteral("link")), 1);
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("target.td"))));
    }

    // The file name is the address's last path segment, and a language file's .txt becomes .lang.
    // An address with no slash is used as it is.
    void fileNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("mod") << "http://h/x/a.jar" << int(catalog::CatalogKind::Mods) << "a.jar";
        QTest::newRow("language") << "http://h/lang/zh_tw.txt" << int(catalog::CatalogKind::Languages)
                                  << "zh_tw.lang";
        QTest::newRow("no slash") << "a.jar" << int(catalog::CatalogKind::Plugins) << "a.jar";
    }
    void fileNames()
    {
        QFETCH(QString, address);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QCOMPARE(downloads::fileNameFor(address, catalog::CatalogKind(kind)), name);
    }

    // On the mirror host, the query's action, type and file become the path
    // action/server/type/file on the CDN host over https on port 4443. Another host keeps its own
    // scheme and host but is reshaped the same way. The query keys are case-sensitive, so Action
    // stays a query, and only the host is swapped.
    void coreAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("mirror query") << "http://mirror.test/?action=spigot&type=jar&file=spigot-1.12.2.jar"
                                      << "https://cdn.test:4443/spigot/server/jar/spigot-1.12.2.jar";
        QTest::newRow("other host keeps its host") << "http://other.test/?action=a&type=t&file=f.jar"
                                                   << "http://other.test/a/server/t/f.jar";
        QTest::newRow("plain mirror path") << "http://mirror.test/x.jar"
                                           << "https://cdn.test:4443/x.jar";
        QTest::newRow("case matters") << "http://mirror.test/?Action=a"
                                      << "https://cdn.test:4443/?Action=a";
    }
    void coreAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, rewritten);
        QCOMPARE(
            downloads::rewriteCoreAddress(address, QStringLiteral("mirror.test"), QStringLiteral("cdn.test")),
            rewritten);
    }
};

QTEST_GUILESS_MAIN(DownloadManagerTest)
#include "DownloadManager_test.moc"
