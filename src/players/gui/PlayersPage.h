#pragma once

#include <QString>

class FlatButton;
class PictureBox;
class QLabel;
class QTreeWidget;
class QWidget;

// The online players page "在线玩家" (page 10): the player list, the online and maximum counts with
// their refresh times, the installed companion plugin build, the two install buttons and, behind the
// panel toggle 玩家管理, the player action buttons.
namespace playerspage {

// The controls' names, which automation and tests address them by.
namespace names {
inline const QString Toggle = QStringLiteral("玩家管理");
inline const QString ActionPanel = QStringLiteral("图片框67");
inline const QString Op = QStringLiteral("设置OP");
inline const QString Deop = QStringLiteral("取消OP");
inline const QString BanIp = QStringLiteral("封禁IP");
inline const QString BanName = QStringLiteral("封禁ID");
inline const QString GiveItems = QStringLiteral("给予物品");
inline const QString InstallManager = QStringLiteral("安装玩家插件");
inline const QString InstallVelk = QStringLiteral("安装玩家插件1");
inline const QString PlayerList = QStringLiteral("玩家列表框");
inline const QString OnlineCount = QStringLiteral("标签41");
inline const QString OnlineTime = QStringLiteral("标签40");
inline const QString MaximumCount = QStringLiteral("标签44");
inline const QString MaximumTime = QStringLiteral("标签43");
inline const QString InstalledBuild = QStringLiteral("标签48");
inline const QString SupportedVersions = QStringLiteral("标签64");
inline const QString PollTimer = QStringLiteral("时钟7");
} // namespace names

// The list's columns: 0 is hidden and holds the row index plus 2.
enum Column { IndexColumn = 0, NameColumn = 1, LevelColumn = 2, AddressColumn = 3, JoinedColumn = 4 };

inline const QString CountPlaceholder = QStringLiteral("2018");
inline const QString TimePlaceholder = QStringLiteral("上次刷新时间 0000年00月00日 00:00");

struct Controls {
    FlatButton* toggle = nullptr;
    PictureBox* actionPanel = nullptr;
    FlatButton* op = nullptr;
    FlatButton* deop = nullptr;
    FlatButton* banIp = nullptr;
    FlatButton* banName = nullptr;
    FlatButton* giveItems = nullptr;
    FlatButton* installManager = nullptr;
    FlatButton* installVelk = nullptr;
    QTreeWidget* playerList = nullptr;
    QLabel* onlineCount = nullptr;
    QLabel* onlineTime = nullptr;
    QLabel* maximumCount = nullptr;
    QLabel* maximumTime = nullptr;
    QLabel* installedBuild = nullptr;
    QLabel* supportedVersions = nullptr;
};

Controls build(QWidget* page);
// 玩家管理 shows the action panel or the install buttons; its tag says what a click shows next
// ("显示" the action panel, "隐藏" the install buttons).
void showActionPanel(const Controls& c, bool shown);

} // namespace playerspage
