#pragma once

// The download engine's C interface. The launcher binds these seven functions by name from the
// shared library it writes out as xldl.dll, so their names, arguments and the two records' layouts
// are fixed. Every function may be called from any thread; none waits on the network.

#include <cstdint>

#if defined(__GNUC__)
#define XL_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define XL_EXPORT extern "C"
#endif

// An opaque task handle; never null for a created task, and never reused within a process.
using XlTaskHandle = void*;

// 1 = done. Calling it again while initialised does nothing.
XL_EXPORT int XL_Init();
// Stops the transfer thread, keeping every task (running ones resume at the next XL_Init). 1 = done.
XL_EXPORT int XL_UnInit();
// `params` points at a TaskParams record (kTaskParamsSize bytes). Null only when `params` is null.
XL_EXPORT XlTaskHandle XL_CreateTask(const void* params);
// 1 = started (or already running or finished).
XL_EXPORT int XL_StartTask(XlTaskHandle task);
// Fills the TaskInfo record (kTaskInfoSize bytes) at `info`; 0 for an unknown handle.
XL_EXPORT int XL_QueryTaskInfoEx(XlTaskHandle task, void* info);
// 1 = no transfer of the task runs any more and its files are closed.
XL_EXPORT int XL_StopTask(XlTaskHandle task);
// 1 = deleted; the handle reports "stat" 1 from then on.
XL_EXPORT int XL_DeleteTask(XlTaskHandle task);

namespace xl {

// Record sizes and field offsets (little-endian numbers, UTF-16LE NUL-terminated texts).
inline constexpr int kTaskParamsSize = 26564;
namespace params {
inline constexpr int kTaskUrl = 4, kTaskUrlSize = 4168;
inline constexpr int kRefUrl = 4172, kRefUrlSize = 4168;
inline constexpr int kCookies = 8340, kCookiesSize = 8192;
inline constexpr int kFilename = 16532, kFilenameSize = 520;
inline constexpr int kSavePath = 17572, kSavePathSize = 520;
inline constexpr int kIsOnlyOriginal = 18356;
inline constexpr int kConnections = 18360;
inline constexpr int kDisableAutoRename = 18364;
inline constexpr int kIsResume = 18368;
} // namespace params

inline constexpr int kTaskInfoSize = 1429;
namespace info {
inline constexpr int kStat = 0, kFailCode = 4;
inline constexpr int kFilename = 8, kFilenameSize = 520;
inline constexpr int kTotalSize = 1048, kTotalDownload = 1056;
inline constexpr int kPercent = 1064;
inline constexpr int kSrcTotal = 1072, kSrcUsing = 1076;
inline constexpr int kSpeed = 1152;
inline constexpr int kIsOriginUsable = 1164;
} // namespace info

// Values of "stat".
enum Stat : int32_t {
    kStatCreated = 0,     // created, not started
    kStatFailed = 1,      // failed, or stopped and deleted
    kStatConnecting = 2,  // started, waiting for the server's first answer
    kStatDownloading = 3, // receiving data
    kStatFinished = 4,    // the file is complete under its final name
    kStatStopped = 5,     // stopped; XL_StartTask resumes it
};

// Values of "fail_code" (0 while nothing failed).
enum FailCode : int32_t {
    kFailNone = 0,
    kFailBadAddress = 1, // not an http or https address
    kFailFileSystem = 2, // the save folder or a file in it could not be created or written
    kFailNetwork = 3,    // the connection failed again and again
    kFailHttpStatus = 4, // the server answered with an error status
    kFailWrongRange = 5, // the server kept answering a range other than the one asked for
    kFailDeleted = 6,    // deleted by the caller
    kFailUnstable = 7,   // the remote file kept changing during the download
    kFailNotTheFile = 8, // the server answered with a web page instead of the file
};

} // namespace xl
