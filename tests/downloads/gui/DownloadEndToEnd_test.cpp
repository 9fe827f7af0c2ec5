#include "app/gui/LauncherController.h"
#include "core/DemoCatalogue.h"
#include "core/TestFiles.h"
#include "downloads/DownloadManager.h"
#include "downloads/DownloadSettings.h"
#include "downloads/gui/CataloguePages.h"
#include "downloads/gui/DownloadsFeature.h"
#include "gui/LauncherFixture.h"
#include "platform/RunDirectory.h"
#include "platform/Shell.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

// Downloads from the demo catalogue host through the real engine library, which the launcher writes
// out into its run directory, to a desktop folder of the test's own.
class DownloadEndToEndTest : public QObject {
    Q_OBJECT

private:
    static constexpr int Timeout = 60000;

    QTemporaryDir m_home;
    DemoCatalogue m_demo;
    std::unique_ptr<LauncherFixture> m_launcher;
    QStringList m_boxes;

    QString desktop() const { return m_home.filePath(QStringLiteral("Desktop")); }
    template <typename T> T* control(const QString& name) { return m_launcher->control<T>(name); }
    DownloadManager* manager() { return m_launcher->feature<DownloadsFeature>()->manager(); }
    QString records() { return control<QPlainTextEdit>(QStringLiteral("编辑框16"))->toPlainText(); }

    QByteArray original(const QString& path)
    {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(m_demo.address(path))));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            qWarning("original %s: %s", qPrintable(path), qPrintable(reply->errorString()));
        return reply->readAll();
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Loads the plugin catalogue and adds the download of one of its rows.
    void addPlugin(int row)
    {
        const auto& t = cataloguepages::pluginTexts();
        auto* list = control<QTreeWidget>(t.shownList);
        if (list->topLevelItemCount() == 0) {
            control<FlatButton>(t.refresh)->click();
            QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 3, Timeout);
        }
        list->setCurrentItem(list->topLevelItem(row));
        const qsizetype before = m_boxes.size();
        control<FlatButton>(t.add)->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_boxes.size() > before, Timeout);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载-插件资源|添加下载任务成功|1"));
    }

private slots:
    void initTestCase()
    {
        // The desktop is found once per process, through xdg-user-dir or ~/Desktop: both lead here.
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
        downloadsettings::setCatalogueHostOverride(m_demo.host());
    }
    void init()
    {
        m_launcher = std::make_unique<LauncherFixture>();
        m_boxes.clear();
        boxes::setBoxShownHook([this](QWidget* box) {
            m_boxes << boxes::lastInfoTitle() + u'|' + boxes::lastInfoText() + u'|' +
                           QString::number(box->property("infoKind").toInt());
            boxes::pressButton(box, QStringLiteral("确定"));
        });
        m_launcher->start();
        m_launcher->window()->show();
        // Start-up writes the engine out; the first beat initialises it.
        QVERIFY(QFileInfo(m_launcher->filePath(QStringLiteral("xldl.dll"))).size() > 0);
        m_launcher->housekeepingTick();
    }
    void cleanup()
    {
        boxes::setBoxShownHook(nullptr);
        // Not shutdownLauncher: it ends the test's event loop. The feature's destruction uninitialises
        // and unloads the engine.
        m_launcher.reset();
        for (const QString& name : QDir(desktop()).entryList(QDir::Files))
            QFile::remove(QDir(desktop()).filePath(name));
    }

    void pluginDownloadReachesTheDesktop()
    {
        addPlugin(0);
        QCOMPARE(manager()->taskCount(), 1);
        m_launcher->housekeepingTick();
        QCOMPARE(control<QLabel>(QStringLiteral("标签50"))->text(),
                 QStringLiteral("（%1/5）").arg(manager()->taskCount()));
        QTRY_COMPARE_WITH_TIMEOUT(manager()->taskCount(), 0, Timeout);
        QCOMPARE(read(QDir(desktop()).filePath(QStringLiteral("WorldEdit-demo.jar"))),
                 original(QStringLiteral("/files/WorldEdit-demo.jar")));
        QVERIFY2(records().contains(QStringLiteral(" 服务器插件 WorldEdit-demo.jar 已下载任务成功")),
                 qPrintable(records()));
        QCOMPARE(QDir(desktop()).entryList(QDir::Files), QStringList{QStringLiteral("WorldEdit-demo.jar")});
    }

    // A file of that name on the desktop keeps its bytes; the download takes a name of its own.
    void existingFileIsNotOverwritten()
    {
        const QString mine = QDir(desktop()).filePath(QStringLiteral("Essentials-demo.jar"));
        writeRaw(mine, "mine");
        addPlugin(1);
        QTRY_COMPARE_WITH_TIMEOUT(manager()->taskCount(), 0, Timeout);
        QCOMPARE(read(mine), QByteArray("mine"));
        const QStringList files = QDir(desktop()).entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        const QString other =
            files.first() == QStringLiteral("Essentials-demo.jar") ? files.last() : files.first();
        QCOMPARE(read(QDir(desktop()).filePath(other)),
                 original(QStringLiteral("/files/Essentials-demo.jar")));
        QVERIFY2(
            records().contains(QStringLiteral(" 服务器插件 ") + other + QStringLiteral(" 已下载任务成功")),
            qPrintable(records()));
    }

    // The slow file is deleted while it downloads: the engine ends the task, its unfinished files
    // go, and the next tick records the cancellation.
    void deletedDownloadLeavesNothing()
    {
        addPlugin(2);
        QTRY_COMPARE_WITH_TIMEOUT(manager()->text(0, DownloadManager::State), QStringLiteral("下载中"),
                                  Timeout);
        control<QTreeView>(QStringLiteral("超级列表框1"))->setCurrentIndex(manager()->index(0, 0));
        control<FlatButton>(QStringLiteral("超级按钮63"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(manager()->taskCount(), 0, Timeout);
        QVERIFY2(records().contains(QStringLiteral(" 服务器插件 LuckPerms-demo.jar 已取消下载任务")),
                 qPrintable(records()));
        const QStringList left = QDir(desktop()).entryList(QDir::Files);
        QVERIFY2(!left.contains(QStringLiteral("LuckPerms-demo.jar.td")) &&
                     !left.contains(QStringLiteral("LuckPerms-demo.jar.cfg")),
                 qPrintable(left.join(u' ')));
    }
};

QTEST_MAIN(DownloadEndToEndTest)
#include "DownloadEndToEnd_test.moc"
