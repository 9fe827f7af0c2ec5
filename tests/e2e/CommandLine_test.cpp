#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The options that only ask about the program are answered on a machine without any display: no
// DISPLAY, no WAYLAND_DISPLAY and no platform override, where building the window would abort.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        // The version is the one the build declares (project() in CMakeLists.txt).
        // Windows ends a console line with CRLF.
        const QString version = QStringLiteral("^VelkManager \\d+\\.\\d+(\\.\\d+)?\r?\n$");
        QTest::newRow("--version") << QStringLiteral("--version") << version;
        QTest::newRow("-v") << QStringLiteral("-v") << version;
        QTest::newRow("--help") << QStringLiteral("--help") << QStringLiteral("--run-dir <DIR>");
        QTest::newRow("-h after another option")
            << QStringLiteral("-h") << QStringLiteral("--screenshot <FILE>");
    }

    void answersWithoutADisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess launcher;
        launcher.setProcessEnvironment(environment);
        QStringList arguments{option};
        if (option == QStringLiteral("-h"))
            arguments.prepend(QStringLiteral("--quit-when-shown"));
        launcher.start(QStringLiteral(VELK_LAUNCHER_BINARY), arguments);
        QVERIFY(launcher.waitForFinished(30000));
        const QString output = QString::fromUtf8(launcher.readAllStandardOutput());
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
        if (expected.startsWith(QLatin1Char('^')))
            QVERIFY2(QRegularExpression(expected).match(output).hasMatch(), qPrintable(output));
        else
            QVERIFY2(output.contains(expected), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLine_test.moc"
