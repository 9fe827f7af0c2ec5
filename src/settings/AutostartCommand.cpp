/*
 * Chooses what the login autostart entry runs, either an installed starter beside the program or
 * the program itself, and works out the data folder that starter opens by default.
 */
#include "settings/AutostartCommand.h"

#include <QDir>
#include <QFileInfo>

namespace settings {

namespace {

// Accepts only a program folder ending in /lib/velk-manager. For example, /usr/lib/velk-manager
// gives the prefix /usr, and the result is /usr/bin/velk-manager if that is an executable file.
// Otherwise the result is empty.
QString starterOf(const QString& programFolder)
{
    const QString installedFolder = QStringLiteral("/lib/velk-manager");
    if (!programFolder.endsWith(installedFolder))
        return {};
    const QString prefix = programFolder.chopped(installedFolder.size());
    const QFileInfo starter(prefix + QStringLiteral("/bin/velk-manager"));
    return starter.isFile() && starter.isExecutable() ? starter.absoluteFilePath() : QString();
}

} // namespace

AutostartCommand autostartCommand(const QString& programFile, const QString& runDir,
                                  const QString& userDataFolder)
{
    const QString programFolder = QFileInfo(programFile).absolutePath();
    const QString starter = starterOf(programFolder);
    const QStringList runDirArguments = {QStringLiteral("--run-dir"), runDir};
    // Comparing QDir values rather than strings lets differently written forms of the same path
    // drop the arguments.
    if (!starter.isEmpty())
        return {starter, QDir(runDir) == QDir(userDataFolder) ? QStringList() : runDirArguments};
    return {programFile, QDir(runDir) == QDir(programFolder) ? QStringList() : runDirArguments};
}

QString userDataFolder()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // Anything not starting with "/" falls back to HOME, including an unset or empty variable.
    if (!dataHome.startsWith(QLatin1Char('/')))
        dataHome = qEnvironmentVariable("HOME") + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/velk-manager");
}

} // namespace settings
