/*
 * Drives the launcher's scheduled-task page through a LauncherFixture whose main window is shown,
 * clicking widgets by object name and reading state back from the TasksFeature and its
 * TaskScheduler. init builds a fresh fixture for each test, and cleanup clears the box hook,
 * closes any box still open and destroys the fixture. Message boxes are answered through a hook
 * that records each one as "title|text|kind" in m_boxes, so the clicks that show them return at
 * once. The scheduler moves only when a test calls runSchedulerTick, so the count label, the saved
 * task.ini and the countdown change only after a tick. The last test starts the demo server under
 * the JVM and waits on the console view's text.
 */
#include "app/gui/LauncherController.h"
#include "gui/LauncherFixture.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "server/ServerRuntime.h"
#include "server/gui/ConsoleView.h"
#include "tasks/TaskLog.h"
#include "tasks/TaskScheduler.h"
#include "tasks/gui/TasksFeature.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Upper limit for every QTRY wait on the server: starting, printing the task's output, restarting
// and stopping.
constexpr int StartTimeoutMs = 20000;

} // namespace

// The task page of the real launcher: the form, the list, the delete question, and a task that runs
// against the demo server under the real JVM.
class ScheduledTasksTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init and destroyed in cleanup, so no widget, task or file state carries over from
    // one test to the next.
    std::unique_ptr<LauncherFixture> m_launcher;
    // Cleared in init; answerBoxes appends to it, and tests compare it whole, so the order in
    // which boxes appear is checked too.
    QStringList m_boxes; // "title|text|kind" of every box shown, each answered at once

    // Looks a widget up by its object name through the fixture; the names are used exactly as the
    // page gives them.
    template <typename T = QWidget> T* control(const QString& name) { return m_launcher->control<T>(name); }
    TasksFeature* feature() { return m_launcher->feature<TasksFeature>(); }
    // Fetched through the feature on each call rather than cached, so it always belongs to the
    // current fixture.
    TaskScheduler* scheduler() { return feature()->scheduler(); }
    QTreeWidget* list() { return control<QTreeWidget>(u"计划列表框"_s); }
    // Reads the whole console text on each call, so a QTRY loop that calls it again sees output
    // that arrived in the meantime.
    QString console() { return control<ConsoleView>(u"超级编辑框2"_s)->toPlainText(); }
    void click(const QString& name) { control<FlatButton>(name)->click(); }

    // The note defaults to empty, so every call also clears a note left in 编辑框11 by an earlier
    // step.
    void fillForm(const QString& command, const QString& interval, const QString& note = {})
    {
        control<QPlainTextEdit>(u"编辑框9"_s)->setPlainText(command);
        control<QLineEdit>(u"编辑框10"_s)->setText(interval);
        control<QLineEdit>(u"编辑框11"_s)->setText(note);
    }
    // Answers every box with `caption` as it is shown.
    void answerBoxes(const QString& caption)
    {
        // Replaces any earlier hook. The lambda captures this, so cleanup must clear the hook
        // before the fixture and test object can go away.
        boxes::setBoxShownHook([this, caption](QWidget* box) {
            m_boxes << box->findChild<QLabel*>(u"标签1"_s)->text() + u'|' +
                           box->findChild<QLabel*>(u"标签2"_s)->text() + u'|' +
                           box->property("infoKind").toString();
            // Presses the button named by caption as soon as the box is shown, so the click that
            // raised it returns without waiting on a modal box.
            boxes::pressButton(box, caption);
        });
    }

private slots:
    void init()
    {
        m_launcher = std::make_unique<LauncherFixture>();
        // Creates panel/server inside the fixture's folder before start.
        QDir().mkpath(m_launcher->filePath(u"panel/server"_s));
        m_boxes.clear();
        // The window is shown only after start, and the test waits until it is exposed, so clicks
        // and geometry checks such as the marker's y act on a laid-out window.
        m_launcher->start();
        m_launcher->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_launcher->window()));
    }
    void cleanup()
    {
        // Cleared first, so the boxes still open are closed here with × rather than answered by a
        // hook that still writes into m_boxes.
        boxes::setBoxShownHook(nullptr);
        for (QWidget* box : boxes::openBoxes())
            boxes::pressButton(box, u"×"_s);
        // Destroys the launcher, including any server runtime it holds, before the next init
        // builds a new one.
        m_launcher.reset();
    }

    void formRefusesAndAccepts()
    {
        // Three rejected forms in turn: an empty command, an interval of 2 (below the 3-minute
        // minimum), and 4.5 (not a whole number). Each must raise one box of kind 2.
        answerBoxes(u"确定"_s);
        fillForm(QString(), u"5"_s);
        click(u"超级按钮49"_s);
        fillForm(u"save-all"_s, u"2"_s);
        click(u"超级按钮49"_s);
        fillForm(u"save-all"_s, u"4.5"_s);
        click(u"超级按钮49"_s);
        QCOMPARE(m_boxes, (QStringList{u"计划任务|执行指令不能为空|2"_s,
                                       u"计划任务|执行时间过小，最小不能低于3分钟|2"_s,
                                       u"计划任务|执行时间只能是整数分钟|2"_s}));
        // None of the rejected forms may add a row.
        QCOMPARE(list()->topLevelItemCount(), 0);

        // The note holds 20 GBK bytes: a Chinese character counts two.
        auto* note = control<QLineEdit>(u"编辑框11"_s);
        // Four Chinese characters take 4 × 2 = 8 of the 20 GBK bytes, so the label shows 20 − 8 =
        // 12 bytes left.
        note->setText(u"每日公告"_s);
        QCOMPARE(control<QLabel>(u"标签32"_s)->text(), u"12"_s);
        // Twelve characters would need 24 bytes; the field keeps only the first ten (20 bytes), so
        // 0 bytes remain.
        note->setText(u"一二三四五六七八九十十一"_s);
        QCOMPARE(note->text(), u"一二三四五六七八九十"_s);
        QCOMPARE(control<QLabel>(u"标签32"_s)->text(), u"0"_s);

        // A valid form: a command holding Chinese text, the minimum interval of 3 minutes, and a
        // note.
        fillForm(u"say 你好"_s, u"3"_s, u"公告"_s);
        click(u"超级按钮49"_s);
        // Still the three boxes from the rejected forms; a task that is accepted raises none.
        QCOMPARE(m_boxes.size(), 3); // no message on success
        QCOMPARE(list()->topLevelItemCount(), 1);
        const QTreeWidgetItem* row = list()->topLevelItem(0);
        // The row holds the command, the minutes, the seconds left (3 × 60 = 180) and the note.
        QCOMPARE((QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}),
                 (QStringList{u"say 你好"_s, u"3"_s, u"180"_s, u"公告"_s}));
        // The seconds column is kept in the row but hidden from view.
        QVERIFY(list()->isColumnHidden(2));
        // After an accepted add the form is reset: command and interval are empty, and the byte
        // counter is back at the full 20.
        QCOMPARE(control<QPlainTextEdit>(u"编辑框9"_s)->toPlainText(), QString());
        QCOMPARE(control<QLineEdit>(u"编辑框10"_s)->text(), QString());
        QCOMPARE(control<QLabel>(u"标签32"_s)->text(), u"20"_s);

        // The next tick shows the count and saves the file; the server is stopped, so no countdown.
        feature()->runSchedulerTick();
        // The count label is updated only by the tick, not by the add itself.
        QCOMPARE(control<QLabel>(u"标签30"_s)->text(), u"列表计划任务数量 1 个"_s);
        QVERIFY(QFile::exists(rundir::join(u"panel/task.ini"_s)));
        // The server is stopped, so the tick leaves the seconds column at its starting 180.
        QCOMPARE(row->text(2), u"180"_s);
    }

    void sideButtonsSwitchTabs()
    {
        // Each side button selects a tab and moves the marker picture box 50 pixels per tab index:
        // index 2 puts it at y 100, index 1 at y 50.
        auto* tabs = control<QTabWidget>(u"选择夹4"_s);
        auto* marker = control<PictureBox>(u"图片框30"_s);
        QCOMPARE(tabs->currentIndex(), 0);
        click(u"任务3"_s);
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(marker->y(), 100);
        click(u"任务2"_s);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(marker->y(), 50);
        // Tab 1 carries the restart template command, which is the same text the last test
        // schedules in order to restart the server.
        QCOMPARE(control<QLineEdit>(u"重启模板指令"_s)->text(), u"重启服务器"_s);
    }

    // "删除任务" asks first; the row removed is the one selected when "确定" is pressed.
    void deleteThroughTheQuestion()
    {
        // Tasks are added straight to the scheduler, which skips the form and raises no box. The
        // tick then writes task.ini.
        scheduler()->addTask(u"say a"_s, u"3"_s, QString());
        scheduler()->addTask(u"say b"_s, u"4"_s, QString());
        feature()->runSchedulerTick();
        QVERIFY(QFile::exists(rundir::join(u"panel/task.ini"_s)));

        answerBoxes(u"确定"_s);
        // With no row selected, the delete button raises a box of kind 3 instead of the question.
        click(u"超级按钮32"_s);
        QCOMPARE(m_boxes, QStringList{u"计划任务|请选择一个任务|3"_s});

        // The hook is removed so the confirmation box stays open, and the test can change the
        // selection before answering it.
        boxes::setBoxShownHook(nullptr);
        list()->setCurrentItem(list()->topLevelItem(0));
        click(u"超级按钮32"_s);
        QCOMPARE(boxes::lastConfirmText(), u"确定要删除这个任务吗？"_s);
        QCOMPARE(boxes::lastConfirmTitle(), u"计划任务"_s);
        list()->setCurrentItem(list()->topLevelItem(1)); // the selection moves while the box is open
        QVERIFY(boxes::pressButton(boxes::openBoxes().first(), u"确定"_s));
        // Only "say a" is left, so the row removed was row 1, the row selected at the moment 确定
        // was pressed.
        QCOMPARE(scheduler()->tasks().size(), 1);
        QCOMPARE(scheduler()->tasks().first().command, u"say a"_s);
        QCOMPARE(list()->topLevelItemCount(), 1);
        // As with adding, the count label is refreshed only by a tick after the delete.
        feature()->runSchedulerTick();
        QCOMPARE(control<QLabel>(u"标签30"_s)->text(), u"列表计划任务数量 1 个"_s);

        // Deleting the last task and ticking removes task.ini rather than leaving an empty file.
        list()->setCurrentItem(list()->topLevelItem(0));
        click(u"超级按钮32"_s);
        QVERIFY(boxes::pressButton(boxes::openBoxes().first(), u"确定"_s));
        feature()->runSchedulerTick();
        QVERIFY(!QFile::exists(rundir::join(u"panel/task.ini"_s)));
        QCOMPARE(control<QLabel>(u"标签30"_s)->text(), u"列表计划任务数量 0 个"_s);
    }

    // A task added through the page, brought to its last second, reaches the demo server on the next
    // tick and is logged; a "重启服务器" task restarts the server through the runtime.
    void taskRunsAgainstTheDemoServer()
    {
        // prepareDemoServer returns an empty string on success; otherwise the text explains what
        // went wrong, and QVERIFY2 reports it.
        const QString problem = m_launcher->prepareDemoServer();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        fillForm(u"say 计划任务的公告"_s, u"3"_s);
        click(u"超级按钮49"_s);
        // The form adds the task to the scheduler at once, before any tick.
        QCOMPARE(scheduler()->tasks().size(), 1);

        // 超级按钮16 starts the server. The wait needs both the Running state and the start-up line in
        // the console.
        click(u"超级按钮16"_s);
        ServerRuntime& runtime = m_launcher->runtime();
        QTRY_VERIFY_WITH_TIMEOUT(runtime.state() == ServerState::Running &&
                                     console().contains(u"已开服，耗时 ["_s),
                                 StartTimeoutMs);

        // Sets task 0 to zero seconds left, so the next tick runs its command.
        scheduler()->setSecondsLeft(0, 0);
        // The demo server answers a say command with "[Server] " and the text, and that answer
        // reaches the console view.
        QTRY_VERIFY_WITH_TIMEOUT(console().contains(u"[Server] 计划任务的公告"_s), StartTimeoutMs);
        // Once run, the task starts counting down again from 180. Checking for more than 100
        // leaves room for the ticks that pass during the wait.
        QVERIFY(list()->topLevelItem(0)->text(2).toInt() > 100); // counting down again from 180
        // The log is one file per day, named by TaskLog::fileName for the current date, under
        // panel/task-logs.
        const QString log = rundir::join(u"panel/task-logs/"_s) + TaskLog::fileName(QDate::currentDate());
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The log is written in GBK and decoded here with codepage::fromGbk. Its last entry must
        // end with the command and an empty note.
        QVERIFY(
            codepage::fromGbk(file.readAll()).endsWith(u"] [执行指令：say 计划任务的公告] [任务备注：]"_s));

        // The restart task ends the server and starts it again.
        const qint64 firstPid = runtime.pid();
        scheduler()->addTask(u"重启服务器"_s, u"3"_s, QString());
        // The restart task is the second one (index 1); setting it to zero makes the next tick run
        // it.
        scheduler()->setSecondsLeft(1, 0);
        // First waits for a new process that is running, then separately for the runtime to reach
        // Running, since the process can exist before its state says so.
        QTRY_VERIFY_WITH_TIMEOUT(runtime.pid() != firstPid && runtime.isRunning(), StartTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(runtime.state() == ServerState::Running, StartTimeoutMs);

        // 超级按钮15 stops the server, and the test waits until the process is gone before it ends.
        click(u"超级按钮15"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!runtime.isRunning(), StartTimeoutMs);
    }
};

// QTEST_MAIN creates the application object this widget test needs. The moc include is required
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ScheduledTasksTest)
#include "ScheduledTasks_test.moc"
