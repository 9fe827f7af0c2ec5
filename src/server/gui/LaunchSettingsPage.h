#pragma once

#include <QString>

class FlatButton;
class FrameBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

// The launch settings page "开服设置" (page 2): Java, core, memory, autosave, chat name and extra
// arguments, the crash restart switch, and the save, export and reset buttons.
namespace launchsettingspage {

// The names of the controls other parts of the launcher drive.
namespace names {
inline const QString JavaPath = QStringLiteral("编辑框3");
inline const QString Core = QStringLiteral("编辑框4");
inline const QString Memory = QStringLiteral("编辑框5");
inline const QString Autosave = QStringLiteral("编辑框2");
inline const QString ChatName = QStringLiteral("编辑框6");
inline const QString ExtraArgs = QStringLiteral("编辑框18");
inline const QString CrashRestart = QStringLiteral("超级按钮76");
inline const QString Save = QStringLiteral("超级按钮21");
inline const QString ResetServer = QStringLiteral("超级按钮90");
} // namespace names

struct Controls {
    QLineEdit* javaPath = nullptr;
    QLineEdit* core = nullptr;
    QLineEdit* memory = nullptr;
    QLineEdit* autosave = nullptr;
    QLineEdit* chatName = nullptr;
    QLineEdit* extraArgs = nullptr;
    FlatButton* crashRestart = nullptr;
    FlatButton* save = nullptr;
    FlatButton* resetServer = nullptr;

    FlatButton* findJava = nullptr;        // 超级按钮17 "自动查找"
    FlatButton* chooseJava = nullptr;      // 超级按钮37 "手动查找"
    FlatButton* coreDropDown = nullptr;    // 超级按钮18
    FlatButton* refreshCores = nullptr;    // 超级按钮19 "刷新核心"
    FlatButton* installCore = nullptr;     // 超级按钮34 "服务端安装"
    FlatButton* suggestMemory = nullptr;   // 超级按钮20 "自动分配"
    FlatButton* defaultAutosave = nullptr; // 超级按钮30 "默认"
    QLabel* chatNameCaption = nullptr;     // 标签聊天
    FlatButton* defaultChatName = nullptr; // 超级按钮68 "默认"
    FlatButton* viewExtraArgs = nullptr;   // 超级按钮38 "查看后置参数"
    FlatButton* exportCmd = nullptr;       // 超级按钮66 "导出Cmd格式"
    FrameBox* coreFrame = nullptr;         // 外形框5, the core drop-down
    QListWidget* coreList = nullptr;       // 列表框1
};

Controls build(QWidget* page);

} // namespace launchsettingspage
