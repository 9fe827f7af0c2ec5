#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The companion server plugin the launcher installs into the server's plugin folder, in one build
// per server generation. The jar archives are built with the program and carried inside it.
namespace players {

struct CompanionBuild {
    QString label;       // the installed-build label: "Manager" or "Velk"
    QString pluginName;  // the plugin's name, also its data folder under the plugin folder
    QString jarFileName; // the archive's file name in the plugin folder
};

inline const QString ManagerLabel = QStringLiteral("Manager");
inline const QString ManagerPluginName = QStringLiteral("tolvix_manager");
inline const QString ManagerJarFileName = QStringLiteral("[tolvix5.0]获取在线玩家插件manager.jar");

inline const QString VelkLabel = QStringLiteral("Velk");
inline const QString VelkPluginName = QStringLiteral("tolvix_velk");
inline const QString VelkJarFileName = QStringLiteral("[tolvix5.0]获取在线玩家插件velk.jar");

// The file the plugin rewrites in its data folder.
inline const QString PlayerInfoFileName = QStringLiteral("playerinfo.txt");

// Both builds, the Manager build first (it wins when both are installed).
QList<CompanionBuild> companionBuilds();

// The archive bytes for a build's jar file name; empty for any other name.
QByteArray companionArchive(const QString& jarFileName);

} // namespace players
