/*
 * Tests the console language files in panel/Console-lang. Each file is GBK text with a [lang]
 * header whose keys give name, author and version, a phrase list inside <velk> tags, and each
 * phrase's translation inside tags named after the phrase. Text-level functions (phraseListOf,
 * translationIn) are checked alongside the file-level ones (readHeader, loadPhraseList,
 * findTranslation) and LanguageFileCache. The tests also cover housekeeping that writes the
 * default file and stores the choice in settings, names that must not leave the folder, and a size
 * limit. init gives every test a fresh run directory with the language folder already made.
 */
#include "console/ConsoleLanguage.h"
#include "console/LanguageFileCache.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "platform/common/IniFile.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class ConsoleLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void defaultFileRoundTrips();
    void phraseList_data();
    void phraseList();
    void translation_data();
    void translation();
    void headerWithMissingKeyOrFile();
    void hostileNamesStayInTheFolder_data();
    void hostileNamesStayInTheFolder();
    void housekeepingWritesDefaultOnce();
    void housekeepingRetriesWhenTheFileCannotBeWritten();
    void cachePicksUpEdits();
    void oversizedFileReadsAsUnreadable();

private:
    // Joined onto the run directory at call time, so the path follows the override set in init.
    QString langPath(const QString& name) const
    {
        return rundir::join(QStringLiteral("panel/Console-lang/") + name);
    }
    // Text is encoded with codepage::toGbk before the atomic write, matching how the readers
    // decode files.
    void writeLang(const QString& name, const QString& text)
    {
        QVERIFY(writeFileAtomically(langPath(name), codepage::toGbk(text)));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void ConsoleLanguageTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    rundir::setOverride(m_dir->path());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("panel/Console-lang")));
}

void ConsoleLanguageTest::defaultFileRoundTrips()
{
    // The exact size, the count of 31 CRLFs and the missing final line end fix the built-in file
    // byte for byte.
    const QByteArray bytes = consolelang::defaultLanguageFileBytes();
    QCOMPARE(bytes.size(), 1145);
    QVERIFY(bytes.startsWith("[lang]\r\n"));
    QVERIFY(!bytes.endsWith("\n"));
    QCOMPARE(bytes.count("\r\n"), 31);

    QVERIFY(writeFileAtomically(langPath(QStringLiteral("zh-cn.lang")), bytes));
    const consolelang::LanguageHeader header = consolelang::readHeader(QStringLiteral("zh-cn.lang"));
    QCOMPARE(header, (consolelang::LanguageHeader{QStringLiteral("简体中文"), QStringLiteral("Velk"),
                                                  QStringLiteral("1.0.0")}));

    const QStringList phrases = consolelang::loadPhraseList(QStringLiteral("zh-cn.lang"));
    QCOMPARE(phrases.size(), 10);
    QCOMPARE(phrases.first(), QStringLiteral("Unknown command. Type"));
    QCOMPARE(phrases.at(2), QStringLiteral("Starting Minecraft server on *"));
    QCOMPARE(phrases.last(), QStringLiteral("Preparing spawn area"));
    // Every listed phrase must have a non-empty translation in the same file.
    for (const QString& phrase : phrases)
        QVERIFY2(!consolelang::findTranslation(QStringLiteral("zh-cn.lang"), phrase).isEmpty(),
                 qPrintable(phrase));
    QCOMPARE(consolelang::findTranslation(QStringLiteral("zh-cn.lang"),
                                          QStringLiteral("Starting Minecraft server on *")),
             QStringLiteral("启动我的世界服务器*"));
    QCOMPARE(consolelang::findTranslation(QStringLiteral("zh-cn.lang"), QStringLiteral("Stopping server")),
             QStringLiteral("服务器已关闭"));
}

void ConsoleLanguageTest::phraseList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Both the ASCII space and the full-width space U+3000 are trimmed from the ends of a phrase.
    QTest::newRow("blanks of both widths trimmed")
        << QStringLiteral("<velk> left the game </velk>\r\n<velk>　 There are　</velk>")
        << QStringList{QStringLiteral("left the game"), QStringLiteral("There are")};
    // Only spaces are trimmed; tabs, CR and LF stay, both inside the phrase and at its ends.
    QTest::newRow("tabs and line ends stay")
        << QStringLiteral("<velk>\ta\r\nb </velk>") << QStringList{QStringLiteral("\ta\r\nb")};
    QTest::newRow("empty and blank entries skipped")
        << QStringLiteral("<velk></velk><velk> 　 </velk><velk>x</velk>") << QStringList{QStringLiteral("x")};
    // An opening tag with no closing tag stops the scan; entries found before it are kept.
    QTest::newRow("unclosed entry ends the list")
        << QStringLiteral("<velk>a</velk><velk>b") << QStringList{QStringLiteral("a")};
    QTest::newRow("tags are case-sensitive")
        << QStringLiteral("<VELK>a</VELK><velk>b</velk>") << QStringList{QStringLiteral("b")};
    QTest::newRow("duplicates kept") << QStringLiteral("<velk>a</velk><velk>a</velk>")
                                     << QStringList{QStringLiteral("a"), QStringLiteral("a")};
    QTest::newRow("no entries") << QStringLiteral("[lang]\r\n语言名称=x") << QStringList{};
}

// The in-memory parser and the file loader must agree after a GBK round trip through disk.
void ConsoleLanguageTest::phraseList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(consolelang::phraseListOf(text), expected);
    // The same through a GBK file on disk.
    writeLang(QStringLiteral("t.lang"), text);
    QCOMPARE(consolelang::loadPhraseList(QStringLiteral("t.lang")), expected);
}

void ConsoleLanguageTest::translation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("expected");

    // The "#引号" marks in the phrase stand for real double quotes in the translation's tags, so the
    // lookup swaps them in before searching.
    QTest::newRow("quote placeholder in the tags")
        << QStringLiteral("<velk>type #引号help#引号</velk><type \"help\">输入“help”</type \"help\">")
        << QStringLiteral("type #引号help#引号") << QStringLiteral("输入“help”");
    // Unlike phrases, translations are returned without trimming.
    QTest::newRow("translation not trimmed")
        << QStringLiteral("<a> 甲 </a>") << QStringLiteral("a") << QStringLiteral(" 甲 ");
    QTest::newRow("first opening tag wins")
        << QStringLiteral("<a>1</a><a>2</a>") << QStringLiteral("a") << QStringLiteral("1");
    // The closing tag is searched only after the opening tag, so a stray earlier closing tag is
    // skipped.
    QTest::newRow("closing tag before the opening one is not used")
        << QStringLiteral("</a><a>1</a>") << QStringLiteral("a") << QStringLiteral("1");
    QTest::newRow("no closing tag") << QStringLiteral("<a>1") << QStringLiteral("a") << QString();
    QTest::newRow("letter case respected") << QStringLiteral("<A>1</A>") << QStringLiteral("a") << QString();
}

void ConsoleLanguageTest::translation()
{
    QFETCH(QString, text);
    QFETCH(QString, phrase);
    QFETCH(QString, expected);
    writeLang(QStringLiteral("t.lang"), text);
    QCOMPARE(consolelang::findTranslation(QStringLiteral("t.lang"), phrase), expected);
}

void ConsoleLanguageTest::headerWithMissingKeyOrFile()
{
    // The author key is missing, so that field comes back empty while the other two are filled.
    writeLang(QStringLiteral("t.lang"),
              QStringLiteral("[lang]\r\n语言名称=English\r\n翻译版本=2\r\n<velk>a</velk>"));
    QCOMPARE(consolelang::readHeader(QStringLiteral("t.lang")),
             (consolelang::LanguageHeader{QStringLiteral("English"), QString(), QStringLiteral("2")}));
    // A missing file gives a default-constructed header, no phrases and no translation.
    QCOMPARE(consolelang::readHeader(QStringLiteral("missing.lang")), consolelang::LanguageHeader{});
    QVERIFY(consolelang::loadPhraseList(QStringLiteral("missing.lang")).isEmpty());
    QVERIFY(consolelang::findTranslation(QStringLiteral("missing.lang"), QStringLiteral("a")).isEmpty());
}

// Names that could reach outside the folder: parent references with either separator, the dot
// names, an absolute path, and the empty name.
void ConsoleLanguageTest::hostileNamesStayInTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent path") << QStringLiteral("../velk.ini");
    QTest::newRow("backslash parent path") << QStringLiteral("..\\velk.ini");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
    QTest::newRow("empty") << QString();
}

// A decoy file one level up would read as a valid language file, so any non-empty result would
// show that the name escaped. Each entry point, including the cache, must return nothing.
void ConsoleLanguageTest::hostileNamesStayInTheFolder()
{
    QFETCH(QString, name);
    // A file one level up that would read as a language file if the name got out.
    QVERIFY(writeFileAtomically(
        rundir::join(QStringLiteral("panel/velk.ini")),
        codepage::toGbk(QStringLiteral("[lang]\r\n语言名称=leak\r\n<velk>a</velk><a>b</a>"))));
    QVERIFY(consolelang::languageFilePath(name).isEmpty());
    QCOMPARE(consolelang::readHeader(name), consolelang::LanguageHeader{});
    QVERIFY(consolelang::loadPhraseList(name).isEmpty());
    QVERIFY(consolelang::findTranslation(name, QStringLiteral("a")).isEmpty());
    LanguageFileCache cache;
    QVERIFY(cache.load(name).phrases.isEmpty());
}

void ConsoleLanguageTest::housekeepingWritesDefaultOnce()
{
    const consolelang::LanguageHeader defaultHeader{QStringLiteral("简体中文"), QStringLiteral("Velk"),
                                                    QStringLiteral("1.0.0")};
    QString chosen;
    // With nothing chosen, housekeeping writes the default file, sets chosen to its name, stores
    // that as the preference and returns its header.
    QCOMPARE(consolelang::runLanguageHousekeeping(chosen), defaultHeader);
    QCOMPARE(chosen, QStringLiteral("zh-cn.lang"));
    QCOMPARE(readWholeFile(langPath(QStringLiteral("zh-cn.lang"))), consolelang::defaultLanguageFileBytes());
    QCOMPARE(settings::readPreference(settings::ConsoleLanguageKey), QStringLiteral("zh-cn.lang"));

    // Chosen and then deleted: labels go empty, the file is not brought back.
    QVERIFY(QFile::remove(langPath(QStringLiteral("zh-cn.lang"))));
    // With chosen already set and its file gone, the header comes back empty and the default file
    // is not written again.
    QCOMPARE(consolelang::runLanguageHousekeeping(chosen), consolelang::LanguageHeader{});
    QVERIFY(!QFile::exists(langPath(QStringLiteral("zh-cn.lang"))));

    // Another file chosen: its header is shown and the stored choice is left alone.
    writeLang(QStringLiteral("en.lang"), QStringLiteral("[lang]\r\n语言名称=E\r\n翻译作者=A\r\n翻译版本=9"));
    chosen = QStringLiteral("en.lang");
    // A different chosen file is read for its header, but housekeeping does not store it; the
    // preference still holds the default's name.
    QCOMPARE(consolelang::runLanguageHousekeeping(chosen),
             (consolelang::LanguageHeader{QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("9")}));
    QVERIFY(!QFile::exists(langPath(QStringLiteral("zh-cn.lang"))));
    QCOMPARE(settings::readPreference(settings::ConsoleLanguageKey), QStringLiteral("zh-cn.lang"));
}

void ConsoleLanguageTest::housekeepingRetriesWhenTheFileCannotBeWritten()
{
    // A plain file where the language folder should be.
    const QString folder = rundir::join(QStringLiteral("panel/Console-lang"));
    // A plain file in place of the folder makes writing the default impossible.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(writeFileAtomically(folder, "not a folder"));

    QString chosen;
    // On failure nothing is recorded, neither chosen nor the preference, so the next run tries
    // again.
    QCOMPARE(consolelang::runLanguageHousekeeping(chosen), consolelang::LanguageHeader{});
    QVERIFY(chosen.isEmpty());
    QVERIFY(settings::readPreference(settings::ConsoleLanguageKey).isEmpty());

    QVERIFY(QFile::remove(folder));
    // Once the blocking file is gone, the same call succeeds and returns the default header.
    QCOMPARE(consolelang::runLanguageHousekeeping(chosen).name, QStringLiteral("简体中文"));
    QCOMPARE(chosen, QStringLiteral("zh-cn.lang"));
}

void ConsoleLanguageTest::cachePicksUpEdits()
{
    LanguageFileCache cache;
    const QString name = QStringLiteral("c.lang");
    // A file that does not exist loads with no phrases.
    QVERIFY(cache.load(name).phrases.isEmpty());

    writeLang(name, QStringLiteral("<velk>a</velk><a>1</a>"));
    QCOMPARE(cache.load(name).phrases, QStringList{QStringLiteral("a")});
    QCOMPARE(consolelang::translationIn(cache.load(name).text, QStringLiteral("a")), QStringLiteral("1"));

    // Same size, written straight away: size and times may all be unchanged.
    writeLang(name, QStringLiteral("<velk>b</velk><b>2</b>"));
    QCOMPARE(cache.load(name).phrases, QStringList{QStringLiteral("b")});
    QCOMPARE(consolelang::translationIn(cache.load(name).text, QStringLiteral("b")), QStringLiteral("2"));

    // Rewritten in place with an old modification time.
    {
        QFile file(langPath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(codepage::toGbk(QStringLiteral("<velk>cc</velk><cc>33</cc>")));
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    QCOMPARE(cache.load(name).phrases, QStringList{QStringLiteral("cc")});

    // Once the file is deleted, both the phrases and the text come back empty.
    QVERIFY(QFile::remove(langPath(name)));
    QVERIFY(cache.load(name).phrases.isEmpty());
    QVERIFY(cache.load(name).text.isEmpty());
}

void ConsoleLanguageTest::oversizedFileReadsAsUnreadable()
{
    // The header key is given as raw GBK bytes, because the file is written without codepage
    // conversion.
    QByteArray bytes = "[lang]\r\n\xd3\xef\xd1\xd4\xc3\xfb\xb3\xc6=big\r\n<velk>a</velk><a>1</a>";
    // MaxLanguageFileBytes spaces plus the header push the file over the limit by the header's
    // length.
    bytes.append(QByteArray(consolelang::MaxLanguageFileBytes, ' '));
    QVERIFY(writeFileAtomically(langPath(QStringLiteral("big.lang")), bytes));
    QVERIFY(consolelang::loadPhraseList(QStringLiteral("big.lang")).isEmpty());
    // The header, read every second, is bounded the same way.
    QCOMPARE(consolelang::readHeader(QStringLiteral("big.lang")), consolelang::LanguageHeader{});
    LanguageFileCache cache;
    QVERIFY(cache.load(QStringLiteral("big.lang")).phrases.isEmpty());
}

// Nothing here needs widgets, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(ConsoleLanguageTest)
#include "ConsoleLanguage_test.moc"
