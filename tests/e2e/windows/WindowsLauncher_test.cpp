#include "core/LocalJavaAndPort.h"
#include "gui/DemoRun.h"
#include "gui/LauncherClient.h"
#include "gui/StandInServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using demorun::waitForText;

// The real velk.exe under Windows (Wine in CI): the main window comes up with its Chinese texts,
// and an operator's session with the stand-in server runs from "开始" to "关闭" through the
// automation pipe.
class WindowsLauncherTest : public QObject {
    Q_OBJECT

private:
    static constexpr int Timeout = demorun::Timeout;

private slots:
    // Under the real Windows platform plugin (Wine draws on the X display the CI stage provides),
    // so that the picture shows text as an operator sees it.
    void screenshotShowsTheMainWindowWithChineseText()
    {
        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("run"));
        standin::prepareRunDirectory(dir, testenv::freePort());
        const QString picture = root.filePath(QStringLiteral("main.png"));
        QProcess launcher;
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(QStringLiteral(VELK_LAUNCHER_BINARY),
                       {QStringLiteral("--run-dir"), dir, QStringLiteral("--screenshot"), picture});
        QVERIFY(launcher.waitForFinished(Timeout));
        QCOMPARE(launcher.exitCode(), 0);
        const QImage image(picture);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 400 && image.height() > 300);
        // The place label at the bottom of the navigation ("目前位置 * [ 主页信息 ]") is text only.
        // Drawn glyphs are smoothed in many shades; a missing font leaves crisp empty boxes in two
        // or three colours.
        QSet<QRgb> shades;
        for (int y = image.height() - 40; y < image.height(); ++y)
            for (int x = 0; x < 206; ++x)
                shades.insert(image.pixel(x, y));
        QVERIFY2(shades.size() >= 8, qPrintable(QStringLiteral("%1 shades").arg(shades.size())));
        // The engine was written out into the run directory as a real Windows DLL.
        QFile engine(dir + QStringLiteral("/xldl.dll"));
        QVERIFY(engine.open(QIODevice::ReadOnly));
        QCOMPARE(engine.read(2), QByteArray("MZ"));
    }

    void standInServerStartsAndStops()
    {
        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("run"));
        const int port = testenv::freePort();
        standin::prepareRunDirectory(dir, port);

        LauncherClient launcher;
        QVERIFY2(launcher.start(dir), qPrintable(launcher.lastError()));
        QCOMPARE(launcher.value(QStringLiteral("get 编辑框4")), QStringLiteral("demo-server.jar"));
        QVERIFY(launcher.value(QStringLiteral("get 目前位置")).contains(QStringLiteral("主页信息")));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮3")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮16")).line, QStringLiteral("ok"));

        QString last;
        QVERIFY2(
            waitForText(launcher, QStringLiteral("超级编辑框2"), QStringLiteral("已开服，耗时 ["), &last),
            qPrintable(last));
        QVERIFY(last.contains(QStringLiteral("] 服务器监听端口*%1\n").arg(port)));
        QVERIFY(!last.contains(QStringLiteral("OFFLINE/INSECURE")));
        QVERIFY2(
            waitForText(launcher, QStringLiteral("标签4"), QStringLiteral("服务器 控制台（PID: "), &last),
            qPrintable(last));

        QCOMPARE(launcher.send(QStringLiteral("set 编辑框1 say 你好")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.send(QStringLiteral("key 编辑框1 Return")).line, QStringLiteral("ok"));
        QVERIFY2(waitForText(launcher, QStringLiteral("超级编辑框2"), QStringLiteral("[Server] 你好"), &last),
                 qPrintable(last));

        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮15")).line, QStringLiteral("ok"));
        QElapsedTimer timer;
        timer.start();
        while (launcher.value(QStringLiteral("get 标签4")) != QStringLiteral("服务器 控制台") &&
               timer.elapsed() < Timeout)
            launcher.send(QStringLiteral("wait 100"));
        QCOMPARE(launcher.value(QStringLiteral("get 标签4")), QStringLiteral("服务器 控制台"));
        const QString console = launcher.value(QStringLiteral("get 超级编辑框2"));
        QVERIFY2(console.contains(QStringLiteral("停止服务器")) ||
                     console.contains(QStringLiteral("Stopping the server")),
                 qPrintable(console));
        QCOMPARE(launcher.value(QStringLiteral("get 服务器崩溃重启次数1")), QStringLiteral("0"));

        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮2")).line, QStringLiteral("ok"));
        QVERIFY(launcher.waitForExit(Timeout));
        QCOMPARE(launcher.exitCode(), 0);
    }
};

QTEST_MAIN(WindowsLauncherTest)
#include "WindowsLauncher_test.moc"
