/*
 * Checks the file rules behind the plugin and mod folders on real files: size rounding and size
 * text, which names a folder listing shows and in what order, how enabling and disabling rename a
 * file, and how a drop is split into files to copy, duplicates and other files. Each test points
 * the run directory at one temporary directory and empties both folders first, so each case starts
 * from folders that do not exist. The last test builds symbolic links that lead out of the run
 * directory and checks that neither the drop plan nor the copy writes through them.
 */
#include "core/TestFiles.h"
#include "extensions/Inventory.h"
#include "platform/AtomicFile.h"
#include "platform/RunDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using inventory::Kind;

class InventoryTest : public QObject {
    Q_OBJECT

private:
    // Run directory shared by every test function; init() points the run-directory override at it
    // before any folder path is asked for.
    QTemporaryDir m_run;

    // Joins each entry's name with " on" or " off", so one comparison checks the listing order and
    // each entry's enabled state together.
    static QStringList namesOf(const QList<inventory::Entry>& entries)
    {
        QStringList names;
        for (const inventory::Entry& e : entries)
            names << e.name + (e.enabled ? QStringLiteral(" on") : QStringLiteral(" off"));
        return names;
    }
    // Lists the files really present in a kind's folder, sorted by name; hidden files are included
    // so a leftover dot-file would also fail the comparison.
    static QStringList folderNames(Kind kind)
    {
        return QDir(inventory::folderPath(kind)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void init()
    {
        QVERIFY(m_run.isValid());
        // The override must be set before folderPath() is called, because the folder paths are
        // resolved under it.
        rundir::setOverride(m_run.path());
        // Removes what an earlier test left, so each test starts with neither folder present.
        QDir(inventory::folderPath(Kind::Plugins)).removeRecursively();
        QDir(inventory::folderPath(Kind::Mods)).removeRecursively();
    }
    // Clears the override once all tests have run, so the run directory no longer points at the
    // temporary one.
    void cleanupTestCase() { rundir::setOverride({}); }

    void sizes_data()
    {
        // Each row gives a byte count, the kilobyte value fileSizeKb must report and the text
        // sizeText must make from that value.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("kb");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << qint64(0) << QStringLiteral("0KB");
        // Kilobytes round up: 3 bytes gives 1 and 1025 bytes gives 2, while 0 bytes stays 0.
        QTest::newRow("3 bytes") << qint64(3) << qint64(1) << QStringLiteral("1KB");
        QTest::newRow("1 KiB") << qint64(1024) << qint64(1) << QStringLiteral("1KB");
        QTest::newRow("1 KiB and a byte") << qint64(1025) << qint64(2) << QStringLiteral("2KB");
        QTest::newRow("1023 KiB") << qint64(1023 * 1024) << qint64(1023) << QStringLiteral("1023KB");
        // From 1024 KB the text switches to MB; a whole number drops its decimal, as 2048 KB gives
        // "2MB".
        QTest::newRow("1024 KiB") << qint64(1024 * 1024) << qint64(1024) << QStringLiteral("1MB");
        QTest::newRow("1536 KiB") << qint64(1536 * 1024) << qint64(1536) << QStringLiteral("1.5MB");
        QTest::newRow("2048 KiB") << qint64(2048 * 1024) << qint64(2048) << QStringLiteral("2MB");
        // 1075 KiB is 1.0498 MiB, 1076 KiB 1.0508 MiB: rounded half up at the first decimal.
        QTest::newRow("1075 KiB") << qint64(1075 * 1024) << qint64(1075) << QStringLiteral("1MB");
        // 1076 / 1024 is 1.0508, so the first decimal rounds up to 1.1, while 1075 KB stays at
        // "1MB".
        QTest::newRow("1076 KiB") << qint64(1076 * 1024) << qint64(1076) << QStringLiteral("1.1MB");
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, kb);
        QFETCH(QString, text);
        // Every row reuses the same path; Truncate on open resets whatever size the previous row
        // left.
        const QString path = m_run.filePath(QStringLiteral("sized"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // resize() sets the exact byte count without writing any content, which is all the size
        // rule reads.
        QVERIFY(file.resize(bytes));
        file.close();
        QCOMPARE(inventory::fileSizeKb(path), kb);
        QCOMPARE(inventory::sizeText(kb), text);
    }

    void missingFileHasNoSize()
    {
        // A file that does not exist reports -1 rather than 0, which is kept for an empty file.
        QCOMPARE(inventory::fileSizeKb(m_run.filePath(QStringLiteral("nothing.jar"))), qint64(-1));
    }

    // Enabled patterns first, then the disabled ones; exact letter case; files only.
    void listingFollowsThePatterns()
    {
        // The plugin folder was removed by init(), so scanning a folder that is not there must
        // give an empty list rather than fail.
        QCOMPARE(inventory::scanFolder(Kind::Plugins, inventory::folderPath(Kind::Plugins)).size(), 0);
        const QString mods = inventory::folderPath(Kind::Mods);
        // Among these names only c.jar and a.zip match an enabled pattern and b.disable the
        // disabled one; D.JAR fails on letter case, and e.rar and notes.txt match no listed
        // pattern.
        for (const char* name : {"b.disable", "a.zip", "c.jar", "D.JAR", "e.rar", "notes.txt"})
            writeRaw(mods + QLatin1Char('/') + QLatin1String(name), "x");
        // A directory with a plugin-like name checks that the listing takes files only.
        QVERIFY(QDir().mkpath(mods + QStringLiteral("/folder.jar")));
        // c.jar comes before a.zip, so the jar pattern is listed ahead of the zip pattern, and the
        // disabled file comes last.
        QCOMPARE(namesOf(inventory::scanFolder(Kind::Mods, mods)),
                 (QStringList{QStringLiteral("c.jar on"), QStringLiteral("a.zip on"),
                              QStringLiteral("b.disable off")}));
        const QString plugins = inventory::folderPath(Kind::Plugins);
        // A zip is listed in the mod folder but not in the plugin folder.
        writeRaw(plugins + QStringLiteral("/x.zip"), "x");
        writeRaw(plugins + QStringLiteral("/z.jar"), QByteArray(2000, 'x'));
        writeRaw(plugins + QStringLiteral("/y.disable"), "x");
        const QList<inventory::Entry> entries = inventory::scanFolder(Kind::Plugins, plugins);
        QCOMPARE(namesOf(entries),
                 (QStringList{QStringLiteral("z.jar on"), QStringLiteral("y.disable off")}));
        // 2000 bytes is 1.95 KiB, rounded up to 2.
        QCOMPARE(entries.first().sizeKb, qint64(2));
    }

    void enableAndDisableRename_data()
    {
        // The kind is stored as int and cast back to Kind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("after");
        QTest::newRow("disable a plugin")
            << int(Kind::Plugins) << QStringLiteral("a.jar") << false << QStringLiteral("a.disable");
        QTest::newRow("enable a plugin")
            << int(Kind::Plugins) << QStringLiteral("a.disable") << true << QStringLiteral("a.jar");
        // disabledName() drops the ".zip" suffix; the test below shows that enabling the result
        // then gives ".jar", not the original ".zip".
        QTest::newRow("a zip mod comes back as a jar")
            << int(Kind::Mods) << QStringLiteral("m.zip") << false << QStringLiteral("m.disable");
        // enabledName() swaps only the final ".disable", so an earlier ".jar" inside the name
        // stays and a second one is added.
        QTest::newRow("jar before .disable comes back with .jar twice")
            << int(Kind::Plugins) << QStringLiteral("p.jar.disable") << true << QStringLiteral("p.jar.jar");
    }
    void enableAndDisableRename()
    {
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(bool, enable);
        QFETCH(QString, after);
        const Kind k = Kind(kind);
        writeRaw(inventory::folderPath(k) + QLatin1Char('/') + before, "bytes");
        // The expected name is checked before the rename, so a wrong name and a failed rename fail
        // on different lines.
        const QString target = enable ? inventory::enabledName(before) : inventory::disabledName(before);
        QCOMPARE(target, after);
        QVERIFY(inventory::renameEntry(k, before, target));
        // The folder must then hold exactly one file, so the rename left no copy under the old
        // name.
        QCOMPARE(folderNames(k), QStringList{after});
        // Only the mod row goes on to enable again, showing that "m.disable" comes back as
        // "m.jar".
        if (k == Kind::Mods) {
            QVERIFY(inventory::renameEntry(k, after, inventory::enabledName(after)));
            QCOMPARE(folderNames(k), QStringList{QStringLiteral("m.jar")});
        }
    }

    // Enabling "a.disable" while "a.jar" is there would put one plugin over the other.
    void renameKeepsATakenName()
    {
        const QString plugins = inventory::folderPath(Kind::Plugins);
        writeRaw(plugins + QStringLiteral("/a.jar"), "new");
        writeRaw(plugins + QStringLiteral("/a.disable"), "old");
        // The rename is refused rather than replacing the existing target, and both files keep
        // their own content.
        QVERIFY(!inventory::renameEntry(Kind::Plugins, QStringLiteral("a.disable"), QStringLiteral("a.jar")));
        QCOMPARE(readWholeFile(plugins + QStringLiteral("/a.jar")), QByteArray("new"));
        QCOMPARE(readWholeFile(plugins + QStringLiteral("/a.disable")), QByteArray("old"));
        // A source that does not exist also gives false.
        QVERIFY(!inventory::renameEntry(Kind::Plugins, QStringLiteral("gone.disable"),
                                        QStringLiteral("gone.jar")));
        // Deleting a missing entry gives false; deleting a present one removes only that file.
        QVERIFY(!inventory::deleteEntry(Kind::Plugins, QStringLiteral("gone.jar")));
        QVERIFY(inventory::deleteEntry(Kind::Plugins, QStringLiteral("a.jar")));
        QCOMPARE(folderNames(Kind::Plugins), QStringList{QStringLiteral("a.disable")});
    }

    void dropPlans_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("dropped"); // file names on the desktop
        QTest::addColumn<QStringList>("toCopy");
        QTest::addColumn<QStringList>("duplicates");
        // Number of dropped files that are neither copied nor duplicates.
        QTest::addColumn<int>("other");
        QTest::newRow("new, duplicate, not a plugin")
            << int(Kind::Plugins) << QStringList{u"new.jar"_qs, u"have.jar"_qs, u"readme.txt"_qs}
            << QStringList{u"new.jar"_qs} << QStringList{u"have.jar"_qs} << 1;
        // "UP.JAR" fails on letter case while "plainjar" is taken, so the plugin rule tests the
        // name's ending with no dot needed.
        QTest::newRow("upper-case JAR is not a plugin; no dot is needed")
            << int(Kind::Plugins) << QStringList{u"UP.JAR"_qs, u"plainjar"_qs} << QStringList{u"plainjar"_qs}
            << QStringList{} << 1;
        QTest::newRow("zip and rar are mods, not plugins")
            << int(Kind::Plugins) << QStringList{u"m.zip"_qs, u"m.rar"_qs} << QStringList{} << QStringList{}
            << 2;
        QTest::newRow("mods take jar, zip and rar")
            << int(Kind::Mods) << QStringList{u"m.zip"_qs, u"m.rar"_qs, u"m.jar"_qs, u"m.7z"_qs}
            << QStringList{u"m.zip"_qs, u"m.rar"_qs, u"m.jar"_qs} << QStringList{} << 1;
        // The second "twice.jar" of one drop counts as a duplicate of the first, even though
        // neither is in the folder yet.
        QTest::newRow("the same name twice in one drop")
            << int(Kind::Plugins) << QStringList{u"twice.jar"_qs, u"other/twice.jar"_qs}
            << QStringList{u"twice.jar"_qs} << QStringList{u"twice.jar"_qs} << 0;
        // dropPlans() puts have.jar into the folder for every row, so dropping it is a duplicate
        // with nothing to copy.
        QTest::newRow("every file a duplicate") << int(Kind::Plugins) << QStringList{u"have.jar"_qs}
                                                << QStringList{} << QStringList{u"have.jar"_qs} << 0;
    }
    void dropPlans()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, toCopy);
        QFETCH(QStringList, duplicates);
        QFETCH(int, other);
        const Kind k = Kind(kind);
        const QString folder = inventory::folderPath(k);
        // Every row starts with have.jar already in the target folder, holding "old".
        writeRaw(folder + QStringLiteral("/have.jar"), "old");
        const QString desktop = m_run.filePath(QStringLiteral("desktop"));
        QStringList paths;
        for (const QString& name : dropped) {
            paths << desktop + QLatin1Char('/') + name;
            // Each dropped file's content is its own name, so a copy can be traced back to the
            // file it came from.
            writeRaw(paths.last(), name.toUtf8());
        }
        const inventory::DropPlan plan = inventory::planDrop(k, folder, paths);
        QStringList planned;
        for (const QString& path : plan.toCopy)
            planned << QFileInfo(path).fileName();
        QCOMPARE(planned, toCopy);
        QCOMPARE(plan.duplicates, duplicates);
        QCOMPARE(plan.other, other);

        const inventory::CopyOutcome outcome = inventory::copyIntoFolder(folder, plan.toCopy);
        // Every planned file must be copied with no failures, and have.jar must still hold "old"
        // afterwards.
        QCOMPARE(outcome.added, int(toCopy.size()));
        QCOMPARE(outcome.failed, 0);
        for (const QString& name : toCopy)
            QCOMPARE(readWholeFile(folder + QLatin1Char('/') + name), name.toUtf8());
        QCOMPARE(readWholeFile(folder + QStringLiteral("/have.jar")), QByteArray("old"));
    }

    // A drop copies under the file's own name only, and never through a link that leaves the run
    // directory: a link in the plugin folder named like the dropped file is not written through.
    void copyNeverWritesThroughAnOutwardLink()
    {
        QTemporaryDir outside;
        // victim.jar is never created, so the link made below dangles.
        const QString victim = outside.filePath(QStringLiteral("victim.jar"));
        const QString folder = inventory::folderPath(Kind::Plugins);
        QVERIFY(QDir().mkpath(folder));
        // A link in the plugin folder named like the dropped file and pointing out of the run
        // directory.
        QVERIFY(QFile::link(victim, folder + QStringLiteral("/evil.jar")));
        const QString dropped = m_run.filePath(QStringLiteral("desktop/evil.jar"));
        writeRaw(dropped, "payload");
        // The dangling link counts as a file already there...
        QCOMPARE(inventory::planDrop(Kind::Plugins, folder, {dropped}).duplicates,
                 QStringList{u"evil.jar"_qs});
        // ...and a copy that came past the plan would not follow it either.
        const inventory::CopyOutcome outcome = inventory::copyIntoFolder(folder, {dropped});
        // The copy fails rather than following the link, so no file appears at the link's target.
        QCOMPARE(outcome.failed, 1);
        QVERIFY(!QFileInfo::exists(victim));

        // A plugin folder that is itself a link out of the run directory takes no files.
        QVERIFY(QDir(folder).removeRecursively());
        // Replaces the plugin folder itself with a link to the outside directory.
        QVERIFY(QFile::link(outside.path(), folder));
        QCOMPARE(inventory::copyIntoFolder(folder, {dropped}).failed, 1);
        QVERIFY(!QFileInfo::exists(outside.filePath(QStringLiteral("evil.jar"))));
        // Removes the link itself, leaving the plugin folder path free for the next test's init().
        QVERIFY(QFile::remove(folder));
    }
};

// Runs the tests without a GUI application object, since none of them needs widgets.
QTEST_GUILESS_MAIN(InventoryTest)
#include "Inventory_test.moc"
