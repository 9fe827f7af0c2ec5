/*
 * Builds the page's widgets from two static tables, ten toggle rows and four field rows, each
 * pairing a server.properties key with a control's object name and its visible text. build lays
 * out a bold heading, a settings frame with the toggles in two columns and the fields stacked
 * below them, an icon frame and a refresh button. It returns the widgets in a Controls struct
 * whose toggles and fields lists follow the tables' order, so a caller pairs each widget with its
 * key by index.
 */
#include "config/gui/PropertiesPage.h"

#include "ui/ThemePictures.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"
#include "ui/widgets/PictureBox.h"

#include <QLabel>
#include <QLineEdit>

namespace propertiespage {

// A function-local static, built on the first call; the returned reference stays valid, and the
// row order sets both the toggle's grid position and its index in Controls::toggles.
const QList<Toggle>& toggles()
{
    static const QList<Toggle> rows = {
        {QStringLiteral("enable-command-block"), QStringLiteral("命令方块按钮"),
         QStringLiteral("启用命令方块")},
        {QStringLiteral("spawn-monsters"), QStringLiteral("怪物按钮"), QStringLiteral("允许生成怪物")},
        {QStringLiteral("pvp"), QStringLiteral("PVP按钮"), QStringLiteral("允许玩家PVP")},
        {QStringLiteral("online-mode"), QStringLiteral("正版验证按钮"), QStringLiteral("启用正版验证")},
        {QStringLiteral("hardcore"), QStringLiteral("极限按钮"), QStringLiteral("启用极限模式")},
        {QStringLiteral("spawn-animals"), QStringLiteral("动物按钮"), QStringLiteral("允许生成动物")},
        {QStringLiteral("white-list"), QStringLiteral("白名单按钮"), QStringLiteral("启用白名模式")},
        {QStringLiteral("spawn-npcs"), QStringLiteral("村民按钮"), QStringLiteral("允许生成村民")},
        {QStringLiteral("allow-flight"), QStringLiteral("飞行按钮"), QStringLiteral("允许作弊飞行")},
        {QStringLiteral("allow-nether"), QStringLiteral("地狱按钮"), QStringLiteral("允许开放地狱")},
    };
    return rows;
}

const QList<Field>& fields()
{
    static const QList<Field> rows = {
        {QStringLiteral("max-players"), names::MaxPlayers, QStringLiteral("服务器人数")},
        {QStringLiteral("server-port"), names::ServerPort, QStringLiteral("服务器端口")},
        {QStringLiteral("motd"), names::Motd, QStringLiteral("服务器MOTD（不支持中文）")},
        {QStringLiteral("difficulty"), names::Difficulty,
         QStringLiteral("游戏难度（0-和平 1-简单 2-普通 3-困难）")},
    };
    return rows;
}

Controls build(QWidget* page)
{
    QLabel* heading = controls::label(page, QStringLiteral("标签配置文件"), QStringLiteral("配置文件"),
                                      QRect(20, 12, 300, 24));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(10);
    heading->setFont(bold);

    Controls c;
    FrameBox* settings = controls::frame(page, QStringLiteral("外形框主要配置"), QRect(20, 44, 540, 452));
    for (int i = 0; i < toggles().size(); ++i) {
        const Toggle& t = toggles()[i];
        // Column i % 2 and row i / 2: the toggle with i = 3 sits at x = 16 + 260 = 276, y = 14 +
        // 40 = 54. The last, i = 9, ends at y = 174 + 32 = 206, above the first field label at
        // 222.
        FlatButton* toggle = controls::checkButton(settings, t.control, t.text,
                                                   QRect(16 + (i % 2) * 260, 14 + (i / 2) * 40, 240, 32));
        // The theme gives the "on" switch its colour; the "off" switch stays plain.
        toggle->setPicture(themepictures::plain(themepictures::Role::SwitchOff));
        toggle->setHoverPicture(themepictures::plain(themepictures::Role::SwitchOn));
        c.toggles.append(toggle);
    }
    for (int i = 0; i < fields().size(); ++i) {
        const Field& f = fields()[i];
        // Each field takes 56 pixels: label at 222 + 56i, box at 244 + 56i. For i = 3 the box ends
        // at 412 + 30 = 442, inside the frame's 452 height.
        controls::label(settings, QStringLiteral("标签") + f.control, f.label,
                        QRect(16, 222 + i * 56, 500, 20));
        FrameBox* box =
            controls::frame(settings, QStringLiteral("外形框") + f.control, QRect(16, 244 + i * 56, 508, 30));
        QLineEdit* edit = controls::edit(box, f.control, QString(), QRect(6, 2, 496, 26));
        // The surrounding FrameBox draws the border, so the edit's own frame is turned off.
        edit->setFrame(false);
        c.fields.append(edit);
    }
    // Found again by object name, which works because fields() gave these two edits
    // names::ServerPort and names::Motd.
    c.serverPort = controls::require<QLineEdit>(settings, names::ServerPort);
    c.motd = controls::require<QLineEdit>(settings, names::Motd);

    FrameBox* icon = controls::frame(page, QStringLiteral("外形框服务器图标"), QRect(576, 44, 248, 260));
    controls::label(icon, QStringLiteral("标签服务器图标预览"),
                    QStringLiteral("服务器图标预览（大小必须64x64）"), QRect(16, 14, 224, 20));
    // x = 92 centres the 64-pixel preview in the 248-pixel frame: (248 - 64) / 2 = 92.
    c.iconPreview = controls::picture(icon, names::IconPreview, QRect(92, 48, 64, 64), QColor(245, 245, 245));
    c.setIcon =
        controls::button(icon, names::SetIcon, QStringLiteral("设置服务器图标"), QRect(16, 140, 216, 34));
    c.deleteIcon =
        controls::button(icon, names::DeleteIcon, QStringLiteral("删除服务器图标"), QRect(16, 186, 216, 34));

    c.refresh = controls::button(page, names::Refresh, QStringLiteral("刷新"), QRect(576, 320, 248, 34));
    c.refresh->setTextColor(Qt::white);
    return c;
}

} // namespace propertiespage
