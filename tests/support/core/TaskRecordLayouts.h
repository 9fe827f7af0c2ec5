#pragma once

// The two download-engine records as the launcher and the engine agree on them: each field's name,
// offset and size, with no gap between fields. Both sides' tests check their records against this
// one table.
namespace recordlayout {

struct Field {
    const char* name;
    int offset;
    int size;
};

inline constexpr int TaskParamsSize = 26564;
inline constexpr Field TaskParamsFields[] = {
    {"nReserved", 0, 4},         {"szTaskUrl", 4, 4168},          {"szRefUrl", 4172, 4168},
    {"szCookies", 8340, 8192},   {"szFilename", 16532, 520},      {"szReserved0", 17052, 520},
    {"szSavePath", 17572, 520},  {"hReserved", 18092, 4},         {"bReserved", 18096, 4},
    {"szReserved1", 18100, 128}, {"szReserved2", 18228, 128},     {"IsOnlyOriginal", 18356, 4},
    {"nReserved1", 18360, 4},    {"DisableAutoRename", 18364, 4}, {"IsResume", 18368, 4},
    {"reserved", 18372, 8192},
};

inline constexpr int TaskInfoSize = 1429;
inline constexpr Field TaskInfoFields[] = {
    {"stat", 0, 4},
    {"fail_code", 4, 4},
    {"szFilename", 8, 520},
    {"szReserved0", 528, 520},
    {"nTotalSize", 1048, 8},
    {"nTotalDownload", 1056, 8},
    {"fPercent", 1064, 4},
    {"nReserved0", 1068, 4},
    {"nSrcTotal", 1072, 4},
    {"nSrcUsing", 1076, 4},
    {"nReserved1", 1080, 4},
    {"nReserved2", 1084, 4},
    {"nReserved3", 1088, 4},
    {"nReserved4", 1092, 4},
    {"nReserved5", 1096, 8},
    {"nDonationP2P", 1104, 8},
    {"nReserved6", 1112, 8},
    {"nDonationOrgin", 1120, 8},
    {"nDonationP2S", 1128, 8},
    {"nReserved7", 1136, 8},
    {"nReserved8", 1144, 8},
    {"nSpeed", 1152, 4},
    {"nSpeedP2S", 1156, 4},
    {"nSpeedP2P", 1160, 4},
    {"bIsOriginUsable", 1164, 1},
    {"fHashPercent", 1165, 4},
    {"IsCreatingFile", 1169, 4},
    {"reserved", 1173, 256},
};

} // namespace recordlayout
