/*
 * Tests ini::readValue and ini::writeValue against files in one temporary folder. Fixtures are
 * written as raw GBK bytes, so decoding, section lookup and trimming run on exact file contents. A
 * data-driven read test expects an empty string for a missing file, section or key and for
 * malformed bytes. The write tests compare the resulting bytes. They also check that rewriting an
 * unchanged value succeeds on a read-only file, and that a failed write leaves no file or folder
 * behind.
 */
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/common/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class IniFileTest : public QObject {
    Q_OBJECT

private:
    // One folder serves every case and lives as long as the test object, so each case writes under
    // its own file name.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes the bytes as given, bypassing the INI code. A failed QVERIFY here only returns from
    // this helper, so the calling case carries on and fails at its own comparison.
    void writeRaw(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void readsEmptyForMissingFileSectionOrKey_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The fixture is stored as the reader meets it on disk: GBK bytes, CRLF line ends, and one
        // key with blanks around both the key and the value.
        const QByteArray gbk = codepage::toGbk(QStringLiteral(
            "[保留配置]\r\n崩服自启=启用\r\n缓动特效 = 停用 \r\n[服务器数据]\r\n内存=1024\r\n"));
        // Empty content means writeRaw is skipped below, so this row reads a path that never
        // exists.
        QTest::newRow("no file") << QByteArray() << QStringLiteral("保留配置") << QStringLiteral("崩服自启")
                                 << QString();
        QTest::newRow("value") << gbk << QStringLiteral("保留配置") << QStringLiteral("崩服自启")
                               << QStringLiteral("启用");
        QTest::newRow("blanks trimmed")
            << gbk << QStringLiteral("保留配置") << QStringLiteral("缓动特效") << QStringLiteral("停用");
        // The key exists, but only under the first section, so looking it up in the second section
        // must not find it.
        QTest::newRow("other section")
            << gbk << QStringLiteral("服务器数据") << QStringLiteral("崩服自启") << QString();
        QTest::newRow("missing section")
            << gbk << QStringLiteral("主要配色") << QStringLiteral("配色名称") << QString();
        QTest::newRow("missing key") << gbk << QStringLiteral("服务器数据") << QStringLiteral("核心")
                                     << QString();
        QTest::newRow("bare newlines")
            << QByteArray("[a]\nk=v\n") << QStringLiteral("a") << QStringLiteral("k") << QStringLiteral("v");
        // Bytes that are not text, followed by a section header with no closing bracket, so the
        // key after it is not found.
        QTest::newRow("garbage bytes")
            << QByteArray("\xff\xfe\x00[a\nk=v") << QStringLiteral("a") << QStringLiteral("k") << QString();
    }
    void readsEmptyForMissingFileSectionOrKey()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The data tag names the file, so rows never read one another's fixtures in the shared
        // folder.
        const QString name = QStringLiteral("read-%1.ini").arg(QString::fromUtf8(QTest::currentDataTag()));
        if (!content.isEmpty())
            writeRaw(name, content);
        QCOMPARE(ini::readValue(path(name), section, key), expected);
    }

    void writeCreatesFileAndSectionAsGbk()
    {
        const QString file = path(QStringLiteral("new.ini"));
        QVERIFY(ini::writeValue(file, QStringLiteral("主要配色"), QStringLiteral("配色名称"),
                                QStringLiteral("绿色")));
        // The expected bytes show that a new file gets CRLF line ends, a section header, and no
        // blanks around "=".
        QCOMPARE(readWholeFile(file), codepage::toGbk(QStringLiteral("[主要配色]\r\n配色名称=绿色\r\n")));
        QCOMPARE(ini::readValue(file, QStringLiteral("主要配色"), QStringLiteral("配色名称")),
                 QStringLiteral("绿色"));
    }

    void writeLeavesOtherKeysAndSectionsUntouched()
    {
        const QString file = path(QStringLiteral("keep.ini"));
        writeRaw(QStringLiteral("keep.ini"),
                 codepage::toGbk(QStringLiteral("; note\r\n[甲]\r\na=1\r\nb=2\r\n\r\n[乙]\r\na=3\r\n")));
        // An existing key is overwritten in place and the key after it keeps its position.
        QVERIFY(ini::writeValue(file, QStringLiteral("甲"), QStringLiteral("b"), QStringLiteral("二")));
        // A new key in an existing section goes straight after that section's last key, ahead of
        // the blank separator line.
        QVERIFY(ini::writeValue(file, QStringLiteral("甲"), QStringLiteral("c"), QStringLiteral("4")));
        // A section that does not exist is appended at the end, and an empty value is written as
        // "d=".
        QVERIFY(ini::writeValue(file, QStringLiteral("丙"), QStringLiteral("d"), QString()));
        QCOMPARE(codepage::fromGbk(readWholeFile(file)),
                 QStringLiteral("; note\r\n[甲]\r\na=1\r\nb=二\r\nc=4\r\n\r\n[乙]\r\na=3\r\n[丙]\r\nd=\r\n"));
    }

    void unchangedWriteDoesNotTouchTheFile()
    {
        const QString file = path(QStringLiteral("same.ini"));
        QVERIFY(ini::writeValue(file, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
        // With owner write permission removed, any real write would fail, so success on the second
        // call shows the file was not rewritten.
        QFile::setPermissions(file, QFileDevice::ReadOwner);
        // A read-only file that already holds the value needs no write, so the call still succeeds.
        QVERIFY(ini::writeValue(file, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
        // Write permission is restored before the folder is cleaned up.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void failedWriteIsReportedAndCreatesNothing()
    {
        // The folder is missing (settings written before the workspace exists): no stray file.
        const QString file = path(QStringLiteral("missing/velk.ini"));
        QVERIFY(!ini::writeValue(file, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
        // Checking the parent folder shows the failed write created neither the file nor the
        // folder it needed.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing"))));
        QCOMPARE(ini::readValue(file, QStringLiteral("s"), QStringLiteral("k")), QString());
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(IniFileTest)
#include "IniFile_test.moc"
