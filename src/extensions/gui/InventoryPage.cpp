/*
 * Holds the two fixed Wording sets, one for the plugin page and one for the mod page, and builds a
 * page's widgets from one of them. build places a bold heading and a row of labels standing in for
 * the hidden list header. It then adds a single-selection, read-only four-column list, a hint
 * label and five buttons, all at fixed pixel positions. It returns the list and buttons in
 * Controls for InventoryController to connect.
 */
#include "extensions/gui/InventoryPage.h"

#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace inventorypage {

const Wording& pluginWording()
{
    // The set is a function-local static, built on first use and living until the program ends;
    // InventoryController stores a reference to it, which relies on that lifetime.
    static const Wording wording{
        inventory::Kind::Plugins,     Page::Plugins,
        QStringLiteral("插件"),       QStringLiteral("插件管理（不支持Sponge核心在这管理）"),
        QStringLiteral("Plugins"),    QStringLiteral("插件列表框"),
        QStringLiteral("插件拖放"),   QStringLiteral("超级按钮85"),
        QStringLiteral("超级按钮89"), QStringLiteral("超级按钮26"),
        QStringLiteral("超级按钮25"), QStringLiteral("超级按钮35")};
    return wording;
}

const Wording& modWording()
{
    static const Wording wording{
        inventory::Kind::Mods,        Page::Mods,
        QStringLiteral("模组"),       QStringLiteral("模组管理（支持Sponge核心在这管理）"),
        QStringLiteral("Mods"),       QStringLiteral("模组列表框"),
        QStringLiteral("模组拖放"),   QStringLiteral("超级按钮84"),
        QStringLiteral("超级按钮83"), QStringLiteral("超级按钮27"),
        QStringLiteral("超级按钮28"), QStringLiteral("超级按钮36")};
    return wording;
}

Controls build(QWidget* page, const Wording& w)
{
    QLabel* heading =
        controls::label(page, QStringLiteral("标签") + w.manageTitle(), w.heading, QRect(20, 12, 600, 24));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(10);
    heading->setFont(bold);

    const QStringList headers = {QStringLiteral("序号"), w.word + QStringLiteral("名"),
                                 w.word + QStringLiteral("大小"), w.word + QStringLiteral("状态")};
    // The list's own header is hidden; this row of labels above the list repeats it.
    int left = 20;
    // Each label starts 6 px right of its column and is 6 px narrower, while left adds up
    // ColumnWidths from x=20, the list's own left edge, so each label sits over its column.
    for (int column = 0; column < headers.size(); ++column) {
        QLabel* label = controls::label(page, QStringLiteral("标签%1列%2").arg(w.word).arg(column),
                                        headers[column], QRect(left + 6, 46, ColumnWidths[column] - 6, 22));
        label->setFont(bold);
        left += ColumnWidths[column];
    }

    Controls c;
    c.list = new QTreeWidget(page);
    c.list->setObjectName(w.list);
    c.list->setGeometry(20, 72, 804, 330);
    c.list->setColumnCount(headers.size());
    c.list->setHeaderLabels(headers);
    for (int column = 0; column < headers.size(); ++column)
        c.list->setColumnWidth(column, ColumnWidths[column]);
    // Without the last section stretching, each column keeps exactly its ColumnWidths width and
    // stays under its label.
    c.list->header()->setStretchLastSection(false);
    c.list->header()->hide();
    c.list->setRootIsDecorated(false);
    c.list->setUniformRowHeights(true);
    // Single selection matches the actions, which only ever act on the first selected row.
    c.list->setSelectionMode(QAbstractItemView::SingleSelection);
    c.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    controls::label(page, QStringLiteral("标签%1提示").arg(w.word),
                    QStringLiteral("请将%1文件拖动安装到%1列表框中（支持多个%1同时拖动安装）").arg(w.word),
                    QRect(20, 410, 804, 24));

    // The buttons sit 130 px apart from x=20, at 20, 150, 280 and 410, each 120 px wide.
    const auto button = [page](const QString& name, const QString& text, int column) {
        FlatButton* b = controls::button(page, name, text, QRect(20 + column * 130, 450, 120, 34));
        b->setBackgroundColor(QColor(245, 245, 245));
        return b;
    };
    c.enable = button(w.enable, QStringLiteral("启用") + w.word, 0);
    c.disable = button(w.disable, QStringLiteral("停用") + w.word, 1);
    c.refresh = button(w.refresh, QStringLiteral("刷新") + w.word, 2);
    c.remove = button(w.remove, QStringLiteral("删除") + w.word, 3);
    // The open-folder button spans x 684 to 824, ending at the list's right edge (20+804).
    c.openFolder = controls::button(page, w.openFolder, QStringLiteral("打开%1文件夹").arg(w.word),
                                    QRect(684, 450, 140, 34));
    return c;
}

} // namespace inventorypage
