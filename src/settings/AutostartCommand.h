#pragma once

#include <QString>
#include <QStringList>

// What the autostart entry runs, so that the launcher started at login opens the run directory it
// has now.
namespace settings {

struct AutostartCommand {
    QString program;
    QStringList arguments;
};

// An installed launcher (<prefix>/lib/velk-manager/velk with the starter <prefix>/bin/velk-manager)
// is started through the starter, with no arguments when it runs on the user's data folder. Any
// other program runs itself, with --run-dir when its run directory is not its own folder.
AutostartCommand autostartCommand(const QString& programFile, const QString& runDir,
                                  const QString& userDataFolder);

// The data folder the starter opens: ${XDG_DATA_HOME:-$HOME/.local/share}/velk-manager, where a
// relative XDG_DATA_HOME counts as unset.
QString userDataFolder();

} // namespace settings
