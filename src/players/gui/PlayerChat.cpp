/*
 * Adds chat to the console page: a line edit laid over the command box inside the same frame, and
 * a button that switches between chat and command mode. An event filter on the chat box turns
 * Enter into sendChat while the box is shown and recolours the frame when focus comes and goes. A
 * TextHint keeps the placeholder apart from typed text. A message goes out only when the plugin
 * callback reports an installed build and the chat name box is not empty, and the box is cleared
 * whichever way sending ends.
 */
#include "players/gui/PlayerChat.h"

#include "players/PlayerCommands.h"
#include "server/ServerRuntime.h"
#include "ui/MessageBoxes.h"
#include "ui/Theme.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"
#include "ui/widgets/TextHint.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
const QString ChatTitle = QStringLiteral("发送命令");
const QString ChatModeCaption = QStringLiteral("切换聊天模式");
const QString CommandModeCaption = QStringLiteral("切换指令模式");
const QColor FrameIdle(236, 236, 236);
} // namespace

PlayerChat::PlayerChat(QWidget* consolePage, FrameBox* commandFrame, QLineEdit* commandBox,
                       QLineEdit* chatName, std::function<bool()> pluginInstalled, ServerRuntime& runtime,
                       QObject* parent)
    : QObject(parent), m_frame(commandFrame), m_chatName(chatName),
      m_pluginInstalled(std::move(pluginInstalled)), m_runtime(runtime)
{
    // The command box's geometry inside the command box's frame, so the chat box, once shown and
    // raised, covers the command box exactly.
    m_controls.chatBox = controls::edit(commandFrame, ChatBoxName, Placeholder, commandBox->geometry());
    m_controls.chatBox->setFrame(false);
    m_hint = new TextHint(m_controls.chatBox, Placeholder);
    m_controls.chatBox->hide();
    // Enter and focus changes reach eventFilter only through this filter.
    m_controls.chatBox->installEventFilter(this);

    m_controls.modeButton =
        controls::button(consolePage, ModeButtonName, ChatModeCaption, QRect(614, 468, 104, 34));
    connect(m_controls.modeButton, &FlatButton::clicked, this, &PlayerChat::toggleChatMode);
}

void PlayerChat::toggleChatMode()
{
    m_chatMode = !m_chatMode;
    const bool chat = m_chatMode;
    m_controls.chatBox->setVisible(chat);
    // Raised above its sibling, the command box, which shares its place.
    if (chat)
        m_controls.chatBox->raise();
    m_controls.modeButton->setText(chat ? CommandModeCaption : ChatModeCaption);
}

void PlayerChat::sendChat()
{
    QLineEdit* box = m_controls.chatBox;
    if (!m_pluginInstalled()) {
        boxes::showInfoBox(QStringLiteral("请先安装在线玩家管理插件"), ChatTitle, boxes::SelectFirst);
        // Cleared on each refusal too, so the refused text does not linger.
        box->clear();
        return;
    }
    const QString name = m_chatName->text();
    if (name.isEmpty()) {
        boxes::showInfoBox(QStringLiteral("请设置聊天名称"), ChatTitle, boxes::SelectFirst);
        box->clear();
        return;
    }
    // The placeholder is the box's text only while it has no focus; it is never chat.
    const QString text = m_hint->typedText();
    m_runtime.sendConsoleCommand(playercommands::chatCommand(name, text));
    box->clear();
}

bool PlayerChat::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_controls.chatBox)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shown in chat mode, whichever page is in front.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || m_controls.chatBox->isHidden())
            return false;
        sendChat();
        // Consumed, so the line edit does not also act on the Enter.
        return true;
    }
    case QEvent::FocusIn:
        onFocus(true);
        // Focus events are not consumed, so the line edit still gains and loses focus normally.
        return false;
    case QEvent::FocusOut:
        onFocus(false);
        return false;
    default:
        return false;
    }
}

void PlayerChat::onFocus(bool gained)
{
    if (gained) {
        // The theme's main colour while the box has focus, and FrameIdle grey otherwise.
        m_frame->setLineColor(theme::current(m_frame).main);
        m_hint->focusIn();
        return;
    }
    m_frame->setLineColor(FrameIdle);
    m_hint->focusOut();
}
