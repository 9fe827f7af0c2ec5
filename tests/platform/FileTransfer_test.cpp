/*
 * Tests moveFile, copyNewFile and renameWithoutReplacing inside a temporary run directory set with
 * rundir::setOverride, mostly aiming at panel/server/server-icon.png. m_run lives for the whole
 * run, but init wipes panel and desktop before each test. Cross-file-system cases use a
 * SmallFileSystem mount and skip when it cannot be made. The read-only case also remounts it with
 * mount(2). After each failure the tests check three things: the source is still present, the old
 * target is kept and the target folder holds nothing extra.
 */
#include "core/SmallFileSystem.h"
#include "core/TestFiles.h"
#include "platform/AtomicFile.h"
#include "platform/FileTransfer.h"
#include "platform/RunDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

// Moves and copies on real file systems: a rename within one, a verified copy across two (a tmpfs
// the test mounts), and the failures that must leave everything as it was.
class FileTransferTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_run;

    QString target() const { return m_run.filePath(QStringLiteral("panel/server/server-icon.png")); }
    // Everything in the target's folder, hidden files included: a failed move leaves nothing behind.
    QStringList targetFolder() const
    {
        // Sorted by name so list comparisons do not depend on directory order. System also lists
        // entries such as broken symlinks.
        return QDir(QFileInfo(target()).path())
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

private slots:
    void init()
    {
        rundir::setOverride(m_run.path());
        // Wiping both trees gives each test an empty target folder and no source left over from an
        // earlier test.
        QDir(m_run.filePath(QStringLiteral("panel"))).removeRecursively();
        QDir(m_run.filePath(QStringLiteral("desktop"))).removeRecursively();
        QVERIFY(QDir().mkpath(QFileInfo(target()).path()));
    }
    void cleanupTestCase() { rundir::setOverride({}); }

    void moveWithinOneFileSystemReplaces()
    {
        writeRaw(target(), "old icon");
        const QString chosen = m_run.filePath(QStringLiteral("desktop/new.png"));
        writeRaw(chosen, "new icon");
        // Within one file system the move replaces the old icon, the source is gone and no second
        // file appears.
        QVERIFY(filetransfer::moveFile(chosen, target()));
        QVERIFY(!QFileInfo::exists(chosen));
        QCOMPARE(readWholeFile(target()), QByteArray("new icon"));
        QCOMPARE(targetFolder(), QStringList{u"server-icon.png"_qs});
    }

    void moveAcrossFileSystemsCopiesThenRemoves()
    {
        // A 4 MiB mount is a different file system from m_run, so the move must copy and then
        // delete the source.
        SmallFileSystem fs(4 * 1024 * 1024);
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.error()));
        writeRaw(target(), "old icon");
        // 300 KiB, larger than one copy buffer, so a copy that stops after the first buffer would
        // not match.
        const QByteArray picture(300 * 1024, 'p'); // more than one copy buffer
        writeRaw(fs.filePath(QStringLiteral("new.png")), picture);
        QVERIFY(filetransfer::moveFile(fs.filePath(QStringLiteral("new.png")), target()));
        QVERIFY(!QFileInfo::exists(fs.filePath(QStringLiteral("new.png"))));
        QCOMPARE(readWholeFile(target()), picture);
        QCOMPARE(targetFolder(), QStringList{u"server-icon.png"_qs});
    }

    // The chosen file lies on a file system that cannot be changed: it cannot be removed, so the
    // move must not happen at all (no second copy, the old icon kept).
    void moveThatCannotRemoveTheSourceChangesNothing_data()
    {
        QTest::addColumn<bool>("iconBefore");
        QTest::newRow("replacing an icon") << true;
        QTest::newRow("no icon yet") << false;
    }
    void moveThatCannotRemoveTheSourceChangesNothing()
    {
        QFETCH(bool, iconBefore);
        SmallFileSystem fs;
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.error()));
        if (iconBefore)
            writeRaw(target(), "old icon");
        writeRaw(fs.filePath(QStringLiteral("new.png")), "new icon");
        // The remount happens after the source is written, so the source exists but can no longer
        // be deleted.
        QVERIFY(::mount("tmpfs", QFile::encodeName(fs.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                        nullptr) == 0);
        // The move must refuse before touching the target: the old icon stays, and with no icon
        // the folder stays empty.
        QVERIFY(!filetransfer::moveFile(fs.filePath(QStringLiteral("new.png")), target()));
        QCOMPARE(readWholeFile(fs.filePath(QStringLiteral("new.png"))), QByteArray("new icon"));
        if (iconBefore) {
            QCOMPARE(readWholeFile(target()), QByteArray("old icon"));
            QCOMPARE(targetFolder(), QStringList{u"server-icon.png"_qs});
        } else {
            QCOMPARE(targetFolder(), QStringList{});
        }
    }

    void failedMovesLeaveTheSource_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("missing source") << QStringLiteral("missing");
        QTest::newRow("source is a folder") << QStringLiteral("folder");
        QTest::newRow("target is a folder") << QStringLiteral("target folder");
        QTest::newRow("target folder links out of the run directory") << QStringLiteral("outward");
    }
    void failedMovesLeaveTheSource()
    {
        QFETCH(QString, failure);
        QTemporaryDir outside;
        QString chosen = m_run.filePath(QStringLiteral("desktop/new.png"));
        QString to = target();
        // The folder row makes the source a directory and the missing row writes nothing. Every
        // other row writes a regular source file.
        if (failure == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(chosen));
        else if (failure != QStringLiteral("missing"))
            writeRaw(chosen, "new icon");
        if (failure == QStringLiteral("target folder"))
            QVERIFY(QDir().mkpath(to));
        if (failure == QStringLiteral("outward")) {
            // panel/linked points into the outside folder, so the target's folder lies outside the
            // run directory.
            QVERIFY(QFile::link(outside.path(), m_run.filePath(QStringLiteral("panel/linked"))));
            to = m_run.filePath(QStringLiteral("panel/linked/server-icon.png"));
        }
        QVERIFY(!filetransfer::moveFile(chosen, to));
        // Every row whose source existed must still have it afterwards.
        if (failure != QStringLiteral("missing"))
            QVERIFY(QFileInfo::exists(chosen));
        // No row may create anything in the outside folder, the outward one included.
        QVERIFY(QDir(outside.path()).isEmpty());
    }

    void copyAndRenameNeverReplace()
    {
        const QString from = m_run.filePath(QStringLiteral("desktop/a.jar"));
        writeRaw(from, "new");
        const QString to = m_run.filePath(QStringLiteral("panel/server/a.jar"));
        // copyNewFile keeps the source and writes the target only when no file is there yet. The
        // second copy is refused and "new" stays.
        QVERIFY(filetransfer::copyNewFile(from, to));
        QCOMPARE(readWholeFile(to), QByteArray("new"));
        QCOMPARE(readWholeFile(from), QByteArray("new"));
        writeRaw(from, "newer");
        QVERIFY(!filetransfer::copyNewFile(from, to));
        QCOMPARE(readWholeFile(to), QByteArray("new"));

        const QString other = m_run.filePath(QStringLiteral("panel/server/b.jar"));
        writeRaw(other, "b");
        // A rename onto an existing name is refused. The same file can then be renamed to the free
        // name c.jar.
        QVERIFY(!filetransfer::renameWithoutReplacing(other, to));
        QCOMPARE(readWholeFile(to), QByteArray("new"));
        QVERIFY(filetransfer::renameWithoutReplacing(other,
                                                     m_run.filePath(QStringLiteral("panel/server/c.jar"))));
        QVERIFY(!QFileInfo::exists(other));
        // A folder as source is refused.
        QVERIFY(!filetransfer::copyNewFile(m_run.filePath(QStringLiteral("desktop")), other));
        // Only a.jar and c.jar remain: b.jar was moved away and no temporary files were left.
        QCOMPARE(QDir(m_run.filePath(QStringLiteral("panel/server"))).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"a.jar"_qs, u"c.jar"_qs}));
    }
};

QTEST_GUILESS_MAIN(FileTransferTest)
#include "FileTransfer_test.moc"
