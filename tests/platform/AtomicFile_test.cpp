/*
 * Exercises the file-writing helpers against real failures. The failures are a small mounted file
 * system that can be filled or marked immutable, folders standing where files should be, and
 * symlinks pointing into or out of the run directory set with rundir::setOverride. The tests check
 * that a failed write keeps the previous bytes and leaves no hidden temporary files. They check
 * that links leaving the run directory are never written through, and that the logging category
 * reports failures only when enabled. Tests needing the mount skip with its error message when it
 * cannot be made.
 */
#include "core/SmallFileSystem.h"
#include "core/TestFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Logging.h"
#include "platform/RunDirectory.h"
#include "platform/common/IniFile.h"
#include "server/LaunchChecks.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

class AtomicFileTest : public QObject {
    Q_OBJECT

private:
    // Matches hidden files named like ".velk.ini.new-…", the leftover form these tests check for
    // after a failed write.
    static QStringList leftovers(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral(".*.new-*")}, QDir::Files | QDir::Hidden);
    }

private slots:
    // Clears the run-directory override after every test, including failed ones, so the next test
    // starts from the default.
    void cleanup() { rundir::setOverride({}); }

    void failedWritesKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("full disk") << QStringLiteral("full");
        QTest::newRow("immutable file") << QStringLiteral("immutable");
        QTest::newRow("folder in the way") << QStringLiteral("folder");
    }
    void failedWritesKeepTheOldFile()
    {
        QFETCH(QString, fault);
        SmallFileSystem fs;
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.error()));
        // Makes the mount the run directory, so the helpers accept panel/velk.ini as lying inside
        // it.
        rundir::setOverride(fs.path());
        const QString file = fs.filePath(QStringLiteral("panel/velk.ini"));
        const QByteArray old = "[s]\r\nk=old\r\n";
        // In the folder row the path itself becomes a directory and no old bytes exist. The other
        // rows write the old file first and then apply their fault.
        if (fault == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(file));
        else
            writeRaw(file, old);
        if (fault == QLatin1String("full"))
            QVERIFY(fs.fill());
        if (fault == QLatin1String("immutable"))
            QVERIFY(SmallFileSystem::setImmutable(file, true));

        // Every fault must make both the raw write and the ini write return false; 3000 bytes
        // cannot fit once the disk is full.
        QVERIFY(!writeFileAtomically(file, QByteArray(3000, 'x')));
        QVERIFY(!ini::writeValue(file, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new")));
        if (fault == QLatin1String("folder")) {
            QVERIFY(QFileInfo(file).isDir());
        } else {
            QCOMPARE(readWholeFile(file), old);
            QCOMPARE(ini::readValue(file, QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("old"));
        }
        // Checked in every row: even a failed rename must remove its temporary copy.
        QCOMPARE(leftovers(fs.filePath(QStringLiteral("panel"))), QStringList());
        // The flag is cleared again so the file can be deleted when the mount is torn down.
        if (fault == QLatin1String("immutable"))
            QVERIFY(SmallFileSystem::setImmutable(file, false));
    }

    // A failure leaves nothing that blocks a retry. Removing the filler that fill() created frees
    // room, and the same write then succeeds.
    void writeSucceedsAgainOnceThereIsRoom()
    {
        SmallFileSystem fs;
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.error()));
        const QString file = fs.filePath(QStringLiteral("a.txt"));
        writeRaw(file, "old");
        QVERIFY(fs.fill());
        QVERIFY(!writeFileAtomically(file, "new"));
        QVERIFY(QFile::remove(fs.filePath(QStringLiteral(".filler"))));
        QVERIFY(writeFileAtomically(file, "new"));
        QCOMPARE(readWholeFile(file), QByteArray("new"));
    }

    // A log is appended to: the separator only between lines, never through a link that leaves the run
    // directory (refused, not replaced: the log outside keeps its bytes), and a write that runs out of
    // room part-way is cut back off.
    void appendsStayInsideAndWhole()
    {
        QTemporaryDir run;
        QTemporaryDir out;
        rundir::setOverride(run.path());
        const QString log = run.filePath(QStringLiteral("panel/task-logs/2026-1-5.txt"));
        QVERIFY(makeFolders(QFileInfo(log).path()));
        // The separator goes before each later line, never after the last: "one" then "two" gives
        // "one\r\ntwo".
        QVERIFY(appendToFile(log, "one", "\r\n"));
        QVERIFY(appendToFile(log, "two", "\r\n"));
        QCOMPARE(readWholeFile(log), QByteArray("one\r\ntwo"));

        writeRaw(out.filePath(QStringLiteral("log.txt")), "outside");
        const QString linked = run.filePath(QStringLiteral("panel/task-logs/linked.txt"));
        QVERIFY(QFile::link(out.filePath(QStringLiteral("log.txt")), linked));
        // The link points outside the run directory, so the append is refused and the outside file
        // keeps its bytes.
        QVERIFY(!appendToFile(linked, "x", "\r\n"));
        QCOMPARE(readWholeFile(out.filePath(QStringLiteral("log.txt"))), QByteArray("outside"));
        const QString inside = run.filePath(QStringLiteral("panel/task-logs/inside.txt"));
        QVERIFY(QFile::link(log, inside));
        // A link whose target lies inside the run directory is followed, so "three" is added to
        // the real log.
        QVERIFY(appendToFile(inside, "three", "\r\n"));
        QCOMPARE(readWholeFile(log), QByteArray("one\r\ntwo\r\nthree"));

        SmallFileSystem fs;
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.error()));
        const QString full = fs.filePath(QStringLiteral("log.txt"));
        writeRaw(full, "old");
        QVERIFY(fs.fill());
        QFile filler(fs.filePath(QStringLiteral(".filler")));
        // Shrinking the filler by 16 KiB leaves room for only part of the 256 KiB line. The append
        // must then truncate the file back to "old".
        QVERIFY(filler.resize(filler.size() - 16 * 1024)); // room for part of the line only
        QVERIFY(!appendToFile(full, QByteArray(256 * 1024, 'x'), "\r\n"));
        QCOMPARE(readWholeFile(full), QByteArray("old"));
        QVERIFY(filler.remove());
        // Once there is room again, the earlier failed append leaves no trace: the separator and
        // "new" follow "old" directly.
        QVERIFY(appendToFile(full, "new", "\r\n"));
        QCOMPARE(readWholeFile(full), QByteArray("old\r\nnew"));
    }

    // panel/velk.ini as a link: where it points ("OUT/" is a folder beside the run directory, whose
    // velk.ini must keep its bytes), and which file holds the written value afterwards.
    void linksNeverLeadAWriteOutside_data()
    {
        // OUT/ targets are rewritten to the out folder, panel/ targets to inside the run
        // directory, and anything else stays a relative link. For example, ../../../out/velk.ini,
        // read from run/velk/panel, reaches base/out/velk.ini.
        QTest::addColumn<QString>("linkTarget");
        QTest::addColumn<QString>("writtenFile"); // which file holds the new bytes afterwards
        // For links leaving the run directory, the write replaces the link with a real file at
        // panel/velk.ini.
        QTest::newRow("link leaving") << QStringLiteral("OUT/velk.ini") << QStringLiteral("panel/velk.ini");
        QTest::newRow("dangling link leaving")
            << QStringLiteral("OUT/missing.ini") << QStringLiteral("panel/velk.ini");
        QTest::newRow("relative link leaving")
            << QStringLiteral("../../../out/velk.ini") << QStringLiteral("panel/velk.ini");
        // For links that stay inside, the write goes to their target and the link itself stays.
        QTest::newRow("link staying inside")
            << QStringLiteral("panel/real.ini") << QStringLiteral("panel/real.ini");
        QTest::newRow("dangling link inside")
            << QStringLiteral("panel/new.ini") << QStringLiteral("panel/new.ini");
    }
    void linksNeverLeadAWriteOutside()
    {
        const QString name = QStringLiteral("panel/velk.ini");
        QFETCH(QString, linkTarget);
        QFETCH(QString, writtenFile);
        QTemporaryDir base;
        const QString run = base.filePath(QStringLiteral("run/velk"));
        const QString out = base.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(run + QStringLiteral("/panel")));
        QVERIFY(QDir().mkpath(out));
        writeRaw(out + QStringLiteral("/velk.ini"), "outside");
        writeRaw(run + QStringLiteral("/panel/real.ini"), "inside");
        rundir::setOverride(run);

        // mid(3) keeps the slash, so OUT/velk.ini becomes out + "/velk.ini".
        QString target = linkTarget;
        if (target.startsWith(QLatin1String("OUT/")))
            target = out + target.mid(3);
        else if (target.startsWith(QLatin1String("panel/")))
            target = run + QLatin1Char('/') + target;
        const QString path = rundir::join(name);
        QVERIFY(QFile::link(target, path));

        QVERIFY(settings::writePreference(settings::EasingKey, settings::OnValue));
        QCOMPARE(settings::readPreference(settings::EasingKey), settings::OnValue);
        // Nothing may appear in out, not even missing.ini for the dangling row, and velk.ini there
        // keeps its bytes.
        QCOMPARE(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("velk.ini")});
        QCOMPARE(readWholeFile(out + QStringLiteral("/velk.ini")), QByteArray("outside"));
        QVERIFY(ini::readValue(rundir::join(writtenFile), settings::PreferencesSection,
                               settings::EasingKey) == settings::OnValue);
        // The link survives exactly when its target received the write.
        QCOMPARE(QFileInfo(path).isSymLink(), writtenFile != name);
    }

    // A linked eula.txt pointing outside is replaced by a real file holding eulaBytes(), and the
    // outside file is left alone.
    void eulaAndFoldersAreNeverWrittenThroughAnOutsideLink()
    {
        QTemporaryDir run;
        QTemporaryDir out;
        rundir::setOverride(run.path());
        QVERIFY(QDir(run.path()).mkpath(QStringLiteral("panel/server")));
        writeRaw(out.filePath(QStringLiteral("eula.txt")), "mine");
        QVERIFY(QFile::link(out.filePath(QStringLiteral("eula.txt")), eulaPath()));
        QVERIFY(writeEula());
        QCOMPARE(readWholeFile(out.filePath(QStringLiteral("eula.txt"))), QByteArray("mine"));
        QVERIFY(!QFileInfo(eulaPath()).isSymLink());
        QCOMPARE(readWholeFile(eulaPath()), eulaBytes());

        // A linked folder leading outside: the write is refused and nothing is created there.
        QVERIFY(QDir(run.filePath(QStringLiteral("panel/server"))).removeRecursively());
        // Now the folder itself leads outside, so neither the eula nor a new subfolder may be
        // created through it.
        QVERIFY(QFile::link(out.path(), run.filePath(QStringLiteral("panel/server"))));
        QVERIFY(!writeEula());
        QVERIFY(!makeFolders(rundir::join(QStringLiteral("panel/server/world"))));
        QCOMPARE(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("eula.txt")});
        QCOMPARE(readWholeFile(out.filePath(QStringLiteral("eula.txt"))), QByteArray("mine"));
    }

    // A refused rewrite says nothing by default; with the rule on, the category names the file.
    void failedWritesAreLoggedOnlyWhenAsked()
    {
        // The handler is a capture-less lambda, converted to a plain function pointer, so the list
        // it fills must be static.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
                logged << QString::fromLatin1(context.category) + QLatin1Char(' ') + message;
            });
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("in-the-way"));
        QVERIFY(QDir().mkdir(folder));
        // A directory in the way makes the write fail; with the default rules the category is off
        // and nothing is logged.
        QVERIFY(!writeFileAtomically(folder, "x"));
        QVERIFY(logged.isEmpty());

        QLoggingCategory::setFilterRules(QStringLiteral("velk.files=true"));
        QVERIFY(!writeFileAtomically(folder, "x"));
        // The rules and the previous handler are restored before any check. A failing QCOMPARE
        // returns from the slot, and would otherwise leave them installed.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QCOMPARE(logged.size(), 1);
        // The logged line is prefixed with the category name and must name the path that failed.
        QVERIFY2(logged.first().startsWith(QStringLiteral("velk.files ")) && logged.first().contains(folder),
                 qPrintable(logged.first()));
    }

    void readFileReportsWhatItFound()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f"));
        writeRaw(file, QByteArray(100, 'a'));
        // The second argument is a size limit: 100 bytes pass a limit of 100 but are TooLarge at
        // 99. A directory counts as Failed, not Missing.
        QCOMPARE(readFile(file, 100).status, ReadStatus::Read);
        QCOMPARE(readFile(file, 99).status, ReadStatus::TooLarge);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("none"))).status, ReadStatus::Missing);
        QCOMPARE(readFile(dir.path()).status, ReadStatus::Failed);
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "AtomicFile_test.moc"
