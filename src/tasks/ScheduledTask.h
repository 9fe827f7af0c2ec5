#pragma once

#include <QString>

// One scheduled task: a console command sent again every `interval` minutes while the server runs.
struct ScheduledTask {
    QString command;        // as typed, without a leading "/"
    QString interval;       // the minutes as the text typed; its value is intervalMinutes(interval)
    QString note;           // at most 20 GBK bytes when typed; loaded as it is
    qint64 secondsLeft = 0; // until the next run; never stored
};

namespace tasks {

// The command that restarts the server instead of being sent to it.
inline const QString RestartCommand = QStringLiteral("重启服务器");
// Not sent to the server either: starts a backup of the kind last chosen on the backup page.
inline const QString BackupCommand = QStringLiteral("备份服务器");
// The shortest interval the form accepts, in minutes.
inline constexpr int MinimumMinutes = 3;

// The integer value of an interval text: leading blanks and one sign are skipped and the leading
// digits read; a text without leading digits counts as 0. Saturates instead of overflowing.
qint64 intervalMinutes(const QString& text);

// The countdown a task starts from: its interval in seconds.
inline qint64 fullCountdown(const ScheduledTask& task)
{
    return intervalMinutes(task.interval) * 60;
}

// Why the form refuses a new task, or an empty text when it is accepted. The checks run in this
// order: an empty command, an empty interval, an interval below MinimumMinutes, then a command that
// is only blanks or spans several lines, and an interval that is not written as whole minutes.
QString refusalOfNewTask(const QString& command, const QString& interval);

} // namespace tasks
