/*
 * Tests the download manager page's add, delete, record and forced re-initialise paths against a
 * demo catalogue host and a scripted engine in place of the download library. Before each case,
 * init builds the five pages and wires a CatalogController, DownloadManager and DownloadController
 * over them. It then waits until the mod, plugin and core lists have loaded, and cleanup tears
 * everything down in reverse order. Every message box is captured by a hook as a "title|text|kind"
 * string and closed at once, so cases assert on m_boxes.last(). Reports set on the scripted engine
 * decide what DownloadManager::poll sees, and poll is the step that removes ended rows and appends
 * download records.
 */
#include "core/DemoCatalogue.h"
#include "core/FixedPageServer.h"
#include "core/ScriptedEngine.h"
#include "core/TestFiles.h"
#include "downloads/DownloadManager.h"
#include "downloads/DownloadSettings.h"
#include "downloads/gui/CatalogController.h"
#include "downloads/gui/CataloguePages.h"
#include "downloads/gui/DownloadController.h"
#include "downloads/gui/DownloadPage.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

using catalog::CatalogKind;

// The download manager page and the "添加下载" buttons, with the catalogue pages filled from the
// demo catalogue host and a scripted engine in place of the library.
class DownloadManagerPageTest : public QObject {
    Q_OBJECT

private:
    // The page widgets are declared before the control structs built into them, so each widget
    // exists when init fills its controls.
    struct Pages {
        QWidget mods, plugins, languages, cores, downloads;
        cataloguepages::ResourcePageControls modPage, pluginPage;
        cataloguepages::LanguagePageControls languagePage;
        cataloguepages::CorePageControls corePage;
        downloadpage::Controls downloadPage;
    };

    DemoCatalogue m_demo;
    std::unique_ptr<QTemporaryDir> m_desktop;
    std::unique_ptr<Pages> m_pages;
    std::unique_ptr<ScriptedEngine> m_engine;
    std::unique_ptr<CatalogController> m_catalogue;
    std::unique_ptr<DownloadManager> m_manager;
    std::unique_ptr<DownloadController> m_controller;
    // One entry per shown box, formatted "title|text|infoKind"; the expectations below use kinds
    // 1, 2 and 3.
    QStringList m_boxes;

    // Picks the tree by list name: the core list maps to the cores page, names starting with 插件 to
    // the plugins page, and anything else to the mods page. For example, add(Plugins, "插件资源列表框1",
    // 2) selects the third plugin row. Every add ends in a box, success or refusal, so the helper
    // waits up to 20 s for the box count to grow. Counting rather than matching text still catches
    // a repeat of the previous message.
    void add(CatalogKind kind, const QString& list, int row)
    {
        auto* tree =
            controls::require<QTreeWidget>(list == QStringLiteral("核心资源列表框")  ? &m_pages->cores
                                           : list.startsWith(QStringLiteral("插件")) ? &m_pages->plugins
                                                                                     : &m_pages->mods,
                                           list);
        tree->setCurrentItem(tree->topLevelItem(row));
        const qsizetype before = m_boxes.size();
        m_controller->addDownload(kind);
        QTRY_VERIFY_WITH_TIMEOUT(m_boxes.size() > before, 20000);
    }
    QString records() { return m_pages->downloadPage.records->toPlainText(); }

private slots:
    void initTestCase() { QVERIFY(m_demo.start()); }

    void init()
    {
        // Set before the controllers exist, so the catalogue loads in init reach the demo host.
        downloadsettings::setCatalogueHostOverride(m_demo.host());
        m_desktop = std::make_unique<QTemporaryDir>();
        m_pages = std::make_unique<Pages>();
        Pages& p = *m_pages;
        p.modPage = cataloguepages::buildResourcePage(&p.mods, cataloguepages::modTexts());
        p.pluginPage = cataloguepages::buildResourcePage(&p.plugins, cataloguepages::pluginTexts());
        p.languagePage = cataloguepages::buildLanguagePage(&p.languages);
        p.corePage = cataloguepages::buildCorePage(&p.cores);
        p.downloadPage = downloadpage::build(&p.downloads);
        m_engine = std::make_unique<ScriptedEngine>();
        m_catalogue =
            std::make_unique<CatalogController>(p.modPage, p.pluginPage, p.languagePage, p.corePage);
        // Downloads land in the temporary desktop folder, which tests inspect and which is removed
        // in cleanup.
        m_manager = std::make_unique<DownloadManager>(*m_engine, m_desktop->path());
        m_controller =
            std::make_unique<DownloadController>(p.downloadPage, *m_catalogue, *m_manager, *m_engine);
        m_boxes.clear();
        // Pressing 确定 inside the hook keeps a modal box from blocking the test.
        boxes::setBoxShownHook([this](QWidget* box) {
            m_boxes << boxes::lastInfoTitle() + u'|' + boxes::lastInfoText() + u'|' +
                           QString::number(box->property("infoKind").toInt());
            boxes::pressButton(box, QStringLiteral("确定"));
        });
        // The spy is created before the three loads start so that no loadEnded emission is missed.
        QSignalSpy loaded(m_catalogue.get(), &CatalogController::loadEnded);
        m_catalogue->loadCatalog(CatalogKind::Mods);
        m_catalogue->loadCatalog(CatalogKind::Plugins);
        m_catalogue->loadCores(QStringLiteral("Spigot"));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 3, 20000);
    }
    void cleanup()
    {
        // The hook captures this, so it is cleared first; the objects are then reset in the
        // reverse of the order init built them.
        boxes::setBoxShownHook(nullptr);
        m_controller.reset();
        m_manager.reset();
        m_catalogue.reset();
        m_engine.reset();
        m_pages.reset();
        m_desktop.reset();
    }

    // Five rows refuse every page's add, also when a task has finished in the engine; the tick
    // that removes it lets the next add through.
    void fiveTasksAtMost()
    {
        // Kind 1 is what every successful add reports.
        const QString success = QStringLiteral("|添加下载任务成功|1");
        add(CatalogKind::Mods, QStringLiteral("模组资源列表框1"), 0);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载-模组资源") + success);
        add(CatalogKind::Cores, QStringLiteral("核心资源列表框"), 0);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载-核心资源") + success);
        // The poll timer is already running once tasks exist.
        QVERIFY(m_pages->downloadPage.pollTimer->isActive());
        for (int row = 0; row < 3; ++row)
            add(CatalogKind::Plugins, QStringLiteral("插件资源列表框1"), row);
        // One mod, one core and three plugins make five rows.
        QCOMPARE(m_manager->taskCount(), 5);
        // Entry 1 is the second task created, the core add.
        QCOMPARE(m_engine->createdAddresses().at(1),
                 m_demo.address(QStringLiteral("/files/spigot-1.12.2.jar")));

        // Progress 1.0 marks task 1 as finished in the engine, but its row still counts until a
        // poll. Both following adds are therefore refused, and mods and cores word the refusal
        // differently.
        m_engine->setReport(1, {1, 4, QStringLiteral("IndustrialCraft2-demo.jar"), 1.0f, 0});
        add(CatalogKind::Mods, QStringLiteral("模组资源列表框1"), 1);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载|请等下再下载。目前有5个任务正在下载资源|2"));
        add(CatalogKind::Cores, QStringLiteral("核心资源列表框"), 1);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载|目前已满5个任务同时下载|2"));

        // Polling removes the finished row and appends a record, taking the count from 5 to 4, so
        // the next mod add fits.
        m_manager->poll();
        QCOMPARE(m_manager->taskCount(), 4);
        QVERIFY(records().endsWith(QStringLiteral(" 服务器模组 IndustrialCraft2-demo.jar 已下载任务成功\n")));
        add(CatalogKind::Mods, QStringLiteral("模组资源列表框1"), 1);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载-模组资源") + success);
        QCOMPARE(m_manager->taskCount(), 5);
    }

    void refusedAdds()
    {
        // Nothing is selected in either list, so each page refuses with kind 3.
        m_controller->addDownload(CatalogKind::Mods);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载-模组资源|请选择一个模组下载|3"));
        m_controller->addDownload(CatalogKind::Cores);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载|请选择一个核心下载|3"));
        // Adding the same plugin row twice: the second add is refused as a duplicate, and only one
        // task remains.
        add(CatalogKind::Plugins, QStringLiteral("插件资源列表框1"), 0);
        add(CatalogKind::Plugins, QStringLiteral("插件资源列表框1"), 0);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载-插件资源|该文件正在下载中，请勿重复添加|3"));
        QCOMPARE(m_manager->taskCount(), 1);
    }

    // Only http and https addresses reach the engine, whatever the catalogue lists.
    void nonWebAddressIsRefused()
    {
        // The single catalogue row carries a file: address, so the add fails with kind 2 and
        // nothing is created in the engine.
        FixedPageServer page("h|evil,1,b,file:///etc/passwd,http://x/a|");
        downloadsettings::setCatalogueHostOverride(page.host());
        QSignalSpy loaded(m_catalogue.get(), &CatalogController::loadEnded);
        m_catalogue->loadCatalog(CatalogKind::Mods);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
        add(CatalogKind::Mods, QStringLiteral("模组资源列表框1"), 0);
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载-模组资源|添加下载任务失败，请重新下载|2"));
        QVERIFY(m_engine->createdAddresses().isEmpty());
    }

    // A task under 1 KB/s cannot be deleted; a running one is stopped and deleted by a worker,
    // which removes its own unfinished files; the next tick records and removes it.
    void deleteDownload()
    {
        // WorldEdit's .td and .cfg files should go when its task is deleted; Essentials' .td file
        // must survive, which shows deletion touches only the deleted task's files.
        add(CatalogKind::Plugins, QStringLiteral("插件资源列表框1"), 0);
        add(CatalogKind::Plugins, QStringLiteral("插件资源列表框1"), 1);
        const QString name = QStringLiteral("WorldEdit-demo.jar");
        for (const QString& file : {name + QStringLiteral(".td"), name + QStringLiteral(".cfg"),
                                    QStringLiteral("Essentials-demo.jar.td")})
            writeRaw(m_desktop->filePath(file), "x");
        QTreeView* list = m_pages->downloadPage.list;

        // No row is selected yet, so deletion is refused.
        m_controller->deleteDownload();
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载|请选择一个下载任务|3"));
        // A speed of 1000 leaves the row in 解析中, a state in which deletion is refused.
        m_engine->setReport(1, {1, 5, name, 0.1f, 1000});
        m_manager->poll();
        QCOMPARE(m_manager->text(0, DownloadManager::State), QStringLiteral("解析中"));
        list->setCurrentIndex(m_manager->index(0, 0));
        m_controller->deleteDownload();
        QCOMPARE(m_boxes.last(), QStringLiteral("资源下载|解析中的任务无法删除|3"));

        // At 2000 the row leaves 解析中, so deletion proceeds on a worker, whose end is awaited
        // through deleteWorkerDone.
        m_engine->setReport(1, {1, 5, name, 0.1f, 2000});
        m_manager->poll();
        QSignalSpy done(m_controller.get(), &DownloadController::deleteWorkerDone);
        m_controller->deleteDownload();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        QVERIFY(!QFile::exists(m_desktop->filePath(name + QStringLiteral(".td"))));
        QVERIFY(!QFile::exists(m_desktop->filePath(name + QStringLiteral(".cfg"))));
        QVERIFY(QFile::exists(m_desktop->filePath(QStringLiteral("Essentials-demo.jar.td"))));
        QCOMPARE(m_manager->taskCount(), 2); // the worker leaves the list alone
        // Only this poll removes the cancelled row and writes its record.
        m_manager->poll();
        QCOMPARE(m_manager->taskCount(), 1);
        QVERIFY(records().endsWith(QStringLiteral(" 服务器插件 WorldEdit-demo.jar 已取消下载任务\n")));
    }

    // A task stuck below 1 KB/s cannot be deleted, so the forced re-initialisation ends it; a task
    // that is downloading carries on.
    void reinitialiseEndsStuckTasks()
    {
        add(CatalogKind::Plugins, QStringLiteral("插件资源列表框1"), 0);
        add(CatalogKind::Plugins, QStringLiteral("插件资源列表框1"), 1);
        // Task 1 reports speed 0 and is stuck, while task 2 reports 50000 and keeps downloading.
        m_engine->setReport(1, {1, 2, QStringLiteral("WorldEdit-demo.jar"), 0, 0});
        m_engine->setReport(2, {1, 3, QStringLiteral("Essentials-demo.jar"), 0.5f, 50000});
        m_manager->poll();
        QSignalSpy done(m_controller.get(), &DownloadController::deleteWorkerDone);
        m_controller->forceReinitialise();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        // The worker only cancels the task; this poll drops its row, leaving Essentials as the
        // sole row.
        m_manager->poll();
        QCOMPARE(m_manager->taskCount(), 1);
        QCOMPARE(m_manager->text(0, DownloadManager::FileName), QStringLiteral("Essentials-demo.jar"));
        QVERIFY(records().endsWith(QStringLiteral(" 服务器插件 WorldEdit-demo.jar 已取消下载任务\n")));
    }

    void recordsAndReinitialise()
    {
        const downloadpage::Controls& page = m_pages->downloadPage;
        // With no tasks, the forced re-initialise calls the engine's unInit three times and writes
        // exactly one record line.
        m_controller->forceReinitialise();
        QCOMPARE(m_engine->unInitCalls(), 3);
        QCOMPARE(records().count(u'\n'), 1);
        QVERIFY(records().endsWith(QStringLiteral(" 已执行强制初始化命令\n")));
        QCOMPARE(m_manager->taskCount(), 0);

        // Each click flips the tag, header text, button text and the records' visibility; the
        // second click restores HeaderText.
        page.toggleRecords->click();
        QCOMPARE(controls::tag(page.toggleRecords), QStringLiteral("已查看"));
        QCOMPARE(page.header->text(), QStringLiteral(" 以下为最近开服器的下载记录"));
        QCOMPARE(page.toggleRecords->text(), QStringLiteral("隐藏下载记录"));
        QVERIFY(!page.records->isHidden());
        page.toggleRecords->click();
        QCOMPARE(controls::tag(page.toggleRecords), QStringLiteral("未查看"));
        QCOMPARE(page.header->text(), downloadpage::HeaderText);
        QCOMPARE(page.toggleRecords->text(), QStringLiteral("查看下载记录"));
        QVERIFY(page.records->isHidden());
    }
};

// Runs every private slot in order, with init and cleanup around each case.
QTEST_MAIN(DownloadManagerPageTest)
#include "DownloadManagerPage_test.moc"
