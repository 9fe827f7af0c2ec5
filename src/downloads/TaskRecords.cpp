/*
 * Builds the two fixed-layout records exchanged with the download engine and moves values between
 * them and plain structs. makeTaskParams and makeTaskInfo list every field name and byte size in
 * order through one helper. buildTaskParams and buildTaskInfo clear such a record and fill it
 * before it is passed on. readTaskInfo pulls the launcher's four values back out of a filled one.
 */
#include "downloads/TaskRecords.h"

#include <utility>

namespace taskrecords {
namespace {

// Adds each name and size to a fresh record in the order listed.
PackedRecord layout(std::initializer_list<std::pair<const char*, int>> fields)
{
    PackedRecord record;
    for (const auto& [name, size] : fields)
        record.addField(QByteArray(name), size);
    return record;
}

} // namespace

PackedRecord makeTaskParams()
{
    // The sizes add up to 26564, TaskParamsSize; the eleven fields before IsOnlyOriginal take
    // 18356 bytes, the offset EngineApi.h gives that field.
    return layout({{"nReserved", 4},
                   {"szTaskUrl", 4168},
                   {"szRefUrl", 4168},
                   {"szCookies", 8192},
                   {"szFilename", 520},
                   {"szReserved0", 520},
                   {"szSavePath", 520},
                   {"hReserved", 4},
                   {"bReserved", 4},
                   {"szReserved1", 128},
                   {"szReserved2", 128},
                   {"IsOnlyOriginal", 4},
                   {"nReserved1", 4},
                   {"DisableAutoRename", 4},
                   {"IsResume", 4},
                   {"reserved", 8192}});
}

PackedRecord makeTaskInfo()
{
    // The sizes add up to 1429, TaskInfoSize; those before nSpeed sum to 1152, the kSpeed offset
    // in EngineApi.h.
    return layout({{"stat", 4},
                   {"fail_code", 4},
                   {"szFilename", 520},
                   {"szReserved0", 520},
                   {"nTotalSize", 8},
                   {"nTotalDownload", 8},
                   {"fPercent", 4},
                   {"nReserved0", 4},
                   {"nSrcTotal", 4},
                   {"nSrcUsing", 4},
                   {"nReserved1", 4},
                   {"nReserved2", 4},
                   {"nReserved3", 4},
                   {"nReserved4", 4},
                   {"nReserved5", 8},
                   {"nDonationP2P", 8},
                   {"nReserved6", 8},
                   {"nDonationOrgin", 8},
                   {"nDonationP2S", 8},
                   {"nReserved7", 8},
                   {"nReserved8", 8},
                   {"nSpeed", 4},
                   {"nSpeedP2S", 4},
                   {"nSpeedP2P", 4},
                   {"bIsOriginUsable", 1},
                   {"fHashPercent", 4},
                   {"IsCreatingFile", 4},
                   {"reserved", 256}});
}

void buildTaskParams(PackedRecord& params, const TaskParamsInput& input)
{
    // Clearing first means no value of an earlier task survives in the fields not set below.
    params.clear();
    params.setText("szTaskUrl", input.address);
    params.setText("szRefUrl", input.referenceAddress);
    params.setText("szCookies", input.cookies);
    params.setText("szFilename", input.fileName);
    params.setText("szSavePath", input.saveFolder);
    params.setInt32("IsOnlyOriginal", input.isOnlyOriginal);
    // nReserved1 sits right after IsOnlyOriginal, at 18360, the offset EngineApi.h names
    // kConnections.
    params.setInt32("nReserved1", 5);
    params.setInt32("DisableAutoRename", input.disableAutoRename);
    params.setInt32("IsResume", input.isResume);
}

void buildTaskInfo(PackedRecord& info)
{
    info.clear();
    info.setInt32("stat", 2);
}

TaskReport readTaskInfo(const PackedRecord& info)
{
    TaskReport report;
    report.stat = info.int32("stat");
    report.fileName = info.text("szFilename");
    report.fraction = info.floatValue("fPercent");
    report.speed = info.int32("nSpeed");
    return report;
}

} // namespace taskrecords
