/*
 * Checks how the server settings file is saved. Saved values must read back exactly. Lines the
 * save does not own keep their bytes, and GBK-encodable text is stored as GBK. Each failure must
 * return its message and leave the file byte-for-byte as it was: a line break in a value, a lone
 * surrogate, a full disk, an immutable file, a folder at the file's path, and an oversized file.
 * Each case points rundir's override at its own folder, and cleanup clears it afterwards.
 */
#include "core/SmallFileSystem.h"
#include "core/SystemCodePages.h"
#include "core/TestFiles.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "platform/common/IniFile.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Values = QList<std::pair<QString, QString>>;

class SettingsTest : public QObject {
    Q_OBJECT

private:
    // The six keys a launch saves. The chat name needs GBK, and the empty extra-arguments value
    // checks that an empty value round-trips.
    static Values launchValues(const QString& javaPath)
    {
        return {
            {settings::AutosaveKey, QStringLiteral("3")},      {settings::JavaPathKey, javaPath},
            {settings::CoreKey, QStringLiteral("nukkit.jar")}, {settings::MemoryKey, QStringLiteral("1024")},
            {settings::ChatNameKey, QStringLiteral("管理员")}, {settings::ExtraArgsKey, QString()}};
    }

private slots:
    // Qt Test runs cleanup after every test function, so a later case never resolves paths inside
    // a temporary folder that has already been deleted.
    void cleanup() { rundir::setOverride({}); }

    void savedValuesReadBackAsTyped_data()
    {
        QTest::addColumn<QString>("javaPath");
        QTest::addColumn<QString>("failure");
        QTest::newRow("plain path") << QStringLiteral("/usr/bin/java") << QString();
        QTest::newRow("text GBK cannot hold") << QStringLiteral("/opt/자바/jdk🎮/bin/java") << QString();
        // These newlines would otherwise write a section header and a key of their own into the
        // file, so the save is expected to refuse with SaveLineBreakText.
        QTest::newRow("line feed") << QStringLiteral("/usr/bin/java\n[保留配置]\n崩服自启=启用")
                                   << settings::SaveLineBreakText;
        QTest::newRow("carriage return") << QStringLiteral("/usr/bin/java\r") << settings::SaveLineBreakText;
        // A high surrogate with no partner has no valid encoding, so the save is expected to fail
        // as a whole.
        QTest::newRow("lone surrogate")
            << QString(QChar(0xD83C)) + QStringLiteral("java") << settings::SaveFailedText;
    }
    void savedValuesReadBackAsTyped()
    {
        QFETCH(QString, javaPath);
        QFETCH(QString, failure);
        // Only the Hangul and emoji row needs GB18030, so only that row is skipped on systems
        // without it.
        if (QString::fromUtf8(QTest::currentDataTag()) == QStringLiteral("text GBK cannot hold"))
            SKIP_WITHOUT_GB18030();
        QTemporaryDir run;
        rundir::setOverride(run.path());
        QVERIFY(QDir(run.path()).mkdir(QStringLiteral("panel")));
        // A file as an older version left it: GBK, a comment and a byte no code page maps.
        const QByteArray before = codepage::toGbk(QStringLiteral("; 旧\r\n[服务器数据]\r\n内存=512\r\n")) +
                                  QByteArray("junk=\x80\xff\r\n");
        // The file as found has three GBK lines plus a line of unmapped bytes; it is the reference
        // the failure rows compare against.
        writeRaw(settings::serverSettingsPath(), before);

        // An empty result means the save succeeded, and the empty failure column expects exactly
        // that.
        QCOMPARE(settings::saveServerSettings(launchValues(javaPath)), failure);
        const QByteArray after = readWholeFile(settings::serverSettingsPath());
        if (!failure.isEmpty()) {
            QCOMPARE(after, before);
            return;
        }
        // Read back the way a restarted launcher reads it.
        for (const auto& [key, value] : launchValues(javaPath))
            QCOMPARE(settings::readServerSetting(key), value);
        // Other lines keep their bytes; text GBK holds is stored as GBK, as older versions did.
        QVERIFY(after.startsWith(codepage::toGbk(QStringLiteral("; 旧\r\n[服务器数据]\r\n"))));
        QVERIFY(after.contains(QByteArray("junk=\x80\xff\r\n")));
        QVERIFY(after.contains(codepage::toGbk(QStringLiteral("\r\n聊天名称=管理员\r\n"))));
        QVERIFY(!after.contains('?'));
        // Nine line ends: the four lines already there plus five new keys. MemoryKey is the
        // existing 内存 line, so it is rewritten in place rather than appended, and every line keeps
        // CRLF.
        QCOMPARE(after.count("\r\n"), 9);
    }

    void failedSaveLeavesTheFileAndSaysSo_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("full disk") << QStringLiteral("full");
        QTest::newRow("immutable file") << QStringLiteral("immutable");
        QTest::newRow("folder in the way") << QStringLiteral("folder");
        QTest::newRow("oversized file") << QStringLiteral("huge");
    }
    void failedSaveLeavesTheFileAndSaysSo()
    {
        QFETCH(QString, fault);
        // An 8 MiB tmpfs, large enough that only the deliberate faults make the save fail.
        SmallFileSystem fs(8 * 1024 * 1024);
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.error()));
        rundir::setOverride(fs.path());
        const QString file = settings::serverSettingsPath();
        QByteArray before = codepage::toGbk(QStringLiteral("[服务器数据]\r\n内存=512\r\n"));
        // Appends MaxFileSize semicolons, so the file exceeds the limit by the length of its two
        // real lines.
        if (fault == QLatin1String("huge"))
            before += QByteArray(ini::MaxFileSize, ';');
        if (fault == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(file));
        else
            writeRaw(file, before);
        // The disk is filled after the original file is written, so the file exists and only the
        // save's new writes hit ENOSPC.
        if (fault == QLatin1String("full"))
            QVERIFY(fs.fill());
        if (fault == QLatin1String("immutable"))
            QVERIFY(SmallFileSystem::setImmutable(file, true));

        QCOMPARE(settings::saveServerSettings(launchValues(QStringLiteral("/usr/bin/java"))),
                 settings::SaveFailedText);
        // A single-key write must fail under the same faults as the full save.
        QVERIFY(!settings::writeServerSetting(settings::MemoryKey, QStringLiteral("2048")));
        if (fault == QLatin1String("folder"))
            QVERIFY(QFileInfo(file).isDir());
        else
            QCOMPARE(readWholeFile(file), before);
        // An oversized file is not read either (start-up used to spend seconds on it).
        QCOMPARE(settings::readServerSetting(settings::MemoryKey),
                 fault == QLatin1String("huge") || fault == QLatin1String("folder") ? QString()
                                                                                    : QStringLiteral("512"));
        // Clears the flag so the file can be removed when the test's folders are deleted.
        if (fault == QLatin1String("immutable"))
            QVERIFY(SmallFileSystem::setImmutable(file, false));
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "Settings_test.moc"
