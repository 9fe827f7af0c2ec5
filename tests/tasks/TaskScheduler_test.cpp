/*
 * Tests the task scheduler against a fake server made of three callbacks that record each command
 * and restart, tagged with the tick it came on. Each test gets a fresh temporary run directory.
 * Every tick passes the same fixed time, so all log lines carry one stamp and go to one day's
 * file. The tests cover the form's refusals, interval parsing, the tick each task fires on, log
 * appending and retrying, and how the task file follows the list and survives damage or hand
 * edits.
 */
#include "core/TestFiles.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "tasks/ScheduledTask.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskLog.h"
#include "tasks/TaskScheduler.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The one time given to every tick: its day names the file logPath expects, and its time is the
// 9-5-3 stamp in each expected log line.
const QDateTime Morning(QDate(2026, 1, 5), QTime(9, 5, 3));

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The scheduler with a stand-in server that records what reaches it, the task file and the log in a
// temporary run directory.
class TaskSchedulerTest : public QObject {
    Q_OBJECT

private:
    // Recreated in init, so no test sees another test's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // What the server's running callback reports; the countdown moves only while it is true.
    bool m_running = true;
    // The tick number comes from m_tick, so tests compare the order and the timing of events
    // together.
    QStringList m_events; // "TICK send:COMMAND" or "TICK restart"
    int m_tick = 0;

    QString filePath() const { return m_dir->filePath(QStringLiteral("panel/task.ini")); }
    QString logFolder() const { return m_dir->filePath(QStringLiteral("panel/task-logs")); }
    QString logPath() const { return logFolder() + QStringLiteral("/2026-1-5.txt"); }

    // The callbacks are given in the order TaskScheduler::Server takes them: running, send (which
    // always reports success), and restart.
    std::unique_ptr<TaskScheduler> makeScheduler()
    {
        TaskScheduler::Server server{
            [this] { return m_running; },
            [this](const QString& command) {
                m_events << QStringLiteral("%1 send:%2").arg(m_tick).arg(command);
                return true;
            },
            [this] { m_events << QStringLiteral("%1 restart").arg(m_tick); },
        };
        // The task file and the log folder are passed as paths inside the temporary directory.
        return std::make_unique<TaskScheduler>(server, filePath(), logFolder());
    }

    void run(TaskScheduler& scheduler, int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            // Incremented before the tick, so events from the n-th tick of a test carry n,
            // counting from 1.
            ++m_tick;
            scheduler.tick(Morning);
        }
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        rundir::setOverride(m_dir->path());
        // Also creates panel, the folder that holds the task file.
        QDir().mkpath(logFolder());
        m_running = true;
        m_events.clear();
        m_tick = 0;
    }

    void formRules_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("refusal");

        QTest::newRow("accepted at the minimum") << u"save-all"_s << u"3"_s << u""_s;
        QTest::newRow("no command") << u""_s << u"3"_s << u"执行指令不能为空"_s;
        QTest::newRow("no interval") << u"save-all"_s << u""_s << u"执行时间不能为空"_s;
        QTest::newRow("two minutes") << u"save-all"_s << u"2"_s << u"执行时间过小，最小不能低于3分钟"_s;
        // Text with no digits parses as 0, so it gets the too-small refusal rather than the
        // not-an-integer one.
        QTest::newRow("no digits counts as 0")
            << u"save-all"_s << u"abc"_s << u"执行时间过小，最小不能低于3分钟"_s;
        QTest::newRow("the command is checked first") << u""_s << u""_s << u"执行指令不能为空"_s;
        QTest::newRow("blanks only") << u"   "_s << u"5"_s << u"执行指令不能为空"_s;
        QTest::newRow("two lines") << u"say a\nstop"_s << u"5"_s << u"执行指令只能是一行"_s;
        QTest::newRow("fraction") << u"save-all"_s << u"3.5"_s << u"执行时间只能是整数分钟"_s;
        // The form refuses a sign even though intervalMinutes accepts one (see "blanks and sign").
        QTest::newRow("signed") << u"save-all"_s << u"+5"_s << u"执行时间只能是整数分钟"_s;
        QTest::newRow("unit typed") << u"save-all"_s << u"10分"_s << u"执行时间只能是整数分钟"_s;
    }

    void formRules()
    {
        QFETCH(QString, command);
        QFETCH(QString, interval);
        QFETCH(QString, refusal);
        QCOMPARE(tasks::refusalOfNewTask(command, interval), refusal);
    }

    void intervalValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("minutes");
        QTest::newRow("plain") << u"15"_s << qint64(15);
        // Leading blanks and one sign are skipped, and parsing stops at the first non-digit: "
        // +7x" gives 7.
        QTest::newRow("blanks and sign") << u"  +7x"_s << qint64(7);
        QTest::newRow("negative") << u"-4"_s << qint64(-4);
        QTest::newRow("no digits") << u"x9"_s << qint64(0);
        // Forty nines clamp to the qint64 maximum divided by 120 instead of wrapping.
        QTest::newRow("huge saturates")
            << QString(40, QLatin1Char('9')) << std::numeric_limits<qint64>::max() / 120;
    }

    void intervalValue()
    {
        QFETCH(QString, text);
        QFETCH(qint64, minutes);
        QCOMPARE(tasks::intervalMinutes(text), minutes);
    }

    // Which task runs on which tick. A task of m minutes runs after m × 60 + 1 ticks of a running
    // server; "重启服务器" ends its tick, so the rows below it run one tick later.
    void runsOnTheirTick_data()
    {
        QTest::addColumn<QStringList>("tasks"); // "command|minutes"
        QTest::addColumn<int>("stoppedTicks");  // first, with the server stopped
        QTest::addColumn<int>("runningTicks");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("three minutes: not at 180, at 181")
            << QStringList{u"save-all|3"_s} << 0 << 181 << QStringList{u"181 send:save-all"_s};
        QTest::newRow("again every 181 ticks") << QStringList{u"save-all|3"_s} << 0 << 362
                                               << QStringList{u"181 send:save-all"_s, u"362 send:save-all"_s};
        // 500 paused ticks leave 180 seconds, so the task runs on tick 500 + 181 = 681.
        QTest::newRow("a stopped server pauses the countdown")
            << QStringList{u"save-all|3"_s} << 500 << 181 << QStringList{u"681 send:save-all"_s};
        QTest::newRow("two due in one tick run in list order")
            << QStringList{u"say a|3"_s, u"say b|3"_s} << 0 << 181
            << QStringList{u"181 send:say a"_s, u"181 send:say b"_s};
        // Needs 182 running ticks, because say b moves from tick 181 to 182.
        QTest::newRow("restart defers the rows below it")
            << QStringList{u"say a|3"_s, u"重启服务器|3"_s, u"say b|3"_s} << 0 << 182
            << QStringList{u"181 send:say a"_s, u"181 restart"_s, u"182 send:say b"_s};
    }

    void runsOnTheirTick()
    {
        QFETCH(QStringList, tasks);
        QFETCH(int, stoppedTicks);
        QFETCH(int, runningTicks);
        QFETCH(QStringList, events);

        auto scheduler = makeScheduler();
        for (const QString& task : tasks)
            scheduler->addTask(task.section(QLatin1Char('|'), 0, 0), task.section(QLatin1Char('|'), 1),
                               QString());
        // A new task starts at its interval times 60: 3 minutes gives 180.
        QCOMPARE(scheduler->tasks().first().secondsLeft, 180);
        m_running = false;
        run(*scheduler, stoppedTicks);
        // 500 ticks with the server stopped leave the countdown at 180.
        QCOMPARE(scheduler->tasks().first().secondsLeft, 180);
        m_running = true;
        run(*scheduler, runningTicks);
        QCOMPARE(m_events, events);

        // Every run is logged, in the order of the runs.
        QStringList expectedLog;
        for (const QString& event : events) {
            // A restart event is logged under tasks::RestartCommand; a send event is logged under
            // the text after "send:".
            const QString command = event.contains(QStringLiteral(" send:"))
                                        ? event.section(QStringLiteral("send:"), 1)
                                        : tasks::RestartCommand;
            expectedLog << QStringLiteral("[9-5-3] [执行指令：%1] [任务备注：]").arg(command);
        }
        // The log is GBK, with lines joined by "\r\n" and no break after the last.
        QCOMPARE(codepage::fromGbk(readBytes(logPath())), expectedLog.join(QStringLiteral("\r\n")));
    }

    void logLinesAreAppended()
    {
        QCOMPARE(TaskLog::line(QTime(9, 5, 3), QStringLiteral("say hi"), QString()),
                 QStringLiteral("[9-5-3] [执行指令：say hi] [任务备注：]"));
        QCOMPARE(TaskLog::line(QTime(23, 59, 10), QStringLiteral("save-all %1"), QStringLiteral("备份")),
                 QStringLiteral("[23-59-10] [执行指令：save-all %1] [任务备注：备份]"));
        QCOMPARE(TaskLog::fileName(QDate(2026, 11, 25)), QStringLiteral("2026-11-25.txt"));

        // An existing log keeps its bytes; the new line follows after "\r\n", with none at the end.
        writeRaw(logPath(), codepage::toGbk(QStringLiteral("[8-0-0] [执行指令：list] [任务备注：早]")));
        TaskLog log(logFolder());
        // append picks the day's file from the time it is given, here logPath().
        QVERIFY(log.append(Morning, QStringLiteral("say 你好"), QStringLiteral("公告")));
        QCOMPARE(readBytes(logPath()),
                 codepage::toGbk(QStringLiteral("[8-0-0] [执行指令：list] [任务备注：早]\r\n"
                                                "[9-5-3] [执行指令：say 你好] [任务备注：公告]")));
    }

    // A line that cannot be written waits, is said once, and is written in order once writing works.
    void failedLogLineIsWrittenLater()
    {
        // A folder at the file's path makes each write fail until it is removed.
        QDir().mkpath(logPath()); // a folder where the day's file should be
        auto scheduler = makeScheduler();
        QSignalSpy failed(scheduler.get(), &TaskScheduler::logWriteFailed);
        QSignalSpy recovered(scheduler.get(), &TaskScheduler::logWriteRecovered);
        scheduler->addTask(QStringLiteral("say a"), QStringLiteral("3"), QString());
        // Makes the first task due on the next tick; it is set again before the second tick
        // because each run restarts the countdown.
        scheduler->setSecondsLeft(0, 0);
        run(*scheduler, 1);
        scheduler->setSecondsLeft(0, 0);
        run(*scheduler, 1);
        QCOMPARE(m_events, (QStringList{u"1 send:say a"_s, u"2 send:say a"_s}));
        // Two lines fail but the failure is signalled once; both lines stay pending.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), logPath());
        QCOMPARE(scheduler->log().pendingCount(), 2);

        QVERIFY(QDir(logPath()).removeRecursively());
        // No task is due on this tick, yet the pending lines are written, in order, and recovery
        // is signalled once.
        run(*scheduler, 1);
        QCOMPARE(recovered.size(), 1);
        QCOMPARE(scheduler->log().pendingCount(), 0);
        QCOMPARE(readBytes(logPath()),
                 codepage::toGbk(QStringLiteral("[9-5-3] [执行指令：say a] [任务备注：]\r\n"
                                                "[9-5-3] [执行指令：say a] [任务备注：]")));
    }

    // The file is written when the list changed, not every second; deleting the last task removes it.
    void fileFollowsTheList()
    {
        auto scheduler = makeScheduler();
        scheduler->addTask(QStringLiteral("say 公告"), QStringLiteral("5"), QStringLiteral("每五分钟"));
        scheduler->addTask(QStringLiteral("save-all"), QStringLiteral("10"), QString());
        // addTask writes nothing; the first tick after the change saves the list.
        QVERIFY(!QFile::exists(filePath()));
        run(*scheduler, 1);
        QCOMPARE(readBytes(filePath()),
                 codepage::toGbk(QStringLiteral("[任务]\r\n数量=2\r\n[1]\r\n指令=say 公告\r\n执行时间=5\r\n"
                                                "任务备注=每五分钟\r\n[2]\r\n指令=save-all\r\n执行时间=10\r\n"
                                                "任务备注=\r\n")));
        const QByteArray saved = readBytes(filePath());

        // A file that holds the list is never rewritten; one deleted or damaged from outside is
        // written again on the next tick.
        const QDateTime written = QFileInfo(filePath()).lastModified();
        // The wait lets a rewrite show up as a later modification time.
        QTest::qWait(20);
        run(*scheduler, 3);
        QCOMPARE(QFileInfo(filePath()).lastModified(), written);
        // An empty file, bytes that are not a valid list, and a file cut in half: each is replaced
        // by the saved bytes on the next tick.
        const QList<QByteArray> damage = {QByteArray(), QByteArray("\xff\xfe garbage"),
                                          saved.left(saved.size() / 2)};
        for (const QByteArray& bytes : damage) {
            writeRaw(filePath(), bytes);
            run(*scheduler, 1);
            QCOMPARE(readBytes(filePath()), saved);
        }
        QVERIFY(QFile::remove(filePath()));
        run(*scheduler, 1);
        QCOMPARE(readBytes(filePath()), saved);

        // Deleting rewrites the file at once with the tasks left; the last one removes it.
        QVERIFY(scheduler->removeTask(0));
        // Checked with no tick in between, which proves removeTask saves at once.
        QCOMPARE(taskfile::load(filePath()).size(), 1);
        QCOMPARE(taskfile::load(filePath()).first().command, u"save-all"_s);
        QVERIFY(scheduler->removeTask(0));
        // With the list empty, removeTask returns false.
        QVERIFY(!scheduler->removeTask(0));
        run(*scheduler, 2);
        // Ticks do not bring back the file of an empty list, and a new scheduler loads no tasks.
        QVERIFY(!QFile::exists(filePath()));
        auto restarted = makeScheduler();
        restarted->load();
        QVERIFY(restarted->tasks().isEmpty());
    }

    void saveFailureIsSaidOnceAndRetried()
    {
        // With panel gone, both the task file and the log folder cannot be written; no task comes
        // due within these four ticks, so only saving is tested.
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("panel"))).removeRecursively());
        auto scheduler = makeScheduler();
        QSignalSpy failed(scheduler.get(), &TaskScheduler::saveFailed);
        scheduler->addTask(QStringLiteral("save-all"), QStringLiteral("3"), QString());
        run(*scheduler, 3);
        // Three failed saves give one signal.
        QCOMPARE(failed.size(), 1);
        QDir().mkpath(m_dir->filePath(QStringLiteral("panel")));
        // Once panel exists again, the next tick saves.
        run(*scheduler, 1);
        QCOMPARE(taskfile::load(filePath()).size(), 1);
    }

    // Loading takes what the file holds without checks, skipping sections without a command.
    void loadsHandEditedFiles()
    {
        // Five sections are declared, but section 4 is missing and section 2 has no command, so
        // three tasks load: intervals 0, -2 (-120 seconds, with its quotes dropped from the note)
        // and " 4 " (trimmed to 4, 240 seconds).
        writeRaw(filePath(), codepage::toGbk(QStringLiteral(
                                 "[任务]\r\n数量=5\r\n[1]\r\n指令=say a\r\n执行时间=0\r\n"
                                 "[2]\r\n执行时间=3\r\n[3]\r\n指令=say c\r\n执行时间=-2\r\n"
                                 "任务备注=\"引号\"\r\n[5]\r\n指令=say e\r\n执行时间= 4 \r\n")));
        auto scheduler = makeScheduler();
        scheduler->load();
        const QList<ScheduledTask>& loaded = scheduler->tasks();
        QCOMPARE(loaded.size(), 3);
        QCOMPARE(loaded[0].command, QStringLiteral("say a"));
        QCOMPARE(loaded[0].secondsLeft, 0);
        QCOMPARE(loaded[1].secondsLeft, -120);
        QCOMPARE(loaded[1].note, QStringLiteral("引号"));
        QCOMPARE(loaded[2].interval, QStringLiteral("4"));
        QCOMPARE(loaded[2].secondsLeft, 240);

        // Interval 0 runs on every tick; a negative one never reaches 0.
        run(*scheduler, 3);
        QCOMPARE(m_events, (QStringList{u"1 send:say a"_s, u"2 send:say a"_s, u"3 send:say a"_s}));

        // A damaged count ends at the last section instead of counting for minutes.
        writeRaw(filePath(),
                 codepage::toGbk(QStringLiteral("[任务]\r\n数量=2000000000\r\n[1]\r\n指令=list\r\n")));
        // A count of two billion stops at the single section present.
        QCOMPARE(taskfile::load(filePath()).size(), 1);
    }
};

// Runs without a GUI application, since the scheduler needs only an event loop.
QTEST_GUILESS_MAIN(TaskSchedulerTest)
#include "TaskScheduler_test.moc"
