/*
 * Runs the packaged starter script as a child process from a temporary prefix. Beside it in that
 * prefix sits a small shell script that writes each argument it receives, one per line, to the
 * file named by ARGUMENTS_FILE. initTestCase builds the prefix once. Each test then calls
 * runStarter with a chosen HOME, XDG_DATA_HOME and DISPLAY, and checks four things: the exit code,
 * standard error, the data folder on disk and the arguments the program was handed. The tests
 * share m_root, so fixtures made by one data row stay in place for later rows and tests.
 */
#include "core/TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The installed starter (bin/velk-manager), run from a temporary prefix beside a stand-in program
// that writes down the arguments it was given.
class StarterTest : public QObject {
    Q_OBJECT

private:
    // Outcome of one run. exitCode stays -1 when the process timed out or did not exit normally,
    // so a comparison against 0 or 1 fails rather than passing on a default.
    struct Run {
        int exitCode = -1;
        QString errors;
        QStringList programArguments; // empty when the program did not run
    };

    // Shared prefix for every test: usr/bin, usr/lib, the argument record and all the home folders
    // live under it.
    QTemporaryDir m_root;

    QString starter() const { return m_root.filePath(QStringLiteral("usr/bin/velk-manager")); }
    // The recording script overwrites this file on each run, so it holds only the latest argument
    // list.
    QString argumentsFile() const { return m_root.filePath(QStringLiteral("arguments")); }

    // An empty xdgDataHome or display means the variable is removed, not set to an empty value.
    // WAYLAND_DISPLAY is always removed, so only the display argument decides whether a display is
    // present.
    Run runStarter(const QStringList& arguments, const QString& home, const QString& xdgDataHome = {},
                   const QString& display = {})
    {
        // Without this, arguments from an earlier run would be read back as this run's whenever
        // the program did not run this time.
        QFile::remove(argumentsFile());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (display.isEmpty())
            environment.remove(QStringLiteral("DISPLAY"));
        else
            environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("ARGUMENTS_FILE"), argumentsFile());
        if (xdgDataHome.isEmpty())
            environment.remove(QStringLiteral("XDG_DATA_HOME"));
        else
            environment.insert(QStringLiteral("XDG_DATA_HOME"), xdgDataHome);
        process.setProcessEnvironment(environment);
        process.start(starter(), arguments);
        Run run;
        // Waits at most 30 seconds. A timeout or crash returns the default Run, with exitCode -1
        // and no arguments.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = process.exitCode();
        run.errors = QString::fromUtf8(process.readAllStandardError());
        QFile written(argumentsFile());
        // The file exists only if the program ran. SkipEmptyParts drops the empty piece after the
        // final newline, e.g. "a\nb\n" gives {a, b}.
        if (written.open(QIODevice::ReadOnly))
            run.programArguments =
                QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run;
    }

private slots:
    // Installs the starter from the source tree and writes the recording script under usr/lib.
    // Both then get the owner-execute bit so QProcess can start them.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QDir().mkpath(m_root.filePath(QStringLiteral("usr/bin")));
        QVERIFY(QFile::copy(QStringLiteral(VELK_SOURCE_DIR "/../packaging/linux/velk-manager"), starter()));
        // printf repeats its format for each argument, so every argument lands on its own line, in
        // order.
        writeRaw(m_root.filePath(QStringLiteral("usr/lib/velk-manager/velk")),
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$ARGUMENTS_FILE\"\n");
        for (const QString& file : {starter(), m_root.filePath(QStringLiteral("usr/lib/velk-manager/velk"))})
            QVERIFY(QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner));
    }

    void firstStartMakesTheDataFolder_data()
    {
        // An empty value leaves XDG_DATA_HOME unset, so the starter falls back to
        // HOME/.local/share.
        QTest::addColumn<QString>("xdgDataHome"); // relative to the temporary folder
        QTest::addColumn<QString>("dataFolder");
        QTest::newRow("default") << QString() << QStringLiteral("home/.local/share/velk-manager");
        QTest::newRow("XDG_DATA_HOME") << QStringLiteral("xdg") << QStringLiteral("xdg/velk-manager");
    }

    void firstStartMakesTheDataFolder()
    {
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, dataFolder);
        const QString data = m_root.filePath(dataFolder);
        // HOME is m_root/home in both rows. In the XDG_DATA_HOME row the variable is m_root/xdg,
        // so the expected data folder is m_root/xdg/velk-manager.
        const Run run = runStarter({QStringLiteral("--screenshot"), QStringLiteral("shot.png")},
                                   m_root.filePath(QStringLiteral("home")),
                                   xdgDataHome.isEmpty() ? QString() : m_root.filePath(xdgDataHome));
        QCOMPARE(run.exitCode, 0);
        // The starter must create download inside the data folder. It must also put --run-dir and
        // that folder ahead of the caller's own arguments.
        QVERIFY(QFileInfo(data + QStringLiteral("/download")).isDir());
        QCOMPARE(run.programArguments,
                 (QStringList{QStringLiteral("--run-dir"), data, QStringLiteral("--screenshot"),
                              QStringLiteral("shot.png")}));
    }

    // The folder cannot be made: HOME is a file, or "download" is a file (either stops root too,
    // whom permissions would not). On a display the program is run only to show its refusal box
    // for the missing folder; the starter still fails.
    void refusesWhenTheDataFolderCannotBeMade_data()
    {
        QTest::addColumn<QString>("home"); // relative to the temporary folder
        QTest::addColumn<QString>("display");
        QTest::newRow("HOME is a file") << QStringLiteral("home-is-a-file") << QString();
        QTest::newRow("download is a file") << QStringLiteral("blocked") << QString();
        QTest::newRow("on a display") << QStringLiteral("blocked") << QStringLiteral(":99");
    }

    void refusesWhenTheDataFolderCannotBeMade()
    {
        QFETCH(QString, home);
        QFETCH(QString, display);
        // Both fixtures are made once and reused by later rows. home-is-a-file is a plain file, so
        // nothing can be created under it. blocked gets a file named download where the starter
        // needs a folder.
        const QString fileHome = m_root.filePath(QStringLiteral("home-is-a-file"));
        if (!QFileInfo::exists(fileHome))
            writeRaw(fileHome, "x");
        const QString blocked = m_root.filePath(QStringLiteral("blocked/.local/share/velk-manager"));
        if (!QFileInfo::exists(blocked))
            writeRaw(blocked + QStringLiteral("/download"), "x");

        const QString homePath = m_root.filePath(home);
        // XDG_DATA_HOME is removed in these runs, so the data folder is always derived from HOME.
        const QString data = homePath + QStringLiteral("/.local/share/velk-manager");
        const Run run = runStarter({}, homePath, {}, display);
        // The refusal message must name the exact download path that could not be made.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("无法创建数据文件夹")), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(data + QStringLiteral("/download")), qPrintable(run.errors));
        // Without a display the program must not start at all. With one, it gets only --run-dir
        // and the data folder, while the starter still exits 1.
        const QStringList expected =
            display.isEmpty() ? QStringList() : QStringList{QStringLiteral("--run-dir"), data};
        QCOMPARE(run.programArguments, expected);
    }

    void helpVersionAndAGivenRunDirectoryMakeNoDataFolder()
    {
        // Kept outside the loop: if any of the three runs creates a folder, the final check
        // catches it.
        const QString home = m_root.filePath(QStringLiteral("untouched"));
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("--version")}, QStringList{QStringLiteral("--help")},
              QStringList{QStringLiteral("--run-dir"), QStringLiteral("/srv/mc")}}) {
            const Run run = runStarter(arguments, home);
            QCOMPARE(run.exitCode, 0);
            // These arguments reach the program unchanged, with no --run-dir added.
            QCOMPARE(run.programArguments, arguments);
        }
        QVERIFY(!QFileInfo::exists(home));
    }
};

QTEST_GUILESS_MAIN(StarterTest)
#include "Starter_test.moc"
