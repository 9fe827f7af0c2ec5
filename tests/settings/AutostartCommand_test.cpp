/*
 * Checks that settings::autostartCommand picks the program and arguments that reopen the same run
 * directory, and that settings::userDataFolder follows XDG_DATA_HOME. Each layout row is built as
 * files under a QTemporaryDir. inRoot resolves both inputs and expectations there, so the
 * comparisons are between absolute paths. The environment test sets HOME and XDG_DATA_HOME, reads
 * the folder and restores both variables before comparing.
 */
#include "core/TestFiles.h"
#include "settings/AutostartCommand.h"

#include <QTemporaryDir>
#include <QTest>

// Layouts are built in a temporary folder: an installed program (lib/velk-manager/velk) with or
// without its starter (bin/velk-manager), and a build tree.
class AutostartCommandTest : public QObject {
    Q_OBJECT

private slots:
    // When the run directory is the data folder, an installed program is expected to start through
    // its starter with no arguments. Any other run directory adds --run-dir. Without the starter,
    // the program itself is expected, and the data folder is passed explicitly.
    void commandOpensTheSameRunDirectory_data()
    {
        QTest::addColumn<QString>("program"); // relative to the temporary folder
        QTest::addColumn<bool>("starterInstalled");
        QTest::addColumn<QString>("runDir"); // relative; "DATA" is the user's data folder
        QTest::addColumn<QString>("expectedProgram");
        QTest::addColumn<QStringList>("expectedArguments");

        const QString installed = QStringLiteral("usr/lib/velk-manager/velk");
        const QString starter = QStringLiteral("usr/bin/velk-manager");
        const QStringList runDirOther = {QStringLiteral("--run-dir"), QStringLiteral("other")};
        QTest::newRow("installed, on the data folder")
            << installed << true << QStringLiteral("DATA") << starter << QStringList();
        QTest::newRow("installed, another run directory")
            << installed << true << QStringLiteral("other") << starter << runDirOther;
        QTest::newRow("installed layout without its starter")
            << installed << false << QStringLiteral("DATA") << installed
            << QStringList{QStringLiteral("--run-dir"), QStringLiteral("DATA")};
        // A build tree run from its own bin folder needs no arguments.
        QTest::newRow("build tree, its own folder")
            << QStringLiteral("build/bin/velk") << false << QStringLiteral("build/bin")
            << QStringLiteral("build/bin/velk") << QStringList();
        QTest::newRow("build tree, --run-dir")
            << QStringLiteral("build/bin/velk") << false << QStringLiteral("other")
            << QStringLiteral("build/bin/velk") << runDirOther;
    }

    void commandOpensTheSameRunDirectory()
    {
        QFETCH(QString, program);
        QFETCH(bool, starterInstalled);
        QFETCH(QString, runDir);
        QFETCH(QString, expectedProgram);
        QFETCH(QStringList, expectedArguments);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString dataFolder = root.filePath(QStringLiteral("home/.local/share/velk-manager"));
        // Maps "DATA" to dataFolder and any other relative path into the temporary folder, so
        // "other" becomes root/other.
        const auto inRoot = [&](const QString& relative) {
            return relative == QStringLiteral("DATA") ? dataFolder : root.filePath(relative);
        };
        writeRaw(inRoot(program), "#!/bin/sh\n");
        const QString starter = root.filePath(QStringLiteral("usr/bin/velk-manager"));
        // Only the starter gets the owner's execute bit; rows without it leave no starter file at
        // all.
        if (starterInstalled) {
            writeRaw(starter, "#!/bin/sh\n");
            QVERIFY(QFile::setPermissions(starter, QFile::permissions(starter) | QFile::ExeOwner));
        }
        QStringList expected;
        // Arguments beginning with '-' are flags and stay as written; every other argument is a
        // path and goes through inRoot.
        for (const QString& argument : expectedArguments)
            expected.append(argument.startsWith(QLatin1Char('-')) ? argument : inRoot(argument));

        const settings::AutostartCommand command =
            settings::autostartCommand(inRoot(program), inRoot(runDir), dataFolder);
        QCOMPARE(command.program, inRoot(expectedProgram));
        QCOMPARE(command.arguments, expected);
    }

    void dataFolderFollowsXdgDataHome_data()
    {
        QTest::addColumn<QByteArray>("xdgDataHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unset") << QByteArray() << QStringLiteral("/home/op/.local/share/velk-manager");
        QTest::newRow("absolute") << QByteArray("/data/op") << QStringLiteral("/data/op/velk-manager");
        // A relative value is expected to fall back to HOME/.local/share, the same as the unset
        // row.
        QTest::newRow("relative, which XDG says to ignore")
            << QByteArray("share") << QStringLiteral("/home/op/.local/share/velk-manager");
    }

    void dataFolderFollowsXdgDataHome()
    {
        QFETCH(QByteArray, xdgDataHome);
        QFETCH(QString, expected);
        // Both variables are saved and restored before QCOMPARE, because a failed comparison
        // returns from the test and would otherwise leave them changed for later tests.
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", "/home/op");
        // An empty column value means the variable is unset for this row.
        if (xdgDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdgDataHome);
        const QString folder = settings::userDataFolder();
        qputenv("HOME", savedHome);
        // qgetenv gives a default-constructed, null array for an unset variable, so isNull tells
        // unset apart from set-but-empty when restoring.
        if (savedDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome);
        QCOMPARE(folder, expected);
    }
};

QTEST_GUILESS_MAIN(AutostartCommandTest)
#include "AutostartCommand_test.moc"
