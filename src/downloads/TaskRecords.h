#pragma once

#include "downloads/PackedRecord.h"

#include <QString>

// The two records the download engine reads and fills: TaskParams (26564 bytes, given to create a
// task) and TaskInfo (1429 bytes, filled by a query).
namespace taskrecords {

inline constexpr int TaskParamsSize = 26564;
inline constexpr int TaskInfoSize = 1429;

// Empty records with every field in place, zero-filled.
PackedRecord makeTaskParams();
PackedRecord makeTaskInfo();

struct TaskParamsInput {
    QString address;
    QString fileName;
    QString saveFolder;
    QString referenceAddress;
    QString cookies;
    int isOnlyOriginal = 0;
    int disableAutoRename = 0;
    int isResume = 1;
};

// Rebuilds the record for a new task: everything zero, the given values, and "nReserved1" 5.
void buildTaskParams(PackedRecord& params, const TaskParamsInput& input);
// Rebuilds the record before queries: "stat" 2, everything else 0.
void buildTaskInfo(PackedRecord& info);

// The values of "stat" the launcher tells apart; any other value is a task in progress.
inline constexpr int StatFinished = 4;
inline constexpr int StatEnded = 1; // failed, cancelled, or stopped and deleted

// The four fields the launcher reads from a filled TaskInfo.
struct TaskReport {
    int stat = 0;
    QString fileName;      // "szFilename"
    float fraction = 0.0f; // "fPercent", 1.0 = complete
    qint64 speed = 0;      // "nSpeed", bytes per second
};
TaskReport readTaskInfo(const PackedRecord& info);

} // namespace taskrecords
