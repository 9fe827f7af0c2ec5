#pragma once

#include "backups/BackupKind.h"

#include <QString>

// The backup choices kept in panel/velk.ini (section "保留配置"): how many backups to keep, and the
// kind last chosen, which scheduled backups use as well.
namespace backupsettings {

inline const QString KeepKey = QStringLiteral("备份保留");
inline const QString KindKey = QStringLiteral("备份种类");
inline constexpr int DefaultKeep = 10;
inline constexpr int MaxKeep = 999;

// The stored number, or DefaultKeep when it is missing or not a number from 1 to MaxKeep.
int readKeep();
bool writeKeep(int keep);
backups::BackupScope readScope();
bool writeScope(backups::BackupScope scope);

} // namespace backupsettings
