#pragma once

#include "players/CompanionPlugin.h"
#include "players/PlayerCommands.h"
#include "players/gui/ItemToolWindow.h"
#include "players/gui/PlayersPage.h"
#include "ui/Feature.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class FrameBox;
class PlayerChat;
class QLineEdit;
class QTimer;
namespace playerinfo {
struct PollResult;
}

// The players feature: the online players page (page 10) with the companion plugin's installation
// and detection, the player list polled from the plugin's file every two seconds (时钟7), the player
// actions and the items window, and the chat on the console page.
class PlayersFeature : public Feature {
    Q_OBJECT

public:
    explicit PlayersFeature(const FeatureContext& context);

    // What the chat needs of other pages, handed in by the launcher once they are built: the
    // console page, whose command box the chat covers, and the launch settings' chat name.
    struct ChatPlacement {
        QWidget* consolePage = nullptr;
        FrameBox* commandFrame = nullptr;
        QLineEdit* commandBox = nullptr;
        QLineEdit* chatName = nullptr;
        // The chat name's caption, box and "默认" button: shown only while a plugin is installed.
        QList<QWidget*> chatNameSetting;
    };
    // Builds the chat on the console page. Called once, before load().
    void attachChat(const ChatPlacement& placement);

    void load() override;
    void housekeepingStep(HousekeepingPhase phase) override;
    // The server is not running: the list empties and the plugin's files go.
    void stoppedStep() override;
    void shutdownStep() override;

    const playerspage::Controls& controls() const { return m_page; }
    // The chat box, which the console's command box yields Enter to while it is shown; nullptr
    // before attachChat.
    QWidget* chatBox() const;
    PlayerChat* chat() const { return m_chat; }
    ItemToolWindow* itemWindow() const { return m_itemWindow; }

    // The install buttons.
    void installCompanionPlugin(companion::Build build);
    // The once-a-second detection of the installed build.
    void detectCompanionPlugin();
    // The tick of 时钟7: reads the player file off the user-interface thread, then fills the page.
    void refreshPlayerList();
    // The double-click on the player list.
    void copyPlayerName();
    // 设置OP, 取消OP, 封禁IP, 封禁ID.
    void sendPlayerCommand(playercommands::PlayerAction action);
    void openItemWindow();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void applyPoll(const playerinfo::PollResult& result);
    bool pluginInstalled() const;
    void sendXpCommand();
    void sendGiveCommand();
    // A refusal in an InfoBox, or the command to the console and its confirmation.
    void sendOrRefuse(const QString& refusal, const std::function<playercommands::Sent()>& command);

    playerspage::Controls m_page;
    // The build the last detection found, shown in 标签48.
    std::optional<companion::Build> m_installedBuild;
    bool m_actionPanelShown = false;
    ServerRuntime& m_runtime;
    QWidget* m_window;
    QList<QWidget*> m_chatNameSetting; // label, box and "默认" of the launch settings page
    PlayerChat* m_chat = nullptr;
    QPointer<ItemToolWindow> m_itemWindow;
    QTimer* m_pollTimer = nullptr;
    bool m_polling = false;
    // Set when the launcher ends; shared with a poll still under way.
    std::shared_ptr<std::atomic<bool>> m_ending = std::make_shared<std::atomic<bool>>(false);
};
