/*
 * Tests the textfile functions against fixed tables. decode turns raw bytes into text with LF-only
 * line ends, plus a detected encoding, line-end style and readability. encodeEdited and encode
 * turn text back into bytes. Each decode row also checks the round trip: when the result is
 * editable, encoding its unchanged text must give back the input bytes. Further tables check that
 * an edit keeps the ends of untouched lines, that encode writes in the encoding it is given, and
 * which file names hasRefusedEnding rejects. Rows that need GB18030 are guarded by
 * SKIP_WITHOUT_GB18030.
 */
#include "core/SystemCodePages.h"
#include "files/TextFile.h"

#include <QTest>

using textfile::Encoding;
using textfile::LineEnds;
using textfile::Readability;

// Registering the three enums as metatypes lets QTest::addColumn and QFETCH carry them as table
// columns.
Q_DECLARE_METATYPE(textfile::Encoding)
Q_DECLARE_METATYPE(textfile::LineEnds)
Q_DECLARE_METATYPE(textfile::Readability)

// How the editor decodes a file and encodes it back.
class TextFileTest : public QObject {
    Q_OBJECT

private slots:
    void decodesAndSavesTheSameBytes_data()
    {
        // Each row gives input bytes and the expected decode; every expected text uses bare LF
        // ends, whatever ends the bytes use.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<LineEnds>("lineEnds");
        QTest::addColumn<Readability>("readability");
        const QString chinese = QStringLiteral("中文");
        QTest::newRow("ASCII, LF") << QByteArray("motd=A\nport=1\n") << QStringLiteral("motd=A\nport=1\n")
                                   << Encoding::Utf8 << LineEnds::Lf << Readability::Editable;
        QTest::newRow("UTF-8 Chinese") << QByteArray("name: \xE4\xB8\xAD\xE6\x96\x87\n")
                                       << QStringLiteral("name: ") + chinese + QStringLiteral("\n")
                                       << Encoding::Utf8 << LineEnds::Lf << Readability::Editable;
        QTest::newRow("GBK Chinese") << QByteArray("name: \xD6\xD0\xCE\xC4\n")
                                     << QStringLiteral("name: ") + chinese + QStringLiteral("\n")
                                     << Encoding::Gb18030 << LineEnds::Lf << Readability::Editable;
        // Two lines with CRLF after the first only: the text has one LF and no trailing end, and
        // the round trip must not add one.
        QTest::newRow("CRLF, no last line end")
            << QByteArray("a=1\r\nb=\xD6\xD0") << QStringLiteral("a=1\nb=\u4E2D") << Encoding::Gb18030
            << LineEnds::CrLf << Readability::Editable;
        // The mark is dropped from the text and reported as Utf8Bom, so the round trip has to
        // write it back in front.
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xEF\xBB\xBFk: v\r\n") << QStringLiteral("k: v\n") << Encoding::Utf8Bom
            << LineEnds::CrLf << Readability::Editable;
        QTest::newRow("empty") << QByteArray() << QString() << Encoding::Utf8 << LineEnds::Lf
                               << Readability::Editable;
        // Two of the four lines end in CRLF, one in LF and one in CR. lineEnds reports CrLf, yet
        // the round trip must restore each line's own end byte for byte.
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd\r\n") << QStringLiteral("a\nb\nc\nd\n")
                                         << Encoding::Utf8 << LineEnds::CrLf << Readability::Editable;
        // The explicit length keeps the zero byte and what follows it; the expected text stops
        // before the zero byte.
        QTest::newRow("zero byte") << QByteArray("ab\0cd\n", 6) << QStringLiteral("ab") << Encoding::Utf8
                                   << LineEnds::Lf << Readability::HasZeroByte;
        // These bytes decode cleanly in no encoding: the row expects Gb18030 with two replacement
        // characters and NotText.
        QTest::newRow("no encoding fits") << QByteArray("a\xFF\xFE") << QStringLiteral("a\uFFFD\uFFFD")
                                          << Encoding::Gb18030 << LineEnds::Lf << Readability::NotText;
    }
    void decodesAndSavesTheSameBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(Encoding, encoding);
        QFETCH(LineEnds, lineEnds);
        QFETCH(Readability, readability);
        // Only rows that must decode as editable GB18030 depend on the codec; the NotText row
        // expects the same encoding but still runs.
        if (encoding == Encoding::Gb18030 && readability == Readability::Editable)
            SKIP_WITHOUT_GB18030();
        const textfile::Decoded decoded = textfile::decode(bytes);
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.encoding, encoding);
        QCOMPARE(decoded.lineEnds, lineEnds);
        QCOMPARE(decoded.readability, readability);
        // For an editable decode, encoding its unchanged text must reproduce the input exactly,
        // including the mark and each line's end.
        if (decoded.editable())
            QCOMPARE(textfile::encodeEdited(decoded.text, decoded), bytes);
    }

    // A save keeps the end of every line the edit did not touch; added lines take the usual end.
    void editsKeepTheLineEndsTheyDidNotChange_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("saved");
        // Unedited text from a mixed file comes back with every original end: CRLF, LF, CR, CRLF.
        QTest::newRow("mixed, unedited") << QByteArray("a\r\nb\nc\rd\r\n") << QStringLiteral("a\nb\nc\nd\n")
                                         << QByteArray("a\r\nb\nc\rd\r\n");
        // Only b changed, to B: a keeps its CR and B takes over the LF that b had.
        QTest::newRow("lone CR beside a line changed in place")
            << QByteArray("a\rb\nc") << QStringLiteral("a\nB\nc") << QByteArray("a\rB\nc");
        // LF ends three of the four lines, so the inserted X gets LF, while b, still present,
        // keeps its CRLF.
        QTest::newRow("minority CRLF when a line is added above it")
            << QByteArray("a\nb\r\nc\nd\n") << QStringLiteral("a\nX\nb\nc\nd\n")
            << QByteArray("a\nX\nb\r\nc\nd\n");
        // Removing b drops its LF; a keeps CRLF, c keeps CR, and d stays without an end.
        QTest::newRow("a line removed between others")
            << QByteArray("a\r\nb\nc\rd") << QStringLiteral("a\nc\nd") << QByteArray("a\r\nc\rd");
        // CRLF ends two of the three lines, so the added d gets CRLF while c keeps its LF.
        QTest::newRow("new last line takes the usual end")
            << QByteArray("a\r\nb\r\nc\n") << QStringLiteral("a\nb\nc\nd\n")
            << QByteArray("a\r\nb\r\nc\nd\r\n");
        // No original line survives, so no CR is kept. The row expects LF between the four lines
        // and no end after w, since the edited text has none.
        QTest::newRow("every line replaced, one more")
            << QByteArray("a\rb\r") << QStringLiteral("x\ny\nz\nw") << QByteArray("x\ny\nz\nw");
    }
    void editsKeepTheLineEndsTheyDidNotChange()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, edited);
        QFETCH(QByteArray, saved);
        QCOMPARE(textfile::encodeEdited(edited, textfile::decode(bytes)), saved);
    }

    // Text typed into a file keeps the file's encoding: a plugin's UTF-8 config stays UTF-8.
    void editsKeepTheFilesEncoding()
    {
        const QString edited = QStringLiteral("名字: 服务器\n第二行");
        // No mark is added for Utf8: the result equals plain toUtf8 of the text.
        QCOMPARE(textfile::encode(edited, Encoding::Utf8, LineEnds::Lf), edited.toUtf8());
        // A mixed file keeps the line end most of its lines use.
        const textfile::Decoded mixed = textfile::decode("a\r\nb\r\nc\nd\r\n");
        // The decoded lineEnds is CrLf, because three of four lines use it. Unlike encodeEdited,
        // encode applies that one end to every line, so c's LF becomes CRLF.
        QCOMPARE(textfile::encode(mixed.text, mixed.encoding, mixed.lineEnds),
                 QByteArray("a\r\nb\r\nc\r\nd\r\n"));
        SKIP_WITHOUT_GB18030();
        // Every LF becomes CRLF, and none is added after the last line because the text ends
        // without one.
        QCOMPARE(textfile::encode(edited, Encoding::Gb18030, LineEnds::CrLf),
                 QByteArray("\xC3\xFB\xD7\xD6: \xB7\xFE\xCE\xF1\xC6\xF7\r\n\xB5\xDA\xB6\xFE\xD0\xD0"));
    }

    void refusedEndings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        for (const char* name :
             {"server.jar", "level.dat", "level.dat_old", "r.0.0.mca", "world.lock", "latest.log.gz"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // Case, position and the dot matter: world.DAT, a .dat name followed by .bak, and the bare
        // word dat are all accepted.
        for (const char* name : {"world.DAT", "level.dat.bak", "server.properties", "config.yml", "dat"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void refusedEndings()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QCOMPARE(textfile::hasRefusedEnding(name), refused);
    }
};

// A GUI-less main is enough because no widgets are made; the moc include supplies the meta-object
// code for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TextFileTest)
#include "TextFile_test.moc"
