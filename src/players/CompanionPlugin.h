#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The companion server plugin the launcher carries in two builds and installs into
// panel/server/plugins, and where each build keeps its player file.
namespace companion {

enum class Build { Manager, Velk };

struct BuildInfo {
    Build build;
    QString label;           // what 标签48 shows: "Manager" or "Velk"
    QString supported;       // what 标签64 shows
    QString pluginName;      // the plugin's data folder
    QString jarFileName;     // the archive's name in panel/server/plugins
    QStringList earlierJars; // archives of earlier releases, removed on install
};

const BuildInfo& info(Build build);
inline constexpr Build Builds[] = {Build::Manager, Build::Velk};

inline const QString NotInstalledLabel = QStringLiteral("未安装插件");

// panel/server/plugins
QString pluginsFolder();
// panel/server/plugins/<plugin name>/playerinfo.txt
QString playerFilePath(Build build);
// Both builds' player files.
QStringList playerFilePaths();

// The build whose archive lies in the plugins folder; Manager wins when both do.
std::optional<Build> detectInstalledBuild();

enum class InstallResult { Installed, AlreadyPresent, Failed };
// Writes the build's archive into the plugins folder (made when missing) after removing the archives
// of earlier releases. A build whose file is there already is left as it is. The refusals that
// depend on the server and the page are the caller's.
InstallResult install(Build build);

// Removes both builds' player files (the server has stopped, or the launcher ends).
void removePlayerFiles();

} // namespace companion
