#include "app/gui/LauncherController.h"
#include "config/ServerProperties.h"
#include "gui/LauncherFixture.h"
#include "monitor/gui/LoadGraph.h"
#include "monitor/gui/StatusPanelFeature.h"
#include "platform/RunDirectory.h"
#include "platform/SystemInfo.h"
#include "server/ServerRuntime.h"
#include "ui/MainWindow.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The home page's host frame and the address label, driven by the real housekeeping beat.
class StatusPanelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LauncherFixture> m_launcher;

    template <typename T = QWidget> T* control(const QString& name) { return m_launcher->control<T>(name); }
    QString text(const QString& name) { return control<QLabel>(name)->text(); }

private slots:
    void init()
    {
        m_launcher = std::make_unique<LauncherFixture>();
        m_launcher->start();
    }
    void cleanup() { m_launcher.reset(); }

    void showsHostFigures()
    {
        QCOMPARE(text(u"最大内存1"_s), u"0"_s);
        QCOMPARE(text(u"标签65"_s), u"主机内存百分比"_s);
        m_launcher->housekeepingTick();
        QCOMPARE(text(u"最大内存1"_s), QString::number(sysinfo::totalMemoryMb()));
        QVERIFY(text(u"剩余内存1"_s).toLongLong() > 0);
        // The first sample has nothing to compare with.
        QCOMPARE(text(u"CPU使用率"_s), u"100"_s);
        QCOMPARE(text(u"标签66"_s), u"主机CPU百分比 （100%）"_s);
        QCOMPARE(control(u"图片框65"_s)->width(), 200);
        // The memory load moves in steps of ten; the bar is twice the percentage.
        const QString caption = text(u"标签65"_s);
        QVERIFY2(caption.startsWith(u"主机内存百分比 （"_s) && caption.endsWith(u"%）"_s),
                 qPrintable(caption));
        const int percent = caption.section(u'（', 1).section(u'%', 0, 0).toInt();
        QCOMPARE(percent % 10, 0);
        QCOMPARE(control(u"图片框64"_s)->width(), percent * 2);

        m_launcher->housekeepingTick();
        const int cpu = text(u"CPU使用率"_s).toInt();
        QVERIFY(cpu >= 1 && cpu <= 100);
        QCOMPARE(control(u"图片框65"_s)->width(), cpu * 2);
        QCOMPARE(text(u"服务器内存占用"_s), u"0"_s); // no server
    }

    void modeButtonSwitchesPages()
    {
        auto* mode = control<FlatButton>(u"信息模式"_s);
        auto* pages = control<QTabWidget>(u"选择夹5"_s);
        QCOMPARE(controls::tag(mode), u"数据化模式"_s);
        mode->click();
        QCOMPARE(controls::tag(mode), u"百分比模式"_s);
        QCOMPARE(mode->text(), u"切换数据化模式"_s);
        QCOMPARE(pages->currentIndex(), 1);
        mode->click();
        QCOMPARE(controls::tag(mode), u"数据化模式"_s);
        QCOMPARE(mode->text(), u"切换百分比模式"_s);
        QCOMPARE(pages->currentIndex(), 0);
        // The tag only shows the mode: one written from outside changes nothing a click does.
        controls::setTag(mode, u"其他"_s);
        mode->click();
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(controls::tag(mode), u"百分比模式"_s);
    }

    void addressFollowsThePort()
    {
        QCOMPARE(text(u"服务器连接地址"_s), u"本地连接服务器地址 127.0.0.1:25565"_s);
        m_launcher->housekeepingTick();
        QCOMPARE(text(u"服务器连接地址"_s), u"内网连接地址 127.0.0.1"_s); // the default file's port
        serverprops::writeServerProperty(u"server-port"_s, u"25570"_s);
        m_launcher->housekeepingTick();
        QCOMPARE(text(u"服务器连接地址"_s), u"内网连接地址 127.0.0.1:25570"_s);
        serverprops::writeServerProperty(u"server-port"_s, QString());
        m_launcher->housekeepingTick();
        QCOMPARE(text(u"服务器连接地址"_s), u"内网连接地址 127.0.0.1:"_s);
    }

    void windowKeepsItsWidth()
    {
        m_launcher->window()->setFixedWidth(900);
        m_launcher->housekeepingTick();
        QCOMPARE(m_launcher->window()->width(), 1050);
    }

    // While the server runs, its own memory and CPU share show beside the host's, with a graph.
    void showsTheServerProcess()
    {
        QDir().mkpath(rundir::join(u"panel/server"_s));
        const QString problem = m_launcher->prepareDemoServer();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        ServerRuntime& runtime = m_launcher->runtime();
        runtime.launch();
        QTRY_VERIFY_WITH_TIMEOUT(runtime.isRunning() && runtime.isStartupDone(), 20000);

        // A point a tick, once the machine's counters have moved since the last one. The beat of
        // 时钟1 runs too and may have added points while the server started, so they are counted
        // from here.
        auto* graph = control<LoadGraph>(u"服务器负载曲线"_s);
        m_launcher->housekeepingTick();
        const int before = graph->pointCount();
        QVERIFY(before >= 1);
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_launcher->housekeepingTick();
                return graph->pointCount() > before;
            },
            5000));
        // A JVM holds far more than 1 MB resident.
        QVERIFY2(text(u"服务器内存占用"_s).toLongLong() > 1, qPrintable(text(u"服务器内存占用"_s)));
        QVERIFY(text(u"服务器CPU使用率"_s).contains(u'.'));

        runtime.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!runtime.isRunning(), 20000);
        m_launcher->housekeepingTick();
        QCOMPARE(text(u"服务器内存占用"_s), u"0"_s);
        QCOMPARE(graph->pointCount(), 0);
    }
};

QTEST_MAIN(StatusPanelTest)
#include "StatusPanel_test.moc"
