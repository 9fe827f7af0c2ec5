#pragma once

#include "core/LocalJavaAndPort.h"
#include "core/TestFiles.h"
#include "gui/LauncherClient.h"
#include "platform/CodePage.h"
#include "server/JavaDiscovery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

// What end-to-end tests with the demo server share: a run directory as the demo set-up makes it, a
// free port, and waiting for a reply of the running launcher.
namespace demorun {

inline constexpr int Timeout = 60000;

using testenv::freePort;

// The machine's Java, the demo server as core, `port` in server.properties. Fails the test (check
// QTest::currentTestFailed()) when no Java is found.
inline void prepareRunDirectory(const QString& dir, int port)
{
    const JavaInfo java = discoverJava();
    QVERIFY2(!java.binFolder.isEmpty(), "a Java runtime is required");
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/download")));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/panel/server")));
    QVERIFY(QFile::copy(QStringLiteral(VELK_DEMO_SERVER_JAR),
                        dir + QStringLiteral("/panel/server/demo-server.jar")));
    writeRaw(dir + QStringLiteral("/panel/server/server.properties"),
             QStringLiteral("server-port=%1\r\nonline-mode=false\r\nmotd=demo\r\n").arg(port).toLatin1());
    writeRaw(dir + QStringLiteral("/panel/server.ini"),
             codepage::toGbk(
                 QStringLiteral("[服务器数据]\r\nJava路径=%1java\r\n核心=demo-server.jar\r\n内存=256\r\n"
                                "自动保存=3\r\n聊天名称=&f后台\r\n后置参数=\r\n")
                     .arg(java.binFolder)));
}

// Sends `command` until its reply holds `part`; the last reply, for the failure message.
inline bool waitForReply(LauncherClient& launcher, const QString& command, const QString& part, QString* last)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < Timeout) {
        *last = launcher.value(command);
        if (last->contains(part))
            return true;
        launcher.send(QStringLiteral("wait 100"));
    }
    return false;
}

// Polls a control's text until it contains `part`.
inline bool waitForText(LauncherClient& launcher, const QString& control, const QString& part, QString* last)
{
    return waitForReply(launcher, QStringLiteral("get ") + control, part, last);
}

} // namespace demorun
