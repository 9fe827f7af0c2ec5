/*
 * Describes the two companion plugin builds and installs, detects and cleans up their files under
 * panel/server/plugins beside the program. info supplies each build's fixed details, from which
 * the folder, jar and player-file paths are built. install writes the archive from
 * players::companionArchive, and detection looks for the same jar names in the order of Builds.
 */
#include "players/CompanionPlugin.h"

#include "platform/AtomicFile.h"
#include "platform/RunDirectory.h"
#include "players/CompanionArchives.h"

#include <QFile>
#include <QFileInfo>

namespace companion {

const BuildInfo& info(Build build)
{
    // Both builds list the same two oldest archive names, so installing either build removes them.
    static const BuildInfo manager{Build::Manager,
                                   players::ManagerLabel,
                                   QStringLiteral("支持版本 1.7 - 1.8.9"),
                                   players::ManagerPluginName,
                                   players::ManagerJarFileName,
                                   {QStringLiteral("[tolvix]获取在线玩家插件.jar"),
                                    QStringLiteral("[tolvix3.0]获取在线玩家插件.jar"),
                                    QStringLiteral("[tolvix4.0]获取在线玩家插件manager.jar")}};
    static const BuildInfo velk{Build::Velk,
                                players::VelkLabel,
                                QStringLiteral("支持版本 1.9 - 1.13.1"),
                                players::VelkPluginName,
                                players::VelkJarFileName,
                                {QStringLiteral("[tolvix]获取在线玩家插件.jar"),
                                 QStringLiteral("[tolvix3.0]获取在线玩家插件.jar"),
                                 QStringLiteral("[tolvix4.0]获取在线玩家插件velk.jar")}};
    // Any value other than Manager returns the Velk entry.
    return build == Build::Manager ? manager : velk;
}

QString pluginsFolder()
{
    return rundir::join(QStringLiteral("panel/server/plugins"));
}

QString playerFilePath(Build build)
{
    return pluginsFolder() + QLatin1Char('/') + info(build).pluginName + QLatin1Char('/') +
           players::PlayerInfoFileName;
}

QStringList playerFilePaths()
{
    return {playerFilePath(Build::Manager), playerFilePath(Build::Velk)};
}

std::optional<Build> detectInstalledBuild()
{
    // Builds lists Manager first, so when both jars lie in the folder Manager is returned.
    for (Build build : Builds)
        if (QFileInfo::exists(pluginsFolder() + QLatin1Char('/') + info(build).jarFileName))
            return build;
    return std::nullopt;
}

InstallResult install(Build build)
{
    const BuildInfo& plugin = info(build);
    const QString folder = pluginsFolder();
    if (!makeFolders(folder))
        return InstallResult::Failed;
    const QString target = folder + QLatin1Char('/') + plugin.jarFileName;
    // An existing jar is left as it is, and the earlier archives are then not removed either,
    // since this returns before that loop.
    if (QFileInfo::exists(target))
        return InstallResult::AlreadyPresent;
    const QByteArray archive = players::companionArchive(plugin.jarFileName);
    // Checked before the earlier archives are removed, so a missing resource leaves the folder
    // untouched.
    if (archive.isEmpty())
        return InstallResult::Failed;
    for (const QString& earlier : plugin.earlierJars)
        QFile::remove(folder + QLatin1Char('/') + earlier);
    return writeFileAtomically(target, archive) ? InstallResult::Installed : InstallResult::Failed;
}

void removePlayerFiles()
{
    for (const QString& path : playerFilePaths())
        QFile::remove(path);
}

} // namespace companion
