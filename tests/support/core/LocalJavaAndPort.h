#pragma once

#include "server/JavaDiscovery.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QtGlobal>

// What tests that run the demo server under the real JVM need of the machine.
namespace testenv {

// A TCP port on 127.0.0.1 that was free a moment ago.
inline quint16 freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return server.serverPort();
}

// The machine's java program, or empty when none is found (the set-up installs the JDK; a test
// fails rather than passing untested without it).
inline QString javaProgram()
{
    const JavaInfo java = discoverJava();
    return java.binFolder.isEmpty() ? QString() : java.binFolder + QStringLiteral("java");
}

} // namespace testenv
