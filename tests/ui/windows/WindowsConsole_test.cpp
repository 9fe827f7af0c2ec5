#include "app/gui/LauncherController.h"
#include "core/LocalJavaAndPort.h"
#include "gui/StandInServer.h"
#include "platform/RunDirectory.h"
#include "server/ServerRuntime.h"
#include "server/gui/ConsoleView.h"
#include "ui/MainWindow.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

// The console page under Windows with the stand-in server: started from "开始", its lines arrive
// translated and coloured by level through the real pipes, and "关闭" stops it.
class WindowsConsoleTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<LauncherController> m_launcher;

    template <typename T = QWidget> T* control(const QString& name)
    {
        return controls::require<T>(m_launcher->window(), name);
    }
    QString console() { return control<ConsoleView>(QStringLiteral("超级编辑框2"))->toPlainText(); }

    // Looks up the first occurrence of the text in the console document. When the text is absent,
    // a default, invalid QColor comes back, so the colour comparison fails instead of reading a
    // null cursor.
    QColor colourOf(const QString& text)
    {
        const QTextCursor found = control<ConsoleView>(QStringLiteral("超级编辑框2"))->document()->find(text);
        return found.isNull() ? QColor() : found.charFormat().foreground().color();
    }

private slots:
    void startColourAndStop()
    {
        QVERIFY(m_dir.isValid());
        standin::prepareRunDirectory(m_dir.path(), testenv::freePort());
        rundir::setOverride(m_dir.path());
        m_launcher = std::make_unique<LauncherController>();
        m_launcher->start();
        m_launcher->housekeepingTick();
        m_launcher->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_launcher->window()));
        QCOMPARE(control<QLineEdit>(QStringLiteral("编辑框3"))->text(), standin::program());

        control<FlatButton>(QStringLiteral("超级按钮16"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(console().contains(QStringLiteral("已开服，耗时 [")), 30000);
        QCOMPARE(colourOf(QStringLiteral(" 管理系统")), QColor(0, 127, 255));
        QCOMPARE(colourOf(QStringLiteral("信息")), QColor(0, 200, 83));
        QVERIFY(m_launcher->runtime().isRunning());

        control<FlatButton>(QStringLiteral("超级按钮15"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_launcher->runtime().isRunning(), 30000);
        // The server's farewell, translated or as it came; its last lines may follow the end.
        QTRY_VERIFY2_WITH_TIMEOUT(console().contains(QStringLiteral("停止服务器")) ||
                                      console().contains(QStringLiteral("Stopping the server")),
                                  qPrintable(console().right(600)), 10000);
        // Destroys the controller inside the test, while the temporary run directory still exists.
        m_launcher.reset();
    }
};

QTEST_MAIN(WindowsConsoleTest)
#include "WindowsConsole_test.moc"
