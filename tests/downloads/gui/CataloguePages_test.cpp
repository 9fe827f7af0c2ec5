/*
 * Checks what the launcher's catalogue pages list, select and report when the real main window
 * talks to a demo catalogue or to a server that serves one fixed page. Each test starts a
 * LauncherController through startLauncher, which sets the catalogue host override first. init
 * points the run directory at a fresh temporary folder and installs a hook that records every info
 * box as "title|text|kind" and presses its button, so no box blocks the test. Helpers find widgets
 * by object name and read tree rows as cell texts. Loads run asynchronously, so results are
 * awaited with the QTRY macros and long timeouts.
 */
#include "app/gui/LauncherController.h"
#include "core/DemoCatalogue.h"
#include "core/FixedPageServer.h"
#include "downloads/DownloadSettings.h"
#include "downloads/gui/CatalogController.h"
#include "downloads/gui/DownloadsFeature.h"
#include "platform/RunDirectory.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using catalog::CatalogKind;

// The four catalogue pages in the real main window, filled from the demo catalogue host.
class CataloguePagesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LauncherController> m_launcher;
    QStringList m_boxes; // "title|text|kind" of every info box, answered at once

    // Finds a widget of type T by object name inside the launcher's window, so it needs
    // startLauncher to have run first.
    template <typename T> T* control(const QString& name)
    {
        return controls::require<T>(m_launcher->window(), name);
    }
    // Reads each top-level item as one list of column texts. An empty tree gives an empty list,
    // which the tests use to check that nothing is listed.
    QList<QStringList> rows(const QString& name)
    {
        auto* list = control<QTreeWidget>(name);
        QList<QStringList> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(i)->text(c);
            out << cells;
        }
        return out;
    }
    void click(const QString& name) { control<FlatButton>(name)->click(); }
    // The tests then read entryForDownload, which they expect to follow the current item. A row
    // past the end gives a null item, which clears the selection.
    void select(const QString& list, int row)
    {
        auto* tree = control<QTreeWidget>(list);
        tree->setCurrentItem(tree->topLevelItem(row));
    }
    CatalogController* catalogue() { return m_launcher->feature<DownloadsFeature>()->catalogue(); }
    // The override is set before the controller is built, so the core load at start-up already
    // goes to this host.
    void startLauncher(const QString& host)
    {
        downloadsettings::setCatalogueHostOverride(host);
        m_launcher = std::make_unique<LauncherController>();
        m_launcher->start();
        m_launcher->window()->show();
    }
    // This is false both while a load is running and after a failed one, because the status label
    // is shown in both cases.
    bool listed(const cataloguepages::ResourcePageTexts& t)
    {
        // Visibility of its own: the page itself is not the one on show.
        return !control<QTreeWidget>(t.shownList)->isHidden() && control<QLabel>(t.status)->isHidden();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        rundir::setOverride(m_dir->path());
        m_boxes.clear();
        // Each box is recorded and answered at once with the "确定" button. The trailing number is
        // the box's "infoKind" property: the tests expect 2 for failed loads and 3 for an empty
        // search.
        boxes::setBoxShownHook([this](QWidget* box) {
            m_boxes << boxes::lastInfoTitle() + u'|' + boxes::lastInfoText() + u'|' +
                           QString::number(box->property("infoKind").toInt());
            boxes::pressButton(box, QStringLiteral("确定"));
        });
    }
    void cleanup()
    {
        boxes::setBoxShownHook(nullptr);
        // The launcher is destroyed before the temporary folder, so its run directory still exists
        // while it shuts down.
        m_launcher.reset();
        m_dir.reset();
        downloadsettings::setCatalogueHostOverride({});
    }

    void coresLoadAtStartupAndPerFamily()
    {
        DemoCatalogue demo;
        QVERIFY(demo.start());
        startLauncher(demo.host());
        // No page is clicked here, so these rows come from the core load made at start-up.
        QTRY_COMPARE_WITH_TIMEOUT(
            rows(QStringLiteral("核心资源列表框")),
            (QList<QStringList>{
                {QStringLiteral("1"), QStringLiteral("Spigot 核心"), QStringLiteral("1.12.2")},
                {QStringLiteral("2"), QStringLiteral("Spigot 核心"), QStringLiteral("1.8.8")}}),
            20000);
        QCOMPARE(control<QLabel>(QStringLiteral("标签2"))->text(), QStringLiteral("核心提示"));

        // Clicking a family button reloads the core list for that family and highlights only that
        // button and its picture.
        click(QStringLiteral("Thermos"));
        QCOMPARE(control<QLabel>(QStringLiteral("标签2"))->text(),
                 QStringLiteral("Thermos 核心 - 优化了 Cauldron 许多缺陷"));
        QCOMPARE(control<FlatButton>(QStringLiteral("Thermos"))->backgroundColor(), QColor(236, 236, 236));
        QCOMPARE(control<PictureBox>(QStringLiteral("图片框62"))->backgroundColor(), QColor(236, 236, 236));
        QCOMPARE(control<FlatButton>(QStringLiteral("Spigot"))->backgroundColor(), QColor(Qt::white));
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("核心资源列表框")).size(), 1, 20000);
        // Slot 2 keeps the Spigot address of the load before.
        QCOMPARE(catalogue()->coreUrls().at(1), demo.address(QStringLiteral("/files/thermos-1.7.10.jar")));
        QCOMPARE(catalogue()->coreUrls().at(2), demo.address(QStringLiteral("/files/spigot-1.8.8.jar")));
        // Row 0 carries the number "1" and maps to coreUrls index 1, so the address table counts
        // from 1 just like the number column.
        select(QStringLiteral("核心资源列表框"), 0);
        QCOMPARE(catalogue()->entryForDownload(CatalogKind::Cores)->address,
                 demo.address(QStringLiteral("/files/thermos-1.7.10.jar")));
        // A load that succeeds raises no info box.
        QVERIFY(m_boxes.isEmpty());
    }

    void modsListSearchAndRepost()
    {
        DemoCatalogue demo;
        QVERIFY(demo.start());
        startLauncher(demo.host());
        const auto& t = cataloguepages::modTexts();
        QVERIFY(!listed(t)); // nothing loads the mod catalogue by itself
        click(t.refresh);
        // The loading text appears as soon as refresh is clicked, before any reply has arrived.
        QCOMPARE(control<QLabel>(t.status)->text(), cataloguepages::ResourceLoadingText);
        QTRY_VERIFY_WITH_TIMEOUT(listed(t), 20000);
        QCOMPARE(rows(t.shownList).size(), 3);
        // Before any search, the shown list is a full copy of the complete list.
        QCOMPARE(rows(t.fullList), rows(t.shownList));
        QCOMPARE(rows(t.shownList)[2].mid(0, 3),
                 (QStringList{QStringLiteral("物品管理器 JEI"), QStringLiteral("1.12.2"), QString()}));

        auto* box = control<QLineEdit>(t.searchBox);
        // The single character matches as a substring, so only the entry whose name contains it
        // stays.
        box->setText(QStringLiteral("业"));
        click(t.search);
        QCOMPARE(rows(t.shownList).size(), 1);
        QCOMPARE(rows(t.shownList)[0][0], QStringLiteral("工业2 IndustrialCraft2"));

        box->setText(QStringLiteral("industrial")); // letter case counts
        // Pressing Return in the box runs the same search as the button.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(rows(t.shownList).isEmpty());
        QVERIFY(!control<QLabel>(t.status)->isHidden());
        QCOMPARE(control<QLabel>(t.status)->text(), t.notFoundText);

        // Only the third entry is shown; selecting it gives the third entry everywhere.
        box->setText(QStringLiteral("JEI"));
        click(t.search);
        select(t.shownList, 0);
        const auto entry = catalogue()->entryForDownload(CatalogKind::Mods);
        QVERIFY(entry);
        QCOMPARE(entry->address, demo.address(QStringLiteral("/files/JEI-demo.jar")));
        QString opened;
        // The opener is replaced so that repost hands its address to the lambda instead of opening
        // it outside the test.
        catalogue()->setAddressOpener([&opened](const QString& address) { opened = address; });
        click(t.repost);
        QCOMPARE(opened, demo.address(QStringLiteral("/repost/jei.html")));

        // The placeholder leaves when the box gains the focus and comes back when it leaves empty.
        box->setText(t.placeholder);
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(box, &in);
        QCOMPARE(box->text(), QString());
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(box, &out);
        QCOMPARE(box->text(), t.placeholder);

        // The placeholder is not searched for: the box is emptied, the lists stay.
        box->setText(t.placeholder);
        click(t.search);
        QCOMPARE(box->text(), QString());
        QCOMPARE(rows(t.shownList).size(), 1);
        // The box is now empty, so this second search raises the empty-search box. The expected
        // list has exactly one entry, which proves the placeholder search before it raised none.
        click(t.search);
        QCOMPARE(m_boxes, QStringList{t.searchTitle + u'|' + t.emptySearchText + QStringLiteral("|3")});
    }

    void languagesFillTheirTable()
    {
        DemoCatalogue demo;
        QVERIFY(demo.start());
        startLauncher(demo.host());
        click(QStringLiteral("超级按钮51"));
        QTRY_VERIFY_WITH_TIMEOUT(!control<QTreeWidget>(QStringLiteral("语言资源列表框"))->isHidden(), 20000);
        QCOMPARE(rows(QStringLiteral("语言资源列表框"))[0],
                 (QStringList{QStringLiteral("1"), QStringLiteral("繁體中文"), QStringLiteral("1.0"),
                              QStringLiteral("Demo"), QStringLiteral("100%"), QStringLiteral("推荐")}));
        QVERIFY(control<QLabel>(QStringLiteral("标签90"))->isHidden());
        // Row 1 is the second language entry, whose file address is en_us.txt.
        select(QStringLiteral("语言资源列表框"), 1);
        QCOMPARE(catalogue()->entryForDownload(CatalogKind::Languages)->address,
                 demo.address(QStringLiteral("/files/en_us.txt")));
    }

    // The host is gone: the page stays in its waiting state with the rows it had, and no box.
    void failedFetchKeepsTheWaitingState()
    {
        DemoCatalogue demo;
        QVERIFY(demo.start());
        startLauncher(demo.host());
        const auto& t = cataloguepages::pluginTexts();
        click(t.refresh);
        QTRY_VERIFY_WITH_TIMEOUT(listed(t), 20000);
        demo.stop();
        // The spy is made after the host stops and before the click, so it counts only the failed
        // refresh. Argument 1 is the success flag.
        QSignalSpy ended(catalogue(), &CatalogController::loadEnded);
        click(t.refresh);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
        QCOMPARE(ended[0][1].toBool(), false);
        QVERIFY(control<QTreeWidget>(t.shownList)->isHidden());
        QCOMPARE(control<QLabel>(t.status)->text(), cataloguepages::ResourceLoadingText);
        // The complete list still holds the three rows of the earlier successful load.
        QCOMPARE(rows(t.fullList).size(), 3);
        QVERIFY(m_boxes.isEmpty());
    }

    // A host that never answers: the window keeps running its events while the page waits.
    void silentHostDoesNotHoldTheWindow()
    {
        FixedPageServer silent({}, true);
        startLauncher(silent.host());
        const auto& t = cataloguepages::modTexts();
        click(t.refresh);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
        // At least five ticks of a 10 ms timer fired while the fetch was still pending, which
        // shows the event loop kept running during the request.
        QTRY_VERIFY(ticks >= 5);
        QCOMPARE(control<QLabel>(t.status)->text(), cataloguepages::ResourceLoadingText);
    }

    // A page past the size bound is cut off, lists nothing and says so instead of waiting for ever.
    void oversizedPageIsAFailedFetchThatSaysSo()
    {
        // The body is one header, one valid entry and then MaxPageBytes bytes of filler, so the
        // page is larger than the bound by the length of its leading text.
        FixedPageServer page("h|a,1,b,http://x/a.jar,http://x/a|" + QByteArray(catalog::MaxPageBytes, 'a'));
        startLauncher(page.host());
        const QString text = QStringLiteral("目录页面超过 4 MiB，无法读取，请稍后再试或联系目录主机");
        // The start-up core load gets the same page; its box comes first.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_boxes, QStringList{QStringLiteral("资源下载-核心资源|") + text + QStringLiteral("|2")}, 30000);
        const auto& t = cataloguepages::modTexts();
        QSignalSpy ended(catalogue(), &CatalogController::loadEnded);
        click(t.refresh);
        // The start-up core load can also emit loadEnded, so the wait continues until the last
        // signal is for the mods load.
        QTRY_VERIFY_WITH_TIMEOUT(
            !ended.isEmpty() && ended.last()[0].value<CatalogKind>() == CatalogKind::Mods, 30000);
        QCOMPARE(ended.last()[1].toBool(), false);
        QVERIFY(rows(t.fullList).isEmpty());
        QCOMPARE(control<QLabel>(t.status)->text(), text);
        // contains is used instead of equality because the box from the start-up core load is in
        // the list too.
        QVERIFY2(m_boxes.contains(t.messageTitle + u'|' + text + QStringLiteral("|2")),
                 qPrintable(m_boxes.join(u'\n')));
    }

    // A core catalogue longer than the address table lists what fits and says it was cut.
    void catalogueCutAtTheTableSaysSo()
    {
        QByteArray body = "h|";
        // The loop runs from 0 to Slots inclusive, producing Slots + 1 entries, which is one more
        // than the table can hold.
        for (int i = 0; i <= catalog::UrlTable::Slots; ++i)
            body += "core,1." + QByteArray::number(i) + ",http://x/c" + QByteArray::number(i) + ".jar|";
        FixedPageServer page(body);
        startLauncher(page.host());
        QTRY_COMPARE_WITH_TIMEOUT(rows(QStringLiteral("核心资源列表框")).size(), catalog::UrlTable::Slots,
                                  30000);
        QTRY_COMPARE(m_boxes, QStringList{QStringLiteral(
                                  "资源下载-核心资源|目录超过 10000 条，只列出了前 10000 条|2")});
    }

    void malformedEntryEndsTheLoadWithItsMessage()
    {
        // The second entry has empty third and fifth fields. The load stops at that entry, keeping
        // only the first one; the third entry is never listed.
        FixedPageServer page(
            "h|a,1,b,http://x/a.jar,http://x/a|b,1,,http://x/b.jar,|c,1,c,http://x/c,http://x/c|");
        startLauncher(page.host());
        const auto& t = cataloguepages::modTexts();
        click(t.refresh);
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 20000);
        QCOMPARE(m_boxes[0], t.messageTitle + u'|' + t.malformedText + QStringLiteral("|2"));
        QCOMPARE(rows(t.fullList).size(), 1);
        // The shown list stays hidden because the load ended with an error rather than a list.
        QVERIFY(control<QTreeWidget>(t.shownList)->isHidden());
    }
};

// QTEST_MAIN builds the QApplication that the widgets and the network event loop need.
QTEST_MAIN(CataloguePagesTest)
#include "CataloguePages_test.moc"
