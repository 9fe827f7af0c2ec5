/*
 * Builds the widgets of the scheduled-tasks page and returns pointers to those the feature uses. A
 * side panel holds three buttons and a thin marker; a QTabWidget with its tab bar hidden holds the
 * add form, the task list and the templates, so the tab shown changes only through showTab.
 * Widgets inside the tabs are created by name and then fetched back from the page with
 * controls::require, so the names in taskspage::names tie creation and lookup together.
 */
#include "tasks/gui/TasksPage.h"

#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace taskspage {
namespace {

// Tops of the three side buttons, shared with the marker so showTab can put the marker level with
// the chosen button; entry i belongs to tab i.
constexpr int MarkerTops[3] = {0, 50, 100};

QWidget* addTab(QTabWidget* tabs, const QString& title)
{
    // Created without a parent; QTabWidget::addTab reparents it and then owns it.
    auto* tab = new QWidget;
    tabs->addTab(tab, title);
    return tab;
}

void buildAddTab(QWidget* tab)
{
    controls::label(tab, QStringLiteral("标签33"), QStringLiteral("任务执行指令（无需 / ）"),
                    QRect(10, 8, 300, 24));
    auto* command = new QPlainTextEdit(tab);
    command->setObjectName(names::Command);
    command->setGeometry(10, 36, 600, 110);

    controls::label(tab, QStringLiteral("标签34"), QStringLiteral("任务执行时间"), QRect(10, 158, 200, 24));
    QLineEdit* interval = controls::edit(tab, names::Interval, QString(), QRect(10, 186, 160, 30));
    // Five characters at most; the unit label beside it reads 分.
    interval->setMaxLength(5);
    controls::label(tab, QStringLiteral("标签75"), QStringLiteral("分"), QRect(178, 186, 30, 30));

    controls::label(tab, QStringLiteral("标签35"), QStringLiteral("任务备注信息"), QRect(10, 228, 200, 24));
    controls::edit(tab, names::Note, QString(), QRect(10, 256, 400, 30));
    // Starts at NoteMaxBytes, the bytes left for an empty note; limitNote keeps it current
    // afterwards.
    controls::label(tab, names::NoteBytesLeft, QString::number(NoteMaxBytes), QRect(418, 256, 40, 30));

    FlatButton* add = controls::button(tab, names::Add, QStringLiteral("添加任务"), QRect(10, 310, 120, 36));
    add->setTextColor(Qt::white);
}

void buildManageTab(QWidget* tab)
{
    controls::label(tab, QStringLiteral("标签29"), QStringLiteral("计划任务列表"), QRect(10, 8, 300, 24));
    auto* list = new QTreeWidget(tab);
    list->setObjectName(names::List);
    list->setGeometry(10, 36, 610, 250);
    // Rows are flat and only one can be selected, so a deletion always acts on a single task.
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels({QStringLiteral("执行指令"), QStringLiteral("执行时间"), QStringLiteral("现行时间"),
                           QStringLiteral("任务备注")});
    // Ordered as the Column enum; the countdown column gets width 0 and is also hidden below.
    const int widths[] = {300, 100, 0, 202};
    for (int column = 0; column < 4; ++column)
        list->setColumnWidth(column, widths[column]);
    list->setColumnHidden(CountdownColumn, true);

    FlatButton* remove =
        controls::button(tab, names::Delete, QStringLiteral("删除任务"), QRect(10, 300, 110, 36));
    remove->setTextColor(Qt::white);
    FlatButton* logs =
        controls::button(tab, names::OpenLogs, QStringLiteral("打开任务日志"), QRect(130, 300, 130, 36));
    logs->setTextColor(Qt::white);
    controls::label(tab, QStringLiteral("标签任务提示"), QStringLiteral("提示：计划任务自动保存本地"),
                    QRect(280, 306, 300, 24));
}

void buildTemplatesTab(QWidget* tab)
{
    // Each caption sits above an edit holding a command to copy; the two lists are read by the
    // same index.
    const QStringList captions = {
        QStringLiteral("发送服务器公告（前置插件：开服器内自带的在线玩家管理插件） - 自行复制下方指令文本"),
        QStringLiteral(
            "自动重启服务器（温馨提示：这个是开服器自带已设定好识别的功能） - 自行复制下方指令文本"),
    };
    const QStringList commands = {
        QStringLiteral("velksay &e服务器公告 &c这是一条来自开服器计划任务的自动服务器公告！自定义公告哦"),
        QStringLiteral("重启服务器"),
    };
    const QStringList labelNames = {QStringLiteral("标签78"), QStringLiteral("标签79")};
    const QStringList editNames = {QStringLiteral("公告模板指令"), QStringLiteral("重启模板指令")};
    for (int i = 0; i < 2; ++i) {
        // Row i is 100 pixels below row i - 1: row 1's caption is at y 108 and its edit at y 150.
        QLabel* caption = controls::label(tab, labelNames[i], captions[i], QRect(10, 8 + i * 100, 610, 40));
        caption->setWordWrap(true);
        controls::edit(tab, editNames[i], commands[i], QRect(10, 50 + i * 100, 610, 30));
    }
}

} // namespace

Controls build(QWidget* page)
{
    // The side panel and count label sit on the page itself, left of the tab area that starts at x
    // 190.
    Controls c;
    // The side buttons with the marker beside them; the marker's top is the button's top.
    QWidget* side = new QWidget(page);
    side->setObjectName(QStringLiteral("任务侧栏"));
    side->setGeometry(20, 20, 150, 140);
    const QStringList sideNames = {names::AddTab, names::ManageTab, names::TemplatesTab};
    const QStringList sideTexts = {QStringLiteral("添加任务"), QStringLiteral("管理任务"),
                                   QStringLiteral("任务模板")};
    for (int i = 0; i < 3; ++i)
        c.sideButtons[i] =
            controls::button(side, sideNames[i], sideTexts[i], QRect(8, MarkerTops[i], 140, 40));
    // The marker starts beside button 0, matching tab 0, which the tab widget shows first.
    c.marker = controls::picture(side, names::Marker, QRect(0, MarkerTops[0], 4, 40), Qt::black);

    c.count = controls::label(page, names::Count, countText(0), QRect(20, 180, 170, 24));

    c.tabs = new QTabWidget(page);
    c.tabs->setObjectName(names::Tabs);
    // The tab bar is hidden, so the side buttons are the only way to switch tabs.
    c.tabs->tabBar()->hide();
    c.tabs->setDocumentMode(true);
    c.tabs->setGeometry(190, 12, 634, 400);
    buildAddTab(addTab(c.tabs, QStringLiteral("添加任务")));
    buildManageTab(addTab(c.tabs, QStringLiteral("管理任务")));
    buildTemplatesTab(addTab(c.tabs, QStringLiteral("任务模板")));

    // These lookups search the whole page, so they must come after the three tabs are built.
    c.command = controls::require<QPlainTextEdit>(page, names::Command);
    c.interval = controls::require<QLineEdit>(page, names::Interval);
    c.note = controls::require<QLineEdit>(page, names::Note);
    c.noteBytesLeft = controls::require<QLabel>(page, names::NoteBytesLeft);
    c.add = controls::require<FlatButton>(page, names::Add);
    c.list = controls::require<QTreeWidget>(page, names::List);
    c.remove = controls::require<FlatButton>(page, names::Delete);
    c.openLogs = controls::require<FlatButton>(page, names::OpenLogs);
    return c;
}

// For example countText(3) gives "列表计划任务数量 3 个".
QString countText(qsizetype count)
{
    return QStringLiteral("列表计划任务数量 ") + QString::number(count) + QStringLiteral(" 个");
}

void showTab(const Controls& controls, int tab)
{
    // Out-of-range indexes and the tab already shown return early, so the marker moves only on a
    // real change.
    if (tab < 0 || tab > 2 || controls.tabs->currentIndex() == tab)
        return;
    controls.tabs->setCurrentIndex(tab);
    // Only the top moves, keeping x; for tab 1 the marker's top becomes 50.
    controls.marker->move(controls.marker->x(), MarkerTops[tab]);
}

} // namespace taskspage
