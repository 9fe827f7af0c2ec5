/*
 * Builds the players page by placing named widgets, then looks each one up again by name to fill
 * Controls, so the names in names:: tie the built widgets to the returned pointers. Three white
 * cards hold the counts with their refresh times and the plugin build. A row of labels above the
 * tree stands in for the tree's hidden header. showActionPanel swaps the action panel and the
 * install buttons, which share the strip beside the toggle, and flips the toggle's arrow and tag.
 */
#include "players/gui/PlayersPage.h"

#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

namespace playerspage {
namespace {

const QColor CaptionColor(120, 120, 120);

QPixmap arrow(bool pointsLeft)
{
    // 32 by 32 pixels at device pixel ratio 2 gives a 16 by 16 logical image, and the path below
    // uses logical coordinates.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    // A new QPixmap's contents are undefined, so it is cleared before the chevron is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(96, 96, 96), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    // The left chevron runs (10,3) to (5,8) to (10,13). The right one mirrors it at (6,3), (11,8),
    // (6,13).
    if (pointsLeft) {
        path.moveTo(10, 3);
        path.lineTo(5, 8);
        path.lineTo(10, 13);
    } else {
        path.moveTo(6, 3);
        path.lineTo(11, 8);
        path.lineTo(6, 13);
    }
    painter.drawPath(path);
    return pixmap;
}

// One of the three cards above the list: a caption, a large value and a small line below it.
void card(QWidget* page, int left, const QString& captionName, const QString& caption,
          const QString& valueName, const QString& value, const QString& lineName, const QString& line)
{
    // Each card is named after its caption label plus "卡片". Inside the 92-pixel-high card, the
    // caption, value and line sit at y 6, 28 and 64.
    PictureBox* box =
        controls::picture(page, captionName + QStringLiteral("卡片"), QRect(left, 56, 260, 92), Qt::white);
    QLabel* title = controls::label(box, captionName, caption, QRect(12, 6, 236, 20));
    controls::setTextColor(title, CaptionColor);
    QLabel* big = controls::label(box, valueName, value, QRect(12, 28, 236, 34));
    QFont font = big->font();
    font.setPointSize(16);
    font.setBold(true);
    big->setFont(font);
    QLabel* small = controls::label(box, lineName, line, QRect(12, 64, 236, 22));
    controls::setTextColor(small, CaptionColor);
}

} // namespace

Controls build(QWidget* page)
{
    FlatButton* toggle =
        controls::button(page, names::Toggle, QStringLiteral("玩家管理"), QRect(20, 12, 120, 32));
    controls::setTag(toggle, QStringLiteral("显示"));
    // Points right, matching the tag "显示" while the panel starts hidden.
    toggle->setPicture(arrow(false));

    PictureBox* actions = controls::picture(page, names::ActionPanel, QRect(150, 8, 520, 40));
    const QStringList actionNames = {names::BanIp, names::Op, names::Deop, names::GiveItems, names::BanName};
    // Each button's name is also its caption. They sit 100 pixels apart and are 90 wide: at i = 4
    // the left edge is 400 and the right edge is 490, inside the 520-wide panel.
    for (int i = 0; i < actionNames.size(); ++i)
        controls::button(actions, actionNames[i], actionNames[i], QRect(i * 100, 4, 90, 32));
    // Hidden at first, so the install buttons show in the same strip.
    actions->hide();

    // The two install buttons cover x 150 to 680, the strip the action panel takes, so
    // showActionPanel shows one group at a time.
    controls::button(page, names::InstallManager, QStringLiteral("安装玩家插件（支持版本1.7以上）"),
                     QRect(150, 12, 260, 32));
    controls::button(page, names::InstallVelk, QStringLiteral("安装玩家插件（支持版本1.9以上）"),
                     QRect(420, 12, 260, 32));

    card(page, 20, QStringLiteral("在线人数标题"), QStringLiteral("服务器在线人数（Online）"),
         names::OnlineCount, CountPlaceholder, names::OnlineTime, TimePlaceholder);
    card(page, 300, QStringLiteral("最大人数标题"), QStringLiteral("服务器最大人数（Max）"),
         names::MaximumCount, CountPlaceholder, names::MaximumTime, TimePlaceholder);
    card(page, 580, QStringLiteral("玩家插件标题"), QStringLiteral("玩家插件（Velk/Manager）"),
         names::InstalledBuild, QStringLiteral("未安装插件"), names::SupportedVersions,
         QStringLiteral("支持版本 X.x.x-X.x.x"));

    // The list's own header stays hidden; a row of labels above it names the visible columns.
    const QStringList headings = {QStringLiteral("游戏名"), QStringLiteral("等级"), QStringLiteral("连接IP"),
                                  QStringLiteral("最后一次进服时间")};
    const int widths[] = {216, 100, 250, 240};
    PictureBox* header = controls::picture(page, QStringLiteral("玩家列表表头"), QRect(20, 158, 806, 26),
                                           QColor(250, 251, 252));
    // left accumulates the column widths, so the labels start at 6, 222, 322 and 572. The widths
    // sum to 806, the width of both the header row and the list.
    int left = 0;
    for (int i = 0; i < headings.size(); ++i) {
        QLabel* label = controls::label(header, QStringLiteral("玩家列表表头") + QString::number(i + 1),
                                        headings[i], QRect(left + 6, 2, widths[i] - 6, 22));
        controls::setTextColor(label, CaptionColor);
        left += widths[i];
    }

    auto* list = new QTreeWidget(page);
    list->setObjectName(names::PlayerList);
    list->setGeometry(20, 186, 806, 316);
    list->setColumnCount(5);
    // The first heading is empty for the index column.
    list->setHeaderLabels({QString(), headings[0], headings[1], headings[2], headings[3]});
    list->header()->hide();
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 0 is zero-width and hidden, so columns 1 to 4 line up under the label row.
    list->setColumnWidth(IndexColumn, 0);
    list->setColumnHidden(IndexColumn, true);
    for (int i = 0; i < 4; ++i)
        list->setColumnWidth(i + 1, widths[i]);

    Controls c;
    // Each pointer is fetched back by the name it was built with, so a widget's name and its
    // names:: entry must change together.
    c.toggle = controls::require<FlatButton>(page, names::Toggle);
    c.actionPanel = controls::require<PictureBox>(page, names::ActionPanel);
    c.op = controls::require<FlatButton>(page, names::Op);
    c.deop = controls::require<FlatButton>(page, names::Deop);
    c.banIp = controls::require<FlatButton>(page, names::BanIp);
    c.banName = controls::require<FlatButton>(page, names::BanName);
    c.giveItems = controls::require<FlatButton>(page, names::GiveItems);
    c.installManager = controls::require<FlatButton>(page, names::InstallManager);
    c.installVelk = controls::require<FlatButton>(page, names::InstallVelk);
    c.playerList = controls::require<QTreeWidget>(page, names::PlayerList);
    c.onlineCount = controls::require<QLabel>(page, names::OnlineCount);
    c.onlineTime = controls::require<QLabel>(page, names::OnlineTime);
    c.maximumCount = controls::require<QLabel>(page, names::MaximumCount);
    c.maximumTime = controls::require<QLabel>(page, names::MaximumTime);
    c.installedBuild = controls::require<QLabel>(page, names::InstalledBuild);
    c.supportedVersions = controls::require<QLabel>(page, names::SupportedVersions);
    return c;
}

void showActionPanel(const Controls& c, bool showActions)
{
    c.actionPanel->setVisible(showActions);
    c.installManager->setVisible(!showActions);
    c.installVelk->setVisible(!showActions);
    c.toggle->setPicture(arrow(showActions));
    // The tag names what the next click shows.
    controls::setTag(c.toggle, showActions ? QStringLiteral("隐藏") : QStringLiteral("显示"));
}

} // namespace playerspage
