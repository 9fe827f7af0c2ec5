/*
 * Drives the plugin and mod pages of the real main window against a temporary run directory,
 * reading the tree widgets, the counter labels and the message boxes a recorder captures. Each
 * test writes its files, then starts the launcher on a page and waits until both inventory
 * controllers are idle before acting. Clicks, row selection and file drops go through the real
 * widgets, and each helper waits for the controller to be idle again, so the following checks read
 * a settled list. The counter labels and the drop targets change only on the housekeeping tick,
 * which the tests call by hand where they need it.
 */
#include "app/gui/LauncherController.h"
#include "core/TestFiles.h"
#include "extensions/Inventory.h"
#include "extensions/gui/ExtensionsFeature.h"
#include "extensions/gui/InventoryController.h"
#include "gui/BoxRecorder.h"
#include "platform/AtomicFile.h"
#include "platform/RunDirectory.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/automation/ControlDriver.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// The plugin and mod pages in the real main window on a temporary run directory.
class InventoryPagesTest : public QObject {
    Q_OBJECT

private:
    // Fresh temporary run directory for each test; init() points the run-directory override at it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created only by startLauncher(), after a test has written its files, so the first scan
    // already sees them.
    std::unique_ptr<LauncherController> m_launcher;
    // Records every message box shown during a test; it is created in init() and read through
    // shown().
    std::unique_ptr<BoxRecorder> m_recorder;

    // "title|text|kind" of every box shown, each answered with 确定.
    QStringList& shown() { return m_recorder->seen(); }

    // Reaches the page controllers through the launcher's ExtensionsFeature, so both need
    // startLauncher() to have run first.
    InventoryController* plugins() const { return m_launcher->feature<ExtensionsFeature>()->plugins(); }
    InventoryController* mods() const { return m_launcher->feature<ExtensionsFeature>()->mods(); }
    QString pluginFile(const QString& name) const
    {
        return inventory::folderPath(inventory::Kind::Plugins) + u'/' + name;
    }
    QString modFile(const QString& name) const
    {
        return inventory::folderPath(inventory::Kind::Mods) + u'/' + name;
    }

    // Reads the four columns of every top-level row: number, file name, size text and state text.
    static QList<QStringList> rows(InventoryController* page)
    {
        QList<QStringList> out;
        QTreeWidget* list = page->controls().list;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << list->topLevelItem(i)->text(c);
            out << cells;
        }
        return out;
    }
    // Joins the name column and the state column of each row, for checks of order and state only.
    static QStringList names(InventoryController* page)
    {
        QStringList out;
        for (const QStringList& row : rows(page))
            out << row.value(1) + u' ' + row.value(3);
        return out;
    }

    // The tests use 4 for the plugin page and 5 for the mod page.
    void startLauncher(int page)
    {
        m_launcher = std::make_unique<LauncherController>();
        m_launcher->start();
        m_launcher->window()->show();
        m_launcher->window()->contentPages()->setCurrentIndex(page);
        // Waits until both controllers are idle, so the first listings are finished before
        // anything is checked.
        QTRY_VERIFY(plugins()->isIdle() && mods()->isIdle());
    }
    // Selects a row by its file name, as a click would.
    static void select(InventoryController* page, const QString& name)
    {
        // Matches column 1, the file name, exactly; the name must be on exactly one row.
        const QList<QTreeWidgetItem*> found = page->controls().list->findItems(name, Qt::MatchExactly, 1);
        QCOMPARE(found.size(), 1);
        page->controls().list->setCurrentItem(found.first());
    }
    void click(FlatButton* button, InventoryController* page)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        // Each click is followed by a wait for the page to be idle again, so the next check sees
        // the finished action.
        QTRY_VERIFY(page->isIdle());
    }
    void drop(InventoryController* page, const QStringList& paths)
    {
        // Builds a drop of these paths onto the list widget; an error text means no drop target is
        // attached.
        const controldriver::Input input = controldriver::dropFiles(page->controls().list, paths);
        QVERIFY2(input.error.isEmpty(), qPrintable(input.error));
        input.input();
        // A drop ends with a summary box, so this waits until the page is idle and the last box
        // shown is that summary.
        QTRY_VERIFY(page->isIdle() && !shown().isEmpty() && shown().last().contains(u"已成功添加"_qs));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        rundir::setOverride(m_dir->path());
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("download"))));
        m_recorder = std::make_unique<BoxRecorder>();
    }
    void cleanup()
    {
        // Objects are released in this order so the run directory goes last, after the launcher
        // that works in it, and the override is cleared only then.
        m_recorder.reset();
        m_launcher.reset();
        m_dir.reset();
        rundir::setOverride({});
    }

    void listsAndCounters()
    {
        // 3 bytes shows as 1KB and 1536 KiB as 1.5MB, while the empty m.zip shows 0KB.
        writeRaw(pluginFile(u"b.disable"_qs), QByteArray(3, 'x'));
        writeRaw(pluginFile(u"a.jar"_qs), QByteArray(1536 * 1024, 'x'));
        writeRaw(modFile(u"m.zip"_qs), QByteArray());
        startLauncher(4);
        // Rows are numbered from 1 and enabled entries come before disabled ones.
        QCOMPARE(rows(plugins()), (QList<QStringList>{{u"1"_qs, u"a.jar"_qs, u"1.5MB"_qs, u"已启用"_qs},
                                                      {u"2"_qs, u"b.disable"_qs, u"1KB"_qs, u"已停用"_qs}}));
        QCOMPARE(rows(mods()), (QList<QStringList>{{u"1"_qs, u"m.zip"_qs, u"0KB"_qs, u"已启用"_qs}}));
        QTreeWidget* list = plugins()->controls().list;
        QCOMPARE(list->objectName(), u"插件列表框"_qs);
        QCOMPARE(list->headerItem()->text(1), u"插件名"_qs);
        QCOMPARE(mods()->controls().list->headerItem()->text(2), u"模组大小"_qs);
        // The page sets fixed widths on its four columns.
        QCOMPARE((QList<int>{list->columnWidth(0), list->columnWidth(1), list->columnWidth(2),
                             list->columnWidth(3)}),
                 (QList<int>{130, 350, 130, 100}));

        // The counter labels only change on the housekeeping tick, so the test calls it by hand
        // before reading them.
        m_launcher->housekeepingTick();
        auto* pluginCount = controls::find<QLabel>(m_launcher->window(), u"插件统计"_qs);
        auto* modCount = controls::find<QLabel>(m_launcher->window(), u"模组统计"_qs);
        QCOMPARE(pluginCount->text(), u"2"_qs);
        QCOMPARE(modCount->text(), u"1"_qs);
        // Changes from outside show after "刷新插件", and the counter follows on the next beat.
        writeRaw(pluginFile(u"c.jar"_qs), "c");
        // A file written from outside shows only after refresh; within the enabled rows the names
        // are in alphabetical order.
        click(plugins()->controls().refresh, plugins());
        QCOMPARE(names(plugins()),
                 (QStringList{u"a.jar 已启用"_qs, u"c.jar 已启用"_qs, u"b.disable 已停用"_qs}));
        // The counter moves to 3 only on the next tick, not on the refresh itself.
        m_launcher->housekeepingTick();
        QCOMPARE(pluginCount->text(), u"3"_qs);
        // Neither the listing nor the refresh shows a box.
        QVERIFY(shown().isEmpty());

        // While "刷新插件" lists the folder again, the rows and the chosen row stay.
        select(plugins(), u"c.jar"_qs);
        // Clicking without waiting lets the row count be read while the rescan is still running.
        QTest::mouseClick(plugins()->controls().refresh, Qt::LeftButton);
        // The old rows stay in the list during the rescan instead of the list being emptied.
        QCOMPARE(rows(plugins()).size(), 3);
        QTRY_VERIFY(plugins()->isIdle());
        // After the rescan the same row is still current and it is the only one selected.
        QCOMPARE(list->currentItem()->text(1), u"c.jar"_qs);
        QCOMPARE(list->selectedItems().size(), 1);
    }

    void enableDisableAndDelete()
    {
        writeRaw(pluginFile(u"a.jar"_qs), "a");
        writeRaw(pluginFile(u"b.disable"_qs), "b");
        writeRaw(pluginFile(u"b.jar"_qs), "other b");
        writeRaw(modFile(u"m.zip"_qs), "m");
        startLauncher(4);
        const inventorypage::Controls& c = plugins()->controls();

        // With no row selected, enabling shows the "select a plugin" box instead of acting.
        click(c.enable, plugins());
        QCOMPARE(shown().takeFirst(), u"插件提示|请选择一个插件|3"_qs);

        select(plugins(), u"a.jar"_qs);
        click(c.enable, plugins());
        QCOMPARE(shown().takeFirst(), u"插件提示|插件已启用无法操作|2"_qs);
        // The row is chosen again before each action, so no step depends on the selection
        // surviving the previous one.
        select(plugins(), u"a.jar"_qs);
        click(c.disable, plugins());
        QCOMPARE(shown().takeFirst(), u"插件提示|插件已停用,需要重启服务器|1"_qs);
        // Disabling renames a.jar to a.disable, which moves it among the disabled rows and brings
        // b.jar to the top.
        QCOMPARE(names(plugins()),
                 (QStringList{u"b.jar 已启用"_qs, u"a.disable 已停用"_qs, u"b.disable 已停用"_qs}));
        select(plugins(), u"a.disable"_qs);
        click(c.disable, plugins());
        QCOMPARE(shown().takeFirst(), u"插件提示|插件已停用无法操作|2"_qs);

        // Enabling b.disable would replace the b.jar that is there: refused, both kept.
        select(plugins(), u"b.disable"_qs);
        click(c.enable, plugins());
        // Enabling b.disable would give b.jar, which already exists, so it is refused and b.jar
        // keeps its content.
        QCOMPARE(shown().takeFirst(), u"插件提示|插件启用失败|2"_qs);
        QCOMPARE(readWholeFile(pluginFile(u"b.jar"_qs)), QByteArray("other b"));

        select(plugins(), u"b.jar"_qs);
        // Deleting shows no box and removes the row.
        click(c.remove, plugins());
        QVERIFY(shown().isEmpty());
        QCOMPARE(names(plugins()), (QStringList{u"a.disable 已停用"_qs, u"b.disable 已停用"_qs}));
        // The deleted row leaves nothing selected, so a second delete gets the "select a plugin"
        // box.
        click(c.remove, plugins());
        QCOMPARE(shown().takeFirst(), u"插件提示|请选择一个插件|3"_qs);

        // A zip mod goes and comes back as a jar.
        m_launcher->window()->contentPages()->setCurrentIndex(5);
        select(mods(), u"m.zip"_qs);
        click(mods()->controls().disable, mods());
        select(mods(), u"m.disable"_qs);
        click(mods()->controls().enable, mods());
        QCOMPARE(shown(), (QStringList{u"模组提示|模组已停用,需要重启服务器|1"_qs,
                                       u"模组提示|模组已启用,需要重启服务器|1"_qs}));
        // The mod disabled from m.zip comes back enabled as m.jar.
        QCOMPARE(names(mods()), QStringList{u"m.jar 已启用"_qs});
    }

    void dropIn()
    {
        writeRaw(pluginFile(u"have.jar"_qs), "old");
        const QString desktop = m_dir->filePath(u"desktop"_qs);
        for (const QString& name :
             {u"new.jar"_qs, u"have.jar"_qs, u"notes.txt"_qs, u"UP.JAR"_qs, u"m.rar"_qs})
            writeRaw(desktop + u'/' + name, name.toUtf8());
        startLauncher(4);

        // The drop targets are attached by the once-a-second beat.
        QVERIFY(!controldriver::dropFiles(plugins()->controls().list, {desktop + u"/new.jar"_qs})
                     .error.isEmpty());
        // Dropping before the first tick gives an error, because the tick is what attaches the
        // drop targets.
        m_launcher->housekeepingTick();

        drop(plugins(), {desktop + u"/new.jar"_qs, desktop + u"/have.jar"_qs, desktop + u"/notes.txt"_qs,
                         desktop + u"/UP.JAR"_qs});
        // The duplicate warning comes before the summary; notes.txt and UP.JAR are both counted as
        // non-plugin files.
        QCOMPARE(shown(), (QStringList{u"插件提示|已有该插件,请不要重复添加插件|2"_qs,
                                       u"插件提示|已成功添加 1 个插件\r\n非插件文件 2 个文件|1"_qs}));
        QCOMPARE(readWholeFile(pluginFile(u"new.jar"_qs)), QByteArray("new.jar"));
        // The duplicate have.jar keeps its old content, and the dropped file stays on the desktop,
        // so a drop copies rather than moves.
        QCOMPARE(readWholeFile(pluginFile(u"have.jar"_qs)), QByteArray("old"));
        QTRY_COMPARE(names(plugins()), (QStringList{u"have.jar 已启用"_qs, u"new.jar 已启用"_qs}));
        QVERIFY(QFileInfo::exists(desktop + u"/new.jar"_qs));

        // Only duplicates: the summary still comes.
        shown().clear();
        // A drop of a file already present still ends with a summary that counts 0 added.
        drop(plugins(), {desktop + u"/new.jar"_qs});
        QCOMPARE(shown(), (QStringList{u"插件提示|已有该插件,请不要重复添加插件|2"_qs,
                                       u"插件提示|已成功添加 0 个插件\r\n非插件文件 0 个文件|1"_qs}));

        // The mod folder is made by the drop; a rar counts as a mod.
        shown().clear();
        m_launcher->window()->contentPages()->setCurrentIndex(5);
        // The mod folder does not exist yet; both the rar and the jar count as mods.
        drop(mods(), {desktop + u"/m.rar"_qs, desktop + u"/new.jar"_qs});
        QCOMPARE(shown(), QStringList{u"模组提示|已成功添加 2 个模组\r\n非模组文件 0 个文件|1"_qs});
        QVERIFY(QFileInfo::exists(modFile(u"m.rar"_qs)));

        // A copy that fails is said, not counted.
        shown().clear();
        m_launcher->window()->contentPages()->setCurrentIndex(4);
        QVERIFY(QDir().mkpath(desktop + u"/folder.jar"_qs));
        // A directory with a plugin name passes the plan but fails the copy; the summary gains a
        // failure line and nothing appears in the folder.
        drop(plugins(), {desktop + u"/folder.jar"_qs});
        QCOMPARE(
            shown(),
            QStringList{u"插件提示|已成功添加 0 个插件\r\n非插件文件 0 个文件\r\n添加失败 1 个文件|2"_qs});
        QVERIFY(!QFileInfo::exists(pluginFile(u"folder.jar"_qs)));
    }

    void openFolderNeedsTheFolder()
    {
        startLauncher(5);
        QVERIFY(QDir(inventory::folderPath(inventory::Kind::Mods)).removeRecursively());
        // The box is compared right after the click, so it is shown before the click returns.
        QTest::mouseClick(mods()->controls().openFolder, Qt::LeftButton);
        QCOMPARE(shown(), QStringList{u"模组管理|服务器生成 Mods 文件夹才能打开|2"_qs});
    }
};

// Needs a full application object, since the tests show real widgets and send mouse events.
QTEST_MAIN(InventoryPagesTest)
#include "InventoryPages_test.moc"
