/*
 * Locates the launcher's two ini files under the run directory and pairs each with its own section
 * for single reads and writes. A batch save of server settings is turned into a message for the
 * user. Autostart is turned on or off from the current program file and run directory.
 */
#include "settings/Settings.h"

#include "platform/Autostart.h"
#include "platform/RunDirectory.h"
#include "platform/common/IniFile.h"
#include "settings/AutostartCommand.h"

namespace settings {

// The path is recomputed through rundir::join on every call, so it follows whatever run directory
// is current.
QString preferencesPath()
{
    return rundir::join(QStringLiteral("panel/velk.ini"));
}

QString serverSettingsPath()
{
    return rundir::join(QStringLiteral("panel/server.ini"));
}

QString readPreference(const QString& key)
{
    return ini::readValue(preferencesPath(), PreferencesSection, key);
}

bool writePreference(const QString& key, const QString& value)
{
    return ini::writeValue(preferencesPath(), PreferencesSection, key, value);
}

QString readServerSetting(const QString& key)
{
    return ini::readValue(serverSettingsPath(), ServerSection, key);
}

bool writeServerSetting(const QString& key, const QString& value)
{
    return ini::writeValue(serverSettingsPath(), ServerSection, key, value);
}

QString saveServerSettings(const QList<std::pair<QString, QString>>& values)
{
    // An empty string means the save succeeded. A line break gets its own message, and every other
    // result falls through to the generic failure text.
    switch (ini::writeValues(serverSettingsPath(), ServerSection, values)) {
    case ini::WriteResult::Written:
        return {};
    case ini::WriteResult::LineBreak:
        return SaveLineBreakText;
    case ini::WriteResult::BadKey:
    case ini::WriteResult::Unencodable:
    case ini::WriteResult::Unreadable:
    case ini::WriteResult::WriteFailed:
        break;
    }
    // Also reached for any value outside the listed enumerators.
    return SaveFailedText;
}

void applyAutostart(bool enabled)
{
    if (enabled) {
        // The entry is built from the program file and run directory at the moment of the call, so
        // enabling it again after the run directory changes updates what it starts.
        const AutostartCommand command =
            autostartCommand(rundir::programFile(), rundir::path(), userDataFolder());
        autostart::registerEntry(AutostartEntryName, command.program, command.arguments);
    } else
        autostart::removeEntry(AutostartEntryName);
}

} // namespace settings
