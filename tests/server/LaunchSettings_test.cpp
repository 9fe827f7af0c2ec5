/*
 * Tests the launch-settings functions: the memory suggestion and its question text, the core-list
 * refresh, the rules for the extra-argument and autosave fields, building and exporting the start
 * file, and moving a chosen core into a server folder. initTestCase points the run directory at
 * one temporary folder that lasts for the whole run, so the start file under panel/server falls
 * inside it. Each _data table feeds the slot of the same name, which fetches the columns by name.
 * Cases that build their own fixtures take a numbered folder from freshFolder so their listings
 * never mix, while startFile and exportFailureIsReported share the one start-file path.
 */
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "server/LaunchSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// Registers InstallCoreResult as a metatype so it can serve as a QTest column type and be read
// back with QFETCH.
Q_DECLARE_METATYPE(InstallCoreResult)

namespace {

// Builds a JavaInfo with only its bitness set; every other field keeps its default, and these
// tests use only the bitness.
JavaInfo javaOf(const QString& bitness)
{
    JavaInfo info;
    info.bitness = bitness;
    return info;
}

// Creates the parent folders before writing. Any failed open or short write ends the whole run
// with qFatal, because a half-written fixture would make later comparisons meaningless.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
}

// Returns the marker "<missing>" when the file cannot be opened, so a comparison against the
// expected bytes fails visibly instead of matching an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class LaunchSettingsTest : public QObject {
    Q_OBJECT

private:
    // Root of every path in the run; files written by one slot are still there for the slots after
    // it.
    QTemporaryDir m_runDir;
    // Counter behind freshFolder: the first call gives case1, the next case2, and it only grows.
    int m_case = 0;

    // A fresh folder per case, so that one case's files never show in another's listing.
    QString freshFolder()
    {
        const QString path = m_runDir.filePath(QStringLiteral("case%1").arg(++m_case));
        QDir().mkpath(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runDir.isValid());
        // Redirects the run directory so startFilePath resolves under the temporary folder.
        rundir::setOverride(m_runDir.path());
    }

    // Worked values: x64 takes three quarters of the free memory, rounded to the nearest whole
    // number, so 6000 → 4500, 6002 → 4501.5 → 4502 and 6001 → 4500.75 → 4501. x86 takes the free
    // memory itself, but no more than 1024, so 3000 → 1024 and 700 → 700 rather than 525. A zero
    // or negative reading gives 0.
    void suggestedMemory_data()
    {
        QTest::addColumn<QString>("bitness");
        QTest::addColumn<qint64>("freeMb");
        QTest::addColumn<qint64>("suggested");
        QTest::newRow("x64 three quarters") << QStringLiteral("x64") << qint64(6000) << qint64(4500);
        QTest::newRow("x64 half rounds up") << QStringLiteral("x64") << qint64(6002) << qint64(4502);
        QTest::newRow("x64 quarter rounds down") << QStringLiteral("x64") << qint64(6001) << qint64(4501);
        QTest::newRow("x86 capped") << QStringLiteral("x86") << qint64(3000) << qint64(1024);
        QTest::newRow("x86 at the cap") << QStringLiteral("x86") << qint64(1024) << qint64(1024);
        QTest::newRow("x86 below the cap") << QStringLiteral("x86") << qint64(700) << qint64(700);
        QTest::newRow("no memory reading") << QStringLiteral("x64") << qint64(0) << qint64(0);
        QTest::newRow("negative reading") << QStringLiteral("x86") << qint64(-5) << qint64(0);
    }

    void suggestedMemory()
    {
        QFETCH(QString, bitness);
        QFETCH(qint64, freeMb);
        QFETCH(qint64, suggested);
        QCOMPARE(suggestMemory(javaOf(bitness), freeMb), suggested);
    }

    // The expected prompt joins its lines with CRLF and shows the bitness, free memory and
    // suggested value passed in; it must match character for character.
    void memoryQuestion()
    {
        QCOMPARE(memoryQuestionText(javaOf(QStringLiteral("x64")), 6000, 4500),
                 QStringLiteral("Java位数 x64位\r\n本机剩余内存: 6000 MB 计算所得\r\n开服分配内存: 4500 MB "
                                "（Beta）\r\n请问是否需要使用这个分配内存？"));
    }

    // Columns: the files and folders to create, the stored core name, the expected list items and
    // the expected core-field text. Items are files matched by a case-insensitive .jar pattern, in
    // name order. A missing stored name is replaced by a message, and that message differs
    // depending on whether any other core was found.
    void coreList_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("coreField");

        const QString elsewhere =
            QStringLiteral("你之前的核心： a.jar 没有在服务器文件夹中找到所以已清空数据");
        QTest::newRow("stored core present")
            << QStringList{QStringLiteral("b.jar"), QStringLiteral("a.jar")} << QStringList()
            << QStringLiteral("a.jar") << QStringList{QStringLiteral("a.jar"), QStringLiteral("b.jar")}
            << QStringLiteral("a.jar");
        QTest::newRow("stored core gone, another present")
            << QStringList{QStringLiteral("b.jar")} << QStringList() << QStringLiteral("a.jar")
            << QStringList{QStringLiteral("b.jar")} << elsewhere;
        QTest::newRow("no cores at all")
            << QStringList{QStringLiteral("server.properties")} << QStringList() << QStringLiteral("a.jar")
            << QStringList() << QStringLiteral("你之前的核心： a.jar 没有找到已清空数据");
        // A folder named like a jar is not listed, so with nothing else present the stored name
        // gets the no-cores message.
        QTest::newRow("a folder is not a core")
            << QStringList() << QStringList{QStringLiteral("x.jar")} << QStringLiteral("x.jar")
            << QStringList() << QStringLiteral("你之前的核心： x.jar 没有找到已清空数据");
        // Looking up the stored name is case-sensitive: A.jar counts as not found even though
        // a.jar is listed.
        QTest::newRow("the stored name must match in case")
            << QStringList{QStringLiteral("a.jar")} << QStringList() << QStringLiteral("A.jar")
            << QStringList{QStringLiteral("a.jar")}
            << QStringLiteral("你之前的核心： A.jar 没有在服务器文件夹中找到所以已清空数据");
        // .hidden.jar shows that hidden files are listed, and notes.jar.txt that the suffix must
        // end the name. An empty stored name leaves the field empty.
        QTest::newRow("the pattern ignores case")
            << QStringList{QStringLiteral("Paper.JAR"), QStringLiteral("notes.jar.txt"),
                           QStringLiteral(".hidden.jar")}
            << QStringList() << QString()
            << QStringList{QStringLiteral(".hidden.jar"), QStringLiteral("Paper.JAR")} << QString();
        // server.JAR does not end in lowercase jar, so it is kept as typed even though no such
        // file exists.
        QTest::newRow("a stored text not ending in jar stays")
            << QStringList{QStringLiteral("b.jar")} << QStringList() << QStringLiteral("server.JAR")
            << QStringList{QStringLiteral("b.jar")} << QStringLiteral("server.JAR");
    }

    // Writes one byte per fixture file in a fresh folder, then checks both outputs of
    // refreshCoreList.
    void coreList()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        const QString folder = freshFolder();
        for (const QString& name : files)
            writeFile(folder + QLatin1Char('/') + name, "x");
        for (const QString& name : folders)
            QDir().mkpath(folder + QLatin1Char('/') + name);

        QFETCH(QString, stored);
        const CoreListResult result = refreshCoreList(stored, folder);
        QFETCH(QStringList, items);
        QCOMPARE(result.items, items);
        QFETCH(QString, coreField);
        QCOMPARE(result.coreField, coreField);
    }

    // A folder that does not exist behaves like one with no cores: no items and the no-cores
    // message.
    void coreListOfMissingFolder()
    {
        const CoreListResult result =
            refreshCoreList(QStringLiteral("a.jar"), m_runDir.filePath(QStringLiteral("none")));
        QVERIFY(result.items.isEmpty());
        QCOMPARE(result.coreField, QStringLiteral("你之前的核心： a.jar 没有找到已清空数据"));
    }

    // The extra-arguments rule prepends a dash unless the text already starts with one, so " -X"
    // becomes "- -X", and empty stays empty. The autosave rule turns "0" and empty into "3" and
    // keeps other text, so "00" survives: the check is on the text, not its number.
    void fieldRules_data()
    {
        QTest::addColumn<QString>("extraIn");
        QTest::addColumn<QString>("extraOut");
        QTest::addColumn<QString>("autosaveIn");
        QTest::addColumn<QString>("autosaveOut");
        QTest::newRow("typed without dash") << QStringLiteral("Xmx2G") << QStringLiteral("-Xmx2G")
                                            << QStringLiteral("0") << QStringLiteral("3");
        QTest::newRow("already a dash")
            << QStringLiteral("-Dfile.encoding=UTF-8") << QStringLiteral("-Dfile.encoding=UTF-8")
            << QStringLiteral("5") << QStringLiteral("5");
        QTest::newRow("cleared") << QString() << QString() << QString() << QStringLiteral("3");
        QTest::newRow("blank first") << QStringLiteral(" -X") << QStringLiteral("- -X")
                                     << QStringLiteral("00") << QStringLiteral("00");
    }

    void fieldRules()
    {
        QFETCH(QString, extraIn);
        QFETCH(QString, autosaveIn);
        QFETCH(QString, extraOut);
        QCOMPARE(extraArgsRule(extraIn), extraOut);
        QFETCH(QString, autosaveOut);
        QCOMPARE(autosaveRule(autosaveIn), autosaveOut);
    }

    // Expected line: the quoted java path, then -Xmx and -Xms both from the memory value with M
    // appended, then any extra arguments, then -jar and the core name.
    void startFile_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("line");
        QTest::newRow("no extra arguments")
            << QString() << QStringLiteral("\"C:\\jre\\bin\\java.exe\" -Xmx1024M -Xms1024M -jar spigot.jar");
        QTest::newRow("extra arguments")
            << QStringLiteral("-Dfile.encoding=UTF-8")
            << QStringLiteral(
                   "\"C:\\jre\\bin\\java.exe\" -Xmx1024M -Xms1024M -Dfile.encoding=UTF-8 -jar spigot.jar");
    }

    void startFile()
    {
        QFETCH(QString, line);
        QFETCH(QString, extra);
        QCOMPARE(startFileLine(QStringLiteral("C:\\jre\\bin\\java.exe"), QStringLiteral("1024"),
                               QStringLiteral("spigot.jar"), extra),
                 line);

        // GBK bytes, no line end (CRLF on Windows, where cmd reads it), and a longer earlier file
        // is replaced whole.
        const QString path = m_runDir.filePath(QStringLiteral("panel/server/Velk开服.bat"));
        // The start-file path is fixed under panel/server in the run directory, which
        // exportFailureIsReported reuses.
        QCOMPARE(startFilePath(), path);
        // A longer earlier file of 500 bytes shows that export truncates rather than overwriting
        // only the leading bytes.
        writeFile(path, QByteArray(500, 'z'));
        // The appended Chinese word makes the GBK encoding visible, since ASCII text has the same
        // bytes in GBK and UTF-8.
        QVERIFY(exportStartFile(line + QStringLiteral(" 核心")));
#ifdef Q_OS_WIN
        QCOMPARE(readFile(path), codepage::toGbk(line + QStringLiteral(" 核心")) + "\r\n");
#else
        QCOMPARE(readFile(path), codepage::toGbk(line + QStringLiteral(" 核心")));
#endif
        // Exactly one file must remain, so the export leaves no temporary or backup file beside
        // the start file.
        QCOMPARE(QDir(m_runDir.filePath(QStringLiteral("panel/server"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("Velk开服.bat")});
    }

    // Puts a folder where the start file belongs. Export must return false and leave the folder
    // intact, and the folder is removed afterwards so the shared path is free again.
    void exportFailureIsReported()
    {
        const QString folder = m_runDir.filePath(QStringLiteral("panel/server/Velk开服.bat"));
        QFile::remove(folder);
        QVERIFY(QDir().mkpath(folder)); // a folder in the file's place cannot be replaced
        QVERIFY(!exportStartFile(QStringLiteral("x")));
        QVERIFY(QFileInfo(folder).isDir());
        QDir(folder).removeRecursively();
    }

    // Columns: the chosen file's name, whether a file of that name already sits in the server
    // folder, and the expected result. Only a lowercase .jar suffix counts as a jar.
    void installCoreCases_data()
    {
        QTest::addColumn<QString>("chosenName");
        QTest::addColumn<bool>("existsInServer");
        QTest::addColumn<InstallCoreResult>("result");
        QTest::newRow("moved") << QStringLiteral("paper.jar") << false << InstallCoreResult::Moved;
        QTest::newRow("same name already there")
            << QStringLiteral("paper.jar") << true << InstallCoreResult::AlreadyExists;
        QTest::newRow("not a jar") << QStringLiteral("paper.zip") << false << InstallCoreResult::NotJar;
        QTest::newRow("suffix is case-sensitive")
            << QStringLiteral("paper.JAR") << false << InstallCoreResult::NotJar;
    }

    // The chosen file lies in one fresh folder and the server folder under another. panel/server
    // exists beforehand only when the case writes an existing target there.
    void installCoreCases()
    {
        QFETCH(QString, chosenName);
        QFETCH(InstallCoreResult, result);
        const QString desktop = freshFolder();
        const QString server = freshFolder() + QStringLiteral("/panel/server");
        const QString chosen = desktop + QLatin1Char('/') + chosenName;
        const QString target = server + QLatin1Char('/') + chosenName;
        writeFile(chosen, "new core");
        QFETCH(bool, existsInServer);
        if (existsInServer)
            writeFile(target, "old core");

        QCOMPARE(installCore(chosen, server), result);
        // The server folder must exist afterwards whatever the result.
        QVERIFY(QFileInfo(server).isDir());
        // On Moved the source is gone and the target holds the new bytes. Otherwise the source
        // stays, an existing target keeps its old bytes, and a non-jar leaves no target at all.
        if (result == InstallCoreResult::Moved) {
            QVERIFY(!QFileInfo::exists(chosen));
            QCOMPARE(readFile(target), QByteArray("new core"));
        } else {
            QCOMPARE(readFile(chosen), QByteArray("new core"));
            if (result == InstallCoreResult::AlreadyExists)
                QCOMPARE(readFile(target), QByteArray("old core"));
            else
                QVERIFY(!QFileInfo::exists(target));
        }
    }

    // An empty path gives NoFile but still creates the server folder. A file already inside the
    // server folder gives AlreadyExists. A source that does not exist gives Failed and leaves no
    // target behind.
    void installCoreEdges()
    {
        const QString server = freshFolder() + QStringLiteral("/panel/server");
        QCOMPARE(installCore(QString(), server), InstallCoreResult::NoFile);
        QVERIFY(QFileInfo(server).isDir());

        // Choosing the core that already lies in the server folder must not delete it.
        const QString inside = server + QStringLiteral("/paper.jar");
        writeFile(inside, "core");
        QCOMPARE(installCore(inside, server), InstallCoreResult::AlreadyExists);
        QCOMPARE(readFile(inside), QByteArray("core"));

        QCOMPARE(installCore(freshFolder() + QStringLiteral("/gone.jar"), server), InstallCoreResult::Failed);
        QVERIFY(!QFileInfo::exists(server + QStringLiteral("/gone.jar")));
    }

    // /dev/shm is usually a separate memory file system, so a plain rename fails there. The bytes
    // must be copied and the source then removed.
    void installCoreAcrossFileSystems()
    {
        QTemporaryDir other(QStringLiteral("/dev/shm/velk-core-XXXXXX"));
        if (!other.isValid())
            QSKIP("no second file system at /dev/shm");
        const QString server = freshFolder() + QStringLiteral("/panel/server");
        const QString chosen = other.filePath(QStringLiteral("forge.jar"));
        // Just over 3 MiB of a varying pattern (i * 31 mod 251), so a truncated, shifted or partly
        // zeroed copy fails the byte comparison.
        QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 31 % 251);
        writeFile(chosen, bytes);

        QCOMPARE(installCore(chosen, server), InstallCoreResult::Moved);
        QVERIFY(!QFileInfo::exists(chosen));
        QCOMPARE(readFile(server + QStringLiteral("/forge.jar")), bytes);
    }

    // A read-only source folder stops the source from being deleted. installCore must then report
    // Failed, keep the source and leave no copy in the server folder.
    void installCoreKeepsSourceWhenItCannotBeRemoved()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows has no read-only folders: its read-only attribute does not stop removal");
#else
        if (::geteuid() == 0)
            QSKIP("root may remove files from a read-only folder");
#endif
        const QString desktop = freshFolder();
        const QString server = freshFolder() + QStringLiteral("/panel/server");
        const QString chosen = desktop + QStringLiteral("/paper.jar");
        writeFile(chosen, "core");
        QFile::setPermissions(desktop, QFile::ReadOwner | QFile::ExeOwner);
        const InstallCoreResult result = installCore(chosen, server);
        // Write permission comes back before any check, because a failing QCOMPARE returns early
        // and the temporary folder could not be removed while still read-only.
        QFile::setPermissions(desktop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(result, InstallCoreResult::Failed);
        QCOMPARE(readFile(chosen), QByteArray("core"));
        QVERIFY(!QFileInfo::exists(server + QStringLiteral("/paper.jar")));
    }
};

// Runs the slots in declaration order under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(LaunchSettingsTest)
#include "LaunchSettings_test.moc"
