/*
 * Runs the Windows implementations of ChildProcess, port lookup, code-page conversion, atomic file
 * writes, file transfer, autostart shortcuts and host figures in one temporary folder.
 * initTestCase also sets that folder as the run-directory override. The child-process cases drive
 * a demo console program through its pipes with readAll, which loops readOutput until the output
 * ends or a marker text appears. Slots share m_dir and run in declared order, so a later case may
 * rely on folders an earlier one left behind.
 */
#include "platform/AtomicFile.h"
#include "platform/Autostart.h"
#include "platform/ChildProcess.h"
#include "platform/CodePage.h"
#include "platform/FileTransfer.h"
#include "platform/PortOwner.h"
#include "platform/RunDirectory.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

// The Windows forms of the platform operations, against the real system (Wine in CI): processes
// with their pipes, the TCP table, the code pages, file replacement, the Startup shortcut and the
// host figures.
class WindowsPlatformTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Wine (the CI stage) lacks a few things of Windows; the cases say which.
    static bool underWine()
    {
        // Only Wine's ntdll exports wine_get_version, so on Windows GetProcAddress returns null
        // here. ntdll is loaded in every Windows process, so the module handle is valid.
        return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    }

    // Everything the child writes until its output ends (or `untilText` shows up).
    static QByteArray readAll(ChildProcess& child, const QByteArray& untilText = {})
    {
        QByteArray out;
        char buffer[4096];
        // At most 2000 reads of up to 10 s each, so a child that never stops writing cannot hang
        // the test forever. Data is appended, Woken just loops again, and any other status
        // (timeout, end, error) stops the loop.
        for (int rounds = 0; rounds < 2000; ++rounds) {
            qsizetype got = 0;
            const ChildProcess::ReadStatus status = child.readOutput(buffer, sizeof buffer, 10000, &got);
            if (status == ChildProcess::ReadStatus::Data)
                out.append(buffer, got);
            else if (status != ChildProcess::ReadStatus::Woken)
                break;
            // The marker is searched in everything gathered so far, so it is still found when it
            // is split across two reads. Output that arrived after the marker in the same chunk
            // stays in the result.
            if (!untilText.isEmpty() && out.contains(untilText))
                break;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set once before any case runs, so every case sees the same folder.
        rundir::setOverride(m_dir.path());
    }

    void consoleProgramRunsOnPipesAndStopsOnCommand()
    {
        QFile eula(m_dir.filePath(QStringLiteral("eula.txt")));
        QVERIFY(eula.open(QIODevice::WriteOnly));
        // The file is written into the child's working folder before the spawn.
        eula.write("eula=true\r\n");
        eula.close();
        ChildProcess::SpawnError error;
        // The second argument holds a space, a double quote and a trailing backslash, the
        // characters Windows command-line quoting has to handle.
        auto child = ChildProcess::spawn(QStringLiteral(VELK_DEMO_CONSOLE),
                                         {QStringLiteral("-Xmx256M"), QStringLiteral("带空格 的\"参数\\")},
                                         m_dir.path(), &error);
        QVERIFY2(child, qPrintable(error.message));
        QVERIFY(processExists(child->pid()));
        QVERIFY(readAll(*child, "Done (").contains("For help, type"));
        QVERIFY(child->writeInput("say 你好\r\n", 5000));
        // The echoed text is matched as raw bytes, since readOutput returns bytes and does not
        // decode them.
        QVERIFY(readAll(*child, "[Server]").contains("[Server] \xe4\xbd\xa0\xe5\xa5\xbd"));
        QVERIFY(child->writeInput("stop\r\n", 5000));
        const QByteArray farewell = readAll(*child);
        QVERIFY2(farewell.contains("Saving worlds"), farewell.constData());
        // Output is read until it ends, then waitForEnd and collect report exit code 0. After the
        // exit the input pipe reports closed and further writes fail.
        QVERIFY(child->waitForEnd());
        QCOMPARE(child->collect(), 0);
        QVERIFY(child->inputClosed());
        QVERIFY(!child->writeInput("list\r\n", 1000));
    }

    void readIsWokenAndTimesOut()
    {
        auto child = ChildProcess::spawn(QStringLiteral(VELK_DEMO_CONSOLE), {}, m_dir.path());
        QVERIFY(child);
        readAll(*child, "Done (");
        char buffer[64];
        qsizetype got = 0;
        // Once the startup banner has been read the demo is idle, so a 50 ms read times out.
        // wakeReader then makes the next read return Woken at once instead of waiting 5 s.
        QCOMPARE(child->readOutput(buffer, sizeof buffer, 50, &got), ChildProcess::ReadStatus::Timeout);
        child->wakeReader();
        QCOMPARE(child->readOutput(buffer, sizeof buffer, 5000, &got), ChildProcess::ReadStatus::Woken);
        QVERIFY(killProcess(child->pid()));
        QVERIFY(child->waitForEnd());
        // A killed child reports 137, the code a POSIX shell gives for SIGKILL (128 + 9). Nothing
        // is left to read after that.
        QCOMPARE(child->collect(), 137);
        QCOMPARE(readAll(*child), QByteArray());
        QVERIFY(!processExists(child->pid()));
        // Pid 0 and the test's own pid are both refused.
        QVERIFY(!killProcess(0));
        QVERIFY(!killProcess(qint64(::GetCurrentProcessId())));
    }

    void missingProgramIsASpawnError()
    {
        ChildProcess::SpawnError error;
        // With no arguments and no working folder, the spawn fails on the missing program and
        // reports Windows' ERROR_FILE_NOT_FOUND along with a message.
        QVERIFY(!ChildProcess::spawn(m_dir.filePath(QStringLiteral("没有.exe")), {}, {}, &error));
        QCOMPARE(error.code, int(ERROR_FILE_NOT_FOUND));
        QVERIFY(!error.message.isEmpty());
    }

    void portOwnerComesFromTheTcpTable()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // With Continue, QEXPECT_FAIL marks only the next comparison as expected to fail and lets
        // the case go on.
        if (underWine())
            QEXPECT_FAIL("", "Wine 8 lists the listening port but names no owning process", Continue);
        QCOMPARE(findPortOwner(server.serverPort()), qint64(QCoreApplication::applicationPid()));
        // The port is saved before close, because QTcpServer::serverPort returns 0 once the server
        // stops listening.
        const quint16 port = server.serverPort();
        server.close();
        QCOMPARE(findPortOwner(port), qint64(0));
    }

    void codePagesRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("gbk");
        QTest::newRow("ascii") << QStringLiteral("eula=true") << QByteArray("eula=true");
        QTest::newRow("chinese") << QStringLiteral("开服") << QByteArray("\xbf\xaa\xb7\xfe");
        // An empty GBK column means the text has no GBK form, so only the extended and GB18030
        // round trips are checked for this row.
        QTest::newRow("hangul and emoji") << QStringLiteral("자바🎮") << QByteArray();
    }
    void codePagesRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, gbk);
        if (!gbk.isEmpty()) {
            QCOMPARE(codepage::toGbk(text), gbk);
            QCOMPARE(codepage::fromGbk(gbk), text);
        }
        // The skip comes after the plain GBK checks, so those still run where code page 54936 is
        // missing.
        if (!::IsValidCodePage(54936))
            QSKIP("this system has no code page 54936 (GB18030); Wine 8 lacks it, every Windows has it");
        bool lossless = false;
        // lossless is set through the pointer and tells whether every character survived the
        // conversion.
        const QByteArray extended = codepage::toGbkExtended(text, &lossless);
        QVERIFY(lossless);
        QCOMPARE(codepage::fromGbkExtended(extended), text);
        QString back;
        QVERIFY(codepage::fromGb18030(codepage::toGb18030(text), &back));
        QCOMPARE(back, text);
    }
    void malformedGbkReadsAsReplacement()
    {
        QCOMPARE(codepage::fromGbk(QByteArray("a\xff"
                                              "b")),
                 QStringLiteral("a\uFFFDb"));
        // A lone byte in the middle becomes U+FFFD, while a dangling byte at the very end is
        // dropped.
        QCOMPARE(codepage::fromGbk(QByteArray("ab\xbf")), QStringLiteral("ab"));
        QString out;
        // These bytes are refused, so the call returns false instead of producing text.
        QVERIFY(!codepage::fromGb18030(QByteArray("\x81\x30"), &out));
    }

    void filesAreReplacedWhole()
    {
        const QString file = m_dir.filePath(QStringLiteral("设置.ini"));
        QVERIFY(writeFileAtomically(file, "one"));
        // The second write replaces an existing file rather than creating a new one.
        QVERIFY(writeFileAtomically(file, "two"));
        QCOMPARE(readWholeFile(file), QByteArray("two"));
        // The separator goes between the old content and the appended text: "two" + "\r\n" +
        // "three".
        QVERIFY(appendToFile(file, "three", "\r\n"));
        QCOMPARE(readWholeFile(file), QByteArray("two\r\nthree"));
        QCOMPARE(readFile(m_dir.filePath(QStringLiteral("none"))).status, ReadStatus::Missing);
        // The file holds 10 bytes, so a limit of 3 gives TooLarge instead of truncated content.
        QCOMPARE(readFile(file, 3).status, ReadStatus::TooLarge);
        // A read-only file is its owner's to keep.
        QVERIFY(::SetFileAttributesW(QDir::toNativeSeparators(file).toStdWString().c_str(),
                                     FILE_ATTRIBUTE_READONLY));
        // Writing over a read-only file must fail and leave its content unchanged.
        QVERIFY(!writeFileAtomically(file, "four"));
        QCOMPARE(readWholeFile(file), QByteArray("two\r\nthree"));
        ::SetFileAttributesW(QDir::toNativeSeparators(file).toStdWString().c_str(), FILE_ATTRIBUTE_NORMAL);
        // A directory path cannot be replaced by a file.
        QVERIFY(!writeFileAtomically(m_dir.path(), "folder"));
        QVERIFY(makeFolders(m_dir.filePath(QStringLiteral("a/b/c"))));
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("a/b/c"))).isDir());
        // No temporary files may remain, from either the successful or the failed writes above.
        const QStringList left =
            QDir(m_dir.path()).entryList(QStringList{QStringLiteral(".*new-*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }

    void filesMoveAndCopyWithoutClobbering()
    {
        const QString from = m_dir.filePath(QStringLiteral("from.txt"));
        const QString to = m_dir.filePath(QStringLiteral("a/to.txt"));
        QVERIFY(writeFileAtomically(from, "moved"));
        // Folder "a" already exists, left by the previous case's makeFolders, since both cases
        // share m_dir.
        QVERIFY(filetransfer::copyNewFile(from, to));
        // copyNewFile refuses a target that already exists.
        QVERIFY(!filetransfer::copyNewFile(from, to));
        QVERIFY(writeFileAtomically(from, "newer"));
        // moveFile replaces the existing target and removes the source.
        QVERIFY(filetransfer::moveFile(from, to));
        QVERIFY(!QFileInfo::exists(from));
        QCOMPARE(readWholeFile(to), QByteArray("newer"));
        QVERIFY(writeFileAtomically(from, "kept"));
        // renameWithoutReplacing refuses an existing target and leaves that target's content
        // intact.
        QVERIFY(!filetransfer::renameWithoutReplacing(from, to));
        QCOMPARE(readWholeFile(to), QByteArray("newer"));
        QVERIFY(filetransfer::renameWithoutReplacing(from, m_dir.filePath(QStringLiteral("renamed.txt"))));
    }

    void startupShortcutComesAndGoes()
    {
        const QString entry = QStringLiteral("VelkManagerTest");
        // The entry path is the entry name plus ".lnk", written with forward slashes.
        QVERIFY(autostart::entryPath(entry).endsWith(QStringLiteral("/VelkManagerTest.lnk")));
        // A target program that does not exist is refused.
        QVERIFY(!autostart::registerEntry(entry, m_dir.filePath(QStringLiteral("missing.exe"))));
        QVERIFY(autostart::registerEntry(entry, QCoreApplication::applicationFilePath(),
                                         {QStringLiteral("a b")}));
        QVERIFY(QFileInfo::exists(autostart::entryPath(entry)));
        QVERIFY(autostart::removeEntry(entry));
        QVERIFY(!QFileInfo::exists(autostart::entryPath(entry)));
        // execLine turns the slashes into backslashes, quotes a path that contains a space, and
        // escapes an inner quote with a backslash inside quotes.
        QCOMPARE(autostart::execLine(QStringLiteral("C:/a b/velk.exe"), {QStringLiteral("x\"y")}),
                 QStringLiteral("\"C:\\a b\\velk.exe\" \"x\\\"y\""));
    }

    void hostFiguresAndFolders()
    {
        QVERIFY(sysinfo::totalMemoryMb() > 0);
        QVERIFY(sysinfo::freeMemoryMb() > 0);
        // On Windows these return text shaped like the Linux proc files. The caller's own stat
        // line shows state R because the process is running while it asks.
        QVERIFY(sysinfo::systemCpuTimesLine().startsWith("cpu  "));
        const QByteArray stat = sysinfo::processStatText(QCoreApplication::applicationPid());
        QVERIFY(stat.contains(") R "));
        QVERIFY(sysinfo::processStatusText(QCoreApplication::applicationPid()).startsWith("VmRSS:"));
        QVERIFY(sysinfo::is64BitSystem());
        // The test's own Windows executable is expected to report 64.
        QCOMPARE(sysinfo::elfClass(QCoreApplication::applicationFilePath()), 64);
        QVERIFY(QFileInfo(shell::desktopFolder()).isDir());
        // QFileInfo equality compares the two paths, so programFile must name the running test
        // binary.
        QCOMPARE(QFileInfo(rundir::programFile()), QFileInfo(QCoreApplication::applicationFilePath()));
    }
};

QTEST_GUILESS_MAIN(WindowsPlatformTest)
#include "WindowsPlatform_test.moc"
