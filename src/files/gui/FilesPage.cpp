/*
 * Builds the file page as a tab widget with a hidden tab bar that holds four inner pages: the
 * browser, the editor, the rename form and the create form. Only code switches between them. Each
 * control is named from filespage::names and stored in Controls. The rename and create form
 * controls go into BrowserControls, because FolderBrowser drives those forms. All geometry is in
 * fixed pixels.
 */
#include "files/gui/FilesPage.h"

#include "files/gui/FolderListModel.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace filespage {
namespace {

// The form and editor buttons take the theme's main colour as background (see ui/ThemeRoles.cpp).
FlatButton* actionButton(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    FlatButton* button = controls::button(parent, name, text, geometry);
    button->setTextColor(Qt::white);
    return button;
}

// The browser's own buttons keep one quiet colour whatever the theme.
FlatButton* browserButton(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    FlatButton* button = controls::button(parent, name, text, geometry);
    button->setBackgroundColor(QColor(236, 236, 236));
    button->setTextColor(QColor(47, 47, 47));
    return button;
}

QWidget* innerPage(QTabWidget* pages, const QString& title)
{
    // Created without a parent; addTab hands it to the tab widget, which then owns it. Each tab's
    // index follows the order of the addTab calls.
    auto* page = new QWidget;
    pages->addTab(page, title);
    return page;
}

void buildBrowser(QWidget* page, BrowserControls& c)
{
    const int top = 12;
    // The top row's buttons sit 10 pixels apart: each x is the previous x plus its width plus 10
    // (20+140+10=170, 170+120+10=300, 300+130+10=440).
    c.home = browserButton(page, names::Home, QStringLiteral("服务器文件夹主页"), QRect(20, top, 140, 32));
    c.openInShell =
        browserButton(page, names::OpenInShell, QStringLiteral("打开当前目录"), QRect(170, top, 120, 32));
    c.refresh =
        browserButton(page, names::Refresh, QStringLiteral("刷新当前文件夹"), QRect(300, top, 130, 32));
    c.up = browserButton(page, names::Up, QStringLiteral("返回上一个目录"), QRect(440, top, 130, 32));

    // The label's text is the browser path itself, starting at "/". FolderBrowser reads its
    // current path back from this label, so it must always hold a browser path and never a display
    // form.
    c.currentPath = controls::label(page, names::CurrentPath, QStringLiteral("/"), QRect(20, 52, 804, 22));
    // Selectable with the mouse so the path can be copied, yet not editable.
    c.currentPath->setTextInteractionFlags(Qt::TextSelectableByMouse);

    c.list = new QListView(page);
    c.list->setObjectName(names::List);
    c.list->setGeometry(20, 78, 804, 330);
    // The model is parented to the list view, so it lives and dies with the view.
    c.rows = new FolderListModel(c.list);
    c.list->setModel(c.rows);
    // Uniform item sizes let the view skip measuring each row, which matters when a folder holds
    // many entries.
    c.list->setUniformItemSizes(true);
    c.list->setIconSize(QSize(20, 20));
    // FolderBrowser acts only on the first selected row, and rows are never edited in place;
    // renaming goes through the rename form.
    c.list->setSelectionMode(QAbstractItemView::SingleSelection);
    c.list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Placed over the middle of the list: y 220 lies between the list's top at 78 and its bottom
    // at 78+330=408. The browser shows it only when a listing has no entries.
    c.emptyNotice = controls::label(page, names::EmptyNotice, QStringLiteral("这个文件夹空空如也"),
                                    QRect(20, 220, 804, 30));
    c.emptyNotice->setAlignment(Qt::AlignCenter);
    // Raised above the list but transparent for mouse events, so it is drawn on top while clicks
    // still reach the list under it.
    c.emptyNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
    c.emptyNotice->raise();

    // Placeholder text; FolderBrowser::setCounts replaces it after each listing and selection.
    c.counts = controls::label(page, names::Counts, QStringLiteral("文件夹 N 个 文件 N 个 / 当前选项 N"),
                               QRect(20, 414, 804, 22));

    // 10 pixels below the counts label's bottom (414+22=436).
    const int row = 446;
    c.edit = browserButton(page, names::Edit, QStringLiteral("编辑文件"), QRect(20, row, 100, 32));
    c.rename = browserButton(page, names::Rename, QStringLiteral("重命名"), QRect(130, row, 100, 32));
    c.newFile = browserButton(page, names::NewFile, QStringLiteral("新建文件"), QRect(240, row, 100, 32));
    c.newFolder =
        browserButton(page, names::NewFolder, QStringLiteral("新建文件夹"), QRect(350, row, 100, 32));
    c.remove = browserButton(page, names::Delete, QStringLiteral("删除"), QRect(460, row, 100, 32));
}

void buildEditor(QWidget* page, EditorControls& c)
{
    c.caption =
        controls::label(page, names::EditorCaption, QStringLiteral("正在编辑文件"), QRect(20, 12, 100, 24));
    c.editedPath = controls::label(page, names::EditedPath, QString(), QRect(124, 12, 700, 24));
    // A plain-text box: it lays out only the lines in view, so a file near the 4 MiB limit opens in
    // a fraction of a second (a rich-text box laid out all of it first, for seconds), and pasted
    // text comes in plain whatever the clipboard held.
    c.box = new QPlainTextEdit(page);
    c.box->setObjectName(names::EditorBox);
    c.box->setGeometry(20, 42, 804, 394);
    // No wrapping, so each line of the file stays one line in the box and long lines scroll
    // sideways.
    c.box->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = c.box->font(); // the window's "微软雅黑" family list
    // Only the point size changes.
    font.setPointSize(10);
    c.box->setFont(font);
    // Same row as the browser's buttons, 10 pixels below the box's bottom (42+394=436).
    const int row = 446;
    c.save = actionButton(page, names::Save, QStringLiteral("保存"), QRect(20, row, 100, 32));
    c.cancel = actionButton(page, names::CancelEdit, QStringLiteral("取消"), QRect(130, row, 100, 32));
    c.reload = actionButton(page, names::Reload, QStringLiteral("刷新"), QRect(240, row, 100, 32));
}

void buildRenameForm(QWidget* page, BrowserControls& c)
{
    c.renameCaption =
        controls::label(page, names::RenameCaption, QStringLiteral("修改类型"), QRect(20, 20, 804, 26));
    c.oldName = controls::label(page, names::OldName, QString(), QRect(20, 60, 804, 22));
    c.entryPath = controls::label(page, names::EntryPath, QString(), QRect(20, 90, 804, 22));
    // The typed new name. FolderBrowser reads it on OK and clears it after a success or a cancel.
    c.newName = controls::edit(page, names::NewName, QString(), QRect(20, 130, 420, 30));
    c.renameOk = actionButton(page, names::RenameOk, QStringLiteral("确定"), QRect(20, 176, 100, 32));
    c.renameCancel =
        actionButton(page, names::RenameCancel, QStringLiteral("取消"), QRect(130, 176, 100, 32));
}

void buildCreateForm(QWidget* page, BrowserControls& c)
{
    c.createKind =
        controls::label(page, names::CreateKind, QStringLiteral("创建类型"), QRect(20, 20, 804, 26));
    c.createFolderPath = controls::label(page, names::CreateFolderPath, QString(), QRect(20, 60, 804, 22));
    // The typed name, read by FolderBrowser on OK and cleared after a success or a cancel.
    c.createName = controls::edit(page, names::CreateName, QString(), QRect(20, 100, 420, 30));
    c.createOk = actionButton(page, names::CreateOk, QStringLiteral("确定"), QRect(20, 146, 100, 32));
    c.createCancel =
        actionButton(page, names::CreateCancel, QStringLiteral("取消"), QRect(130, 146, 100, 32));
}

} // namespace

Controls build(QWidget* page)
{
    Controls c;
    c.pages = new QTabWidget(page);
    c.pages->setObjectName(names::InnerPages);
    // With the tab bar hidden, the inner pages change only through setCurrentIndex calls with
    // filespage::InnerPage values.
    c.pages->tabBar()->hide();
    c.pages->setDocumentMode(true);
    c.pages->setGeometry(0, 0, 844, 515);
    // The order of these four calls sets each tab's index and must match InnerPage: browser 0,
    // editor 1, rename 2, create 3.
    buildBrowser(innerPage(c.pages, QStringLiteral("服务器文件夹")), c.browser);
    buildEditor(innerPage(c.pages, QStringLiteral("编辑文件")), c.editor);
    // Both forms fill c.browser rather than a struct of their own, because FolderBrowser holds and
    // drives those controls.
    buildRenameForm(innerPage(c.pages, QStringLiteral("重命名")), c.browser);
    buildCreateForm(innerPage(c.pages, QStringLiteral("创建")), c.browser);
    return c;
}

} // namespace filespage
