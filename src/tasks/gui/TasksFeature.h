#pragma once

#include "tasks/gui/TasksPage.h"
#include "ui/Feature.h"

class ServerRuntime;
class TaskScheduler;
class QTimer;

// The scheduled tasks page (page 7) bound to its scheduler: the form adds tasks, "删除任务" removes
// one through the confirm box, and the timer 时钟5 ticks the scheduler once a second from start-up
// to the end, with the task count and the countdowns shown on the page.
class TasksFeature : public Feature {
    Q_OBJECT

public:
    explicit TasksFeature(const FeatureContext& context);

    void load() override;
    void shutdownStep() override;

    // The click on "添加任务": checks the form, adds the task and empties the form.
    void addTask();
    // The click on "删除任务": asks before the selected task is removed.
    void askToDeleteTask();
    // One tick of 时钟5.
    void runSchedulerTick();

    TaskScheduler* scheduler() const { return m_scheduler; }
    const taskspage::Controls& controls() const { return m_page; }
    QTimer* timer() const { return m_timer; }

private:
    void deleteSelectedTask();
    void showTasks();
    void showCountdowns();
    void limitNote();

    taskspage::Controls m_page;
    ServerRuntime& m_runtime;
    TaskScheduler* m_scheduler = nullptr;
    QTimer* m_timer = nullptr;
};
