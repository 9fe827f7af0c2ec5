/*
 * Checks FailureAnalyzer against saved server logs and hand-written lines. Each log is fed whole,
 * one character at a time, in 7- and 1000-character pieces, and with both LF and CRLF line ends,
 * and each pass must yield exactly one cause, one heading pair and the names taken from the log.
 * The helpers in the anonymous namespace load a fixture, run a feed-then-finish pass and flatten
 * the shown ConsoleLines to text, so the tests compare plain strings. Further slots cover message
 * colours, chat lines, reporting once per run until reset(), holding a message until its line
 * ends, huge input, and the prefix stripping of parseLogLine.
 */
#include "console/FailureAnalyzer.h"
#include "console/LogLine.h"

#include <QFile>
#include <QtTest>

namespace {

// Returns the fixture's contents decoded as UTF-8, or an empty string when the file cannot be
// opened; recognisesRealLogs treats an empty result as a failure, so a misnamed fixture cannot
// pass with no input.
QString fixture(const QString& name)
{
    QFile file(QStringLiteral(VELK_TEST_DATA_DIR "/failures/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Joins the texts and drops the colours, so a test can search or count fragments that span the
// separate heading and body lines.
QString textOf(const ConsoleLines& lines)
{
    QString text;
    for (const ConsoleLine& line : lines)
        text += line.text;
    return text;
}

// Feeds `log` in pieces of `pieceSize` characters (0: whole), then ends the output; returns every
// message shown.
QString analyse(FailureAnalyzer& analyzer, const QString& log, qsizetype pieceSize = 0)
{
    ConsoleLines shown;
    // Zero or a negative size means one feed() call with the whole log.
    if (pieceSize <= 0) {
        shown += analyzer.feed(log);
    } else {
        // With a piece size of 7 and a 20-character log, pieces start at 0, 7 and 14, and the last
        // is 6 characters long because mid() clamps at the end.
        for (qsizetype at = 0; at < log.size(); at += pieceSize)
            shown += analyzer.feed(log.mid(at, pieceSize));
    }
    // Whatever finish() returns is appended after the feeds, so a message produced only at the end
    // of the output still counts.
    shown += analyzer.finish();
    return textOf(shown);
}

// Turns causes into their display names, so a failure prints readable text and compares directly
// with the expected column.
QStringList names(const QList<FailureCause>& causes)
{
    QStringList list;
    for (FailureCause cause : causes)
        list.append(failureCauseName(cause));
    return list;
}

} // namespace

class FailureAnalyzerTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names a fixture, the single cause expected, substrings that must appear in the
    // shown text, and whether causeRestartCannotHelp() holds a value after the run.
    void recognisesRealLogs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("causes");
        QTest::addColumn<QStringList>("mentions"); // names taken from the log into the messages
        QTest::addColumn<bool>("restartCannotHelp");

        // Every row expects exactly one cause, so the lambda wraps it in a one-element list. The
        // file name also serves as the row tag, which keeps failures identifiable.
        const auto row = [](const char* file, const QString& cause, const QStringList& mentions, bool final) {
            QTest::newRow(file) << QString::fromLatin1(file) << QStringList{cause} << mentions << final;
        };
        row("java_too_old_paper.log", QStringLiteral("Java版本过低"),
            {QStringLiteral("Java 21"), QStringLiteral("Java 17")}, true);
        row("java_too_old_jvm8.log", QStringLiteral("Java版本过低"),
            {QStringLiteral("Java 11"), QStringLiteral("Java 8")}, true);
        row("java_too_new_forge.log", QStringLiteral("Java版本过高"), {QStringLiteral("Java 8")}, true);
        row("java_too_new_purpur.log", QStringLiteral("Java版本过高"),
            {QStringLiteral("Java 16"), QStringLiteral("Java 15")}, true);
        row("java_too_new_classfile.log", QStringLiteral("Java版本过高"), {QStringLiteral("Java 17")}, true);
        // An empty mentions list leaves only the cause and the heading counts to check.
        row("port_taken_paper.log", QStringLiteral("端口被占用"), {}, true);
        row("port_taken_2011.log", QStringLiteral("端口被占用"), {QStringLiteral("25566")}, true);
        row("port_server_ip_forge.log", QStringLiteral("端口被占用"), {QStringLiteral("server-ip")}, true);
        row("eula_vanilla_1_7.log", QStringLiteral("未同意EULA"), {QStringLiteral("eula.txt")}, true);
        row("eula_forge_1_7.log", QStringLiteral("未同意EULA"), {QStringLiteral("eula=true")}, true);
        row("memory_reserve_2g.log", QStringLiteral("内存不足"), {QStringLiteral("2048 MB")}, true);
        row("memory_reserve_client_vm.log", QStringLiteral("内存不足"), {QStringLiteral("1470 MB")}, true);
        row("jar_unable_to_access.log", QStringLiteral("核心文件损坏"), {QStringLiteral("server.jar")}, true);
        row("jar_unable_to_access_windows.log", QStringLiteral("核心文件损坏"),
            {QStringLiteral("forge-NONE-NONE.jar")}, true);
        // Up to the jar rows every row expects a value from causeRestartCannotHelp(); from the
        // plugin rows to the end none does.
        row("plugin_dependency_1_12.log", QStringLiteral("插件加载失败"),
            {QStringLiteral("Autorank-4.1.jar"), QStringLiteral("PluginLibrary")}, false);
        row("plugin_dependency_2012.log", QStringLiteral("插件加载失败"),
            {QStringLiteral("Dynmap-Towny.jar"), QStringLiteral("Towny")}, false);
        row("plugin_dependency_paper.log", QStringLiteral("插件加载失败"),
            {QStringLiteral("MobFarmManager_2.0.4.2.jar"), QStringLiteral("CMILib")}, false);
        row("plugin_dependency_2011.log", QStringLiteral("插件加载失败"),
            {QStringLiteral("Clans.jar"), QStringLiteral("SimpleClans")}, false);
        row("mods_forge_dependencies.log", QStringLiteral("模组加载失败"),
            {QStringLiteral("glitchcore"), QStringLiteral("47.3.0")}, false);
        row("mods_forge_missing.log", QStringLiteral("模组加载失败"),
            {QStringLiteral("chiselsandbits_tfc"), QStringLiteral("tfc")}, false);
        row("mods_fabric_missing.log", QStringLiteral("模组加载失败"),
            {QStringLiteral("Friends&Foes"), QStringLiteral("fabric")}, false);
        row("mods_forge_1_12.log", QStringLiteral("模组加载失败"),
            {QStringLiteral("iceandfire"), QStringLiteral("llibrary")}, false);
        // Mentions are plain substring matches, so 124,08 must appear with the comma exactly as
        // the log wrote it.
        row("watchdog_sponge.log", QStringLiteral("服务器无响应"), {QStringLiteral("124,08")}, false);
        row("watchdog_crash_report.log", QStringLiteral("服务器无响应"), {QStringLiteral("60.00")}, false);
        row("world_locked_paper.log", QStringLiteral("存档被占用"), {QStringLiteral("/root/Lobby/./world/")},
            false);
        row("world_locked_1_8.log", QStringLiteral("存档被占用"), {}, false);
        row("world_locked_warn.log", QStringLiteral("存档被占用"), {}, false);
        row("world_corrupt_sponge.log", QStringLiteral("存档损坏"),
            {QStringLiteral("DIM1/level.dat"), QStringLiteral("level.dat_old")}, false);
        row("world_corrupt_fabric.log", QStringLiteral("存档损坏"),
            {QStringLiteral("Test World 1.17.1/level.dat")}, false);
        row("crash_forge_serversync.log", QStringLiteral("服务器崩溃"), {}, false);
        row("crash_neoforge_ticking.log", QStringLiteral("服务器崩溃"), {}, false);
    }
    void recognisesRealLogs()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, causes);
        QFETCH(QStringList, mentions);
        QFETCH(bool, restartCannotHelp);
        const QString log = fixture(file);
        QVERIFY2(!log.isEmpty(), qPrintable(file));

        // Whole, in pieces that split lines and characters' neighbours, and with Windows line ends.
        for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(7), qsizetype(1000)}) {
            for (const bool crlf : {false, true}) {
                // A fresh analyzer for every pass, because a cause is shown only once per run and
                // a reused one would show nothing on the second pass.
                FailureAnalyzer analyzer;
                // QString(log) copies first because replace() changes the string in place; log
                // itself stays unchanged for the remaining passes.
                const QString input =
                    crlf ? QString(log).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) : log;
                const QString shown = analyse(analyzer, input, piece);
                // Comparing the whole list, not just checking containment, proves that no second
                // cause fired beside the expected one.
                QCOMPARE(names(analyzer.causesFound()), causes);
                // The shown text must begin with the heading followed directly by the cause name
                // and a full-width colon, so nothing may be shown before the analysis.
                QVERIFY2(
                    shown.startsWith(QStringLiteral("错误分析: ") + causes.first() + QStringLiteral("：")),
                    qPrintable(shown));
                // One of each heading across all pieces plus finish() shows that feeding in pieces
                // neither repeats the message nor splits it into two.
                QCOMPARE(shown.count(QStringLiteral("错误分析: ")), 1);
                QCOMPARE(shown.count(QStringLiteral("纠正错误: ")), 1);
                for (const QString& mention : mentions)
                    QVERIFY2(shown.contains(mention), qPrintable(mention + QStringLiteral(" / ") + shown));
                QCOMPARE(analyzer.causeRestartCannotHelp().has_value(), restartCannotHelp);
            }
        }
    }

    // feed() alone, without finish(), must return all four lines for this log. They alternate
    // problem-coloured headings and ordinary-coloured bodies, and the first body ends in CRLF so
    // that the second heading starts a new line.
    void messagesAreColouredLikeTheLauncherAnalysis()
    {
        FailureAnalyzer analyzer;
        const ConsoleLines lines = analyzer.feed(fixture(QStringLiteral("eula_vanilla_1_7.log")));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), (ConsoleLine{consolecolor::Problem, QStringLiteral("错误分析: ")}));
        QCOMPARE(lines.at(1).rgb, consolecolor::Ordinary);
        QVERIFY(lines.at(1).text.startsWith(QStringLiteral("未同意EULA：")));
        QVERIFY(lines.at(1).text.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(lines.at(2), (ConsoleLine{consolecolor::Problem, QStringLiteral("纠正错误: ")}));
        QCOMPARE(lines.at(3).rgb, consolecolor::Ordinary);
    }

    // A log whose chat lines quote failure texts must show nothing and record no cause.
    void chatNeverTriggers()
    {
        FailureAnalyzer analyzer;
        QCOMPARE(analyse(analyzer, fixture(QStringLiteral("chat_quotes_failures.log"))), QString());
        QVERIFY(analyzer.causesFound().isEmpty());
    }

    // The second pass over the same log shows nothing even though finish() ended the first, so
    // finish() keeps the causes already found; reset() clears them.
    void eachCauseOncePerRunAndAgainAfterReset()
    {
        FailureAnalyzer analyzer;
        const QString eula = fixture(QStringLiteral("eula_vanilla_1_7.log"));
        QVERIFY(!analyse(analyzer, eula).isEmpty());
        QCOMPARE(analyse(analyzer, eula), QString());
        analyzer.reset();
        QVERIFY(!analyse(analyzer, eula).isEmpty());
    }

    void messageWaitsForTheEndOfTheLineItCompletes()
    {
        FailureAnalyzer analyzer;
        // This chunk has no newline, so the line is not yet complete and nothing is shown.
        QVERIFY(analyzer.feed(QStringLiteral("Error: Unable to access jarfile ser")).isEmpty());
        // The line ends inside this chunk, which carries the start of the next line: the message
        // would split that line, so it waits.
        QVERIFY(analyzer.feed(QStringLiteral("ver.jar\nPress any")).isEmpty());
        // The message appears only once the following line is complete, and it still names the jar
        // from the earlier line.
        const QString shown = textOf(analyzer.feed(QStringLiteral(" key\n")));
        QVERIFY(shown.contains(QStringLiteral("server.jar")));
    }

    // The exception line and the saved-report line come in one feed. Exactly one message must
    // result, and it must include the report's path.
    void crashReportPathIsNamed()
    {
        FailureAnalyzer analyzer;
        const QString shown = analyse(
            analyzer,
            QStringLiteral("[03:08:04] [Server thread/ERROR] [minecraft/MinecraftServer]: Encountered an "
                           "unexpected exception\nnet.minecraft.ReportedException: Ticking block entity\n"
                           "[22:40:52 ERROR]: This crash report has been saved to: "
                           "/srv/mc/crash-reports/crash-2024-08-24_22.40.52-server.txt\n"));
        QVERIFY(shown.contains(QStringLiteral("crash-reports/crash-2024-08-24_22.40.52-server.txt")));
        QCOMPARE(shown.count(QStringLiteral("错误分析: ")), 1);
    }

    // Two million characters with no newline must show nothing, and finish() must show nothing
    // either. Afterwards the same analyzer is given control characters, stray brackets and empty
    // lines, and it must still show nothing.
    void garbageAndEndlessLinesStayBounded()
    {
        FailureAnalyzer analyzer;
        const QString endless(1'000'000, QLatin1Char('x'));
        QVERIFY(analyzer.feed(endless).isEmpty());
        QVERIFY(analyzer.feed(endless).isEmpty());
        QVERIFY(analyzer.finish().isEmpty());
        QVERIFY(analyse(analyzer, QStringLiteral("\x01\x02[[[]]]:::\n[\n]\n\n")).isEmpty());
    }

    // Each row pairs a raw line with the message that remains once the prefix is stripped, the
    // expected LogLevel, and whether isChat() calls the line chat.
    void logPrefixes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("chat");
        QTest::newRow("bukkit") << "[12:00:00 WARN]: **** FAILED"
                                << "**** FAILED" << int(LogLevel::Warning) << false;
        QTest::newRow("vanilla") << "[12:00:00] [Server thread/ERROR]: boom"
                                 << "boom" << int(LogLevel::Error) << false;
        QTest::newRow("2012") << "2012-12-09 12:31:50 [SEVERE] boom"
                              << "boom" << int(LogLevel::Error) << false;
        // A second bracketed logger name after the level is stripped together with the prefix.
        QTest::newRow("forge logger")
            << "[12:00:00] [main/ERROR] [net.minecraftforge.fml.loading.ModSorter/LOADING]: Missing"
            << "Missing" << int(LogLevel::Error) << false;
        QTest::newRow("forge 1.12") << "[12:00:00] [Server thread/WARN] [FML]: text"
                                    << "text" << int(LogLevel::Warning) << false;
        QTest::newRow("dated")
            << "[05Jan2021 12:00:00.123] [main/INFO] [cpw.mods.modlauncher.Launcher/MODLAUNCHER]: hi"
            << "hi" << int(LogLevel::Info) << false;
        // A line with no recognised prefix keeps its whole text as the message and gets
        // LogLevel::None.
        QTest::newRow("bare") << "Error: Unable to access jarfile x.jar"
                              << "Error: Unable to access jarfile x.jar" << int(LogLevel::None) << false;
        // Chat is recognised either from an angle-bracketed name at the start of the message or
        // from a chat thread named in the prefix.
        QTest::newRow("chat") << "[12:00:00 INFO]: <Steve> hi"
                              << "<Steve> hi" << int(LogLevel::Info) << true;
        QTest::newRow("chat thread") << "[12:00:00] [Async Chat Thread - #3/INFO]: Steve: hi"
                                     << "Steve: hi" << int(LogLevel::Info) << true;
        // A bracketed tag after the prefix belongs to the message and is not stripped as a second
        // prefix.
        QTest::newRow("plugin tag") << "[12:00:00 ERROR]: [ModernPluginLoadingStrategy] Could not load"
                                    << "[ModernPluginLoadingStrategy] Could not load" << int(LogLevel::Error)
                                    << false;
    }
    void logPrefixes()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        QFETCH(int, level);
        QFETCH(bool, chat);
        const LogLine parsed = parseLogLine(line);
        // message is not a QString, so toString() converts it for the comparison.
        QCOMPARE(parsed.message.toString(), message);
        QCOMPARE(int(parsed.level), level);
        QCOMPARE(isChat(parsed), chat);
    }
};

QTEST_GUILESS_MAIN(FailureAnalyzerTest)
#include "FailureAnalyzer_test.moc"
