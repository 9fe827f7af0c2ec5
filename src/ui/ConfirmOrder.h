#pragma once

// The rows of the confirm-action table (boxes::addConfirmAction), in the order "确定" tests them:
// the first row whose key matches the box's title or text runs.
enum class ConfirmOrder {
    LeaveEditor = 1,     // text "是否要取消编辑？"
    DeleteEntry = 2,     // title "删除文件"
    CreateFile = 3,      // title "创建文件"
    CreateFolder = 4,    // title "创建文件夹"
    DeleteTask = 5,      // text "确定要删除这个任务吗？"
    ForceStop = 6,       // text "确定要强制关闭服务器吗？可能会回档哦"
    ResetServer = 7,     // text "确定要重置服务器吗？…"
    SuggestedMemory = 8, // title "分配内存计算提示"
    EndPortOwner = 9,    // title "检测端口占用"
};
