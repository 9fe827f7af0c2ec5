/*
 * Builds the controls of the mod, plugin, language and core pages at fixed positions and returns
 * them in control structs that CatalogController wires up. Every widget gets an object name, taken
 * from the page texts or from names::. The mod and plugin pages differ only in those texts, which
 * are built once in function-local statics so that a ResourcePageControls can keep a pointer to
 * them. On each list page the lists and the status label share one rectangle; the status label
 * paints its own background so it covers the list while shown.
 */
#include "downloads/gui/CataloguePages.h"

#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"
#include "ui/widgets/HeaderColumns.h"
#include "ui/widgets/PictureBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace cataloguepages {
namespace {

// Shared by lists and status labels, so a status label covering a list blends with it.
const QColor ListBackground = Qt::white;

QLabel* pageTitle(QWidget* page, const QString& name, const QString& text)
{
    QLabel* title = controls::label(page, name, text, QRect(20, 12, 400, 26));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(10);
    title->setFont(font);
    return title;
}

// A list view with its columns; the column titles name the cells for automation, while the page
// shows them in a header label above the list.
QTreeWidget* list(QWidget* page, const QString& name, const QStringList& columns, const QRect& geometry)
{
    auto* tree = new QTreeWidget(page);
    tree->setObjectName(name);
    tree->setGeometry(geometry);
    tree->setColumnCount(int(columns.size()));
    tree->setHeaderLabels(columns);
    // With the header hidden, the column titles still name the cells, while the page draws its own
    // header label above the list.
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    // Single selection means selectedItems holds at most one row, which the controller's
    // selectedRow relies on when it takes the first.
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setFrameShape(QFrame::NoFrame);
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Base, ListBackground);
    tree->setPalette(palette);
    return tree;
}

QLabel* statusLabel(QWidget* page, const QString& name, const QString& text, const QRect& geometry)
{
    QLabel* status = controls::label(page, name, text, geometry);
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    status->setAutoFillBackground(true);
    QPalette palette = status->palette();
    palette.setColor(QPalette::Window, ListBackground);
    palette.setColor(QPalette::WindowText, QColor(96, 96, 96));
    status->setPalette(palette);
    return status;
}

FlatButton* actionButton(QWidget* page, const QString& name, const QString& text, const QRect& geometry)
{
    FlatButton* button = controls::button(page, name, text, geometry);
    button->setTextColor(Qt::white);
    return button;
}

// Builds one texts set per resource page. Mods and plugins differ in object names, in the noun
// joined into the messages, and in whether the shown list carries all five fields.
ResourcePageTexts resourceTexts(bool mods)
{
    const QString thing = mods ? QStringLiteral("模组") : QStringLiteral("插件");
    ResourcePageTexts t;
    t.kind = mods ? catalog::CatalogKind::Mods : catalog::CatalogKind::Plugins;
    t.title = mods ? QStringLiteral("标签54") : QStringLiteral("标签52");
    t.titleText = thing + QStringLiteral("资源下载");
    t.hint = mods ? QStringLiteral("标签87") : QStringLiteral("标签86");
    t.hintText = QStringLiteral("如果") + thing + QStringLiteral("列表为空请尝试刷新一下");
    t.header = mods ? QStringLiteral("标签53") : QStringLiteral("标签51");
    t.nameColumn = thing + QStringLiteral("名字");
    t.prerequisiteColumn = QStringLiteral("前置") + thing;
    t.headerText = t.nameColumn + QStringLiteral("                                        支持版本") +
                   QStringLiteral("                              ") + t.prerequisiteColumn;
    t.fullList = thing + QStringLiteral("资源列表框");
    // The shown list's name is the full list's name with 1 appended.
    t.shownList = t.fullList + QStringLiteral("1");
    t.status = mods ? QStringLiteral("标签56") : QStringLiteral("标签55");
    t.statusText = QStringLiteral("正在帮你搜索中qwq\r\n希望能为你提供你想要的") + thing;
    t.searchFrame = mods ? QStringLiteral("外形框19") : QStringLiteral("外形框18");
    t.searchBox = mods ? QStringLiteral("编辑框15") : QStringLiteral("编辑框14");
    t.search = mods ? QStringLiteral("超级按钮80") : QStringLiteral("超级按钮79");
    t.refresh = mods ? QStringLiteral("超级按钮77") : QStringLiteral("超级按钮59");
    t.add = mods ? QStringLiteral("超级按钮78") : QStringLiteral("超级按钮60");
    t.repost = mods ? QStringLiteral("超级按钮82") : QStringLiteral("超级按钮81");
    // Only the mod page shows the address columns. This flag sets the shown list's columns here
    // and the number of fields CatalogController copies into it.
    t.shownListHasAddresses = mods;
    t.messageTitle = QStringLiteral("资源下载-") + thing + QStringLiteral("资源");
    t.malformedText = QStringLiteral("错误！获取（") + thing + QStringLiteral("资源）失败，请再次尝试");
    t.searchTitle = thing + QStringLiteral("搜索");
    t.emptySearchText = QStringLiteral("请输入搜索") + thing + QStringLiteral("的中文或英文名再搜索");
    t.placeholder =
        QStringLiteral("输入搜索") + thing + QStringLiteral("的中文或英文名 - 右边点击搜索 [Enter搜索]");
    t.notFoundText =
        mods ? QStringLiteral("qwq没有找到你说的关键词的模组\r\n如\"工业2\"那么你输入工或业就有了")
             : QStringLiteral("qwq没有找到你说的关键词的插件\r\n如\"基础插件\"那么你输入基或础就有了");
    t.selectText = QStringLiteral("请选择一个") + thing;
    return t;
}

} // namespace

// Built on first call and kept for the program's life, so the pointer stored in
// ResourcePageControls::texts stays valid.
const ResourcePageTexts& modTexts()
{
    static const ResourcePageTexts texts = resourceTexts(true);
    return texts;
}

const ResourcePageTexts& pluginTexts()
{
    static const ResourcePageTexts texts = resourceTexts(false);
    return texts;
}

ResourcePageControls buildResourcePage(QWidget* page, const ResourcePageTexts& t)
{
    ResourcePageControls c;
    c.texts = &t;
    c.title = pageTitle(page, t.title, t.titleText);
    c.hint = controls::label(page, t.hint, t.hintText, QRect(430, 14, 390, 22));
    c.hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    c.searchFrame = controls::frame(page, t.searchFrame, QRect(20, 44, 804, 36));
    // The placeholder goes in as the box's initial text; CatalogController's event filter clears
    // and restores it on focus.
    c.searchBox = controls::edit(c.searchFrame, t.searchBox, t.placeholder, QRect(8, 4, 690, 28));
    c.searchBox->setFrame(false);
    c.search = actionButton(c.searchFrame, t.search, QStringLiteral("搜索"), QRect(708, 3, 90, 30));

    c.header = controls::label(page, t.header, t.headerText, QRect(20, 88, 804, 24));
    const QRect listArea(20, 114, 804, 338);
    // The full list holds all five fields for searches and download lookups and stays hidden. The
    // shown list lies over the same area, hidden too until a load shows it, with the status label
    // on top showing the waiting text.
    c.fullList = list(page, t.fullList,
                      {t.nameColumn, QStringLiteral("支持版本"), t.prerequisiteColumn,
                       QStringLiteral("下载地址"), QStringLiteral("转载地址")},
                      listArea);
    c.fullList->hide();
    QStringList shownColumns = {t.nameColumn, QStringLiteral("支持版本"), t.prerequisiteColumn};
    if (t.shownListHasAddresses)
        shownColumns << QStringLiteral("下载地址") << QStringLiteral("转载地址");
    c.shownList = list(page, t.shownList, shownColumns, listArea);
    controls::alignColumnsToHeader(c.shownList, c.header);
    // Until the first load the page shows its waiting label over the empty list.
    c.shownList->hide();
    c.status = statusLabel(page, t.status, t.statusText, listArea);

    c.refresh = actionButton(page, t.refresh, QStringLiteral("刷新列表"), QRect(20, 464, 110, 36));
    c.add = actionButton(page, t.add, QStringLiteral("添加下载"), QRect(140, 464, 110, 36));
    c.repost = actionButton(page, t.repost, QStringLiteral("打开转载帖子"), QRect(260, 464, 130, 36));
    return c;
}

// Uses the resource pages' layout without the search row, so the list starts higher. Its first of
// six columns holds the row number that the controller writes and later reads back as an
// address-table slot.
LanguagePageControls buildLanguagePage(QWidget* page)
{
    LanguagePageControls c;
    c.title = pageTitle(page, names::LanguageTitle, QStringLiteral("语言文件下载"));
    c.hint = controls::label(page, names::LanguageHint, QStringLiteral("如果语言列表为空请尝试刷新一下"),
                             QRect(430, 14, 390, 22));
    c.hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.header = controls::label(page, names::LanguageHeader,
                               QStringLiteral("序号      语言名称                翻译版本            翻译作者"
                                              "            翻译程度            作品好感度评价"),
                               QRect(20, 48, 804, 24));
    const QRect listArea(20, 76, 804, 376);
    c.list = list(page, names::LanguageList,
                  {QStringLiteral("序号"), QStringLiteral("语言名称"), QStringLiteral("翻译版本"),
                   QStringLiteral("翻译作者"), QStringLiteral("汉化程度"), QStringLiteral("官方评价")},
                  listArea);
    controls::alignColumnsToHeader(c.list, c.header);
    c.list->hide();
    c.status = statusLabel(page, names::LanguageStatus,
                           QStringLiteral("正在帮你搜索中qwq\r\n希望能为你提供你想要的语言文件"), listArea);
    c.refresh =
        actionButton(page, names::LanguageRefresh, QStringLiteral("刷新列表"), QRect(20, 464, 110, 36));
    c.add = actionButton(page, names::LanguageAdd, QStringLiteral("添加下载"), QRect(140, 464, 110, 36));
    return c;
}

// Lays out one picture box with a button for each catalogue family, top to bottom in
// coreFamilies() order, which the controller's index-based colouring relies on. The second group
// label is inserted once, before the first family whose group differs from the first label's text.
// Example: with two plugin-group families, their boxes sit at 40 and 90, and the third family's
// label goes at 148 and its box at 176.
CorePageControls buildCorePage(QWidget* page)
{
    CorePageControls c;
    c.pluginGroup =
        controls::label(page, names::PluginGroup, QStringLiteral("插件服务端"), QRect(20, 12, 160, 24));
    int top = 40;
    for (const catalog::CoreFamily& family : catalog::coreFamilies()) {
        if (family.group != c.pluginGroup->text() && !c.modGroup) {
            top += 8;
            c.modGroup = controls::label(page, names::ModGroup, family.group, QRect(20, top, 160, 24));
            top += 28;
        }
        PictureBox* box = controls::picture(page, family.pictureName, QRect(20, top, 170, 44), Qt::white);
        // The button sits 4 pixels inside its picture box and shows the family key; both start
        // white, the controller's unselected colour.
        FlatButton* button = controls::button(box, family.buttonName, family.key, QRect(4, 4, 162, 36));
        button->setBackgroundColor(Qt::white);
        c.familyPictures.append(box);
        c.familyButtons.append(button);
        top += 50;
    }
    // Starts with CoreHintText, which showCoreSource compares against so the hint stays until a
    // family's text replaces it.
    c.description = controls::label(page, names::CoreDescription, CoreHintText, QRect(210, 12, 614, 44));
    c.description->setWordWrap(true);
    c.header = controls::label(
        page, names::CoreHeader,
        QStringLiteral("序号        核心名字                                        核心版本"),
        QRect(210, 60, 614, 24));
    c.list = list(page, names::CoreList,
                  {QStringLiteral("序号"), QStringLiteral("核心名字"), QStringLiteral("核心版本")},
                  QRect(210, 86, 614, 366));
    controls::alignColumnsToHeader(c.list, c.header);
    c.add = actionButton(page, names::CoreAdd, QStringLiteral("添加下载"), QRect(210, 464, 110, 36));
    return c;
}

} // namespace cataloguepages
