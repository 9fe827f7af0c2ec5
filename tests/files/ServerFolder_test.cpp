/*
 * Checks the server-folder browser on real files: how a browser path resolves to a folder, how a
 * listing splits folders from files, which names are refused, and that file operations report
 * their result without leaving the server folder. init() builds a small server tree under a fresh
 * run directory, plus symbolic links to an outside directory, a system folder, a folder inside and
 * a file one level above the server folder. m_links records whether the links could be made; cases
 * that need them skip when it is false.
 */
#include "core/FileLinks.h"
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
    // Holds a file the tests must never touch; the links lead here to check that nothing crosses
    // into it.
    std::unique_ptr<QTemporaryDir> m_outside;
    bool m_links = false; // the four links of init() were made

    // Path under panel/server of the run directory; an empty relative path gives the server folder
    // itself.
    QString server(const QString& relative = {}) const
    {
        return m_run->filePath(QStringLiteral("panel/server")) +
               (relative.isEmpty() ? QString() : QLatin1Char('/') + relative);
    }
    // Picks the names of one kind and sorts them, since only the membership of each kind is
    // compared here.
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
        // velk.ini sits one level above the server folder, as the target of the relative
        // "settings" link.
        writeRaw(m_run->filePath(QStringLiteral("panel/velk.ini")), "[a]\n");
        // The && chain stops at the first link that cannot be made, so m_links is true only when
        // all four exist.
        m_links = makeSymbolicLink(m_outside->path(), server(QStringLiteral("outside"))) &&
                  makeSymbolicLink(systemFolder(), server(QStringLiteral("etc"))) &&
                  makeSymbolicLink(server(QStringLiteral("world")), server(QStringLiteral("world-link"))) &&
                  makeSymbolicLink(QStringLiteral("../velk.ini"), server(QStringLiteral("settings")));
#ifndef Q_OS_WIN
        QVERIFY(m_links); // only Windows may lack them; the cases that need them skip there
#endif
    }
    void cleanup()
    {
        m_run.reset();
        m_outside.reset();
    }

    // Folders come first; a link counts as a folder only when it leads to one inside.
    void listsFoldersFirstAndLinksOutsideAsFiles()
    {
        // The browser's "/" resolves to the server folder itself.
        const serverfolder::Listing root =
            serverfolder::list(serverfolder::resolveFolder(QStringLiteral("/")));
        QVERIFY(root.readable);
        QStringList folders{QStringLiteral("plugins"), QStringLiteral("world")};
        QStringList files{QStringLiteral("server.properties")};
        if (m_links) {
            // Only world-link leads to a folder inside, so it alone counts as a folder; etc and
            // outside lead out and settings leads to a file, so all three are listed as files.
            folders << QStringLiteral("world-link");
            files << QStringLiteral("etc") << QStringLiteral("outside") << QStringLiteral("settings");
            files.sort();
        }
        QCOMPARE(names(root, EntryKind::Folder), folders);
        QCOMPARE(names(root, EntryKind::File), files);
        // The listing's own counters must match the entries of each kind.
        QCOMPARE(root.folders, folders.size());
        QCOMPARE(root.files, files.size());
        // Every folder comes before every file, so the first root.folders entries are folders and
        // the rest files.
        for (int i = 0; i < root.entries.size(); ++i)
            QCOMPARE(root.entries[i].kind, i < root.folders ? EntryKind::Folder : EntryKind::File);
    }

    void resolvesOnlyFoldersInside_data()
    {
        QTest::addColumn<QString>("browserPath");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("root") << QStringLiteral("/") << true << false;
        QTest::newRow("sub-folder") << QStringLiteral("/world/region/") << true << false;
        QTest::newRow("link inside") << QStringLiteral("/world-link/") << true << true;
        // Paths that climb above the server folder are refused, even by going down and back up
        // first.
        QTest::newRow("parent") << QStringLiteral("/../") << false << false;
        QTest::newRow("parent by a detour") << QStringLiteral("/world/../../") << false << false;
        QTest::newRow("link to a system folder") << QStringLiteral("/etc/") << false << true;
        QTest::newRow("link outside") << QStringLiteral("/outside/") << false << true;
        // A folder that does not exist also resolves to nothing.
        QTest::newRow("missing") << QStringLiteral("/gone/") << false << false;
    }
    void resolvesOnlyFoldersInside()
    {
        QFETCH(QString, browserPath);
        QFETCH(bool, inside);
        QFETCH(bool, throughLink);
        // Rows that go through a link are skipped when the links could not be made.
        if (throughLink && !m_links)
            NO_LINKS_HERE();
        // An empty result means refused, and listing that result must report it unreadable.
        QCOMPARE(!serverfolder::resolveFolder(browserPath).isEmpty(), inside);
        QCOMPARE(serverfolder::list(serverfolder::resolveFolder(browserPath)).readable, inside);
    }

    void hostileNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        // Names with a path separator of either kind, "." and "..", a leading slash and the empty
        // name are all refused.
        for (const char* name : {"../x", "a/b", "..", ".", "a\\b", "/etc", ""})
            QTest::newRow(name) << QString::fromUtf8(name) << true;
        // A name that only starts with dots, non-ASCII letters and spaces are allowed.
        for (const char* name : {"a.txt", "..a", "配置.yml", "a b"})
            QTest::newRow(name) << QString::fromUtf8(name) << false;
    }
    void hostileNamesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        // nameRefusal() gives an empty string for an allowed name and a reason text for a refused
        // one.
        QCOMPARE(!serverfolder::nameRefusal(name).isEmpty(), refused);
    }

    // Every operation reports what happened; none reaches outside, none replaces an entry.
    void operationsReportTheirResult()
    {
        const QString root = serverfolder::resolveFolder(QStringLiteral("/"));
        // Makes a zero-byte file.
        QVERIFY(serverfolder::createEmptyFile(root + QStringLiteral("/a.txt")));
        QCOMPARE(QFileInfo(server(QStringLiteral("a.txt"))).size(), 0);
        writeRaw(server(QStringLiteral("a.txt")), "data");
        // Creating over an existing file or folder fails, and the file keeps its 4 bytes.
        QVERIFY(!serverfolder::createEmptyFile(root + QStringLiteral("/a.txt")));
        QVERIFY(!serverfolder::createEmptyFile(root + QStringLiteral("/world")));
        QCOMPARE(QFile(server(QStringLiteral("a.txt"))).size(), 4);
        QVERIFY(serverfolder::createFolder(root + QStringLiteral("/new")));
        // Creating a folder that already exists also fails.
        QVERIFY(!serverfolder::createFolder(root + QStringLiteral("/new")));

        // Each duplicate check sees its own kind only; a folder that is gone has no entries at all.
        QVERIFY(serverfolder::hasEntry(root, QStringLiteral("new"), EntryKind::Folder));
        QVERIFY(!serverfolder::hasEntry(root, QStringLiteral("new"), EntryKind::File));
        // An empty folder path, as resolveFolder() gives for a refused path, finds no entry.
        QVERIFY(!serverfolder::hasEntry(QString(), QStringLiteral("etc"), EntryKind::Folder));
        // A rename onto an existing entry of either kind is refused.
        QVERIFY(!serverfolder::renameEntry(root + QStringLiteral("/a.txt"), root + QStringLiteral("/new")));
        QVERIFY(!serverfolder::renameEntry(root + QStringLiteral("/new"), root + QStringLiteral("/plugins")));
        QVERIFY(serverfolder::renameEntry(root + QStringLiteral("/a.txt"), root + QStringLiteral("/b.txt")));
        QVERIFY(!serverfolder::renameEntry(root + QStringLiteral("/missing"), root + QStringLiteral("/c")));
        // Nothing is created or moved through a link that leads out.
        QVERIFY(!serverfolder::createEmptyFile(root + QStringLiteral("/outside/x")));
        QVERIFY(
            !serverfolder::renameEntry(root + QStringLiteral("/b.txt"), root + QStringLiteral("/etc/b.txt")));
        QVERIFY(QFileInfo::exists(server(QStringLiteral("b.txt"))));

        // removeFile() removes files only: it refuses a folder, a file already gone and a file
        // reached through an outward link.
        QVERIFY(!serverfolder::removeFile(root + QStringLiteral("/world")));
        QVERIFY(serverfolder::removeFile(root + QStringLiteral("/b.txt")));
        QVERIFY(!serverfolder::removeFile(root + QStringLiteral("/b.txt")));
        QVERIFY(!serverfolder::removeFile(root + QStringLiteral("/outside/secret.txt")));
        QVERIFY(QFileInfo::exists(m_outside->filePath(QStringLiteral("secret.txt"))));
    }

    // A folder tree goes with everything in it, but a link inside it goes as a link.
    void removingAFolderNeverFollowsALinkOut()
    {
        if (!m_links)
            NO_LINKS_HERE();
        // Adds a link out of the server folder deep inside the tree about to be removed.
        LINK_OR_SKIP(m_outside->path(), server(QStringLiteral("world/region/escape")));
        const QString root = serverfolder::resolveFolder(QStringLiteral("/"));
        // The whole world tree goes, but the escape link is removed as a link, so secret.txt
        // outside stays.
        QVERIFY(serverfolder::removeFolderTree(root + QStringLiteral("/world")));
        QVERIFY(!QFileInfo::exists(server(QStringLiteral("world"))));
        QVERIFY(QFileInfo::exists(m_outside->filePath(QStringLiteral("secret.txt"))));
        // A link named as a folder goes itself; what it points at stays.
        QVERIFY(serverfolder::removeFolderTree(root + QStringLiteral("/outside")));
        QVERIFY(!QFileInfo(server(QStringLiteral("outside"))).isSymLink());
        QVERIFY(QFileInfo::exists(m_outside->filePath(QStringLiteral("secret.txt"))));
        // A path above the server folder and a missing folder both fail, and the root's own files
        // remain.
        QVERIFY(!serverfolder::removeFolderTree(root + QStringLiteral("/..")));
        QVERIFY(!serverfolder::removeFolderTree(root + QStringLiteral("/missing")));
        QVERIFY(QFileInfo::exists(server(QStringLiteral("server.properties"))));
    }

    void parentPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        // The root is its own parent; parents keep the trailing slash.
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

// Runs the tests without a GUI application object, since none of them needs widgets.
QTEST_GUILESS_MAIN(ServerFolderTest)
#include "ServerFolder_test.moc"
