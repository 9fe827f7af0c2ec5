/*
 * Tests reading and writing single keys of server.properties through serverprops, on a temporary
 * run directory set with rundir::setOverride. Each data row gives raw file bytes, a key, the value
 * a read must return, a new value and the exact bytes the file must hold after the write.
 * Comparing whole files shows that a write changes only that value and keeps the encoding, line
 * ends and every other byte. Two further tests check that a full disk or an oversized file stays
 * byte for byte as it was, even after workspace::prepareWorkspace runs.
 */
#include "app/Workspace.h"
#include "config/ServerProperties.h"
#include "core/SmallFileSystem.h"
#include "core/TestFiles.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class ServerPropertiesTest : public QObject {
    Q_OBJECT

private:
private slots:
    // Clears the override after every test function, so nothing later resolves paths inside a
    // temporary directory that has already been deleted.
    void cleanup() { rundir::setOverride({}); }

    // The "after" column is compared byte for byte with the file, so any change outside the
    // written value makes the row fail.
    void onlyTheChangedValueChanges_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // as read before the write
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<QByteArray>("after");
        // Built from a QString and converted with toUtf8, so the row holds real UTF-8 bytes,
        // including a character outside the Basic Multilingual Plane.
        const QByteArray utf8Motd = QStringLiteral("motd=Grüße 中文 🎮\r\n").toUtf8();
        QTest::newRow("UTF-8 file, other key") << utf8Motd + "pvp=true\r\n"
                                               << QStringLiteral("pvp") << QStringLiteral("true")
                                               << QStringLiteral("false") << utf8Motd + "pvp=false\r\n";
        QTest::newRow("UTF-8 file, its own value")
            << utf8Motd + "pvp=true" << QStringLiteral("motd") << QStringLiteral("Grüße 中文 🎮")
            << QStringLiteral("新服 ✓") << QStringLiteral("motd=新服 ✓\r\npvp=true").toUtf8();
        // The same kind of text encoded with codepage::toGbk. The read must decode it as GBK, and
        // the write must encode the new value as GBK while leaving the comment line's bytes
        // untouched.
        const QByteArray gbk = codepage::toGbk(QStringLiteral("#服务器\r\nmotd=中文服\r\npvp=true\r\n"));
        QTest::newRow("GBK file") << gbk << QStringLiteral("motd") << QStringLiteral("中文服")
                                  << QStringLiteral("新服")
                                  << codepage::toGbk(QStringLiteral("#服务器\r\nmotd=新服\r\npvp=true\r\n"));
        // Bytes that are valid in neither encoding, ending in a lone lead byte with nothing after
        // it. They must come back unchanged when a different key is written.
        QTest::newRow("stray bytes and a lone last byte")
            << QByteArray("a=\xff\x80\r\npvp=true\r\nz=\x81") << QStringLiteral("pvp")
            << QStringLiteral("true") << QStringLiteral("false")
            << QByteArray("a=\xff\x80\r\npvp=false\r\nz=\x81");
        // A pure ASCII file fits either encoding. The row expects the new value as GBK bytes when
        // GBK can represent it.
        QTest::newRow("ASCII file, value GBK holds")
            << QByteArray("motd=A\r\n") << QStringLiteral("motd") << QStringLiteral("A")
            << QStringLiteral("中") << QByteArray("motd=\xd6\xd0\r\n");
        // The same ASCII file with a value GBK cannot represent. Only the value bytes differ from
        // the row above; the key and line end stay the same.
        QTest::newRow("ASCII file, value GBK cannot hold")
            << QByteArray("motd=A\r\n") << QStringLiteral("motd") << QStringLiteral("A")
            << QStringLiteral("🎮") << QByteArray("motd=\xf0\x9f\x8e\xae\r\n");
        // Leading and trailing spaces belong to the value on both read and write; nothing is
        // trimmed.
        QTest::newRow("value with spaces, kept whole")
            << QByteArray("motd=  A Minecraft Server  \r\npvp=true\r\n") << QStringLiteral("motd")
            << QStringLiteral("  A Minecraft Server  ") << QStringLiteral(" B ")
            << QByteArray("motd= B \r\npvp=true\r\n");
        // The value runs to the end of the file, and the write must not add a line end that was
        // not there.
        QTest::newRow("last line without a line end")
            << QByteArray("pvp=true\r\nmotd=A Minecraft Server") << QStringLiteral("motd")
            << QStringLiteral("A Minecraft Server") << QStringLiteral("Mine")
            << QByteArray("pvp=true\r\nmotd=Mine");
        // LF-only line ends are kept as found, not turned into CRLF.
        QTest::newRow("bare line feeds")
            << QByteArray("pvp=true\nmotd=x\n") << QStringLiteral("pvp") << QStringLiteral("true")
            << QStringLiteral("false") << QByteArray("pvp=false\nmotd=x\n");
        // An empty value reads as an empty QString, matching the QString() in the row.
        QTest::newRow("empty value") << QByteArray("level-seed=\r\npvp=true") << QStringLiteral("level-seed")
                                     << QString() << QStringLiteral("42")
                                     << QByteArray("level-seed=42\r\npvp=true");
        // Only the first "pvp=" is read and rewritten; the second occurrence keeps "maybe".
        QTest::newRow("first of two occurrences")
            << QByteArray("pvp=true\r\npvp=maybe\r\n") << QStringLiteral("pvp") << QStringLiteral("true")
            << QStringLiteral("false") << QByteArray("pvp=false\r\npvp=maybe\r\n");
        // The key is searched in the text, not at line starts: the end of an earlier key matches.
        QTest::newRow("key inside another key")
            << QByteArray("xwhite-list=yes\r\nwhite-list=true\r\n") << QStringLiteral("white-list")
            << QStringLiteral("yes") << QStringLiteral("no")
            << QByteArray("xwhite-list=no\r\nwhite-list=true\r\n");
        // "white-list" does not occur in "whitelist", so the read is empty and the write changes
        // nothing.
        QTest::newRow("hyphenated key only")
            << QByteArray("whitelist=true\r\n") << QStringLiteral("white-list") << QString()
            << QStringLiteral("false") << QByteArray("whitelist=true\r\n");
        // A missing key reads as empty, and writing it leaves the file exactly as it was.
        QTest::newRow("an absent key is not added")
            << QByteArray("a=1\r\n") << QStringLiteral("pvp") << QString() << QStringLiteral("true")
            << QByteArray("a=1\r\n");
        // Writing the value already stored must give identical bytes, still without a final line
        // end.
        QTest::newRow("the same value again")
            << QByteArray("pvp=true\r\nmotd=m") << QStringLiteral("motd") << QStringLiteral("m")
            << QStringLiteral("m") << QByteArray("pvp=true\r\nmotd=m");
        // Any write also drops CRLF-terminated lines that start with lowercase "force-gamemode=".
        // Here four lines become three: the capitalised line and the last line, which has no line
        // end, survive.
        QTest::newRow("force-gamemode: other letter case and a last line without a line end stay")
            << QByteArray("Force-Gamemode=false\r\nforce-gamemode=true\r\npvp=true\r\nforce-gamemode=false")
            << QStringLiteral("pvp") << QStringLiteral("true") << QStringLiteral("true")
            << QByteArray("Force-Gamemode=false\r\npvp=true\r\nforce-gamemode=false");
        // When every force-gamemode line has a line end, all of them go, the first line included.
        // A line that begins with a stray byte stays.
        QTest::newRow("force-gamemode lines only are removed")
            << QByteArray("force-gamemode=true\r\n\xff=1\r\npvp=true\r\nforce-gamemode=false\r\n")
            << QStringLiteral("pvp") << QStringLiteral("true") << QStringLiteral("true")
            << QByteArray("\xff=1\r\npvp=true\r\n");
    }
    // Each row runs the same sequence: write the raw bytes, check the read, write the new value,
    // compare the whole file, then read again.
    void onlyTheChangedValueChanges()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, newValue);
        QFETCH(QByteArray, after);
        QTemporaryDir run;
        rundir::setOverride(run.path());
        writeRaw(serverprops::propertiesPath(), content);
        QCOMPARE(serverprops::readServerProperty(key), value);
        serverprops::writeServerProperty(key, newValue);
        QCOMPARE(readWholeFile(serverprops::propertiesPath()), after);
        // A key that is not in the file is never added.
        const bool present = content.contains(key.toUtf8() + '=');
        QCOMPARE(serverprops::readServerProperty(key), present ? newValue : QString());
    }

    // The launch path on a full disk: the port is read and rewritten, the stray line is removed, and
    // the once-a-second housekeeping runs. Nothing may empty the file or put the template over it.
    void fullDiskLeavesTheSettingsAsTheyWere()
    {
        // The test is skipped, with the mount error as its message, where no small file system can
        // be mounted.
        SmallFileSystem fs;
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.error()));
        rundir::setOverride(fs.path());
        const QByteArray before = "force-gamemode=false\r\nserver-port=25565\r\nmotd=mine\r\n";
        writeRaw(serverprops::propertiesPath(), before);
        // Uses up the remaining space, so any write that needs new blocks fails.
        QVERIFY(fs.fill());
        // Reading must still work on the full disk.
        QCOMPARE(serverprops::readServerProperty(QStringLiteral("server-port")), QStringLiteral("25565"));
        serverprops::writeServerProperty(QStringLiteral("server-port"), QStringLiteral("30001"));
        // This runs the launch-time setup. On a full disk it must neither rewrite the file nor
        // replace it with the template.
        workspace::prepareWorkspace();
        // The file must match exactly, including the force-gamemode line that a successful write
        // would have removed.
        QCOMPARE(readWholeFile(serverprops::propertiesPath()), before);
    }

    void unreadableFileIsNeitherRewrittenNorReplaced()
    {
        QTemporaryDir run;
        rundir::setOverride(run.path());
        // About 5 MiB of '#' after a valid first line. The file reads as empty, so a file this
        // large counts as unreadable.
        const QByteArray huge = "server-port=25565\r\n" + QByteArray(5 * 1024 * 1024, '#');
        writeRaw(serverprops::propertiesPath(), huge);
        QCOMPARE(serverprops::readServerProperty(QStringLiteral("server-port")), QString());
        // Neither this write nor the setup after it may touch an unreadable file.
        serverprops::writeServerProperty(QStringLiteral("server-port"), QStringLiteral("1"));
        workspace::prepareWorkspace();
        QCOMPARE(readWholeFile(serverprops::propertiesPath()), huge);
    }
};

// No widgets are involved, so the main function needs no GUI application.
QTEST_GUILESS_MAIN(ServerPropertiesTest)
#include "ServerProperties_test.moc"
