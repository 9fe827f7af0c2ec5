#include "app/gui/LauncherController.h"
#include "core/DemoCatalogue.h"
#include "downloads/DownloadManager.h"
#include "downloads/DownloadSettings.h"
#include "downloads/EngineLibrary.h"
#include "downloads/LiveCatalog.h"
#include "downloads/gui/CataloguePages.h"
#include "downloads/gui/DownloadsFeature.h"
#include "platform/RunDirectory.h"
#include "platform/Shell.h"
#include "platform/common/IniFile.h"
#include "settings/Settings.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

// The live sources through the real launcher, with no catalogue host configured (so they are what
// the pages list) and their base addresses in velk.ini pointed at the demo host's fakes: search,
// download, verification on a desktop of the test's own, and installing into the server.
class LiveSourcesTest : public QObject {
    Q_OBJECT

    static constexpr int Timeout = 60000;

    QTemporaryDir m_home;
    DemoCatalogue m_demo;
    std::unique_ptr<QTemporaryDir> m_runDir;
    std::unique_ptr<LauncherController> m_launcher;
    QStringList m_boxes;

    QString desktop() const { return m_home.filePath(QStringLiteral("Desktop")); }
    template <typename T> T* control(const QString& name)
    {
        return controls::require<T>(m_launcher->window(), name);
    }
    void click(const QString& name) { control<FlatButton>(name)->click(); }
    DownloadManager* manager() { return m_launcher->feature<DownloadsFeature>()->manager(); }
    QStringList names(const QString& list)
    {
        auto* tree = control<QTreeWidget>(list);
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(
                tree->columnCount() == 3 && list == QStringLiteral("核心资源列表框") ? 2 : 0);
        return out;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // The file the fake serves under that name.
    static QByteArray served(const QString& name)
    {
        QByteArray bytes;
        const QByteArray line = "Velk demo live-source file " + name.toUtf8() + "\n";
        while (bytes.size() < 48 * 1024)
            bytes += line;
        return bytes;
    }
    // Points every live API at the fake (through `fault` when given) and starts the launcher.
    void start(const QString& modrinthFault = {})
    {
        QVERIFY(QDir().mkpath(m_runDir->filePath(QStringLiteral("panel"))));
        using downloadsettings::LiveApi;
        for (LiveApi api : {LiveApi::PaperMC, LiveApi::Purpur, LiveApi::VersionManifest, LiveApi::Fabric,
                            LiveApi::Modrinth, LiveApi::Hangar}) {
            const QString fault =
                api == LiveApi::Modrinth && !modrinthFault.isEmpty() ? u'/' + modrinthFault : QString();
            QVERIFY(ini::writeValue(settings::preferencesPath(), downloadsettings::Section,
                                    downloadsettings::liveApiKey(api),
                                    QStringLiteral("http://") + m_demo.host() + fault + u'/' +
                                        downloadsettings::liveApiName(api).toLower()));
        }
        m_launcher = std::make_unique<LauncherController>();
        m_launcher->start();
        m_launcher->window()->show();
        m_launcher->housekeepingTick();
    }
    void addSelected(const QString& list, int row, const QString& addButton, const QString& title)
    {
        auto* tree = control<QTreeWidget>(list);
        tree->setCurrentItem(tree->topLevelItem(row));
        const qsizetype before = m_boxes.size();
        click(addButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_boxes.size() > before, Timeout);
        QCOMPARE(m_boxes.last(), title + QStringLiteral("|添加下载任务成功|1"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(desktop()));
#ifdef Q_OS_WIN
        // The Windows desktop is a known folder that no variable moves, and under Wine it is a link
        // to the Linux home: the test names its own folder instead.
        shell::setDesktopOverride(desktop());
#else
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toUtf8());
        qputenv("XDG_DESKTOP_DIR", desktop().toUtf8());
#endif
        QCOMPARE(shell::desktopFolder(), desktop());
        QVERIFY(m_demo.start());
        downloadsettings::setCatalogueHostOverride({});
    }
    void init()
    {
        m_runDir = std::make_unique<QTemporaryDir>();
        rundir::setOverride(m_runDir->path());
        m_boxes.clear();
        boxes::setBoxShownHook([this](QWidget* box) {
            m_boxes << boxes::lastInfoTitle() + u'|' + boxes::lastInfoText() + u'|' +
                           QString::number(box->property("infoKind").toInt());
            boxes::pressButton(box, QStringLiteral("确定"));
        });
    }
    void cleanup()
    {
        boxes::setBoxShownHook(nullptr);
        m_launcher.reset();
        m_runDir.reset();
        for (const QString& name : QDir(desktop()).entryList(QDir::Files))
            QFile::remove(QDir(desktop()).filePath(name));
    }

    // Search, add, verified download, install: the plugin lands in the server's plugins folder.
    void pluginFromSearchToTheServer()
    {
        start();
        const auto& t = cataloguepages::pluginTexts();
        QCOMPARE(control<QLabel>(t.sourceLabel)->text(), QStringLiteral("当前来源：Modrinth"));
        auto* box = control<QLineEdit>(t.searchBox);
        box->setFocus();
        box->setText(QStringLiteral("Luck"));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(names(t.shownList), QStringList{QStringLiteral("LuckPerms")}, Timeout);

        addSelected(t.shownList, 0, t.add, t.messageTitle);
        QTRY_COMPARE_WITH_TIMEOUT(manager()->text(0, DownloadManager::State), downloads::VerifiedState,
                                  Timeout);
        const QString name = QStringLiteral("luckperms-demo.jar");
        QCOMPARE(read(QDir(desktop()).filePath(name)), served(name));
        // Finished rows stay for installing but no longer count towards the five downloads.
        m_launcher->housekeepingTick();
        QCOMPARE(control<QLabel>(QStringLiteral("标签50"))->text(), QStringLiteral("（0/5）"));

        // The verified row is the one selected: "安装到服务器" takes it.
        const qsizetype before = m_boxes.size();
        click(QStringLiteral("安装到服务器按钮"));
        QTRY_VERIFY_WITH_TIMEOUT(m_boxes.size() > before, Timeout);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载|已将插件 luckperms-demo.jar 安装到服务器|1"));
        QCOMPARE(read(m_runDir->filePath(QStringLiteral("panel/server/plugins/") + name)), served(name));
        auto* plugins = control<QTreeWidget>(QStringLiteral("插件列表框"));
        QTRY_VERIFY_WITH_TIMEOUT(
            plugins->topLevelItemCount() == 1 && plugins->topLevelItem(0)->text(1) == name, Timeout);

        click(QStringLiteral("安装到服务器按钮"));
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.last(), QStringLiteral("资源下载|已有该插件,请不要重复添加插件|2"),
                                  Timeout);
    }

    // A file that does not match its published checksum is deleted, with the message.
    void corruptDownloadIsCaught()
    {
        start(QStringLiteral("badsum"));
        const auto& t = cataloguepages::modTexts();
        click(t.refresh);
        QTRY_COMPARE_WITH_TIMEOUT(
            names(t.shownList),
            (QStringList{QStringLiteral("Sodium"), QStringLiteral("Lithium"), QStringLiteral("Fabric API")}),
            Timeout);
        addSelected(t.shownList, 0, t.add, t.messageTitle);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_boxes.last() == QStringLiteral("资源下载|文件校验失败，已删除，请重新下载|2"), Timeout);
        QCOMPARE(manager()->taskCount(), 0);
        QCOMPARE(QDir(desktop()).entryList(QDir::Files), QStringList());
        QVERIFY(control<QPlainTextEdit>(QStringLiteral("编辑框16"))
                    ->toPlainText()
                    .contains(QStringLiteral(" 服务器模组 sodium-demo.jar 文件校验失败，已删除")));
    }

    // The core page lists the live families by default and names the source; a core goes from its
    // family to the server's folder and becomes a core 开服设置 offers.
    void coreFamiliesAndSources()
    {
        start();
        QCOMPARE(control<QLabel>(QStringLiteral("核心来源标签"))->text(),
                 QStringLiteral("当前来源：PaperMC"));
        QTRY_COMPARE_WITH_TIMEOUT(names(QStringLiteral("核心资源列表框")),
                                  (QStringList{QStringLiteral("1.21.4 #231"), QStringLiteral("1.21.3 #231"),
                                               QStringLiteral("1.20.6 #231")}),
                                  Timeout);
        QVERIFY(control<FlatButton>(QStringLiteral("Spigot"))->isHidden() ||
                !control<FlatButton>(QStringLiteral("Spigot"))->isVisibleTo(m_launcher->window()));

        click(QStringLiteral("Purpur"));
        QCOMPARE(control<QLabel>(QStringLiteral("核心来源标签"))->text(), QStringLiteral("当前来源：Purpur"));
        QCOMPARE(control<QLabel>(QStringLiteral("标签2"))->text(),
                 live::familyByKey(QStringLiteral("Purpur"))->description);
        QTRY_COMPARE_WITH_TIMEOUT(names(QStringLiteral("核心资源列表框")).value(0),
                                  QStringLiteral("1.21.4 #2380"), Timeout);
        addSelected(QStringLiteral("核心资源列表框"), 0, QStringLiteral("超级按钮61"),
                    QStringLiteral("资源下载-核心资源"));
        QTRY_COMPARE_WITH_TIMEOUT(manager()->text(0, DownloadManager::State), downloads::VerifiedState,
                                  Timeout);
        click(QStringLiteral("安装到服务器按钮"));
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.last(),
                                  QStringLiteral("资源下载|已将核心 purpur-1.21.4-2380.jar 安装到服务器|1"),
                                  Timeout);
        QVERIFY(
            QFileInfo(m_runDir->filePath(QStringLiteral("panel/server/purpur-1.21.4-2380.jar"))).isFile());
        QVERIFY(!control<QListWidget>(QStringLiteral("列表框1"))
                     ->findItems(QStringLiteral("purpur-1.21.4-2380.jar"), Qt::MatchExactly)
                     .isEmpty());

        // The plugin page switches from Modrinth to Hangar.
        const auto& t = cataloguepages::pluginTexts();
        click(t.sourceButton);
        QCOMPARE(control<QLabel>(t.sourceLabel)->text(), QStringLiteral("当前来源：Hangar"));
        QTRY_COMPARE_WITH_TIMEOUT(
            names(t.shownList),
            (QStringList{QStringLiteral("Chunky"), QStringLiteral("ViaVersion"), QStringLiteral("TAB")}),
            Timeout);
    }

    // A source that refuses shows why, in the page and in a box, instead of an empty list.
    void refusingSourceSaysWhy()
    {
        start(QStringLiteral("fail503"));
        const auto& t = cataloguepages::modTexts();
        click(t.refresh);
        const QString text =
            QStringLiteral("无法从 Modrinth 获取列表：服务器暂时出错（HTTP 503），请稍后再试");
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.value(m_boxes.size() - 1),
                                  t.messageTitle + u'|' + text + QStringLiteral("|2"), Timeout);
        QCOMPARE(control<QLabel>(t.status)->text(), text);
    }

    // A damaged engine library is put back: at start-up, and by "强制初始化" while the launcher runs.
    void damagedEngineLibraryIsRepaired()
    {
        const QString path = m_runDir->filePath(QStringLiteral("xldl.dll"));
        QByteArray damaged = engineLibraryBytes();
        QVERIFY(!damaged.isEmpty());
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);
        // Damage arrives as a new file: writing into the library the engine runs from would change
        // the code under it. The library in use is moved aside rather than removed: Windows refuses
        // to delete or overwrite a loaded DLL, but renames it.
        const auto damage = [&] {
            QFile file(path + QStringLiteral(".new"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
            file.close();
            QFile::remove(path + QStringLiteral(".old"));
            QFile::rename(path, path + QStringLiteral(".old"));
            QVERIFY(QFile::rename(path + QStringLiteral(".new"), path));
        };
        damage();
        start();
        QCOMPARE(read(path), engineLibraryBytes());
        damage();
        click(QStringLiteral("超级按钮52"));
        QCOMPARE(read(path), engineLibraryBytes());
    }
};

QTEST_MAIN(LiveSourcesTest)
#include "LiveSources_test.moc"
