/*
 * Drives the Files page of the real main window. init builds a fresh launcher fixture with a
 * temporary run directory, fills its server folder with world/region, plugins, eula.txt and
 * ops.json, puts secret.txt in a separate outside folder, and waits for the page's root listing.
 * Helpers find controls by object name and wait on FolderBrowser::listed or
 * TextEditor::loadFinished. A box hook records each info box into m_boxes and closes it at once;
 * questions stay open until answerQuestion presses a button. Tests then compare labels, list rows,
 * the current inner tab and the bytes on disk. cleanup removes the hook, closes leftover boxes and
 * destroys both directories' owners.
 */
#include "app/gui/LauncherController.h"
#include "core/FileLinks.h"
#include "core/SystemCodePages.h"
#include "core/TestFiles.h"
#include "files/gui/FilesFeature.h"
#include "files/gui/FolderBrowser.h"
#include "files/gui/TextEditor.h"
#include "gui/LauncherFixture.h"
#include "platform/RunDirectory.h"
#include "server/gui/ConsoleView.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/Navigation.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// The file editing page in the real main window, on real files of a temporary run directory: the
// browser's walking, its forms and deletion, and the editor's load and save.
class FilesPageTest : public QObject {
    Q_OBJECT

private:
    // Recreated in init and destroyed in cleanup, so each test gets a fresh window and run
    // directory.
    std::unique_ptr<LauncherFixture> m_launcher;
    // A folder outside the run directory that the tests' links point into; its secret.txt must
    // still hold its four bytes afterwards.
    std::unique_ptr<QTemporaryDir> m_outside;
    QStringList m_boxes; // "title|text|kind" of each info box, "confirm|title|text" of each question

    // Finds a widget by object name through the fixture; callers use the names exactly as the
    // window sets them.
    template <typename T = QWidget> T* control(const QString& name) { return m_launcher->control<T>(name); }
    FolderBrowser* browser() { return m_launcher->feature<FilesFeature>()->browser(); }
    QListView* list() { return control<QListView>(QStringLiteral("服务器列表框")); }
    QPlainTextEdit* editorBox() { return control<QPlainTextEdit>(QStringLiteral("超级编辑框1")); }
    TextEditor* editor() { return m_launcher->feature<FilesFeature>()->editor(); }
    // Clicks a button that may start reading a file, and waits until the read is shown.
    void clickAndLoad(const QString& name)
    {
        // The spy is made before the click, so a load that finishes during it is still counted. If
        // nothing is loading after the click, for example because it was refused, no wait happens;
        // otherwise the wait lasts up to ten seconds.
        QSignalSpy finished(editor(), &TextEditor::loadFinished);
        click(name);
        if (editor()->isLoading())
            QVERIFY(finished.wait(10000));
    }
    QString text(const QString& label) { return control<QLabel>(label)->text(); }
    // In these tests index 0 is the browser, and opening the editor, the rename form and the
    // create form show 1, 2 and 3.
    int innerPage() { return control<QTabWidget>(QStringLiteral("选择夹3"))->currentIndex(); }
    QString server(const QString& relative)
    {
        // Absolute path of an entry in the server folder, which the browser shows as its root /.
        return m_launcher->filePath(QStringLiteral("panel/server/") + relative);
    }
    void click(const QString& name) { control<FlatButton>(name)->click(); }
    void type(const QString& box, const QString& value) { control<QLineEdit>(box)->setText(value); }
    // Returns an empty string when no box was recorded, instead of calling last() on an empty
    // list.
    QString lastBox() { return m_boxes.isEmpty() ? QString() : m_boxes.last(); }
    // The newest open question as "confirm|title|text".
    static QString openQuestion()
    {
        const QList<QWidget*> open = boxes::openBoxes();
        // Anything other than an open confirm box yields a placeholder, so the comparison fails
        // with a readable value.
        if (open.isEmpty() || open.first()->property("boxKind").toString() != QLatin1String("confirm"))
            return QStringLiteral("<no question>");
        // Title and text come from labels 标签1 and 标签2, the same labels the box hook reads.
        return QStringLiteral("confirm|") +
               open.first()->findChild<QLabel*>(QStringLiteral("标签1"))->text() + QLatin1Char('|') +
               open.first()->findChild<QLabel*>(QStringLiteral("标签2"))->text();
    }
    static QString infoText(const QString& text, int kind)
    {
        // Every expected info box in these tests carries the same title; kind is the box's
        // infoKind property, as the hook records it.
        return QStringLiteral("在线编辑|") + text + QLatin1Char('|') + QString::number(kind);
    }

    QStringList rows()
    {
        QStringList out;
        // Row texts in model order, as the list shows them.
        for (int i = 0; i < list()->model()->rowCount(); ++i)
            out << list()->model()->index(i, 0).data().toString();
        return out;
    }
    // Runs `action` and waits until the listing it starts has been shown.
    template <typename Action> bool listedAfter(Action action)
    {
        QSignalSpy listed(browser(), &FolderBrowser::listed);
        action();
        // A listing emitted synchronously inside action is already counted; otherwise this waits
        // up to twenty seconds. It returns false on timeout, so callers wrap it in QVERIFY.
        return listed.count() > 0 || listed.wait(20000);
    }
    bool select(const QString& name)
    {
        // Makes the first row with exactly this text current; returns false when no row matches.
        for (int i = 0; i < list()->model()->rowCount(); ++i) {
            if (list()->model()->index(i, 0).data().toString() == name) {
                list()->setCurrentIndex(list()->model()->index(i, 0));
                return true;
            }
        }
        return false;
    }
    void doubleClick(const QString& name)
    {
        // A QVERIFY failure here returns only from this helper, after the test has been marked
        // failed.
        QVERIFY(select(name));
        // Both clicks go to the centre of the current row's rectangle, in viewport coordinates.
        const QRect row = list()->visualRect(list()->currentIndex());
        // Press, release, then the second press as a double click, as the window system sends them.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, row.center());
    }
    // The open question's OK, as the user would press it.
    void answerQuestion(const QString& caption = QStringLiteral("确定"))
    {
        QVERIFY(!boxes::openBoxes().isEmpty());
        // Presses the button with this caption on the first open box; the default caption is the
        // one the hook presses on info boxes.
        QVERIFY(boxes::pressButton(boxes::openBoxes().first(), caption));
    }
    void openEditorOn(const QString& name)
    {
        // Listing again first makes files that the test wrote after init show up.
        QVERIFY(listedAfter([this] { browser()->listFolder(); }));
        QVERIFY2(select(name), qPrintable(name));
        // 超级按钮97 starts the editor's load of the selected entry; a refusal shows an info box
        // instead.
        clickAndLoad(QStringLiteral("超级按钮97"));
    }

private slots:
    void init()
    {
        // Order matters: the fixture starts and the window is exposed before anything is clicked,
        // and the hook is set before the Files page opens, so no box is missed.
        m_launcher = std::make_unique<LauncherFixture>();
        m_outside = std::make_unique<QTemporaryDir>();
        m_launcher->start();
        m_launcher->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_launcher->window()));
        m_boxes.clear();
        // Info boxes are recorded and then confirmed at once, so none stays open to block the next
        // step.
        boxes::setBoxShownHook([this](QWidget* box) {
            const QString title = box->findChild<QLabel*>(QStringLiteral("标签1"))->text();
            const QString body = box->findChild<QLabel*>(QStringLiteral("标签2"))->text();
            if (box->property("boxKind").toString() == QLatin1String("confirm"))
                return; // questions stay open for the test to answer
            m_boxes << title + QLatin1Char('|') + body + QLatin1Char('|') +
                           QString::number(box->property("infoKind").toInt());
            boxes::pressButton(box, QStringLiteral("确定"));
        });
        // Every test starts from this tree: world/region and plugins as folders, eula.txt and
        // ops.json as files, and secret.txt outside the run directory.
        QVERIFY(QDir().mkpath(server(QStringLiteral("world/region"))));
        QVERIFY(QDir().mkpath(server(QStringLiteral("plugins"))));
        writeRaw(server(QStringLiteral("eula.txt")), "eula=true\n");
        writeRaw(server(QStringLiteral("ops.json")), "[]");
        writeRaw(m_outside->filePath(QStringLiteral("secret.txt")), "keep");
        // Opening the page lists the root; waiting here means every test starts at / with rows
        // shown.
        QVERIFY(listedAfter([this] { m_launcher->navigation()->openPage(Page::Files); }));
    }
    void cleanup()
    {
        // The hook captures this test object, so it is removed first. Questions still open are
        // then closed with × before the fixture is destroyed.
        boxes::setBoxShownHook(nullptr);
        for (QWidget* box : boxes::openBoxes())
            boxes::pressButton(box, QStringLiteral("×"));
        m_launcher.reset();
        m_outside.reset();
    }

    void walksDownAndUp()
    {
        QCOMPARE(text(QStringLiteral("标签18")), QStringLiteral("/"));
        const QStringList shown = rows();
        // The root shows five rows with the two folders first; their order between themselves is
        // not checked, hence the set.
        QCOMPARE(shown.size(), 5);
        QCOMPARE((QSet<QString>{shown[0], shown[1]}),
                 (QSet<QString>{QStringLiteral("plugins"), QStringLiteral("world")}));
        QCOMPARE(text(QStringLiteral("标签19")), QStringLiteral("文件夹 2 个 文件 3 个 / 当前选项 "));
        // 标签31 stays hidden while the folder has entries and appears in the empty region folder
        // further down.
        QVERIFY(!control(QStringLiteral("标签31"))->isVisible());

        // The status label gets the selected name only once selectionCounted is emitted, so the
        // test waits for that signal.
        QSignalSpy counted(browser(), &FolderBrowser::selectionCounted);
        QVERIFY(select(QStringLiteral("eula.txt")));
        QVERIFY(counted.wait(20000));
        QCOMPARE(text(QStringLiteral("标签19")), QStringLiteral("文件夹 2 个 文件 3 个 / 当前选项 eula.txt"));

        // A double click on a file does nothing; on a folder it goes down.
        doubleClick(QStringLiteral("eula.txt"));
        // The path label stays at the root after a file is double-clicked.
        QCOMPARE(text(QStringLiteral("标签18")), QStringLiteral("/"));
        QVERIFY(listedAfter([this] { doubleClick(QStringLiteral("world")); }));
        QCOMPARE(text(QStringLiteral("标签18")), QStringLiteral("/world/"));
        QCOMPARE(rows(), QStringList{QStringLiteral("region")});
        QVERIFY(listedAfter([this] { doubleClick(QStringLiteral("region")); }));
        QCOMPARE(text(QStringLiteral("标签18")), QStringLiteral("/world/region/"));
        QVERIFY(rows().isEmpty());
        QVERIFY(control(QStringLiteral("标签31"))->isVisible());

        // 超级按钮95 goes up one level per click; at the root it starts no listing and the path stays
        // /.
        QVERIFY(listedAfter([this] { click(QStringLiteral("超级按钮95")); }));
        QCOMPARE(text(QStringLiteral("标签18")), QStringLiteral("/world/"));
        QVERIFY(listedAfter([this] { click(QStringLiteral("超级按钮95")); }));
        QCOMPARE(text(QStringLiteral("标签18")), QStringLiteral("/"));
        click(QStringLiteral("超级按钮95"));
        QCOMPARE(text(QStringLiteral("标签18")), QStringLiteral("/"));

        // "文件编辑" always returns to the root, leaving the inner page as it was.
        QVERIFY(listedAfter([this] { doubleClick(QStringLiteral("plugins")); }));
        // The test is inside /plugins/ here, before the page is opened again.
        QVERIFY(listedAfter([this] { m_launcher->navigation()->openPage(Page::Files); }));
        QCOMPARE(text(QStringLiteral("标签18")), QStringLiteral("/"));
    }

    // A link that leads out is listed as a file: it cannot be entered, opened or deleted through.
    void linksOutAreShownButNeverFollowed()
    {
        // One link to a system folder and one to the outside secret.txt, both placed in the server
        // root.
        LINK_OR_SKIP(systemFolder(), server(QStringLiteral("etc")));
        LINK_OR_SKIP(m_outside->filePath(QStringLiteral("secret.txt")), server(QStringLiteral("secret.txt")));
        QVERIFY(listedAfter([this] { browser()->listFolder(); }));
        // The link named etc sorts after the two real folders, among the files.
        QVERIFY(rows().indexOf(QStringLiteral("etc")) >= 2);
        doubleClick(QStringLiteral("etc"));
        QCOMPARE(text(QStringLiteral("标签18")), QStringLiteral("/"));
        // Opening the linked file is refused with kind 2, and the browser page stays current.
        openEditorOn(QStringLiteral("secret.txt"));
        QCOMPARE(lastBox(), infoText(QStringLiteral("不支持编辑此文件"), 2));
        QCOMPARE(innerPage(), 0);

        QVERIFY(select(QStringLiteral("secret.txt")));
        click(QStringLiteral("超级按钮101"));
        // OK removes the link itself: the name is no longer a link, and the outside file keeps its
        // four bytes.
        QVERIFY(listedAfter([this] { answerQuestion(); }));
        QVERIFY(!QFileInfo(server(QStringLiteral("secret.txt"))).isSymLink());
        QCOMPARE(QFile(m_outside->filePath(QStringLiteral("secret.txt"))).size(), 4);
    }

    void renamesOnlyWithinTheFolder()
    {
        QVERIFY(select(QStringLiteral("eula.txt")));
        // 超级按钮98 opens the rename form for the selection, showing its old name and its path under
        // /panel/server.
        click(QStringLiteral("超级按钮98"));
        QCOMPARE(innerPage(), 2);
        QCOMPARE(text(QStringLiteral("标签22")), QStringLiteral("原文件名 - eula.txt"));
        QCOMPARE(text(QStringLiteral("标签24")), QStringLiteral("文件路径 - /panel/server/eula.txt"));
        QCOMPARE(text(QStringLiteral("标签23")), QStringLiteral("修改文件名称"));

        const struct {
            QString name;
            QString box;
        } refusals[] = {
            {QString(), infoText(QStringLiteral("请填写修改名"), 3)},
            {QStringLiteral("../x"), infoText(QStringLiteral("名称不能包含 / 或 \\ ，也不能是 . 或 .."), 2)},
            {QStringLiteral("a/b"), infoText(QStringLiteral("名称不能包含 / 或 \\ ，也不能是 . 或 .."), 2)},
            {QStringLiteral(".."), infoText(QStringLiteral("名称不能包含 / 或 \\ ，也不能是 . 或 .."), 2)},
            {QStringLiteral("eula.txt"), infoText(QStringLiteral("发现重复文件，无法重命名"), 2)},
            // Taken by a folder: the rename fails and says so.
            {QStringLiteral("world"), infoText(QStringLiteral("重命名文件失败"), 2)},
        };
        // Each refused name keeps the form open on page 2 with its own box; only the empty name
        // gets kind 3.
        for (const auto& refusal : refusals) {
            type(QStringLiteral("编辑框7"), refusal.name);
            click(QStringLiteral("超级按钮45"));
            QCOMPARE(lastBox(), refusal.box);
            QCOMPARE(innerPage(), 2);
        }
        QVERIFY(QFileInfo::exists(server(QStringLiteral("eula.txt"))));
        // ../x would resolve to panel/x beside the server folder; no such entry appeared, and
        // eula.txt is still there.
        QVERIFY(!QFileInfo::exists(m_launcher->filePath(QStringLiteral("panel/x"))));

        // A non-ASCII name is accepted. On success the folder is listed again, the view returns to
        // page 0 and the name box is cleared.
        type(QStringLiteral("编辑框7"), QStringLiteral("协议.txt"));
        QVERIFY(listedAfter([this] { click(QStringLiteral("超级按钮45")); }));
        QCOMPARE(lastBox(), infoText(QStringLiteral("重命名文件成功"), 1));
        QCOMPARE(innerPage(), 0);
        QCOMPARE(control<QLineEdit>(QStringLiteral("编辑框7"))->text(), QString());
        QVERIFY(rows().contains(QStringLiteral("协议.txt")));
        // The file is still ten bytes, the size of eula=true plus its newline, so it was moved and
        // not rewritten.
        QCOMPARE(QFile(server(QStringLiteral("协议.txt"))).size(), 10);

        // A folder: the form renames it where it was, even after the browser went elsewhere.
        QVERIFY(select(QStringLiteral("world")));
        click(QStringLiteral("超级按钮98"));
        QCOMPARE(text(QStringLiteral("标签23")), QStringLiteral("修改文件夹名称"));
        // The browser enters world while the form is open; the rename still targets server/world,
        // and its contents move with it.
        browser()->enterFolder();
        type(QStringLiteral("编辑框7"), QStringLiteral("world2"));
        click(QStringLiteral("超级按钮45"));
        QCOMPARE(lastBox(), infoText(QStringLiteral("重命名文件夹成功"), 1));
        QVERIFY(QFileInfo(server(QStringLiteral("world2/region"))).isDir());
    }

    void createsFilesAndFolders()
    {
        // Creating a file first asks a question naming the current folder; page 3 opens only after
        // OK.
        click(QStringLiteral("超级按钮99"));
        QCOMPARE(openQuestion(), QStringLiteral("confirm|创建文件|你确定要在/目录下创建文件吗"));
        answerQuestion();
        QCOMPARE(innerPage(), 3);
        QCOMPARE(text(QStringLiteral("标签25")), QStringLiteral("文件名称"));
        QCOMPARE(text(QStringLiteral("标签26")), QStringLiteral("创建路径 - /panel/server/"));

        // This is the same refusal text the rename form shows for these names.
        const QString refused = infoText(QStringLiteral("名称不能包含 / 或 \\ ，也不能是 . 或 .."), 2);
        const struct {
            QString name;
            QString box;
        } refusals[] = {
            {QString(), infoText(QStringLiteral("请填写名称"), 3)},
            {QStringLiteral("../x"), refused},
            {QStringLiteral("a/b"), refused},
            {QStringLiteral(".."), refused},
            {QStringLiteral("eula.txt"), infoText(QStringLiteral("已有该文件存在，无法创建"), 2)},
            {QStringLiteral("world"), infoText(QStringLiteral("创建文件 [world] 到 /panel/server/ 失败"), 2)},
        };
        // As with renaming, refusals keep page 3 open, and only the empty name gets kind 3.
        for (const auto& refusal : refusals) {
            type(QStringLiteral("编辑框8"), refusal.name);
            click(QStringLiteral("超级按钮46"));
            QCOMPARE(lastBox(), refusal.box);
            QCOMPARE(innerPage(), 3);
        }
        QVERIFY(!QFileInfo::exists(m_launcher->filePath(QStringLiteral("panel/x"))));
        // The refused duplicate name did not truncate eula.txt: it is still ten bytes.
        QCOMPARE(QFile(server(QStringLiteral("eula.txt"))).size(), 10);

        // A valid name creates an empty file, lists the folder again and returns to page 0.
        type(QStringLiteral("编辑框8"), QStringLiteral("a.txt"));
        QVERIFY(listedAfter([this] { click(QStringLiteral("超级按钮46")); }));
        QCOMPARE(lastBox(), infoText(QStringLiteral("创建文件 [a.txt] 到 /panel/server/ 成功"), 1));
        QCOMPARE(innerPage(), 0);
        QVERIFY(QFileInfo(server(QStringLiteral("a.txt"))).isFile());
        QCOMPARE(QFileInfo(server(QStringLiteral("a.txt"))).size(), 0);
        QVERIFY(rows().contains(QStringLiteral("a.txt")));

        // In /world/, the folder form asks with that folder's path and labels its field for
        // folders. The existing region is refused, DIM-1 is created there, and the field is
        // cleared.
        QVERIFY(listedAfter([this] { doubleClick(QStringLiteral("world")); }));
        click(QStringLiteral("超级按钮100"));
        QCOMPARE(openQuestion(), QStringLiteral("confirm|创建文件夹|你确定要在/world/目录下创建文件夹吗"));
        answerQuestion();
        QCOMPARE(text(QStringLiteral("标签25")), QStringLiteral("文件夹名称"));
        type(QStringLiteral("编辑框8"), QStringLiteral("region"));
        click(QStringLiteral("超级按钮46"));
        QCOMPARE(lastBox(), infoText(QStringLiteral("已有该文件夹存在，无法创建"), 2));
        type(QStringLiteral("编辑框8"), QStringLiteral("DIM-1"));
        QVERIFY(listedAfter([this] { click(QStringLiteral("超级按钮46")); }));
        QCOMPARE(lastBox(), infoText(QStringLiteral("创建文件夹 [DIM-1] 到 /panel/server/world/ 成功"), 1));
        QVERIFY(QFileInfo(server(QStringLiteral("world/DIM-1"))).isDir());
        QCOMPARE(control<QLineEdit>(QStringLiteral("编辑框8"))->text(), QString());
    }

    // OK deletes what was selected when the question was asked, also after the browser moved on.
    void deleteKeepsTheTargetOfTheQuestion()
    {
        // Where links can be made, world/region gets one leading to the outside folder, which must
        // survive the deletion of world.
        LINK_IF_POSSIBLE(m_outside->path(), server(QStringLiteral("world/region/escape")));
        writeRaw(server(QStringLiteral("world/region/r.0.0.mca")), "x");
        QVERIFY(select(QStringLiteral("world")));
        click(QStringLiteral("超级按钮101"));
        // The question names world, the entry selected when the button was clicked.
        QCOMPARE(openQuestion(), QStringLiteral("confirm|删除文件|是否要删除world？"));
        // While the question is open, the browser enters plugins. OK still deletes world, leaves
        // plugins alone, and the browser stays in /plugins/.
        QVERIFY(listedAfter([this] { doubleClick(QStringLiteral("plugins")); }));
        QVERIFY(listedAfter([this] { answerQuestion(); }));
        QVERIFY(!QFileInfo::exists(server(QStringLiteral("world"))));
        QVERIFY(QFileInfo::exists(server(QStringLiteral("plugins"))));
        // The outside secret.txt keeps its four bytes, so the delete did not go through the link.
        QCOMPARE(QFile(m_outside->filePath(QStringLiteral("secret.txt"))).size(), 4);
        QCOMPARE(text(QStringLiteral("标签18")), QStringLiteral("/plugins/"));

        // Nothing selected: asked to select first.
        click(QStringLiteral("超级按钮101"));
        // After a fresh listing nothing is selected, so the delete button asks for a selection,
        // with kind 3.
        QCOMPARE(lastBox(), infoText(QStringLiteral("请选择一个文件或文件夹"), 3));
    }

    // What the editor refuses to open.
    void editorRefusals()
    {
        writeRaw(server(QStringLiteral("server.jar")), "PK");
        // One byte past 4 MiB.
        writeRaw(server(QStringLiteral("big.txt")), QByteArray(4 * 1024 * 1024 + 1, 'a'));
        // With nothing selected yet, the editor button asks for a file.
        click(QStringLiteral("超级按钮97"));
        QCOMPARE(lastBox(), infoText(QStringLiteral("请选择一个文件"), 3));
        openEditorOn(QStringLiteral("world"));
        QCOMPARE(lastBox(), infoText(QStringLiteral("这个是文件夹不是文件"), 2));
        // A .jar file is declined whatever its contents.
        openEditorOn(QStringLiteral("server.jar"));
        QCOMPARE(lastBox(), infoText(QStringLiteral("不支持编辑此文件"), 2));
        openEditorOn(QStringLiteral("big.txt"));
        QCOMPARE(lastBox(), infoText(QStringLiteral("文件超过 4 MB，无法在线编辑"), 2));
        // After all four refusals the browser page is still current.
        QCOMPARE(innerPage(), 0);
    }

    // A load and a save without edits change no byte; an edit is saved in the file's own encoding.
    void savesInTheEncodingItWasLoadedIn_data()
    {
        // afterEdit is the original bytes with the typed character appended in the file's own
        // encoding, so the GBK row appends different bytes from the UTF-8 rows.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("afterEdit"); // the file after "行" is typed at the very end
        QTest::newRow("ASCII") << QByteArray("a=1\n") << QStringLiteral("a=1\n")
                               << QByteArray("a=1\n\xE8\xA1\x8C");
        QTest::newRow("UTF-8 Chinese, CRLF")
            << QByteArray("k: \xE4\xB8\xAD\r\nv: 1") << QStringLiteral("k: 中\nv: 1")
            << QByteArray("k: \xE4\xB8\xAD\r\nv: 1\xE8\xA1\x8C");
        QTest::newRow("GBK Chinese") << QByteArray("k: \xD6\xD0\n") << QStringLiteral("k: 中\n")
                                     << QByteArray("k: \xD6\xD0\n\xD0\xD0");
        // An empty file gets the character in UTF-8, with no mark.
        QTest::newRow("empty") << QByteArray() << QString() << QByteArray("\xE8\xA1\x8C");
        // The edit at the end keeps every original line end, the lone CR included.
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd\r\n") << QStringLiteral("a\nb\nc\nd\n")
                                         << QByteArray("a\r\nb\nc\rd\r\n\xE8\xA1\x8C");
        // The literal is split because \xA0b would otherwise be read as one longer hex escape.
        QTest::newRow("no-break space") << QByteArray("a\xC2\xA0"
                                                      "b\n")
                                        << QStringLiteral("a\u00A0b\n")
                                        << QByteArray("a\xC2\xA0"
                                                      "b\n\xE8\xA1\x8C");
    }
    void savesInTheEncodingItWasLoadedIn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QByteArray, afterEdit);
        // Only the GBK row needs the codec; its data tag singles it out.
        if (qstrcmp(QTest::currentDataTag(), "GBK Chinese") == 0)
            SKIP_WITHOUT_GB18030();
        const QString file = server(QStringLiteral("plugins/config.yml"));
        writeRaw(file, bytes);
        // The file is written before the browser enters plugins, so the listing shows it.
        QVERIFY(listedAfter([this] { doubleClick(QStringLiteral("plugins")); }));
        openEditorOn(QStringLiteral("config.yml"));
        QCOMPARE(innerPage(), 1);
        QCOMPARE(text(QStringLiteral("标签70")), QStringLiteral("/plugins/config.yml"));
        // The editor shows the no-break space as an ordinary space, yet both saves below must
        // write the original bytes.
        QCOMPARE(editorBox()->toPlainText(), QString(shown).replace(QChar(0xA0), QLatin1Char(' ')));
        QVERIFY(!editorBox()->isReadOnly());

        // Saving without edits returns to page 0 and must leave every byte as it was.
        QVERIFY(listedAfter([this] { click(QStringLiteral("超级按钮40")); }));
        QCOMPARE(lastBox(), infoText(QStringLiteral("保存/plugins/config.yml数据成功"), 1));
        QCOMPARE(innerPage(), 0);
        QCOMPARE(readAll(file), bytes);

        openEditorOn(QStringLiteral("config.yml"));
        editorBox()->moveCursor(QTextCursor::End);
        // The key event carries only text, which the box inserts at the cursor as if typed.
        QTest::sendKeyEvent(QTest::Click, editorBox(), Qt::Key_unknown, QStringLiteral("行"), Qt::NoModifier);
        QVERIFY(listedAfter([this] { click(QStringLiteral("超级按钮40")); }));
        QCOMPARE(readAll(file), afterEdit);
    }

    void zeroBytesOpenReadOnly()
    {
        // The explicit length of 8 keeps the zero byte and the two bytes after it; without it the
        // array would end after level.
        const QByteArray bytes("level\0\x01\x02", 8);
        writeRaw(server(QStringLiteral("data.txt")), bytes);
        openEditorOn(QStringLiteral("data.txt"));
        QCOMPARE(
            lastBox(),
            infoText(QStringLiteral("此文件含有空字节，不是纯文本，已只读打开（只显示到第一个空字节）"), 2));
        QCOMPARE(innerPage(), 1);
        // Only the text before the zero byte is shown, and the box cannot be edited.
        QCOMPARE(editorBox()->toPlainText(), QStringLiteral("level"));
        QVERIFY(editorBox()->isReadOnly());
        // Saving a read-only open is refused, and the file keeps all eight bytes.
        click(QStringLiteral("超级按钮40"));
        QCOMPARE(lastBox(), infoText(QStringLiteral("此文件为只读打开，不能保存"), 2));
        QCOMPARE(readAll(server(QStringLiteral("data.txt"))), bytes);
    }

    void reloadDiscardsAndCancelLeaves()
    {
        writeRaw(server(QStringLiteral("eula.txt")), "eula=false\n");
        openEditorOn(QStringLiteral("eula.txt"));
        editorBox()->setPlainText(QStringLiteral("changed"));
        // 超级按钮42 reads the file again and throws the typed change away.
        clickAndLoad(QStringLiteral("超级按钮42"));
        QCOMPARE(editorBox()->toPlainText(), QStringLiteral("eula=false\n"));

        // The file was swapped for a link out while it was open: the save refuses and says so. Where
        // the system makes no links (Wine), a file made read-only meanwhile is refused the same way.
        editorBox()->setPlainText(QStringLiteral("eula=true\n"));
        const QString eula = server(QStringLiteral("eula.txt"));
        // eula.txt is replaced under the open editor by a link to the outside secret.txt; outside
        // Windows, making that link must succeed.
        QVERIFY(QFile::remove(eula));
        const bool linked = makeSymbolicLink(m_outside->filePath(QStringLiteral("secret.txt")), eula);
#ifndef Q_OS_WIN
        QVERIFY(linked);
#endif
        // Without a link, eula.txt is recreated with the old contents and made read-only.
        if (!linked) {
            writeRaw(eula, "eula=false\n");
            QVERIFY(QFile::setPermissions(eula, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        }
        click(QStringLiteral("超级按钮40"));
        // The save fails with kind 2, the editor stays open, and neither the outside file nor
        // eula.txt is written.
        QCOMPARE(lastBox(), infoText(QStringLiteral("保存/eula.txt数据失败"), 2));
        QCOMPARE(innerPage(), 1);
        QCOMPARE(readAll(m_outside->filePath(QStringLiteral("secret.txt"))), QByteArray("keep"));
        QCOMPARE(QFileInfo(eula).isSymLink(), linked);
        QCOMPARE(readAll(eula), linked ? QByteArray("keep") : QByteArray("eula=false\n"));

        // 超级按钮41 asks before leaving; OK returns to page 0, and the text box keeps what was typed.
        click(QStringLiteral("超级按钮41"));
        QCOMPARE(openQuestion(), QStringLiteral("confirm|在线编辑|是否要取消编辑？"));
        QVERIFY(listedAfter([this] { answerQuestion(); }));
        QCOMPARE(innerPage(), 0);
        QCOMPARE(editorBox()->toPlainText(), QStringLiteral("eula=true\n"));
    }

    // A click into the console hands the caret to the editor's text box.
    void consoleFocusGoesToTheEditor()
    {
        writeRaw(server(QStringLiteral("eula.txt")), "eula=true\n");
        openEditorOn(QStringLiteral("eula.txt"));
        // The editor stays loaded while the console page is shown.
        m_launcher->navigation()->openPage(Page::Console);
        auto* console = control<ConsoleView>(QStringLiteral("超级编辑框2"));
        QTest::mouseClick(console->viewport(), Qt::LeftButton);
        // QTRY_COMPARE polls, because the focus change may arrive after the click returns.
        QTRY_COMPARE(QApplication::focusWidget(), editorBox());
    }

private:
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // A placeholder on open failure keeps an unreadable file from matching any expected
        // contents, including empty ones.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

// A full application main, since these tests show and click real widgets.
QTEST_MAIN(FilesPageTest)
#include "FilesPage_test.moc"
