/*
 * Lists the two companion plugin builds and hands out each build's jar bytes from the program's Qt
 * resources.
 */
#include "players/CompanionArchives.h"

#include <QFile>

namespace players {

QList<CompanionBuild> companionBuilds()
{
    return {
        {ManagerLabel, ManagerPluginName, ManagerJarFileName},
        {VelkLabel, VelkPluginName, VelkJarFileName},
    };
}

QByteArray companionArchive(const QString& jarFileName)
{
    // Only the two known jar names map to a resource; any other name, or a resource that cannot be
    // opened, gives empty bytes.
    QString resource;
    if (jarFileName == ManagerJarFileName)
        resource = QStringLiteral(":/players/companion/manager.jar");
    else if (jarFileName == VelkJarFileName)
        resource = QStringLiteral(":/players/companion/velk.jar");
    else
        return {};
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace players
