/*
 * Runs LiveCatalog against the DemoCatalogue fake, which initTestCase starts once after pointing
 * the run directory to a temporary folder; init() points the live-source host override at the fake
 * before each test. The static wait() helper turns a callback-style listing request into a
 * returned Listing by spinning the event loop until the callback fires, so each test reads the
 * entries and the error text directly. The tests cover core family listings with checksums, paged
 * and searched resource listings, error messages for refusals and unreachable hosts, caching
 * within a run, base addresses from settings, file checksums, version order and file name
 * cleaning.
 */
#include "core/DemoCatalogue.h"
#include "downloads/DownloadManager.h"
#include "downloads/DownloadSettings.h"
#include "downloads/LiveApis.h"
#include "downloads/LiveCatalog.h"
#include "platform/RunDirectory.h"
#include "platform/common/IniFile.h"
#include "settings/Settings.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using catalog::CatalogKind;
using live::ResourceSource;

// The live sources against the demo host's fakes of their APIs (tools/demo-catalogue/LiveApiFake),
// which answer as the published documentation shows: paging, refusals and broken answers included.
class LiveCatalogTest : public QObject {
    Q_OBJECT

    DemoCatalogue m_demo;
    // A member of the test object, so the overridden run directory exists for every test and is
    // removed with the object.
    QTemporaryDir m_runDir;

    // Runs one listing to its end.
    static live::Listing wait(const std::function<void(LiveCatalog::Done)>& ask)
    {
        // The callback may fire during the call or later from the event loop, and the optional
        // records either case.
        std::optional<live::Listing> result;
        ask([&result](const live::Listing& listing) { result = listing; });
        // qWaitFor processes events for up to 30 seconds. On timeout a Listing with no entries and
        // a placeholder error comes back, so the error checks fail with readable text instead of
        // hanging.
        if (!QTest::qWaitFor([&result] { return result.has_value(); }, 30000))
            return {{}, QStringLiteral("<no answer>")};
        return *result;
    }
    static live::Listing cores(LiveCatalog& live, const QString& family)
    {
        return wait([&](LiveCatalog::Done done) { live.listCores(family, done); });
    }
    static live::Listing resources(LiveCatalog& live, CatalogKind kind, ResourceSource source,
                                   const QString& query)
    {
        return wait([&](LiveCatalog::Done done) { live.listResources(kind, source, query, done); });
    }
    // The fake serves every file at /live-files/NAME.
    QByteArray file(const QString& name)
    {
        QByteArray bytes;
        const QByteArray line = "Velk demo live-source file " + name.toUtf8() + "\n";
        while (bytes.size() < 48 * 1024)
            bytes += line;
        return bytes;
    }

private slots:
    void initTestCase()
    {
        // Points the run directory to the temporary folder for the whole run, before the fake
        // starts.
        rundir::setOverride(m_runDir.path());
        QVERIFY(m_demo.start());
    }
    // Reset before every test, because several tests change the override to fault paths or dead
    // hosts.
    void init() { downloadsettings::setLiveSourceHostOverride(m_demo.host()); }
    void cleanupTestCase() { downloadsettings::setLiveSourceHostOverride({}); }

    void userAgentNamesTheProgramAndAContact()
    {
        const QByteArray agent = downloadsettings::userAgent();
        // Only the program name, the version and the start of the link are fixed by this check.
        QVERIFY2(agent.startsWith("VelkManager/4.6 (+https://"), agent.constData());
    }

    // Each core family: newest version first, the stable build (not the newer experimental one),
    // only releases of the game, only stable Fabric versions; each row with its published checksum.
    void coreFamiliesList_data()
    {
        // The versions column lists every entry's label in order. The last family has an empty
        // algorithm, so the hash comparison below is skipped for it.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<QString>("firstFile");
        QTest::addColumn<QString>("algorithm");
        QTest::newRow("Paper") << u"Paper"_s
                               << QStringList{u"1.21.4 #231"_s, u"1.21.3 #231"_s, u"1.20.6 #231"_s}
                               << u"paper-1.21.4-231.jar"_s << u"sha256"_s;
        QTest::newRow("Folia") << u"Folia"_s << QStringList{u"1.21.4 #231"_s} << u"folia-1.21.4-231.jar"_s
                               << u"sha256"_s;
        QTest::newRow("Velocity") << u"Velocity"_s
                                  << QStringList{u"3.4.0-SNAPSHOT #231"_s, u"3.3.0-SNAPSHOT #231"_s}
                                  << u"velocity-3.4.0-SNAPSHOT-231.jar"_s << u"sha256"_s;
        QTest::newRow("Purpur") << u"Purpur"_s
                                << QStringList{u"1.21.4 #2380"_s, u"1.21.3 #2380"_s, u"1.20.6 #2380"_s}
                                << u"purpur-1.21.4-2380.jar"_s << u"md5"_s;
        QTest::newRow("Vanilla") << u"Vanilla"_s << QStringList{u"1.21.4"_s, u"1.21.3"_s, u"1.20.6"_s}
                                 << u"minecraft_server.1.21.4.jar"_s << u"sha1"_s;
        QTest::newRow("Fabric") << u"Fabric"_s
                                << QStringList{u"1.21.4 (Loader 0.16.9)"_s, u"1.21.3 (Loader 0.16.9)"_s}
                                << u"fabric-server-mc.1.21.4-loader.0.16.9-launcher.1.0.1.jar"_s << u""_s;
    }
    void coreFamiliesList()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, versions);
        QFETCH(QString, firstFile);
        QFETCH(QString, algorithm);
        // A new LiveCatalog for every row, so no list kept from an earlier row is reused.
        LiveCatalog live;
        const live::Listing listing = cores(live, family);
        QVERIFY2(listing.error.isEmpty(), qPrintable(listing.error));
        QStringList got;
        for (const auto& entry : listing.entries)
            got << entry.versions;
        QCOMPARE(got, versions);
        const liveapis::LiveEntry& first = listing.entries.first();
        QCOMPARE(first.fileName, firstFile);
        QCOMPARE(first.checksum.algorithm, algorithm);
        // The file address must point at the fake host, so the host override reaches download
        // addresses as well as listings.
        QVERIFY(first.address.startsWith(QStringLiteral("http://") + m_demo.host() + u'/'));
        if (!algorithm.isEmpty()) {
            // Maps the published algorithm name to the hash used to recompute the checksum from
            // file().
            static const QHash<QString, QCryptographicHash::Algorithm> kinds = {
                {u"sha256"_s, QCryptographicHash::Sha256},
                {u"sha1"_s, QCryptographicHash::Sha1},
                {u"md5"_s, QCryptographicHash::Md5}};
            QCOMPARE(
                first.checksum.hex,
                QString::fromLatin1(QCryptographicHash::hash(file(firstFile), kinds[algorithm]).toHex()));
        }
    }

    // Modrinth's plugin list takes two pages of search answers; the rows name the required projects.
    void modrinthListsPagesWithPrerequisites()
    {
        LiveCatalog live;
        const live::Listing plugins = resources(live, CatalogKind::Plugins, ResourceSource::Modrinth, {});
        QVERIFY2(plugins.error.isEmpty(), qPrintable(plugins.error));
        QCOMPARE(plugins.entries.size(), 60);
        // The entry is picked by its position, so the order of the fake's answer matters.
        const liveapis::LiveEntry& essentials = plugins.entries[1];
        QCOMPARE(essentials.name, QStringLiteral("EssentialsX"));
        QCOMPARE(essentials.versions, QStringLiteral("1.16.5 - 1.21.4"));
        QCOMPARE(essentials.prerequisites, QStringLiteral("Vault"));
        QCOMPARE(essentials.page, QStringLiteral("https://modrinth.com/plugin/essentialsx"));
        QCOMPARE(essentials.checksum.algorithm, QStringLiteral("sha512"));
        QCOMPARE(
            essentials.checksum.hex,
            QString::fromLatin1(
                QCryptographicHash::hash(file(essentials.fileName), QCryptographicHash::Sha512).toHex()));

        // The same LiveCatalog serves a second kind, which is listed separately from the plugins.
        const live::Listing mods = resources(live, CatalogKind::Mods, ResourceSource::Modrinth, {});
        QStringList names;
        for (const auto& entry : mods.entries)
            names << entry.name + u'|' + entry.prerequisites;
        // Each name is joined to its prerequisites after a bar, so nothing after the bar means the
        // entry requires no projects.
        QCOMPARE(names, (QStringList{u"Sodium|"_s, u"Lithium|Fabric API"_s, u"Fabric API|"_s}));
    }

    void searchesFindAndFindNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("modrinth plugin") << int(CatalogKind::Plugins) << int(ResourceSource::Modrinth)
                                         << u"luck"_s << QStringList{u"LuckPerms"_s};
        QTest::newRow("modrinth nothing") << int(CatalogKind::Plugins) << int(ResourceSource::Modrinth)
                                          << u"nothing-here"_s << QStringList{};
        QTest::newRow("hangar all") << int(CatalogKind::Plugins) << int(ResourceSource::Hangar) << u""_s
                                    << QStringList{u"Chunky"_s, u"ViaVersion"_s, u"TAB"_s};
        QTest::newRow("hangar one") << int(CatalogKind::Plugins) << int(ResourceSource::Hangar) << u"tab"_s
                                    << QStringList{u"TAB"_s};
        QTest::newRow("hangar nothing")
            << int(CatalogKind::Plugins) << int(ResourceSource::Hangar) << u"zzz"_s << QStringList{};
    }
    void searchesFindAndFindNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, source);
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        LiveCatalog live;
        const live::Listing listing = resources(live, CatalogKind(kind), ResourceSource(source), query);
        QVERIFY2(listing.error.isEmpty(), qPrintable(listing.error));
        QStringList got;
        for (const auto& entry : listing.entries)
            got << entry.name;
        QCOMPARE(got, names);
        // Only the single-result search checks details: the prerequisites, the project page and
        // the checksum algorithm.
        if (query == QLatin1String("tab")) {
            QCOMPARE(listing.entries[0].prerequisites, QStringLiteral("LuckPerms"));
            QCOMPARE(listing.entries[0].page, QStringLiteral("https://hangar.papermc.io/neznamy/TAB"));
            QCOMPARE(listing.entries[0].checksum.algorithm, QStringLiteral("sha256"));
        }
    }

    // A source that refuses or breaks gives a message that says which source and why, never an
    // empty list; a short Retry-After is waited out once.
    void refusalsAndBrokenAnswers_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("429 then served") << u"busy"_s << u""_s;
        QTest::newRow("429 for long")
            << u"busylong"_s << u"无法从 Modrinth 获取列表：请求过于频繁，请 120 秒后再试"_s;
        QTest::newRow("503") << u"fail503"_s
                             << u"无法从 Modrinth 获取列表：服务器暂时出错（HTTP 503），请稍后再试"_s;
        QTest::newRow("not json") << u"garbage"_s
                                  << u"无法从 Modrinth 获取列表：返回的数据无法识别，请稍后再试"_s;
    }
    void refusalsAndBrokenAnswers()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        // Appending the fault name to the host picks which answer the fake gives. The busy row is
        // served after a wait and ends with entries and an empty error.
        downloadsettings::setLiveSourceHostOverride(m_demo.host() + u'/' + fault);
        LiveCatalog live;
        const live::Listing listing = resources(live, CatalogKind::Mods, ResourceSource::Modrinth, {});
        QCOMPARE(listing.error, error);
        // An error must come with no entries, and success must come with some entries.
        QCOMPARE(listing.entries.isEmpty(), !error.isEmpty());
    }

    void unreachableSourceSaysSo()
    {
        // Listening and then closing leaves a local port with nothing behind it, so the connection
        // is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        downloadsettings::setLiveSourceHostOverride(host);
        LiveCatalog live;
        QCOMPARE(cores(live, QStringLiteral("Purpur")).error,
                 QStringLiteral("无法从 Purpur 获取列表：无法连接，请检查网络后重试"));
    }

    // A list is fetched once per run: asked again, it comes from memory even with the source gone.
    void listsAreKeptForTheRun()
    {
        LiveCatalog live;
        QVERIFY(cores(live, QStringLiteral("Paper")).error.isEmpty());
        // Nothing listens on port 1 of localhost, so a new fetch could not succeed. Getting all
        // three entries back proves the first listing was kept.
        downloadsettings::setLiveSourceHostOverride(QStringLiteral("127.0.0.1:1"));
        QCOMPARE(cores(live, QStringLiteral("Paper")).entries.size(), 3);
    }

    // The base addresses are settings of velk.ini; an empty key means the public address.
    void baseAddressesComeFromTheSettings()
    {
        // Without an override, a key that is not set gives the public address.
        downloadsettings::setLiveSourceHostOverride({});
        QCOMPARE(downloadsettings::liveApiBase(downloadsettings::LiveApi::Modrinth),
                 QStringLiteral("https://api.modrinth.com"));
        // Creates the panel folder before the preferences file is written.
        QVERIFY(QDir().mkpath(m_runDir.filePath(QStringLiteral("panel"))));
        QVERIFY(ini::writeValue(settings::preferencesPath(), downloadsettings::Section,
                                QStringLiteral("Modrinth接口"),
                                QStringLiteral("http://127.0.0.1:9/modrinth/")));
        // The trailing slash of the setting is dropped, and an API with no key keeps its public
        // default.
        QCOMPARE(downloadsettings::liveApiBase(downloadsettings::LiveApi::Modrinth),
                 QStringLiteral("http://127.0.0.1:9/modrinth"));
        QCOMPARE(downloadsettings::liveApiBase(downloadsettings::LiveApi::Hangar),
                 QStringLiteral("https://hangar.papermc.io"));
    }

    // rightHex picks whether the expected hash is taken from the file's real bytes or from other
    // bytes.
    void checksumsOfFiles_data()
    {
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<bool>("rightHex");
        QTest::addColumn<bool>("matches");
        QTest::newRow("sha256") << u"sha256"_s << true << true;
        QTest::newRow("sha512") << u"sha512"_s << true << true;
        QTest::newRow("sha1") << u"sha1"_s << true << true;
        QTest::newRow("md5 upper case") << u"MD5"_s << true << true;
        QTest::newRow("wrong hash") << u"sha256"_s << false << false;
        QTest::newRow("unknown algorithm") << u"crc32"_s << true << false;
    }
    void checksumsOfFiles()
    {
        QFETCH(QString, algorithm);
        QFETCH(bool, rightHex);
        QFETCH(bool, matches);
        const QString path = m_runDir.filePath(QStringLiteral("file.jar"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("bytes of a jar");
        f.close();
        // crc32 is mapped to Sha256 only so that a hash can be computed here; fileMatchesChecksum
        // must still refuse the unknown algorithm name.
        static const QHash<QString, QCryptographicHash::Algorithm> kinds = {
            {u"sha256"_s, QCryptographicHash::Sha256},
            {u"sha512"_s, QCryptographicHash::Sha512},
            {u"sha1"_s, QCryptographicHash::Sha1},
            {u"md5"_s, QCryptographicHash::Md5},
            {u"crc32"_s, QCryptographicHash::Sha256}};
        const QByteArray hash = QCryptographicHash::hash(
            rightHex ? QByteArray("bytes of a jar") : QByteArray("other"), kinds[algorithm.toLower()]);
        // The expected hex is passed in upper case, and one row names MD5 in upper case, so
        // matching must ignore case in both.
        QCOMPARE(downloads::fileMatchesChecksum(path, algorithm, QString::fromLatin1(hash.toHex()).toUpper()),
                 matches);
        // A file that does not exist never matches, even when the hash is right.
        QVERIFY(!downloads::fileMatchesChecksum(path + QStringLiteral(".missing"), algorithm,
                                                QString::fromLatin1(hash.toHex())));
    }

    void versionOrderAndSafeNames()
    {
        // Versions compare part by part as numbers, so 1.21 comes before 1.10.2 and 1.9, and a
        // pre-release sorts after its release.
        QCOMPARE(liveapis::newestFirst({u"1.9"_s, u"1.21"_s, u"1.21.4"_s, u"1.21.4-pre1"_s, u"1.10.2"_s}),
                 (QStringList{u"1.21.4"_s, u"1.21.4-pre1"_s, u"1.21"_s, u"1.10.2"_s, u"1.9"_s}));
        // Only the last segment after a slash or a backslash is kept, and .. on its own gives an
        // empty name.
        QCOMPARE(liveapis::safeFileName(QStringLiteral("../../x.jar")), QStringLiteral("x.jar"));
        QCOMPARE(liveapis::safeFileName(QStringLiteral("..")), QString());
        QCOMPARE(liveapis::safeFileName(QStringLiteral("a\\..\\b.jar")), QStringLiteral("b.jar"));
    }
};

QTEST_GUILESS_MAIN(LiveCatalogTest)
#include "LiveCatalog_test.moc"
