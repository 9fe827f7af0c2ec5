#pragma once

#include <QObject>
#include <QString>

#include <functional>

class FlatButton;
class FrameBox;
class QLabel;
class QLineEdit;
class QWidget;
class ServerRuntime;
class TextHint;

// The chat on the console page: the chat box 编辑框13, which covers the command box while chat mode
// is on, and the mode button 切换模式. Enter in the chat box sends the text to every player through
// the companion plugin's velksay command.
class PlayerChat : public QObject {
    Q_OBJECT

public:
    struct Controls {
        QLineEdit* chatBox = nullptr;     // 编辑框13
        FlatButton* modeButton = nullptr; // 切换模式
    };

    inline static const QString ChatBoxName = QStringLiteral("编辑框13");
    inline static const QString ModeButtonName = QStringLiteral("切换模式");
    inline static const QString Placeholder = QStringLiteral("请直接输入要说聊天内容（支持mc聊天颜色）");

    // Builds the chat controls on the console page: the box inside the command box's frame, in the
    // command box's place. `chatName` is the launch settings' chat name box; `installedBuild` tells
    // whether a companion plugin build is installed.
    PlayerChat(QWidget* consolePage, FrameBox* commandFrame, QLineEdit* commandBox, QLineEdit* chatName,
               std::function<bool()> pluginInstalled, ServerRuntime& runtime, QObject* parent = nullptr);

    const Controls& controls() const { return m_controls; }

    void toggleChatMode();
    // Enter in the visible chat box.
    void sendChat();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void onFocus(bool gained);

    Controls m_controls;
    // Shown by the mode button's caption: "切换指令模式" while chatting.
    bool m_chatMode = false;
    TextHint* m_hint = nullptr;
    FrameBox* m_frame;
    QLineEdit* m_chatName;
    std::function<bool()> m_pluginInstalled;
    ServerRuntime& m_runtime;
};
