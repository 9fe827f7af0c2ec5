/*
 * Converts between fixed-layout byte records and the engine's request and snapshot types, using
 * offsets and sizes from the params and info layouts. readTaskParams decodes UTF-16 text fields to
 * UTF-8 and reads a little-endian resume flag. writeTaskInfo clears the whole info record, then
 * stores its numbers little-endian and the name as UTF-16.
 */
#include "downloads/engine/TaskRecords.h"

#include "downloads/engine/EngineApi.h"
#include "downloads/engine/SafeName.h"
#include "downloads/engine/Utf16.h"

#include <cstring>

namespace xl {
namespace {

int32_t readInt32(const unsigned char* at)
{
    // Assembles the four bytes low-first whatever the host's byte order.
    return static_cast<int32_t>(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                                uint32_t(at[3]) << 24);
}

template <typename T> void writeLittleEndian(unsigned char* at, T value)
{
    uint64_t bits = 0;
    // Copying the value's bits lets a float be written out by shifting, like an integer; T must be
    // at most 8 bytes.
    std::memcpy(&bits, &value, sizeof value);
    for (std::size_t i = 0; i < sizeof value; ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

} // namespace

TaskRequest readTaskParams(const unsigned char* record)
{
    using namespace params;
    TaskRequest request;
    request.address = utf16FieldToUtf8(record + kTaskUrl, kTaskUrlSize);
    request.referer = utf16FieldToUtf8(record + kRefUrl, kRefUrlSize);
    request.cookies = utf16FieldToUtf8(record + kCookies, kCookiesSize);
    const std::string name = utf16FieldToUtf8(record + kFilename, kFilenameSize);
    // An empty name falls back to the address's last path segment; either way the name is reduced
    // to a safe base name.
    request.fileName = name.empty() ? baseNameFromAddress(request.address) : safeBaseName(name);
    request.saveFolder = utf16FieldToUtf8(record + kSavePath, kSavePathSize);
    // Any nonzero value counts as a request to resume.
    request.resume = readInt32(record + kIsResume) != 0;
    return request;
}

void writeTaskInfo(const TaskSnapshot& snapshot, unsigned char* record)
{
    using namespace info;
    // The record must hold at least kTaskInfoSize bytes; clearing it first leaves unused text and
    // fields zero.
    std::memset(record, 0, kTaskInfoSize);
    writeLittleEndian<int32_t>(record + kStat, snapshot.stat);
    writeLittleEndian<int32_t>(record + kFailCode, snapshot.failCode);
    utf8ToUtf16Field(snapshot.fileName, record + kFilename, kFilenameSize);
    writeLittleEndian<int64_t>(record + kTotalSize, snapshot.total);
    writeLittleEndian<int64_t>(record + kTotalDownload, snapshot.downloaded);
    float percent = 0.0F;
    // A finished task reports 1 even when its total is unknown. Otherwise 250 of 1000 bytes gives
    // 0.25, and an unknown total gives 0.
    if (snapshot.stat == kStatFinished)
        percent = 1.0F;
    else if (snapshot.total > 0)
        percent = static_cast<float>(static_cast<double>(snapshot.downloaded) /
                                     static_cast<double>(snapshot.total));
    writeLittleEndian<float>(record + kPercent, percent);
    // Both source counts carry the same number of running connections.
    writeLittleEndian<int32_t>(record + kSrcTotal, snapshot.connections);
    writeLittleEndian<int32_t>(record + kSrcUsing, snapshot.connections);
    writeLittleEndian<int32_t>(record + kSpeed, snapshot.speed);
    record[kIsOriginUsable] = 1;
}

} // namespace xl
