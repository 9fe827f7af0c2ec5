/*
 * Drives the server-properties page of the real main window, built by LauncherController, on a
 * temporary run directory. Each test starts the launcher and switches to content page 6. It finds
 * controls by object name through controls::find, acts on them with QTest mouse and key events,
 * and checks both the widgets and the bytes of server.properties. BoxRecorder captures message
 * boxes, and filedialogs::setAnswerHook supplies the file dialog answers. init creates the
 * directory and the recorder before any launcher exists; cleanup takes them down again.
 */
#include "app/gui/LauncherController.h"
#include "config/ServerProperties.h"
#include "config/gui/ConfigFeature.h"
#include "config/gui/ServerIconController.h"
#include "core/FileLinks.h"
#include "core/TestFiles.h"
#include "gui/BoxRecorder.h"
#include "platform/AtomicFile.h"
#include "platform/RunDirectory.h"
#include "server/ServerRuntime.h"
#include "ui/FileDialogs.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// The "主要配置" page in the real main window on a temporary run directory.
class PropertiesPageTest : public QObject {
    Q_OBJECT

private:
    // One fresh directory per test, used as the run directory. It is reset only after the
    // launcher, so the window is gone before its files are deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created only in startLauncher, so a test can place files before the window first reads them.
    std::unique_ptr<LauncherController> m_launcher;
    std::unique_ptr<BoxRecorder> m_recorder;

    // "title|text|kind" of every box shown, each answered with 确定.
    QStringList& shown() { return m_recorder->seen(); }

    // Gives access to the icon controller, whose busy state tells when an asynchronous preview
    // load has finished.
    ConfigFeature* feature() const { return m_launcher->feature<ConfigFeature>(); }
    template <typename T> T* control(const QString& name) const
    {
        return controls::find<T>(m_launcher->window(), name);
    }
    // Raw bytes at the current run directory's properties path, re-read on every call.
    QByteArray properties() const { return readWholeFile(serverprops::propertiesPath()); }

    // Call it only after the files the test wants seen at start-up are in place, because start
    // reads the run directory. Index 6 shows the properties page.
    void startLauncher()
    {
        m_launcher = std::make_unique<LauncherController>();
        m_launcher->start();
        m_launcher->window()->show();
        m_launcher->window()->contentPages()->setCurrentIndex(6);
    }

    // Latin-1 maps each byte to one character, so line comparisons stay byte-exact whatever the
    // encoding. Splitting is on CRLF only.
    static QStringList lines(const QByteArray& text)
    {
        return QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    }

private slots:
    // Each test gets its own run directory with a download folder already present.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        rundir::setOverride(m_dir->path());
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("download"))));
        m_recorder = std::make_unique<BoxRecorder>();
    }
    // The recorder and the dialog hook are dropped before the launcher is destroyed. The override
    // is cleared last, after the directory is deleted.
    void cleanup()
    {
        m_recorder.reset();
        filedialogs::setAnswerHook(nullptr);
        m_launcher.reset();
        m_dir.reset();
        rundir::setOverride({});
    }

    // A first start writes the template, and the page shows it.
    void freshTemplateShowsItsValues()
    {
        // No server.properties exists yet, so start writes serverprops::defaultTemplate. The ten
        // toggles are read in a fixed order, and exactly five must be on.
        startLauncher();
        QStringList on;
        for (const QString& name :
             {u"命令方块按钮"_qs, u"怪物按钮"_qs, u"PVP按钮"_qs, u"正版验证按钮"_qs, u"极限按钮"_qs,
              u"动物按钮"_qs, u"白名单按钮"_qs, u"村民按钮"_qs, u"飞行按钮"_qs, u"地狱按钮"_qs})
            if (control<FlatButton>(name)->isChecked())
                on << name;
        QCOMPARE(
            on, (QStringList{u"怪物按钮"_qs, u"PVP按钮"_qs, u"动物按钮"_qs, u"村民按钮"_qs, u"地狱按钮"_qs}));
        QCOMPARE(control<QLineEdit>(u"服务器人数"_qs)->text(), u"20"_qs);
        QCOMPARE(control<QLineEdit>(u"服务器端口"_qs)->text(), u"25565"_qs);
        QCOMPARE(control<QLineEdit>(u"服务器motd"_qs)->text(), u"A Minecraft Server"_qs);
        QCOMPARE(control<QLineEdit>(u"游戏难度"_qs)->text(), u"1"_qs);
        // The file equals the template byte for byte, so showing the page wrote nothing else.
        QCOMPARE(properties(), serverprops::defaultTemplate());
    }

    // Each toggle writes its own key and nothing else; only the exact text "true" shows as on.
    void everyToggleChangesExactlyItsLine()
    {
        // Upper-case "TRUE" must show as off, because only the exact text "true" counts.
        writeRaw(serverprops::propertiesPath(),
                 serverprops::defaultTemplate().replace("pvp=true", "pvp=TRUE"));
        startLauncher();
        QVERIFY(!control<FlatButton>(u"PVP按钮"_qs)->isChecked());
        const QStringList keys = {u"enable-command-block"_qs, u"spawn-monsters"_qs, u"pvp"_qs,
                                  u"online-mode"_qs,          u"hardcore"_qs,       u"spawn-animals"_qs,
                                  u"white-list"_qs,           u"spawn-npcs"_qs,     u"allow-flight"_qs,
                                  u"allow-nether"_qs};
        const QStringList names = {u"命令方块按钮"_qs, u"怪物按钮"_qs, u"PVP按钮"_qs,    u"正版验证按钮"_qs,
                                   u"极限按钮"_qs,     u"动物按钮"_qs, u"白名单按钮"_qs, u"村民按钮"_qs,
                                   u"飞行按钮"_qs,     u"地狱按钮"_qs};
        // For each toggle: take the lines, click, and compare every line. The line count must stay
        // the same, only the key's own line may flip, and every other line must be unchanged. For
        // pvp, wasOn is false, so the click writes "pvp=true".
        for (int i = 0; i < keys.size(); ++i) {
            FlatButton* toggle = control<FlatButton>(names[i]);
            const QStringList before = lines(properties());
            const bool wasOn = toggle->isChecked();
            QTest::mouseClick(toggle, Qt::LeftButton);
            const QStringList after = lines(properties());
            QCOMPARE(after.size(), before.size());
            for (int line = 0; line < before.size(); ++line) {
                // The key is matched at the start of a line, so a longer key that ends in it is
                // not mistaken for it.
                if (before[line].startsWith(keys[i] + QLatin1Char('=')))
                    QCOMPARE(after[line], keys[i] + (wasOn ? u"=false"_qs : u"=true"_qs));
                else
                    QCOMPARE(after[line], before[line]);
            }
            // The second click restores the original state, so the next toggle starts from the
            // same file.
            QTest::mouseClick(toggle, Qt::LeftButton);
            QCOMPARE(toggle->isChecked(), wasOn);
        }
        // Successful writes show no box.
        QVERIFY(shown().isEmpty());
    }

    // Typed text is written at once; the MOTD once typing pauses, with the last text typed.
    void fieldsWriteWhatIsTyped()
    {
        startLauncher();
        QLineEdit* players = control<QLineEdit>(u"服务器人数"_qs);
        players->selectAll();
        // Each keystroke writes at once; with the text selected, "5" replaces the whole field.
        QTest::keyClicks(players, u"5"_qs);
        QVERIFY(properties().contains("\r\nmax-players=5\r\n"));
        QTest::keyClicks(players, u"x"_qs); // no check: stored as typed
        QVERIFY(properties().contains("\r\nmax-players=5x\r\n"));

        QLineEdit* motd = control<QLineEdit>(u"服务器motd"_qs);
        motd->selectAll();
        QTest::keyClicks(motd, u"My server"_qs);
        // The MOTD write is delayed, so QTRY polls until it lands. It is the file's last line and
        // has no line end.
        QTRY_VERIFY(properties().endsWith("\r\nmotd=My server"));
        QCOMPARE(serverprops::readServerProperty(u"motd"_qs), u"My server"_qs);
    }

    // A change the file does not take (here the server folder is a link that leaves the run
    // directory, so nothing is written through it) is undone on the page and reported. Where the
    // system makes no links (Wine), a read-only file is what refuses the change.
    void unwrittenChangesShowTheFile()
    {
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        writeRaw(outside.filePath(u"server.properties"_qs), serverprops::defaultTemplate());
        QVERIFY(QDir().mkpath(m_dir->filePath(u"panel"_qs)));
        // The server folder is made a link to a directory outside the run directory; writes
        // through it must be refused.
        const bool linked = makeSymbolicLink(outside.path(), m_dir->filePath(u"panel/server"_qs));
#ifndef Q_OS_WIN
        QVERIFY(linked);
#endif
        // The file that must stay unchanged: the link's target when the link was made, otherwise
        // the read-only file in the run directory.
        const QString kept =
            linked ? outside.filePath(u"server.properties"_qs) : serverprops::propertiesPath();
        if (!linked) {
            writeRaw(kept, serverprops::defaultTemplate());
            // Only read permission is set, so opening the file for writing fails.
            QVERIFY(QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        }
        startLauncher();
        FlatButton* pvp = control<FlatButton>(u"PVP按钮"_qs);
        QVERIFY(pvp->isChecked());
        // Boxes from start-up are discarded, so each takeFirst below sees only the box caused by
        // its own change.
        shown().clear();

        const QString unwritten = u"主要配置|服务器配置文件 server.properties 无法写入，修改未保存。"
                                  u"请检查该文件是否被其他程序占用或是否有写入权限|2"_qs;
        QTest::mouseClick(pvp, Qt::LeftButton);
        // The refused change is undone on the page: the toggle is still on, and a kind-2 box
        // reports it.
        QVERIFY(pvp->isChecked());
        QCOMPARE(shown().takeFirst(), unwritten);

        QLineEdit* players = control<QLineEdit>(u"服务器人数"_qs);
        players->selectAll();
        QTest::keyClicks(players, u"5"_qs);
        // The field falls back to the stored 20 after the refused write.
        QCOMPARE(players->text(), u"20"_qs);
        QCOMPARE(shown().takeFirst(), unwritten);
        // Neither refused change reached the file.
        QCOMPARE(readWholeFile(kept), serverprops::defaultTemplate());
    }

    // "刷新" says so first, then shows what the file holds now; the port a launch moved the
    // server to shows at once.
    void refreshAndTheLaunchPort()
    {
        startLauncher();
        // Writes made directly through serverprops do not change the page until it is refreshed;
        // difficulty still shows 1.
        serverprops::writeServerProperty(u"difficulty"_qs, u"3"_qs);
        serverprops::writeServerProperty(u"hardcore"_qs, u"true"_qs);
        QCOMPARE(control<QLineEdit>(u"游戏难度"_qs)->text(), u"1"_qs);
        QTest::mouseClick(control<FlatButton>(u"超级按钮33"_qs), Qt::LeftButton);
        // The refresh confirmation box comes before the new values are checked.
        QCOMPARE(shown(), QStringList{u"主要配置|服务器主要配置文件已刷新成功|1"_qs});
        QCOMPARE(control<QLineEdit>(u"游戏难度"_qs)->text(), u"3"_qs);
        QVERIFY(control<FlatButton>(u"极限按钮"_qs)->isChecked());

        // A port change from the runtime reaches the field at once, without a refresh.
        emit m_launcher->runtime().portChanged(u"31234"_qs);
        QCOMPARE(control<QLineEdit>(u"服务器端口"_qs)->text(), u"31234"_qs);
    }

    void settingTheIcon()
    {
        startLauncher();
        const QString desktop = m_dir->filePath(u"desktop"_qs);
        QVERIFY(QDir().mkpath(desktop));
        const QString wide = desktop + u"/wide.png"_qs;
        // A 4:1 picture. The preview later expects 64×16, which is half of each side, keeping the
        // proportion.
        QImage picture(128, 32, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(wide));
        // The upper-case extension is rejected and the file left in place, so the png check is
        // case-sensitive.
        const QString upper = desktop + u"/upper.PNG"_qs;
        QVERIFY(QFile::copy(wide, upper));
        QString answer;
        // The hook answers only the icon dialog; an empty answer counts as cancelled.
        filedialogs::setAnswerHook(
            [&answer](const QString& name) { return name == u"服务器图标对话框"_qs ? answer : QString(); });
        PictureBox* preview = control<PictureBox>(u"图片框39"_qs);
        const QString icon = m_dir->filePath(u"panel/server/server-icon.png"_qs);

        // Cancelled: nothing at all.
        QTest::mouseClick(control<FlatButton>(u"设置服务器图标"_qs), Qt::LeftButton);
        QVERIFY(shown().isEmpty());

        answer = upper;
        QTest::mouseClick(control<FlatButton>(u"设置服务器图标"_qs), Qt::LeftButton);
        QCOMPARE(shown().takeFirst(), u"设置服务器图标|请重新选择格式为png的图片。|2"_qs);
        QVERIFY(QFileInfo::exists(upper));

        answer = wide; // any size is accepted
        QTest::mouseClick(control<FlatButton>(u"设置服务器图标"_qs), Qt::LeftButton);
        QTRY_COMPARE(shown(), QStringList{u"设置服务器图标|已经移动到服务器文件夹，请重启服务器|1"_qs});
        shown().clear();
        // The picture is moved rather than copied: the source is gone and the icon sits in
        // panel/server.
        QVERIFY(!QFileInfo::exists(wide));
        QVERIFY(QFileInfo::exists(icon));
        // A housekeeping tick starts the preview reload, and the wait until the controller is idle
        // covers its asynchronous load.
        m_launcher->housekeepingTick();
        QTRY_VERIFY(!feature()->icon()->isBusy());
        QCOMPARE(preview->picture().size(), QSize(64, 16)); // scaled to fit, in proportion

        // Bytes that are no picture leave the preview empty.
        writeRaw(icon, "not a picture");
        m_launcher->housekeepingTick();
        QTRY_VERIFY(!feature()->icon()->isBusy());
        QVERIFY(preview->picture().isNull());

        // A chosen file that has gone by the time of the move: the icon in place stays.
        answer = desktop + u"/gone.png"_qs;
        QTest::mouseClick(control<FlatButton>(u"设置服务器图标"_qs), Qt::LeftButton);
        QTRY_COMPARE(shown(), QStringList{u"设置服务器图标|移动失败，请重新设置|2"_qs});
        shown().clear();
        QCOMPARE(readWholeFile(icon), QByteArray("not a picture"));

        QTest::mouseClick(control<FlatButton>(u"删除服务器图标"_qs), Qt::LeftButton);
        // The second delete finds no icon and reports that, so the boxes are one success followed
        // by one refusal.
        QTest::mouseClick(control<FlatButton>(u"删除服务器图标"_qs), Qt::LeftButton);
        QCOMPARE(shown(), (QStringList{u"服务器图标|删除图标成功|1"_qs,
                                       u"服务器图标|服务器文件夹中没有服务器图标！无法删除|2"_qs}));
        QVERIFY(!QFileInfo::exists(icon));

        // The preview follows the file, set by hand and deleted again, on the once-a-second beat.
        QVERIFY(picture.save(icon));
        QTRY_COMPARE_WITH_TIMEOUT(preview->picture().size(), QSize(64, 16), 5000);
        QVERIFY(QFile::remove(icon));
        QTRY_VERIFY_WITH_TIMEOUT(preview->picture().isNull(), 5000);
    }
};

// The main window needs a full QApplication, hence QTEST_MAIN.
QTEST_MAIN(PropertiesPageTest)
#include "PropertiesPage_test.moc"
