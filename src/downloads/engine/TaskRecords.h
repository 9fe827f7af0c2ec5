#pragma once

#include <cstdint>
#include <string>

namespace xl {

// What a TaskParams record asks for, with its texts as UTF-8.
struct TaskRequest {
    std::string address;
    std::string referer;
    std::string cookies;
    std::string fileName; // already reduced to a safe base name
    std::string saveFolder;
    bool resume = true;
};

// What a query reports about a task.
struct TaskSnapshot {
    int32_t stat = 0;
    int32_t failCode = 0;
    std::string fileName;
    int64_t total = 0;
    int64_t downloaded = 0;
    int32_t speed = 0;
    int32_t connections = 0;
};

TaskRequest readTaskParams(const unsigned char* record);
void writeTaskInfo(const TaskSnapshot& snapshot, unsigned char* record);

} // namespace xl
