/*
 * Stores the backup retention count and scope as text preferences and reads them back, falling
 * back to defaults for missing or malformed values.
 */
#include "backups/BackupSettings.h"

#include "settings/Settings.h"

namespace backupsettings {

int readKeep()
{
    bool ok = false;
    const int keep = settings::readPreference(KeepKey).trimmed().toInt(&ok);
    // Example: " 12 " reads as 12, while "0", "1000" or "abc" read as DefaultKeep.
    return ok && keep >= 1 && keep <= MaxKeep ? keep : DefaultKeep;
}

bool writeKeep(int keep)
{
    return settings::writePreference(KeepKey, QString::number(keep));
}

backups::BackupScope readScope()
{
    // Any other stored text, including no entry at all, means Full.
    return settings::readPreference(KindKey) == backups::scopeText(backups::BackupScope::WorldsOnly)
               ? backups::BackupScope::WorldsOnly
               : backups::BackupScope::Full;
}

bool writeScope(backups::BackupScope scope)
{
    return settings::writePreference(KindKey, backups::scopeText(scope));
}

} // namespace backupsettings
