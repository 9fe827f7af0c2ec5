/*
 * Qt Test suite that drives a real LauncherController through its theme and title behaviour:
 * defaults at a first start, themes stored before start-up, swatch clicks, the title editor, the
 * focus frame, tool windows and the themed pictures. Each test fills m_fixture with settings
 * entries and then calls startLauncher, which points the run directory at a fresh temporary
 * folder, writes those entries into theme::settingsPath() and only then builds and starts the
 * controller. The init slot empties the fixture before every test, and the cleanup slot destroys
 * the controller before its directory. Widgets are looked up by their control names, and colours
 * and pictures are compared exactly.
 */
#include "app/gui/LauncherController.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "platform/common/IniFile.h"
#include "ui/MainWindow.h"
#include "ui/Navigation.h"
#include "ui/Theme.h"
#include "ui/ThemePictures.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"
#include "ui/widgets/PictureBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Theme colours the tests expect the widgets to carry; they are compared exactly, so they must
// match the theme table to the last component, and Black is what a launcher with no matched theme
// is expected to report.
const QColor Green(83, 217, 157);
const QColor Blue(76, 184, 255);
const QColor BlueAccent(255, 83, 77);
const QColor Purple(210, 166, 255);
const QColor Black(0, 0, 0);

// Gives the raw bytes of the file, or an empty array when it cannot be opened, so tests can check
// the on-disk encoding and not just the decoded values.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPixmap themed(themepictures::Role role, const QColor& colour)
{
    return themepictures::picture(role, colour);
}

// The conversion to ARGB32 makes pixel() comparable with QColor::rgba(), alpha included, so only
// fully matching pixels count and anti-aliased edges do not. The scan stops at the first hit, and
// an empty pixmap gives false.
bool hasOpaquePixelOf(const QPixmap& pixmap, const QColor& colour)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgba())
                return true;
    return false;
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private:
    // Builds the launcher the way the program does, in a fresh run directory. `prepare` runs after
    // the window is built and before start-up, for fixtures that need the window.
    void startLauncher(const std::function<void()>& prepare = {})
    {
        // Drops any earlier controller before the run directory it was started in is replaced.
        m_controller.reset();
        m_runDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runDir->isValid());
        // Must come before the fixture writes, because settingsPath() resolves inside the
        // overridden run directory.
        rundir::setOverride(m_runDir->path());
        QVERIFY(QDir(m_runDir->path()).mkpath(QStringLiteral("panel")));
        // Entries are written before the controller exists, so start-up finds them as if they came
        // from an earlier run. With an empty fixture no settings file exists when the controller
        // starts.
        for (const auto& [section, key, value] : m_fixture)
            QVERIFY(ini::writeValue(theme::settingsPath(), section, key, value));
        m_controller = std::make_unique<LauncherController>();
        if (prepare)
            prepare();
        // prepare has already run here, so the fixture can snapshot the file or change widgets
        // that start() is then expected to overwrite or leave alone.
        m_controller->start();
    }

    template <typename T> T* find(const QString& name)
    {
        return controls::find<T>(m_controller->window(), name);
    }
    QColor background(const QString& name) { return controls::backgroundColor(find<QWidget>(name)); }
    QColor text(const QString& name) { return controls::textColor(find<QWidget>(name)); }
    QString storedTheme()
    {
        return ini::readValue(theme::settingsPath(), theme::ThemeSection, theme::ThemeKey);
    }
    QString storedTitle()
    {
        return ini::readValue(theme::settingsPath(), theme::TitleSection, theme::TitleKey);
    }
    // Captions of the three swatch buttons in order; the selected swatch is expected to read "S"
    // and the other two to be empty.
    QStringList swatchCaptions()
    {
        return {find<FlatButton>(QStringLiteral("按钮1"))->text(),
                find<FlatButton>(QStringLiteral("按钮2"))->text(),
                find<FlatButton>(QStringLiteral("按钮3"))->text()};
    }

    // One settings value that startLauncher writes before the launcher exists.
    struct Entry {
        QString section, key, value;
    };
    QList<Entry> m_fixture;
    std::unique_ptr<QTemporaryDir> m_runDir;
    std::unique_ptr<LauncherController> m_controller;

private slots:
    // Qt Test calls this before every test function and every data row, so fixture entries never
    // carry over from one row to the next.
    void init() { m_fixture.clear(); }

    // Runs after each test; the controller is destroyed first so it goes before the directory it
    // was started in.
    void cleanup()
    {
        m_controller.reset();
        m_runDir.reset();
    }

    // With no settings file at all, the launcher is expected to pick 绿色, store it and write the
    // empty title.
    void firstStartSelectsGreenAndCreatesTheFile()
    {
        startLauncher();

        QCOMPARE(theme::current(m_controller->window()).name, QStringLiteral("绿色"));
        QCOMPARE(storedTheme(), QStringLiteral("绿色"));
        const QByteArray raw = readBytes(theme::settingsPath());
        // The GBK form must be present and the UTF-8 form absent, which shows the file is written
        // in GBK. On failure QVERIFY2 prints the raw file.
        QVERIFY2(raw.contains(codepage::toGbk(QStringLiteral("配色名称=绿色"))), raw.constData());
        QVERIFY(!raw.contains(QStringLiteral("绿色").toUtf8()));
        // The title step stores the (empty) title at a first start too.
        QVERIFY2(raw.contains(codepage::toGbk(QStringLiteral("[开服器标题]\r\n主标题=\r\n"))),
                 raw.constData());
        QCOMPARE(m_controller->window()->windowTitle(), QString());

        QCOMPARE(background(QStringLiteral("图片框4")), Green);
        QCOMPARE(background(QStringLiteral("超级按钮16")), Green); // console start button
        QCOMPARE(text(QStringLiteral("标签1")), Green);
        QCOMPARE(text(QStringLiteral("java")), Green);
        // 清空日志 is expected to keep its own colour rather than take the theme colour.
        QCOMPARE(text(QStringLiteral("清空日志")), QColor(255, 128, 192));
        QCOMPARE(swatchCaptions(), (QStringList{QStringLiteral("S"), QString(), QString()}));

        auto* home = find<FlatButton>(QStringLiteral("超级按钮1"));
        QCOMPARE(home->textColor(FlatButton::Focus), Green);
        // Equal cache keys mean the button holds the very pixmap returned by sectionIcon, not
        // merely one that looks alike. The pictures are therefore expected to be cached.
        QCOMPARE(home->picture().cacheKey(), theme::sectionIcon(1, QStringLiteral("绿色")).cacheKey());
        // An unselected section button shows the plain icon for its index rather than a themed
        // one.
        QCOMPARE(find<FlatButton>(QStringLiteral("超级按钮3"))->picture().cacheKey(),
                 theme::plainSectionIcon(2).cacheKey());

        // A checked preference shows the ticked box: the button shows its hover picture while checked.
        for (const QString& name :
             {QStringLiteral("超级按钮76"), QStringLiteral("超级按钮64"), QStringLiteral("超级按钮39")}) {
            auto* check = find<FlatButton>(name);
            QCOMPARE(check->picture().cacheKey(), themed(themepictures::Role::CheckEmpty, Green).cacheKey());
            QCOMPARE(check->hoverPicture().cacheKey(),
                     themed(themepictures::Role::CheckTicked, Green).cacheKey());
            QCOMPARE(check->textColor(FlatButton::Hover), Green);
        }
        // The close button's hover picture is the Close role drawn in the theme colour.
        QCOMPARE(find<FlatButton>(QStringLiteral("超级按钮2"))->hoverPicture().cacheKey(),
                 themed(themepictures::Role::Close, Green).cacheKey());
    }

    // An unknown stored name and a missing theme key are both expected to give an empty theme name
    // and Black.
    void storedThemeAtStartUp_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QColor>("main");
        QTest::newRow("green") << QStringLiteral("绿色") << QStringLiteral("绿色") << Green;
        QTest::newRow("blue") << QStringLiteral("蓝色") << QStringLiteral("蓝色") << Blue;
        QTest::newRow("purple") << QStringLiteral("紫色") << QStringLiteral("紫色") << Purple;
        QTest::newRow("unknown name") << QStringLiteral("红色") << QString() << Black;
        // The file exists but holds no theme: the existence test passes, the read gives nothing.
        QTest::newRow("no theme key") << QString() << QString() << Black;
    }

    void storedThemeAtStartUp()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(QColor, main);
        // The title is always written, so the settings file exists in every row. The theme entry
        // is added only when the row has one.
        m_fixture = {{theme::TitleSection, theme::TitleKey, QStringLiteral("标题")}};
        if (!stored.isEmpty())
            m_fixture.append({theme::ThemeSection, theme::ThemeKey, stored});
        const QStringList designCaptions = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QByteArray before;
        // Runs after the window is built and before start(). It snapshots the file and sets
        // recognisable captions, so the test can tell whether start-up changed either of them.
        startLauncher([&] {
            before = readBytes(theme::settingsPath());
            for (int i = 0; i < 3; ++i)
                find<FlatButton>(QStringLiteral("按钮%1").arg(i + 1))->setText(designCaptions[i]);
        });

        QCOMPARE(theme::current(m_controller->window()).name, expected);
        QCOMPARE(theme::current(m_controller->window()).main, main);
        QCOMPARE(background(QStringLiteral("图片框4")), main);
        QCOMPARE(text(QStringLiteral("标签1")), main);
        QCOMPARE(find<FlatButton>(QStringLiteral("超级按钮1"))->textColor(), main);
        // Without a matched theme, start-up must leave the preset captions, set no pictures and
        // keep the settings file byte for byte as before.
        if (expected.isEmpty()) {
            QCOMPARE(swatchCaptions(), designCaptions);
            QVERIFY(find<FlatButton>(QStringLiteral("超级按钮64"))->hoverPicture().isNull());
            QVERIFY(find<FlatButton>(QStringLiteral("超级按钮1"))->picture().isNull());
            QCOMPARE(readBytes(theme::settingsPath()), before);
        } else {
            // The swatch index comes from the last character of the swatch button's name; for
            // example "按钮2" gives "2", so index 1. This holds only while the suffix is a single
            // digit.
            const int selected = theme::findTheme(expected)->swatchButton.right(1).toInt() - 1;
            QCOMPARE(swatchCaptions().at(selected), QStringLiteral("S"));
            // Joining all captions gives "S" only when the other two swatches are empty.
            QCOMPARE(swatchCaptions().join(QString()), QStringLiteral("S"));
            QCOMPARE(storedTheme(), expected);
        }
    }

    void swatchClickSelectsAndStoresTheTheme()
    {
        startLauncher();
        // A real mouse click on the second swatch, which is expected to select 蓝色.
        QTest::mouseClick(find<FlatButton>(QStringLiteral("按钮2")), Qt::LeftButton);

        QCOMPARE(swatchCaptions(), (QStringList{QString(), QStringLiteral("S"), QString()}));
        QCOMPARE(storedTheme(), QStringLiteral("蓝色"));
        QCOMPARE(theme::current(m_controller->window()).accent, BlueAccent);
        auto* home = find<FlatButton>(QStringLiteral("超级按钮1"));
        QCOMPARE(home->textColor(FlatButton::Hover), Blue);
        QCOMPARE(home->picture().cacheKey(), theme::sectionIcon(1, QStringLiteral("蓝色")).cacheKey());
        QCOMPARE(background(QStringLiteral("图片框4")), Blue);
        // The marker's position is checked as well: 10 here with the home section open, and 150 in
        // the next test with section 3 open.
        QCOMPARE(find<QWidget>(QStringLiteral("图片框4"))->y(), 10);
        QCOMPARE(background(QStringLiteral("超级按钮21")), Blue);
    }

    void themeChangeOnASecondLevelPageLeavesItsButtonAlone()
    {
        startLauncher();
        m_controller->navigation()->openSection(QStringLiteral("3")); // 文件管理
        m_controller->navigation()->openPage(Page::Plugins);          // 插件管理
        // Before the change, this second-level page button carries the old theme colour; the test
        // later checks that it keeps that colour.
        QCOMPARE(find<FlatButton>(QStringLiteral("超级按钮8"))->textColor(), Green);

        // The swatch sits on the hidden home page; a click there cannot happen, so press it directly.
        find<FlatButton>(QStringLiteral("按钮2"))->click();

        auto* files = find<FlatButton>(QStringLiteral("超级按钮6"));
        QCOMPARE(files->textColor(), Blue);
        QCOMPARE(files->picture().cacheKey(), theme::sectionIcon(3, QStringLiteral("蓝色")).cacheKey());
        QCOMPARE(find<QWidget>(QStringLiteral("图片框4"))->y(), 150);
        // With another section open, the home button is expected to carry a fixed colour rather
        // than the theme colour.
        QCOMPARE(find<FlatButton>(QStringLiteral("超级按钮1"))->textColor(), QColor(47, 47, 47));
        QCOMPARE(find<FlatButton>(QStringLiteral("超级按钮8"))->textColor(), Green);
        QCOMPARE(background(QStringLiteral("图片框61")), Blue);
    }

    void titleIsShownAndWrittenOnEveryChange()
    {
        m_fixture = {{theme::TitleSection, theme::TitleKey, QStringLiteral("我的服务器")}};
        startLauncher();
        MainWindow* window = m_controller->window();
        auto* edit = find<QLineEdit>(QStringLiteral("编辑框17"));
        QCOMPARE(edit->text(), QStringLiteral("我的服务器"));
        QCOMPARE(find<QLabel>(QStringLiteral("标签1"))->text(), QStringLiteral("我的服务器"));
        QCOMPARE(window->windowTitle(), QStringLiteral("我的服务器"));

        // Clearing must be written at once, as an empty value with its key still present in the
        // file.
        edit->clear();
        QCOMPARE(storedTitle(), QString());
        QVERIFY(readBytes(theme::settingsPath()).contains(codepage::toGbk(QStringLiteral("主标题="))));
        QCOMPARE(window->windowTitle(), QString());

        QString expected;
        for (const QString& key : {QStringLiteral("V"), QStringLiteral("1")}) {
            // keyClicks types one character at a time, so each step checks that the window title,
            // the label and the stored value follow every single change.
            QTest::keyClicks(edit, key);
            expected += key;
            QCOMPARE(window->windowTitle(), expected);
            QCOMPARE(find<QLabel>(QStringLiteral("标签1"))->text(), expected);
            QCOMPARE(storedTitle(), expected);
        }
    }

    // Only the theme is stored, so the title key is missing; the label, the editor and the window
    // title must all come up empty.
    void missingTitleKeyEmptiesTheTitle()
    {
        m_fixture = {{theme::ThemeSection, theme::ThemeKey, QStringLiteral("紫色")}};
        startLauncher();
        QCOMPARE(find<QLabel>(QStringLiteral("标签1"))->text(), QString());
        QCOMPARE(find<QLineEdit>(QStringLiteral("编辑框17"))->text(), QString());
        QCOMPARE(m_controller->window()->windowTitle(), QString());
    }

    void titleFrameFollowsTheFocus()
    {
        startLauncher();
        MainWindow* window = m_controller->window();
        // Focus changes are delivered only to an active window, so the window is shown and
        // activated first.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* frame = find<FrameBox>(QStringLiteral("外形框28"));
        find<QLineEdit>(QStringLiteral("编辑框17"))->setFocus();
        // QTRY_COMPARE polls the event loop, because the frame colour follows focus through events
        // rather than inside setFocus.
        QTRY_COMPARE(frame->lineColor(), Green);
        find<FlatButton>(QStringLiteral("按钮3"))->setFocus();
        // Moving focus to another widget is expected to set the frame back to its fixed line
        // colour.
        QTRY_COMPARE(frame->lineColor(), QColor(236, 236, 236));
    }

    void toolWindowFollowsAThemeChangeWithinASecond()
    {
        startLauncher();
        // Both tool windows, built from their control names; the items window is recognised by its
        // 给予物品 button, the extra-arguments window by nukkit.
        auto items = std::make_unique<QWidget>(nullptr, Qt::Window);
        // Each tool window is built only from named controls, so attachToolWindow must recognise
        // and colour them by name alone.
        controls::picture(items.get(), QStringLiteral("图片框2"), QRect(0, 0, 650, 40));
        controls::button(items.get(), QStringLiteral("超级按钮1"), QStringLiteral("发送Give指令"),
                         QRect(10, 60, 90, 30));
        controls::button(items.get(), QStringLiteral("超级按钮12"), QStringLiteral("发送Xp指令"),
                         QRect(110, 60, 90, 30));
        controls::button(items.get(), QStringLiteral("给予物品"), QStringLiteral("查看物品 ID"),
                         QRect(210, 60, 90, 30));
        controls::button(items.get(), QStringLiteral("超级按钮2"), QString(), QRect(600, 5, 30, 30));
        for (int i = 1; i <= 6; ++i)
            controls::label(items.get(), QStringLiteral("标签%1").arg(i), QStringLiteral("x"),
                            QRect(10, 100 + i * 20, 90, 20));
        auto arguments = std::make_unique<QWidget>(nullptr, Qt::Window);
        controls::picture(arguments.get(), QStringLiteral("图片框2"), QRect(0, 0, 650, 40));
        controls::button(arguments.get(), QStringLiteral("nukkit"), QStringLiteral("兼容模式开服参数"),
                         QRect(10, 60, 150, 30));
        controls::button(arguments.get(), QStringLiteral("utf_8"), QStringLiteral("UTF-8 编码参数"),
                         QRect(10, 100, 150, 30));
        controls::button(arguments.get(), QStringLiteral("超级按钮1"), QStringLiteral("other"),
                         QRect(10, 140, 150, 30));

        // Attaching colours a window straight away: the green checks right after these calls do
        // not wait.
        theme::attachToolWindow(items.get(), m_controller->window());
        theme::attachToolWindow(arguments.get(), m_controller->window());
        // This local lambda shadows the member find<T>, which searches only the main window, so it
        // can look inside a given tool window.
        const auto find = [](QWidget* window, const QString& name) {
            return controls::find<QWidget>(window, name);
        };
        QCOMPARE(controls::backgroundColor(find(items.get(), QStringLiteral("图片框2"))), Green);
        QCOMPARE(controls::textColor(find(items.get(), QStringLiteral("标签4"))), Green);

        controls::find<FlatButton>(m_controller->window(), QStringLiteral("按钮2"))->click();

        // Polled, because the tool windows take up the new theme some time after the click rather
        // than during it.
        QTRY_COMPARE(controls::backgroundColor(find(items.get(), QStringLiteral("图片框2"))), Blue);
        QCOMPARE(controls::backgroundColor(find(items.get(), QStringLiteral("超级按钮1"))), Blue);
        QCOMPARE(controls::backgroundColor(find(items.get(), QStringLiteral("超级按钮12"))), Blue);
        QCOMPARE(controls::textColor(find(items.get(), QStringLiteral("标签6"))), Blue);
        // 给予物品 is expected to take the accent colour, not the main colour.
        QCOMPARE(controls::textColor(find(items.get(), QStringLiteral("给予物品"))), BlueAccent);
        QCOMPARE(
            controls::find<FlatButton>(items.get(), QStringLiteral("超级按钮2"))->hoverPicture().cacheKey(),
            themed(themepictures::Role::Close, Blue).cacheKey());

        QTRY_COMPARE(controls::backgroundColor(find(arguments.get(), QStringLiteral("图片框2"))), Blue);
        QCOMPARE(controls::textColor(find(arguments.get(), QStringLiteral("utf_8"))), BlueAccent);
        // The items window's roles stay in the items window.
        QCOMPARE(controls::backgroundColor(find(arguments.get(), QStringLiteral("超级按钮1"))),
                 QColor(Qt::transparent));
    }

    void picturesAreDrawnInTheirColourAtDoubleResolution_data()
    {
        using themepictures::Role;
        // The role is stored as an int so the data column needs no metatype registration for the
        // enum.
        QTest::addColumn<int>("role");
        const QList<std::pair<const char*, Role>> roles = {
            {"close", Role::Close},
            {"minimise", Role::Minimise},
            {"unfold", Role::Unfold},
            {"check empty", Role::CheckEmpty},
            {"check ticked", Role::CheckTicked},
            {"magnifier", Role::Magnifier},
            {"switch on", Role::SwitchOn},
            {"switch off", Role::SwitchOff},
            {"home", Role::SectionHome},
            {"server", Role::SectionServer},
            {"files", Role::SectionFiles},
            {"downloads", Role::SectionDownloads},
        };
        for (const auto& [name, role] : roles)
            QTest::newRow(name) << static_cast<int>(role);
    }

    void picturesAreDrawnInTheirColourAtDoubleResolution()
    {
        QFETCH(int, role);
        const auto r = static_cast<themepictures::Role>(role);
        const QPixmap blue = themed(r, Blue);
        QVERIFY(!blue.isNull());
        // Pictures are expected at a device pixel ratio of 2 with an even pixel width, so the
        // logical size comes out whole.
        QCOMPARE(blue.devicePixelRatio(), 2.0);
        QCOMPARE(blue.width() % 2, 0);
        // The "off" switch shows its colour only as a light tint of the track.
        if (r != themepictures::Role::SwitchOff)
            QVERIFY(hasOpaquePixelOf(blue, Blue));
        // The themed picture must differ from the plain picture for the same role.
        QVERIFY(blue.toImage() != themepictures::plain(r).toImage());
        // A second request with the same role and colour must return the cached pixmap, seen as
        // the same cache key.
        QCOMPARE(themed(r, Blue).cacheKey(), blue.cacheKey());
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs every private slot. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ThemeTest)
#include "Theme_test.moc"
