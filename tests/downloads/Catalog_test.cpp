/*
 * Tests the catalogue functions with data-driven rows: the text parser, the decoding of a page
 * body, catalogue paths, the UrlTable slot store and the web-address filter. In the parser rows,
 * everything before the first bar is header, entries are separated by bars and fields by commas.
 * The GBK rows check that a two-byte character whose second byte equals a bar or a comma stays
 * whole. pageTextFromBody turns a UTF-8 body into GBK, stops at the first NUL and replaces
 * whatever GBK cannot encode.
 */
#include "downloads/Catalog.h"
#include "platform/CodePage.h"

#include <QTest>

using catalog::CatalogEntry;

// The catalogue text format and the address tables.
class CatalogTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<CatalogEntry>>("entries");
        const CatalogEntry mod = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                  QStringLiteral("d"), QStringLiteral("e")};
        // The result is the same whether or not the text ends in a bar.
        QTest::newRow("final bar") << QByteArray("<html>|a,b,c,d,e|") << QList<CatalogEntry>{mod};
        QTest::newRow("no final bar") << QByteArray("<html>|a,b,c,d,e") << QList<CatalogEntry>{mod};
        // An empty piece between two bars yields no entry, so this text gives two entries, not
        // three.
        QTest::newRow("empty piece numbers nothing")
            << QByteArray("h|x,1||y,2|")
            << QList<CatalogEntry>{{QStringLiteral("x"), QStringLiteral("1")},
                                   {QStringLiteral("y"), QStringLiteral("2")}};
        // The empty field after the last comma is dropped, giving four fields, while the empty
        // middle field in the next row is kept as an empty string.
        QTest::newRow("trailing comma drops one field")
            << QByteArray("h|a,b,c,d,")
            << QList<CatalogEntry>{
                   {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}};
        QTest::newRow("empty middle field counts")
            << QByteArray("h|a,b,,d,e")
            << QList<CatalogEntry>{{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("d"),
                                    QStringLiteral("e")}};
        // CR, LF and spaces stay part of the fields.
        QTest::newRow("nothing is trimmed")
            << QByteArray("h|\r\n a , b\r\n|")
            << QList<CatalogEntry>{{QStringLiteral("\r\n a "), QStringLiteral(" b\r\n")}};
        // With no bar at all the whole text is header, and the result is an empty list.
        QTest::newRow("no bar is all header") << QByteArray("a,b,c") << QList<CatalogEntry>{};
        QTest::newRow("empty text") << QByteArray() << QList<CatalogEntry>{};
        // 亅 is 0x81 0x7C in GBK: its second byte is "|" and must not split the entry.
        QTest::newRow("bar inside a character")
            << QByteArray("h|\x81\x7C,v,x|")
            << QList<CatalogEntry>{{QStringLiteral("亅"), QStringLiteral("v"), QStringLiteral("x")}};
        // A lead byte takes the byte after it whatever it is, as the code page reads the text.
        QTest::newRow("comma after a lead byte")
            << QByteArray("h|\x81,v,x")
            << QList<CatalogEntry>{{codepage::fromGbk(QByteArray("\x81,v")), QStringLiteral("x")}};
        // The Chinese header is skipped, and each field decodes back to its original Unicode text.
        QTest::newRow("chinese fields")
            << codepage::toGbk(QStringLiteral("头|工业2,1.7.10,无,http://h/a.jar,http://h/p|"))
            << QList<CatalogEntry>{{QStringLiteral("工业2"), QStringLiteral("1.7.10"), QStringLiteral("无"),
                                    QStringLiteral("http://h/a.jar"), QStringLiteral("http://h/p")}};
    }
    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<CatalogEntry>, entries);
        QCOMPARE(catalog::parseCatalog(text), entries);
    }

    void pageText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("utf-8 becomes gbk")
            << QStringLiteral("h|模组,a").toUtf8() << codepage::toGbk(QStringLiteral("h|模组,a"));
        // The explicit size of 10 keeps the embedded NUL and the bytes after it in the array;
        // without the size the literal would end at the NUL.
        QTest::newRow("ends at NUL") << QByteArray("h|a,b\0|c,d", 10) << QByteArray("h|a,b");
        QTest::newRow("NUL first is empty") << QByteArray("\0h|a", 4) << QByteArray();
        // A Hangul character has no GBK code, so it becomes a single question mark byte.
        QTest::newRow("not in gbk becomes ?") << QStringLiteral("h|한,a").toUtf8() << QByteArray("h|?,a");
        // One stray byte in a comment: replaced where it stands, the Chinese names around it intact.
        QTest::newRow("stray byte replaced in place")
            << QByteArray("<!-- \xff -->h|") + QStringLiteral("插件,a|模组,b").toUtf8()
            << codepage::toGbk(QStringLiteral("<!-- ? -->h|插件,a|模组,b"));
    }
    void pageText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, text);
        QCOMPARE(catalog::pageTextFromBody(body), text);
    }

    void paths()
    {
        // A core catalogue's path includes the family name, while the language catalogue takes no
        // name.
        QCOMPARE(catalog::cataloguePath(catalog::CatalogKind::Cores, QStringLiteral("Thermos")),
                 QStringLiteral("/velk/jar/velk_api_Thermos_jars.html"));
        QCOMPARE(catalog::cataloguePath(catalog::CatalogKind::Languages),
                 QStringLiteral("/velk/console-lang/velk_api_lang.html"));
    }

    // A higher slot can be set before a lower one, and both are kept. at() returns an empty string
    // for unset slots, for slot 0 and for an index far out of range. Slots itself is a valid
    // index, and set() refuses Slots + 1 by returning false.
    void urlTableKeepsHigherSlotsAndEndsAtItsSize()
    {
        catalog::UrlTable table;
        QVERIFY(table.set(3, QStringLiteral("c")));
        QVERIFY(table.set(1, QStringLiteral("a")));
        QCOMPARE(table.at(3), QStringLiteral("c"));
        QCOMPARE(table.at(2), QString());
        QCOMPARE(table.at(0), QString());
        QCOMPARE(table.at(12345), QString());
        QVERIFY(table.set(catalog::UrlTable::Slots, QStringLiteral("last")));
        QVERIFY(!table.set(catalog::UrlTable::Slots + 1, QStringLiteral("x")));
    }

    // Only http and https addresses with a host count, and the scheme may be in any case. Local
    // files, other schemes, bare paths and empty text do not.
    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << QStringLiteral("http://h/a.jar") << true;
        QTest::newRow("https upper") << QStringLiteral("HTTPS://h:4443/a.jar") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://h/a.jar") << false;
        QTest::newRow("no host") << QStringLiteral("http:///a") << false;
        QTest::newRow("path") << QStringLiteral("/home/u/a.jar") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QCOMPARE(catalog::isWebAddress(address), web);
    }
};

// Runs the slots without creating any application object.
QTEST_APPLESS_MAIN(CatalogTest)
#include "Catalog_test.moc"
