#pragma once

#include "tasks/ScheduledTask.h"

#include <QList>
#include <QString>

// panel/task.ini: section "任务" with "数量", then one section "1", "2", … per task with "指令",
// "执行时间" and "任务备注" (GBK, profile-file rules of platform/common/IniFile.h).
namespace taskfile {

QString defaultPath();

// The tasks of the file in order, each with its full countdown. A section whose "指令" is empty is
// skipped; nothing else is checked. A missing or unreadable file gives no tasks.
QList<ScheduledTask> load(const QString& path);

// Replaces the file with exactly these tasks, atomically (on failure the old file keeps every byte).
// The list must not be empty: an empty list is a missing file.
bool save(const QString& path, const QList<ScheduledTask>& tasks);

} // namespace taskfile
