/*
 * Binds the scheduled-tasks page to a TaskScheduler that it creates and owns as a child. The
 * scheduler reaches the server only through three lambdas over the runtime: whether it is running,
 * sending a console command, and restarting. The scheduler's listChanged rebuilds the whole list,
 * countdownsChanged rewrites only the countdown cells, and its log and save failures are printed
 * on the server console. The timer 时钟5 is created stopped: load() reads the tasks and then starts
 * it, shutdownStep() stops it, and each tick advances the scheduler and refreshes the count label.
 * Deleting goes through the non-blocking confirm box, which calls back into deleteSelectedTask.
 */
#include "tasks/gui/TasksFeature.h"

#include "console/ConsoleLine.h"
#include "platform/CodePage.h"
#include "platform/Shell.h"
#include "server/ServerRuntime.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskScheduler.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/FlatButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString Title = QStringLiteral("计划任务");
// The same text both asks the question and keys the confirm action (MatchOn::Text), so the two
// uses must stay identical.
const QString DeleteQuestion = QStringLiteral("确定要删除这个任务吗？");

// Leaves a cell untouched when its text is already equal, since the countdowns are refreshed every
// second.
void setTextIfChanged(QTreeWidgetItem* item, int column, const QString& text)
{
    if (item->text(column) != text)
        item->setText(column, text);
}

} // namespace

TasksFeature::TasksFeature(const FeatureContext& context)
    : m_page(taskspage::build(context.window.page(Page::Tasks))), m_runtime(context.runtime)
{
    // Captured by reference: the context's runtime outlives the feature, and the scheduler dies
    // with the feature as its child.
    ServerRuntime& runtime = context.runtime;
    TaskScheduler::Server server{
        [&runtime] { return runtime.state() == ServerState::Running; },
        [&runtime](const QString& command) { return runtime.sendConsoleCommand(command); },
        [&runtime] { runtime.restart(); },
    };
    // Parented to this feature, so it is deleted with it; tasks and logs go to their default
    // locations.
    m_scheduler =
        new TaskScheduler(std::move(server), taskfile::defaultPath(), TaskLog::defaultFolder(), this);
    connect(m_scheduler, &TaskScheduler::listChanged, this, &TasksFeature::showTasks);
    connect(m_scheduler, &TaskScheduler::countdownsChanged, this, &TasksFeature::showCountdowns);
    // Failures are only reported here; the wording states that the scheduler writes the records
    // again later.
    connect(m_scheduler, &TaskScheduler::logWriteFailed, this, [this](const QString& path) {
        m_runtime.print(launcherMessage(QStringLiteral(" 计划任务"), consolecolor::Problem,
                                        QStringLiteral("任务日志写入失败，记录会在下次写入时补上：") + path));
    });
    connect(m_scheduler, &TaskScheduler::saveFailed, this, [this](const QString& path) {
        m_runtime.print(launcherMessage(QStringLiteral(" 计划任务"), consolecolor::Problem,
                                        QStringLiteral("计划任务保存失败，稍后自动重试：") + path));
    });

    // Each lambda captures its own tab index; showTab ignores a click on the tab already shown.
    for (int tab = 0; tab < 3; ++tab)
        connect(m_page.sideButtons[tab], &FlatButton::clicked, this,
                [this, tab] { taskspage::showTab(m_page, tab); });
    connect(m_page.add, &FlatButton::clicked, this, &TasksFeature::addTask);
    connect(m_page.remove, &FlatButton::clicked, this, &TasksFeature::askToDeleteTask);
    connect(m_page.openLogs, &FlatButton::clicked, this,
            [] { shell::openWithDefaultProgram(TaskLog::defaultFolder()); });
    // Fires on every change of the note, including the setText that limitNote makes itself.
    connect(m_page.note, &QLineEdit::textChanged, this, &TasksFeature::limitNote);
    // When the user confirms the box whose text is DeleteQuestion, deleteSelectedTask runs; the
    // widget argument is unused.
    boxes::addConfirmAction(
        ConfirmOrder::DeleteTask, boxes::MatchOn::Text, DeleteQuestion,
        [this](QWidget*) { deleteSelectedTask(); }, this);

    // On the page, where the other pages keep their timers, so that it is found by its name.
    m_timer = new QTimer(context.window.page(Page::Tasks));
    // The tick is once per second, matching the per-second countdowns.
    m_timer->setObjectName(QStringLiteral("时钟5"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TasksFeature::runSchedulerTick);
}

void TasksFeature::load()
{
    // Tasks are loaded before the timer starts, so the first tick already sees the saved list.
    m_scheduler->load();
    m_timer->start();
}

void TasksFeature::shutdownStep()
{
    m_timer->stop();
}

void TasksFeature::addTask()
{
    const QString command = m_page.command->toPlainText();
    const QString interval = m_page.interval->text();
    // An empty refusal means command and interval are accepted; otherwise the error is shown and
    // the form keeps what was typed.
    const QString refusal = tasks::refusalOfNewTask(command, interval);
    if (!refusal.isEmpty()) {
        boxes::showInfoBox(refusal, Title, boxes::Error);
        return;
    }
    // The form is emptied only after the task was handed to the scheduler.
    m_scheduler->addTask(command, interval, m_page.note->text());
    m_page.command->clear();
    m_page.interval->clear();
    m_page.note->clear();
}

void TasksFeature::askToDeleteTask()
{
    // Both checks are needed: a current item can remain after the selection has been cleared.
    if (!m_page.list->currentItem() || m_page.list->selectedItems().isEmpty()) {
        boxes::showInfoBox(QStringLiteral("请选择一个任务"), Title, boxes::SelectFirst);
        return;
    }
    // Only asks; the removal happens later in deleteSelectedTask when "确定" is pressed.
    boxes::askConfirm(DeleteQuestion, Title);
}

// The confirm box does not block: the task removed is the one selected when "确定" is pressed.
void TasksFeature::deleteSelectedTask()
{
    // Re-read at confirm time; if the selection was lost meanwhile, nothing is removed.
    const QList<QTreeWidgetItem*> selected = m_page.list->selectedItems();
    if (selected.isEmpty())
        return;
    // The row index is the task index because showTasks adds rows in the scheduler's order.
    m_scheduler->removeTask(m_page.list->indexOfTopLevelItem(selected.first()));
}

void TasksFeature::runSchedulerTick()
{
    // The label is rewritten only when its text differs, as this runs every second.
    m_scheduler->tick();
    const QString count = taskspage::countText(m_scheduler->tasks().size());
    if (m_page.count->text() != count)
        m_page.count->setText(count);
}

void TasksFeature::showTasks()
{
    // Rebuilt whole: a removed row leaves nothing selected, so a second "删除任务" cannot take the
    // row that moved up into its place.
    m_page.list->clear();
    // One row per task in order; the countdown goes into the hidden CountdownColumn.
    for (const ScheduledTask& task : m_scheduler->tasks())
        m_page.list->addTopLevelItem(new QTreeWidgetItem(
            QStringList{task.command, task.interval, QString::number(task.secondsLeft), task.note}));
    m_page.count->setText(taskspage::countText(m_scheduler->tasks().size()));
}

void TasksFeature::showCountdowns()
{
    const QList<ScheduledTask>& tasks = m_scheduler->tasks();
    // Bounded by both sizes, so a list that is briefly shorter or longer than the tasks only skips
    // the extra rows.
    for (int row = 0; row < tasks.size() && row < m_page.list->topLevelItemCount(); ++row)
        setTextIfChanged(m_page.list->topLevelItem(row), taskspage::CountdownColumn,
                         QString::number(tasks[row].secondsLeft));
}

// The note holds at most 20 GBK bytes (a Chinese character counts two); 标签32 shows what is left.
void TasksFeature::limitNote()
{
    QString note = m_page.note->text();
    // Example: with 19 bytes used, typing a Chinese character gives 21 > 20; one chop removes it,
    // leaving 19.
    if (codepage::gbkByteLength(note) > taskspage::NoteMaxBytes) {
        while (!note.isEmpty() && codepage::gbkByteLength(note) > taskspage::NoteMaxBytes)
            note.chop(note.size() >= 2 && note.back().isLowSurrogate() ? 2 : 1);
        // The second pass then finds the text within the limit and updates the label.
        m_page.note->setText(note); // runs this again with the shortened text
        return;
    }
    // For example "测试" takes 4 bytes and shows 16.
    m_page.noteBytesLeft->setText(QString::number(taskspage::NoteMaxBytes - codepage::gbkByteLength(note)));
}
