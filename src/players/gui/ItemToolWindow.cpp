/*
 * Builds the frameless item tool window: a white draggable background, a top stripe, a bold title,
 * a close button, two rows of labelled input boxes with send buttons for experience and item
 * gifts, and an item-ID button with a hint. The constructor only creates and places the controls
 * and keeps them in m_controls; of the buttons, only the close button is connected here.
 */
#include "players/gui/ItemToolWindow.h"

#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QLabel>
#include <QLineEdit>

namespace {

const QColor StripeColor(76, 184, 255);
const QColor HintColor(120, 120, 120);

// Places the caption 24 pixels above the box with a height of 22, so a box at y 90 gets its label
// from y 66 to 88, leaving a 2-pixel gap.
QLineEdit* field(QWidget* window, const QString& labelName, const QString& label, const QString& name,
                 int maxLength, const QRect& geometry)
{
    controls::label(window, labelName, label, QRect(geometry.x(), geometry.y() - 24, geometry.width(), 22));
    QLineEdit* edit = controls::edit(window, name, QString(), geometry);
    // The length cap limits what can be typed: 9 characters of experience, 3 of count, 36 for a
    // player and 40 for an item.
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

ItemToolWindow::ItemToolWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("物品窗口"));
    setWindowTitle(QStringLiteral("多功能箱"));
    // The window is deleted once it is closed, so a plain pointer to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Width, Height);

    // The background comes first so that every other control lies above it.
    PictureBox* background = controls::picture(this, QStringLiteral("图片框1"), rect(), Qt::white);
    // The window has no frame, so dragging the background is what moves it.
    background->setDragsWindow(true);
    controls::picture(this, QStringLiteral("图片框2"), QRect(0, 0, Width, 4), StripeColor);

    QLabel* title =
        controls::label(this, QStringLiteral("标签12"), QStringLiteral("给予物品"), QRect(24, 18, 300, 28));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    title->setFont(titleFont);

    Controls& c = m_controls;
    // Placed 48 pixels from the right edge with a width of 34, leaving a 14-pixel margin.
    c.close = controls::button(this, QStringLiteral("超级按钮2"), QStringLiteral("×"),
                               QRect(Width - 48, 14, 34, 30));
    QFont closeFont = c.close->font();
    closeFont.setPointSize(14);
    c.close->setFont(closeFont);
    c.close->setToolTip(QStringLiteral("关闭"));
    connect(c.close, &FlatButton::clicked, this, &QWidget::close);

    c.experience = field(this, QStringLiteral("标签1"), QStringLiteral("经验值（Exp）"),
                         QStringLiteral("编辑框1"), 9, QRect(30, 90, 160, 30));
    c.xpPlayer = field(this, QStringLiteral("标签2"), QStringLiteral("玩家（Player）"),
                       QStringLiteral("编辑框2"), 36, QRect(210, 90, 240, 30));
    c.sendXp = controls::button(this, QStringLiteral("超级按钮12"), QStringLiteral("发送Xp指令"),
                                QRect(470, 90, 150, 30));

    c.item = field(this, QStringLiteral("标签3"), QStringLiteral("物品（ID）"), QStringLiteral("编辑框3"), 40,
                   QRect(30, 180, 200, 30));
    c.count = field(this, QStringLiteral("标签4"), QStringLiteral("数量"), QStringLiteral("编辑框5"), 3,
                    QRect(245, 180, 60, 30));
    c.givePlayer = field(this, QStringLiteral("标签5"), QStringLiteral("玩家（Player）"),
                         QStringLiteral("编辑框4"), 36, QRect(320, 180, 140, 30));
    c.sendGive = controls::button(this, QStringLiteral("超级按钮1"), QStringLiteral("发送Give指令"),
                                  QRect(470, 180, 150, 30));
    // Only the two send buttons get white text.
    for (FlatButton* send : {c.sendXp, c.sendGive})
        send->setTextColor(Qt::white);

    c.itemIds = controls::button(this, QStringLiteral("给予物品"), QStringLiteral("查看物品 ID"),
                                 QRect(30, 250, 130, 32));
    QLabel* hint =
        controls::label(this, QStringLiteral("标签6"), QStringLiteral("双击在线玩家列表框即可复制玩家ID"),
                        QRect(180, 250, 400, 32));
    controls::setTextColor(hint, HintColor);
}
