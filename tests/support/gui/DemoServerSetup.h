#pragma once

#include "app/gui/LauncherController.h"
#include "config/ServerProperties.h"
#include "platform/RunDirectory.h"
#include "server/JavaDiscovery.h"
#include "ui/MainWindow.h"
#include "ui/widgets/Controls.h"

#include <QFile>
#include <QLineEdit>
#include <QTcpServer>

// Readies an in-process launcher to start the demo server under the real JVM: the jar in the server
// folder, a free port in server.properties and the launch fields filled in (256 MB, autosave every
// 30 minutes, so no autosave comes during a test). Returns the reason when it cannot.
inline QString prepareDemoServer(LauncherController& launcher)
{
    const JavaInfo java = discoverJava();
    // scripts/setup.sh installs the JDK; a machine without it fails rather than passing untested.
    if (java.binFolder.isEmpty())
        return QStringLiteral("no Java runtime (openjdk-17-jdk-headless)");
    const QString jar = rundir::join(QStringLiteral("panel/server/demo-server.jar"));
    if (!QFile::exists(jar) && !QFile::copy(QStringLiteral(VELK_DEMO_SERVER_JAR), jar))
        return QStringLiteral("cannot copy the demo server to ") + jar;
    launcher.housekeepingTick(); // the default server.properties and language file
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return QStringLiteral("no free port");
    const QString port = QString::number(probe.serverPort());
    probe.close();
    serverprops::writeServerProperty(QStringLiteral("server-port"), port);
    const QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("编辑框3"), java.binFolder + QStringLiteral("java")},
        {QStringLiteral("编辑框5"), QStringLiteral("256")},
        {QStringLiteral("编辑框4"), QStringLiteral("demo-server.jar")},
        {QStringLiteral("编辑框2"), QStringLiteral("30")}};
    for (const auto& [name, text] : fields)
        controls::require<QLineEdit>(launcher.window(), name)->setText(text);
    return {};
}
