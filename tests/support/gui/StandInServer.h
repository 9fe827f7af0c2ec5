#pragma once

#include "core/TestFiles.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Where there is no Java (the Windows tests under Wine), the demo console program stands in for the
// game server: it takes the place of the Java program in the launch settings and answers like the
// demo server's console. The core file only has to exist.
namespace standin {

inline QString program()
{
    return QStringLiteral(VELK_DEMO_CONSOLE);
}

// A run directory as the demo set-up makes it, with the stand-in as "Java". Fails the test (check
// QTest::currentTestFailed()) when a file cannot be written.
inline void prepareRunDirectory(const QString& dir, int port)
{
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/download")));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/panel/server")));
    writeRaw(dir + QStringLiteral("/panel/server/demo-server.jar"), "stand-in core");
    writeRaw(dir + QStringLiteral("/panel/server/server.properties"),
             QStringLiteral("server-port=%1\r\nonline-mode=false\r\nmotd=demo\r\n").arg(port).toLatin1());
    writeRaw(
        dir + QStringLiteral("/panel/server.ini"),
        codepage::toGbk(QStringLiteral("[服务器数据]\r\nJava路径=%1\r\n核心=demo-server.jar\r\n内存=256\r\n"
                                       "自动保存=3\r\n聊天名称=&f后台\r\n后置参数=\r\n")
                            .arg(program())));
}

} // namespace standin
