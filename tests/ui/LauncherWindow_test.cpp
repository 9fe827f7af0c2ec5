/*
 * Drives the launcher's main window through its named controls and checks what they change:
 * navigation between pages, slide animation, preferences, the server settings file, the reset of
 * the server folder, hover drawing on the title buttons and the autostart entry. init builds a new
 * LauncherFixture for each test, starts it, shows the window and waits until it is exposed.
 * cleanup clears the box hook and then destroys the fixture. Controls are found by object name
 * through the fixture, and clicks are real QTest mouse events. Modal info boxes opened by a click
 * are answered from the hook installed by answerInfoBoxes, which records what each box said before
 * pressing its button.
 */
#include "app/gui/LauncherController.h"
#include "gui/LauncherFixture.h"
#include "platform/Autostart.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "platform/common/IniFile.h"
#include "server/gui/ConsoleView.h"
#include "settings/Settings.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/Navigation.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// The launcher's main window built in-process on a temporary run directory.
class LauncherWindowTest : public QObject {
    Q_OBJECT

private:
    // Made in init and reset in cleanup, so every test slot works on a launcher that no earlier
    // test has touched.
    std::unique_ptr<LauncherFixture> m_launcher;

    // Finds a control by its object name through the fixture. T defaults to QWidget, so a cast is
    // written only where a subclass call such as text() or isChecked() is needed.
    template <typename T = QWidget> T* control(const QString& name) { return m_launcher->control<T>(name); }
    // Sends a real left-button press and release at the widget, so the control's own mouse
    // handling runs rather than a programmatic click.
    void click(const QString& name) { QTest::mouseClick(control(name), Qt::LeftButton); }
    // The page widget whose currentIndex is the page number that the navigation table's rows
    // expect.
    QTabWidget* content() { return m_launcher->window()->contentPages(); }
    // Text of the label 目前位置, which navigation rewrites as the shown page changes.
    QString caption() { return control<QLabel>(QStringLiteral("目前位置"))->text(); }
    // Installs a hook that runs as each box is shown. It appends "title|text", read from the box's
    // labels 标签1 and 标签2, and then presses 确定, so a click that opens a modal box returns without
    // anyone answering it. `seen` must outlive the click. cleanup removes the hook.
    void answerInfoBoxes(QStringList* seen)
    {
        boxes::setBoxShownHook([seen](QWidget* box) {
            *seen << box->findChild<QLabel*>(QStringLiteral("标签1"))->text() + QLatin1Char('|') +
                         box->findChild<QLabel*>(QStringLiteral("标签2"))->text();
            // Pressing from inside the hook closes the box, and that lets the call that showed it
            // return to the test.
            boxes::pressButton(box, QStringLiteral("确定"));
        });
    }

private slots:
    // The window must be shown and exposed before any test clicks or grabs pixels, because QTest
    // mouse events and widget grabs act on a mapped window.
    void init()
    {
        m_launcher = std::make_unique<LauncherFixture>();
        m_launcher->start();
        m_launcher->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_launcher->window()));
    }
    void cleanup()
    {
        // Cleared before the fixture goes, so a hook that captured a test-local list cannot run
        // after that list is gone.
        boxes::setBoxShownHook(nullptr);
        m_launcher.reset();
    }

    // Automation and tests find a control by its name, so a name used twice in the main window would
    // silently reach the wrong control.
    void everyControlNameIsUsedOnce()
    {
        // Number of widgets that carry each object name in the whole window tree.
        QHash<QString, int> uses;
        for (const QWidget* widget : m_launcher->window()->findChildren<QWidget*>()) {
            const QString name = widget->objectName();
            // Qt names its own inner widgets (qt_*, a tab bar's scroll buttons).
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
                qobject_cast<const QTabBar*>(widget->parentWidget()))
                continue;
            // Each named widget that is not Qt's own adds one to its name's count. A count above 1
            // marks a duplicate.
            ++uses[name];
        }
        QStringList twice;
        for (auto it = uses.cbegin(); it != uses.cend(); ++it)
            if (it.value() > 1)
                twice << it.key();
        // Sorted so that the failure message lists the names in a stable order from run to run.
        twice.sort();
        // On failure the message holds every name used more than once, separated by spaces.
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char(' '))));
    }

    void startsInTheHomeState()
    {
        // Section "1" and page 0 are the home state; every navigation row below starts from here.
        QCOMPARE(m_launcher->navigation()->currentSection(), QStringLiteral("1"));
        QCOMPARE(content()->currentIndex(), 0);
        // The section marker's top is 10 for home. The navigation rows move it to 80, 150 or 220,
        // depending on the section clicked.
        QCOMPARE(control(QStringLiteral("图片框4"))->y(), 10);
        // The page marker 图片框61 is shown only after leaving home; navigationFollowsThePageTable
        // checks that it hides again on return.
        QVERIFY(!control(QStringLiteral("图片框61"))->isVisible());
        QCOMPARE(caption(), QStringLiteral("目前位置 * [ 主页信息 ]"));
        QVERIFY(control<ConsoleView>(QStringLiteral("超级编辑框2"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("欢迎使用 Velk Manager 开服器 | ")));
        // PageCount comes from the application's headers. Tab 9 is the page that the row 下载管理
        // reaches.
        QCOMPARE(content()->count(), PageCount);
        QCOMPARE(content()->tabText(9), QStringLiteral("下载管理"));
        // A fresh installation starts with every preference off.
        for (const char16_t* name : {u"超级按钮76", u"超级按钮64", u"超级按钮39"})
            QVERIFY(!control<FlatButton>(QString::fromUtf16(name))->isChecked());
    }

    void navigationFollowsThePageTable_data()
    {
        // Each row gives the section button, an optional page button (empty means the section
        // click alone), the page index, the caption, the page marker's x and the section marker's
        // y. For example, the row 开服设置 clicks 超级按钮3 and then 超级按钮5, and expects page 2, the marker
        // at x 318 and the section marker at y 80.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expectedCaption");
        QTest::addColumn<int>("markerLeft");
        QTest::addColumn<int>("sectionMarkerTop");
        QTest::newRow("开服管理") << QStringLiteral("超级按钮3") << QString() << 1
                                  << QStringLiteral("目前位置 * [ 控制平台 ]") << 222 << 80;
        QTest::newRow("开服设置") << QStringLiteral("超级按钮3") << QStringLiteral("超级按钮5") << 2
                                  << QStringLiteral("目前位置 * [ 开服设置 ]") << 318 << 80;
        QTest::newRow("在线玩家") << QStringLiteral("超级按钮3") << QStringLiteral("超级按钮67") << 10
                                  << QStringLiteral("目前位置 * [ 在线玩家 ]") << 510 << 80;
        QTest::newRow("文件管理") << QStringLiteral("超级按钮6") << QString() << 3
                                  << QStringLiteral("目前位置 * [ 文件编辑 ]") << 222 << 150;
        QTest::newRow("配置文件") << QStringLiteral("超级按钮6") << QStringLiteral("超级按钮10") << 6
                                  << QStringLiteral("目前位置 * [ 配置文件 ]") << 510 << 150;
        QTest::newRow("资源下载") << QStringLiteral("超级按钮55") << QString() << 8
                                  << QStringLiteral("目前位置 * [ 核心资源 ]") << 222 << 220;
        QTest::newRow("下载管理") << QStringLiteral("超级按钮55") << QStringLiteral("超级按钮57") << 9
                                  << QStringLiteral("目前位置 * [ 下载管理 ]") << 606 << 220;
    }
    void navigationFollowsThePageTable()
    {
        QFETCH(QString, section);
        QFETCH(QString, button);
        QFETCH(int, page);
        QFETCH(QString, expectedCaption);
        QFETCH(int, markerLeft);
        QFETCH(int, sectionMarkerTop);
        click(section);
        // Without a page button, the section's own click must land on the row's page.
        if (!button.isEmpty())
            click(button);
        QCOMPARE(content()->currentIndex(), page);
        QCOMPARE(caption(), expectedCaption);
        QCOMPARE(control(QStringLiteral("图片框61"))->x(), markerLeft);
        QVERIFY(control(QStringLiteral("图片框61"))->isVisible());
        QCOMPARE(control(QStringLiteral("图片框4"))->y(), sectionMarkerTop);
        // The clicked section's text leaves the colour (47,47,47), and the home button 超级按钮1 takes
        // it, so the highlight has moved off home.
        const QColor main = control<FlatButton>(section)->textColor();
        QVERIFY(main != QColor(47, 47, 47));
        QCOMPARE(control<FlatButton>(QStringLiteral("超级按钮1"))->textColor(), QColor(47, 47, 47));

        // Home again: the marker hides and the home caption returns.
        click(QStringLiteral("超级按钮1"));
        // Returning home must undo the whole navigation state, not only the page index.
        QCOMPARE(content()->currentIndex(), 0);
        QVERIFY(!control(QStringLiteral("图片框61"))->isVisible());
        QCOMPARE(caption(), QStringLiteral("目前位置 * [ 主页信息 ]"));
    }

    void secondClickRunsTheActionButDoesNotAnimate()
    {
        int refreshes = 0;
        // Counts how often navigation runs the action registered for Page::LaunchSettings.
        m_launcher->navigation()->setPageAction(Page::LaunchSettings, [&refreshes] { ++refreshes; });
        click(QStringLiteral("超级按钮64")); // easing on
        // The toggle is stored at once, so the clicks that follow run with easing on.
        QVERIFY(settings::isOn(settings::readPreference(settings::EasingKey)));
        click(QStringLiteral("超级按钮3"));
        click(QStringLiteral("超级按钮5"));
        // The section click shows another page, so only the click on 超级按钮5 runs the LaunchSettings
        // action.
        QCOMPARE(refreshes, 1);
        QTRY_VERIFY(!m_launcher->navigation()->isSliding());
        QCOMPARE(content()->x(), 210); // 22 steps from 1050 stop short of 206
        // The page is moved back to 206 and the caption is overwritten, so any slide or caption
        // rewrite caused by the second click would show in the checks below.
        content()->move(206, 65);
        control<QLabel>(QStringLiteral("目前位置"))->setText(QStringLiteral("marker"));
        click(QStringLiteral("超级按钮5"));
        // A click on the page already shown runs its action again, yet it neither moves the page
        // nor rewrites the caption.
        QCOMPARE(refreshes, 2);
        QVERIFY(!m_launcher->navigation()->isSliding());
        QCOMPARE(content()->x(), 206);
        QCOMPARE(caption(), QStringLiteral("marker"));
    }

    void slideInStepsAsTheFormulaSays()
    {
        click(QStringLiteral("超级按钮64"));
        click(QStringLiteral("超级按钮3"));
        // The slide runs on a timer: the window is free between its steps.
        QVERIFY(m_launcher->navigation()->isSliding());
        // Before the first timer step the page sits at its start x of 1050.
        QCOMPARE(content()->x(), 1050);
        QTRY_VERIFY(!m_launcher->navigation()->isSliding());
        // The slide ends at (210,65), not at the 206 used elsewhere.
        QCOMPARE(content()->pos(), QPoint(210, 65));
        // The caption label's y after the slide.
        QCOMPARE(control(QStringLiteral("目前位置"))->y(), 546);
        // The home page slides up from the bottom.
        click(QStringLiteral("超级按钮1"));
        QTRY_VERIFY(!m_launcher->navigation()->isSliding());
        // The home page's slide ends at y 67.
        QCOMPARE(content()->y(), 67);
        click(QStringLiteral("超级按钮64")); // easing off: immediate
        content()->move(206, 65);
        click(QStringLiteral("超级按钮6"));
        // With easing off, no slide runs, so the page keeps the (206,65) set just before the
        // click.
        QCOMPARE(content()->pos(), QPoint(206, 65));
        QVERIFY(!settings::isOn(settings::readPreference(settings::EasingKey)));
        // The preference is stored as the text 停用. settings::isOn reads that text as off.
        QCOMPARE(settings::readPreference(settings::EasingKey), QStringLiteral("停用"));
    }

    void playerPanelToggles()
    {
        click(QStringLiteral("超级按钮3"));
        click(QStringLiteral("超级按钮67"));
        // The tag on 玩家管理 flips between 显示 and 隐藏 on each click. The visibility of 图片框67 and of
        // the plugin control follows the tag.
        QCOMPARE(controls::tag(control(QStringLiteral("玩家管理"))), QStringLiteral("显示"));
        click(QStringLiteral("玩家管理"));
        QCOMPARE(controls::tag(control(QStringLiteral("玩家管理"))), QStringLiteral("隐藏"));
        QVERIFY(control(QStringLiteral("图片框67"))->isVisible());
        QVERIFY(!control(QStringLiteral("安装玩家插件"))->isVisible());
        click(QStringLiteral("玩家管理"));
        QCOMPARE(controls::tag(control(QStringLiteral("玩家管理"))), QStringLiteral("显示"));
        QVERIFY(!control(QStringLiteral("图片框67"))->isVisible());
        QVERIFY(control(QStringLiteral("安装玩家插件1"))->isVisible());
    }

    void saveServerSettingsRefusesEmptyRequiredFields_data()
    {
        // Each row empties one of the four fields that the save refuses to leave empty.
        QTest::addColumn<QString>("emptied");
        QTest::newRow("autosave") << QStringLiteral("编辑框2");
        QTest::newRow("java") << QStringLiteral("编辑框3");
        QTest::newRow("core") << QStringLiteral("编辑框4");
        QTest::newRow("memory") << QStringLiteral("编辑框5");
    }
    void saveServerSettingsRefusesEmptyRequiredFields()
    {
        QFETCH(QString, emptied);
        // Every required field is filled first, so the emptied one is the only possible cause of
        // the refusal.
        for (const char16_t* name : {u"编辑框2", u"编辑框3", u"编辑框4", u"编辑框5"})
            control<QLineEdit>(QString::fromUtf16(name))->setText(QStringLiteral("x"));
        control<QLineEdit>(emptied)->clear();
        QStringList seen;
        answerInfoBoxes(&seen);
        click(QStringLiteral("超级按钮21"));
        // Exactly one box is shown, with that title and text, and nothing else is reported.
        QCOMPARE(seen, QStringList{QStringLiteral("数据提示|数据不能为空")});
        // A refused save writes no settings file at all. The fixture's fresh run directory means
        // no earlier test left one there.
        QVERIFY(!QFileInfo::exists(settings::serverSettingsPath()));
    }

    void saveServerSettingsWritesAllSixKeys()
    {
        // 编辑框6 and 编辑框18 are left empty; the save still accepts them.
        const QList<std::pair<const char16_t*, QString>> fields = {
            {u"编辑框2", QStringLiteral("3")},
            {u"编辑框3", QStringLiteral("/usr/bin/java")},
            {u"编辑框4", QStringLiteral("a.jar")},
            {u"编辑框5", QStringLiteral("abc")},
            {u"编辑框6", QString()},
            {u"编辑框18", QString()}};
        for (const auto& [name, value] : fields)
            control<QLineEdit>(QString::fromUtf16(name))->setText(value);
        QStringList seen;
        answerInfoBoxes(&seen);
        click(QStringLiteral("超级按钮21"));
        // The success box is the last one shown by the click.
        QCOMPARE(seen.last(), QStringLiteral("数据提示|保存数据成功"));
        // The save refreshes the core list: a stored core that is not in the server folder is
        // replaced by the notice in the field, and the save is still reported as done.
        QCOMPARE(control<QLineEdit>(QStringLiteral("编辑框4"))->text(),
                 QStringLiteral("你之前的核心： a.jar 没有找到已清空数据"));
        // The stored core keeps the typed value even though the field now shows the notice.
        QCOMPARE(settings::readServerSetting(settings::CoreKey), QStringLiteral("a.jar"));
        QCOMPARE(settings::readServerSetting(settings::MemoryKey), QStringLiteral("abc"));
        QCOMPARE(settings::readServerSetting(settings::JavaPathKey), QStringLiteral("/usr/bin/java"));
        // Empty chat name and extra arguments are stored as keys with empty values.
        QFile file(settings::serverSettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is GBK-encoded, so it is decoded through codepage::fromGbk before the text is
        // searched.
        const QString stored = codepage::fromGbk(file.readAll());
        // The CRLF on both sides makes the match cover a whole line with an empty value, not a key
        // that only starts with these characters.
        QVERIFY(stored.contains(QStringLiteral("\r\n聊天名称=\r\n")));
        QVERIFY(stored.contains(QStringLiteral("\r\n后置参数=\r\n")));
    }

    void resetAsksAndDeletesTheServerFolder()
    {
        // A file nested in a world folder, so the check below proves the reset removes the folder
        // with all its contents.
        const QString marker = rundir::join(QStringLiteral("panel/server/world/level.dat"));
        QVERIFY(QDir().mkpath(QFileInfo(marker).path()));
        // Opening for writing creates the file empty; its content does not matter.
        QFile(marker).open(QIODevice::WriteOnly);

        click(QStringLiteral("超级按钮90"));
        // The click returns with the confirm box still open, so exactly one box is listed and the
        // test answers it itself.
        QCOMPARE(boxes::openBoxes().size(), 1);
        boxes::pressButton(boxes::openBoxes().first(), QStringLiteral("确定"));
        // The whole panel/server folder is gone, not just the world inside it.
        QVERIFY(!QFileInfo::exists(rundir::join(QStringLiteral("panel/server"))));
        m_launcher->housekeepingTick();
        // The next housekeeping tick creates the server folder again, along with its
        // server.properties.
        QVERIFY(QFileInfo::exists(rundir::join(QStringLiteral("panel/server/server.properties"))));
    }

    // Hovered, the title bar's × and — show their picture in the glyph's place, centred; drawn
    // beside the glyph it pushed the glyph out of the 34-pixel button.
    void titleButtonsShowTheHoverPictureInPlaceOfTheGlyph()
    {
        // Both title-bar buttons are checked the same way.
        for (const QString& name : {QStringLiteral("超级按钮2"), QStringLiteral("超级按钮11")}) {
            auto* button = control<FlatButton>(name);
            const QPixmap picture = button->hoverPicture();
            QVERIFY(!picture.isNull());
            const QPointF centre = QRectF(button->rect()).center();
            // A synthetic enter event at the centre makes the button draw its hover state without
            // moving the real cursor.
            QEnterEvent enter(centre, centre, button->mapToGlobal(centre));
            QApplication::sendEvent(button, &enter);
            // Grabbed while hovered. The leave event that follows returns the button to normal
            // before the next one is tested.
            const QImage hovered = button->grab().toImage();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);

            // Everything drawn, against the button's own corner.
            const QRgb corner = hovered.pixel(0, 0);
            // Grows to the bounding box of every pixel whose colour differs from the corner pixel.
            QRect drawn;
            for (int y = 0; y < hovered.height(); ++y)
                for (int x = 0; x < hovered.width(); ++x)
                    if (hovered.pixel(x, y) != corner)
                        drawn |= QRect(x, y, 1, 1);
            // The grab is in device pixels, so the picture's device-independent width is scaled to
            // compare. At scale 2 a 16-wide picture allows a drawn width of 16×2+2 = 34.
            const qreal scale = hovered.devicePixelRatio();
            QVERIFY2(drawn.isValid(), qPrintable(name));
            // Drawing no wider than the picture plus 2 pixels shows the glyph is not drawn beside
            // it.
            QVERIFY2(drawn.width() <= picture.deviceIndependentSize().width() * scale + 2,
                     qPrintable(QStringLiteral("%1 draws %2 px wide").arg(name).arg(drawn.width())));
            // The drawn area's centre must lie within 2 device pixels of the grab's centre on each
            // axis.
            QVERIFY2(qAbs(drawn.center().x() - hovered.width() / 2) <= 2 * scale, qPrintable(name));
            QVERIFY2(qAbs(drawn.center().y() - hovered.height() / 2) <= 2 * scale, qPrintable(name));
        }
    }

    void autostartEntryFollowsTheButton()
    {
        QTemporaryDir config;
        // Points the XDG autostart folder at a temporary directory, so the entry is written there
        // instead of the user's real configuration. It is unset at the end.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
#ifdef Q_OS_WIN
        // Windows has no XDG autostart folder: the entry is a shortcut in the user's Startup
        // folder, and a shortcut file holds its arguments as UTF-16.
        const QString entry = autostart::entryPath(settings::AutostartEntryName);
        // Turns text into the bytes to search for: UTF-16 on Windows, UTF-8 elsewhere.
        const auto encoded = [](const QString& text) {
            // Each UTF-16 code unit takes two bytes, hence size() * 2.
            return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        };
#else
        // On other systems the entry is a desktop file in the autostart folder under
        // XDG_CONFIG_HOME.
        const QString entry = config.filePath(QStringLiteral("autostart/VelkManager.desktop"));
        const auto encoded = [](const QString& text) { return text.toUtf8(); };
#endif
        // The first click turns autostart on, writes the entry and stores 启用.
        click(QStringLiteral("超级按钮39"));
        QVERIFY(QFileInfo::exists(entry));
        QCOMPARE(settings::readPreference(settings::AutostartKey), QStringLiteral("启用"));
        // Started with --run-dir, the entry brings the launcher back to the same folder.
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Both the option name and the run directory are quoted, and the test expects exactly that
        // form.
        const QString runDirArgument = QStringLiteral("\"--run-dir\" \"%1\"").arg(m_launcher->runDir());
        QVERIFY(file.readAll().contains(encoded(runDirArgument)));
        file.close();
        // The second click removes the entry and stores 停用.
        click(QStringLiteral("超级按钮39"));
        QVERIFY(!QFileInfo::exists(entry));
        QCOMPARE(settings::readPreference(settings::AutostartKey), QStringLiteral("停用"));
        qunsetenv("XDG_CONFIG_HOME");
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot, with init before and cleanup
// after each one.
QTEST_MAIN(LauncherWindowTest)
#include "LauncherWindow_test.moc"
