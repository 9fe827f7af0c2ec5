#include "core/TestFiles.h"
#include "files/ServerFolder.h"
#include "platform/RunDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using serverfolder::EntryKind;

// The server folder as the browser sees it, on real files in a temporary run directory, with links
// that lead inside and outside.
class ServerFolderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_run;
    std::unique_ptr<QTemporaryDir> m_outside;

    QString server(const QString& relative = {}) const
    {
        return m_run->filePath(QStringLiteral("panel/server")) +
               (relative.isEmpty() ? QString() : QLatin1Char('/') + relative);
    }
    static QStringList names(const serverfolder::Listing& listing, EntryKind kind)
    {
        QStringList out;
        for (const serverfolder::Entry& entry : listing.entries)
            if (entry.kind == kind)
                out << entry.name;
        out.sort();
        return out;
    }

private slots:
    void init()
    {
        m_run = std::make_unique<QTemporaryDir>();
        m_outside = std::make_unique<QTemporaryDir>();
        rundir::setOverride(m_run->path());
        QVERIFY(QDir().mkpath(server(QStringLiteral("world/region"))));
        QVERIFY(QDir().mkpath(server(QStringLiteral("plugins"))));
        writeRaw(server(QStringLiteral("server.properties")), "motd=A\n");
        writeRaw(server(QStringLiteral("world/level.dat")), "x");
        writeRaw(m_outside->filePath(QStringLiteral("secret.txt")), "keep");
        writeRaw(m_run->filePath(QStringLiteral("panel/velk.ini")), "[a]\n");
        QVERIFY(QFile::link(m_outside->path(), server(QStringLiteral("outside"))));
        QVERIFY(QFile::link(QStringLiteral("/etc"), server(QStringLiteral("etc"))));
        QVERIFY(QFile::link(server(QStringLiteral("world")), server(QStringLiteral("world-link"))));
        QVERIFY(QFile::link(QStringLiteral("../velk.ini"), server(QStringLiteral("settings"))));
    }
    void cleanup()
    {
        m_run.reset();
        m_outside.reset();
    }

    // Folders come first; a link counts as a folder only when it leads to one inside.
    void listsFoldersFirstAndLinksOutsideAsFiles()
    {
        const serverfolder::Listing root =
            serverfolder::list(serverfolder::resolveFolder(QStringLiteral("/")));
        QVERIFY(root.readable);
        QCOMPARE(
            names(root, EntryKind::Folder),
            (QStringList{QStringLiteral("plugins"), QStringLiteral("world"), QStringLiteral("world-link")}));
        QCOMPARE(names(root, EntryKind::File),
                 (QStringList{QStringLiteral("etc"), QStringLiteral("outside"),
                              QStringLiteral("server.properties"), QStringLiteral("settings")}));
        QCOMPARE(root.folders, 3);
        QCOMPARE(root.files, 4);
        for (int i = 0; i < root.entries.size(); ++i)
            QCOMPARE(root.entries[i].kind, i < root.folders ? EntryKind::Folder : EntryKind::File);
    }

    void resolvesOnlyFoldersInside_data()
    {
        QTest::addColumn<QString>("browserPath");
        QTest::addColumn<bool>("inside");
        QTest::newRow("root") << QStringLiteral("/") << true;
        QTest::newRow("sub-folder") << QStringLiteral("/world/region/") << true;
        QTest::newRow("link inside") << QStringLiteral("/world-link/") << true;
        QTest::newRow("parent") << QStringLiteral("/../") << false;
        QTest::newRow("parent by a detour") << QStringLiteral("/world/../../") << false;
        QTest::newRow("link to /etc") << QStringLiteral("/etc/") << false;
        QTest::newRow("link outside") << QStringLiteral("/outside/") << false;
        QTest::newRow("missing") << QStringLiteral("/gone/") << false;
    }
    void resolvesOnlyFoldersInside()
    {
        QFETCH(QString, browserPath);
        QFETCH(bool, inside);
        QCOMPARE(!serverfolder::resolveFolder(browserPath).isEmpty(), inside);
        QCOMPARE(serverfolder::list(serverfolder::resolveFolder(browserPath)).readable, inside);
    }

    void hostileNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        for (const char* name : {"../x", "a/b", "..", ".", "a\\b", "/etc", ""})
            QTest::newRow(name) << QString::fromUtf8(name) << true;
        for (const char* name : {"a.txt", "..a", "配置.yml", "a b"})
            QTest::newRow(name) << QString::fromUtf8(name) << false;
    }
    void hostileNamesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QCOMPARE(!serverfolder::nameRefusal(name).isEmpty(), refused);
    }

    // Every operation reports what happened; none reaches outside, none replaces an entry.
    void operationsReportTheirResult()
    {
        const QString root = serverfolder::resolveFolder(QStringLiteral("/"));
        QVERIFY(serverfolder::createEmptyFile(root + QStringLiteral("/a.txt")));
        QCOMPARE(QFileInfo(server(QStringLiteral("a.txt"))).size(), 0);
        writeRaw(server(QStringLiteral("a.txt")), "data");
        QVERIFY(!serverfolder::createEmptyFile(root + QStringLiteral("/a.txt")));
        QVERIFY(!serverfolder::createEmptyFile(root + QStringLiteral("/world")));
        QCOMPARE(QFile(server(QStringLiteral("a.txt"))).size(), 4);
        QVERIFY(serverfolder::createFolder(root + QStringLiteral("/new")));
        QVERIFY(!serverfolder::createFolder(root + QStringLiteral("/new")));

        // Each duplicate check sees its own kind only; a folder that is gone has no entries at all.
        QVERIFY(serverfolder::hasEntry(root, QStringLiteral("new"), EntryKind::Folder));
        QVERIFY(!serverfolder::hasEntry(root, QStringLiteral("new"), EntryKind::File));
        QVERIFY(!serverfolder::hasEntry(QString(), QStringLiteral("etc"), EntryKind::Folder));
        QVERIFY(!serverfolder::renameEntry(root + QStringLiteral("/a.txt"), root + QStringLiteral("/new")));
        QVERIFY(!serverfolder::renameEntry(root + QStringLiteral("/new"), root + QStringLiteral("/plugins")));
        QVERIFY(serverfolder::renameEntry(root + QStringLiteral("/a.txt"), root + QStringLiteral("/b.txt")));
        QVERIFY(!serverfolder::renameEntry(root + QStringLiteral("/missing"), root + QStringLiteral("/c")));
        // Nothing is created or moved through a link that leads out.
        QVERIFY(!serverfolder::createEmptyFile(root + QStringLiteral("/outside/x")));
        QVERIFY(
            !serverfolder::renameEntry(root + QStringLiteral("/b.txt"), root + QStringLiteral("/etc/b.txt")));
        QVERIFY(QFileInfo::exists(server(QStringLiteral("b.txt"))));

        QVERIFY(!serverfolder::removeFile(root + QStringLiteral("/world")));
        QVERIFY(serverfolder::removeFile(root + QStringLiteral("/b.txt")));
        QVERIFY(!serverfolder::removeFile(root + QStringLiteral("/b.txt")));
        QVERIFY(!serverfolder::removeFile(root + QStringLiteral("/outside/secret.txt")));
        QVERIFY(QFileInfo::exists(m_outside->filePath(QStringLiteral("secret.txt"))));
    }

    // A folder tree goes with everything in it, but a link inside it goes as a link.
    void removingAFolderNeverFollowsALinkOut()
    {
        QVERIFY(QFile::link(m_outside->path(), server(QStringLiteral("world/region/escape"))));
        const QString root = serverfolder::resolveFolder(QStringLiteral("/"));
        QVERIFY(serverfolder::removeFolderTree(root + QStringLiteral("/world")));
        QVERIFY(!QFileInfo::exists(server(QStringLiteral("world"))));
        QVERIFY(QFileInfo::exists(m_outside->filePath(QStringLiteral("secret.txt"))));
        // A link named as a folder goes itself; what it points at stays.
        QVERIFY(serverfolder::removeFolderTree(root + QStringLiteral("/outside")));
        QVERIFY(!QFileInfo(server(QStringLiteral("outside"))).isSymLink());
        QVERIFY(QFileInfo::exists(m_outside->filePath(QStringLiteral("secret.txt"))));
        QVERIFY(!serverfolder::removeFolderTree(root + QStringLiteral("/..")));
        QVERIFY(!serverfolder::removeFolderTree(root + QStringLiteral("/missing")));
        QVERIFY(QFileInfo::exists(server(QStringLiteral("server.properties"))));
    }

    void parentPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::newRow("root stays") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("one down") << QStringLiteral("/world/") << QStringLiteral("/");
        QTest::newRow("two down") << QStringLiteral("/world/region/") << QStringLiteral("/world/");
    }
    void parentPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QCOMPARE(serverfolder::parentPath(path), parent);
    }
};

QTEST_GUILESS_MAIN(ServerFolderTest)
#include "ServerFolder_test.moc"
