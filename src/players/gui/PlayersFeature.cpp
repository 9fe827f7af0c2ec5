/*
 * Runs the online players page: it installs and detects the companion plugin, polls the plugin's
 * player files in a background job every two seconds and fills the counts and list from them, and
 * sends op, deop, ban, xp and give commands to the server console. The detected build in
 * m_installedBuild is the shared state most actions check, and the chat asks for it through a
 * callback. The launcher calls attachChat once, then load, which detects the plugin and starts the
 * timer. stoppedStep and shutdownStep empty the page and remove the plugin's files, and
 * shutdownStep also flags any poll under way to end.
 */
#include "players/gui/PlayersFeature.h"

#include "platform/Shell.h"
#include "players/PlayerInfoFile.h"
#include "players/gui/ItemToolWindow.h"
#include "players/gui/PlayerChat.h"
#include "server/ServerRuntime.h"
#include "threads/BackgroundJob.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/Theme.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QClipboard>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr int PollPeriodMs = 2000;

const QString PlayersTitle = QStringLiteral("在线玩家");
const QString NotRunningText = QStringLiteral("请先点启动开服");
const QString ChooseAPlayerText = QStringLiteral("请选择一个玩家");
// A page that lists the game's item IDs, opened by "查看物品 ID".
const QString ItemIdPage = QStringLiteral("https://minecraft-ids.grahamedgecombe.com/");

// Compares first so an unchanged text is not set again.
void setTextIfChanged(QLabel* label, const QString& text)
{
    // Steps run every second or two and a set text repaints.
    if (label->text() != text)
        label->setText(text);
}

// Fills the pattern of TimePlaceholder from the local year, month, day, hour and minute, each
// passed through arg as a plain number.
QString refreshTimeText(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("上次刷新时间 %1年%2月%3日 %4:%5")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute());
}

// The text of the first check that holds, in order; empty when none does.
QString firstRefusal(std::initializer_list<std::pair<bool, QString>> checks)
{
    // Order is priority. For example, with no plugin and a stopped server, only the plugin message
    // is returned.
    for (const auto& [refused, text] : checks)
        if (refused)
            return text;
    return {};
}

} // namespace

PlayersFeature::PlayersFeature(const FeatureContext& context)
    : m_page(playerspage::build(context.window.page(Page::Players))), m_runtime(context.runtime),
      m_window(&context.window)
{
    connect(m_page.toggle, &FlatButton::clicked, this, [this] {
        m_actionPanelShown = !m_actionPanelShown;
        playerspage::showActionPanel(m_page, m_actionPanelShown);
    });
    connect(m_page.installManager, &FlatButton::clicked, this,
            [this] { installCompanionPlugin(companion::Build::Manager); });
    connect(m_page.installVelk, &FlatButton::clicked, this,
            [this] { installCompanionPlugin(companion::Build::Velk); });
    using playercommands::PlayerAction;
    // Each action is captured by value in its own lambda, so every button keeps its own action
    // after the loop ends.
    const QList<std::pair<FlatButton*, PlayerAction>> actions = {{m_page.op, PlayerAction::Op},
                                                                 {m_page.deop, PlayerAction::Deop},
                                                                 {m_page.banIp, PlayerAction::BanIp},
                                                                 {m_page.banName, PlayerAction::BanName}};
    for (const auto& [button, action] : actions)
        connect(button, &FlatButton::clicked, this, [this, action] { sendPlayerCommand(action); });
    connect(m_page.giveItems, &FlatButton::clicked, this, &PlayersFeature::openItemWindow);
    // The filter goes on the viewport, because mouse events on the rows arrive there and not on
    // the tree itself.
    m_page.playerList->viewport()->installEventFilter(this);

    // Parented to the players page, so it is deleted with the page. It does not start until
    // load().
    m_pollTimer = new QTimer(context.window.page(Page::Players));
    m_pollTimer->setObjectName(playerspage::names::PollTimer);
    m_pollTimer->setInterval(PollPeriodMs);
    connect(m_pollTimer, &QTimer::timeout, this, &PlayersFeature::refreshPlayerList);
}

void PlayersFeature::attachChat(const ChatPlacement& placement)
{
    // A second call would build a second chat over the first.
    Q_ASSERT(!m_chat);
    m_chat = new PlayerChat(
        placement.consolePage, placement.commandFrame, placement.commandBox, placement.chatName,
        [this] { return pluginInstalled(); }, m_runtime, this);
    m_chatNameSetting = placement.chatNameSetting;
}

QWidget* PlayersFeature::chatBox() const
{
    return m_chat ? m_chat->controls().chatBox : nullptr;
}

void PlayersFeature::load()
{
    detectCompanionPlugin();
    m_pollTimer->start();
}

void PlayersFeature::housekeepingStep(HousekeepingPhase phase)
{
    if (phase == HousekeepingPhase::CompanionPlugin)
        detectCompanionPlugin();
}

void PlayersFeature::stoppedStep()
{
    // Skips clear() when the list is already empty.
    if (m_page.playerList->topLevelItemCount() > 0)
        m_page.playerList->clear();
    companion::removePlayerFiles();
    setTextIfChanged(m_page.onlineCount, QStringLiteral("0"));
    setTextIfChanged(m_page.maximumCount, QStringLiteral("0"));
}

void PlayersFeature::shutdownStep()
{
    // The timer stops before the flag is set, so no new poll starts after the ending flag.
    m_pollTimer->stop();
    // Shared with any poll under way, which receives the flag's address through ending.get().
    m_ending->store(true);
    companion::removePlayerFiles();
}

bool PlayersFeature::pluginInstalled() const
{
    return m_installedBuild.has_value();
}

// ---- The companion plugin ----

void PlayersFeature::installCompanionPlugin(companion::Build build)
{
    // Refused while the server runs. A successful install also needs a restart to take effect.
    if (m_runtime.state() == ServerState::Running) {
        boxes::showInfoBox(QStringLiteral("服务器正在运行，请先关闭再进行操作"), PlayersTitle, boxes::Error);
        return;
    }
    // Any detected build refuses a second install, whichever build was asked for.
    if (m_installedBuild) {
        boxes::showInfoBox(QStringLiteral("插件已安装请勿重复安装"), PlayersTitle, boxes::Error);
        return;
    }
    switch (companion::install(build)) {
    case companion::InstallResult::AlreadyPresent:
        // Nothing to report and nothing new to detect.
        return;
    case companion::InstallResult::Installed:
        // Detects again at once, so the build card and the chat name setting update without
        // waiting for the next housekeeping step.
        detectCompanionPlugin();
        boxes::showInfoBox(QStringLiteral("新版插件安装完成请重启服务器才能生效"), PlayersTitle,
                           boxes::Success);
        return;
    case companion::InstallResult::Failed:
        boxes::showInfoBox(QStringLiteral("插件写入失败，请检查服务器的插件文件夹"), PlayersTitle,
                           boxes::Error);
        return;
    }
}

void PlayersFeature::detectCompanionPlugin()
{
    const std::optional<companion::Build> build = companion::detectInstalledBuild();
    m_installedBuild = build;
    if (build) {
        setTextIfChanged(m_page.installedBuild, companion::info(*build).label);
        setTextIfChanged(m_page.supportedVersions, companion::info(*build).supported);
    } else {
        // Only the build label is reset. The supported versions line keeps its last text.
        setTextIfChanged(m_page.installedBuild, companion::NotInstalledLabel);
    }
    // Each chat name widget is shown only while a build is detected. Checking against its parent
    // first skips a setVisible that would change nothing.
    for (QWidget* setting : m_chatNameSetting)
        if (setting->isVisibleTo(setting->parentWidget()) != build.has_value())
            setting->setVisible(build.has_value());
}

// ---- The player list ----

void PlayersFeature::refreshPlayerList()
{
    // A poll still under way (a slow disk) is not stacked on.
    if (m_polling)
        return;
    // Stays empty unless the server runs and a build is detected. It is passed to the poll beside
    // the list of all player file paths.
    QString chosen;
    if (m_runtime.state() == ServerState::Running)
        if (m_installedBuild)
            chosen = companion::playerFilePath(*m_installedBuild);
    // Cleared only in the result handler, so a slow poll blocks every later tick until its result
    // is applied.
    m_polling = true;
    threads::runInBackground(
        this,
        [paths = companion::playerFilePaths(), chosen, ending = m_ending] {
            return playerinfo::poll(paths, chosen, ending.get());
        },
        [this](const playerinfo::PollResult& result) {
            m_polling = false;
            applyPoll(result);
        });
}

void PlayersFeature::applyPoll(const playerinfo::PollResult& result)
{
    // With no player file at all, both counts fall back to 0.
    if (!result.anyExists) {
        setTextIfChanged(m_page.onlineCount, QStringLiteral("0"));
        setTextIfChanged(m_page.maximumCount, QStringLiteral("0"));
        return;
    }
    // Nothing new, or no server or plugin to believe: the page keeps its last state.
    if (result.bothEmpty || m_runtime.state() != ServerState::Running || !pluginInstalled())
        return;
    // Both refresh times move on every poll past the checks above, even when no content was taken.
    const QString time = refreshTimeText(QDateTime::currentDateTime());
    setTextIfChanged(m_page.onlineTime, time);
    setTextIfChanged(m_page.maximumTime, time);
    if (!result.taken)
        return;

    // Counts change only when the parsed content has them. The list is always rebuilt from the
    // parsed rows.
    const playerinfo::PlayerInfo info = playerinfo::parse(playerinfo::decode(result.content));
    if (info.hasCounts) {
        setTextIfChanged(m_page.onlineCount, info.online);
        setTextIfChanged(m_page.maximumCount, info.maximum);
    }
    QTreeWidget* list = m_page.playerList;
    list->clear();
    QList<QTreeWidgetItem*> rows;
    for (const playerinfo::PlayerRow& player : info.players)
        rows.append(new QTreeWidgetItem(
            {QString::number(rows.size() + 2), player.name, player.level, player.address, player.joined}));
    list->addTopLevelItems(rows);
}

bool PlayersFeature::eventFilter(QObject* watched, QEvent* event)
{
    // Returns false in every case, so the view still gets the double-click.
    if (watched == m_page.playerList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // After the view's own handling, so that the row under the mouse is the selected one.
        QTimer::singleShot(0, this, &PlayersFeature::copyPlayerName);
    }
    return false;
}

void PlayersFeature::copyPlayerName()
{
    if (m_runtime.state() != ServerState::Running) {
        boxes::showInfoBox(NotRunningText, PlayersTitle, boxes::SelectFirst);
        return;
    }
    QTreeWidgetItem* row = m_page.playerList->currentItem();
    // A current item without selection counts as no choice.
    if (!row || !row->isSelected()) {
        boxes::showInfoBox(ChooseAPlayerText, PlayersTitle, boxes::SelectFirst);
        return;
    }
    const QString name = row->text(playerspage::NameColumn);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(name);
    // Reads the clipboard back, so a failed write shows the error box and not the success box.
    if (clipboard->text() == name)
        boxes::showInfoBox(QStringLiteral("复制 ") + name + QStringLiteral(" 玩家游戏名成功~ "), PlayersTitle,
                           boxes::Success);
    else
        boxes::showInfoBox(QStringLiteral("复制玩家游戏名失败！"), PlayersTitle, boxes::Error);
}

// ---- Player commands ----

void PlayersFeature::sendPlayerCommand(playercommands::PlayerAction action)
{
    QTreeWidgetItem* row = m_page.playerList->currentItem();
    // Refusals in priority order: plugin, server, then selection.
    sendOrRefuse(firstRefusal({{!pluginInstalled(), QStringLiteral("请先点安装插件")},
                               {m_runtime.state() != ServerState::Running, NotRunningText},
                               {!row || !row->isSelected(), ChooseAPlayerText}}),
                 [action, row] {
                     return playercommands::playerAction(action, row->text(playerspage::NameColumn),
                                                         row->text(playerspage::AddressColumn));
                 });
}

void PlayersFeature::openItemWindow()
{
    // The QPointer becomes null once the window is destroyed, so a closed window is rebuilt here
    // and an open one is only brought forward.
    if (m_itemWindow) {
        m_itemWindow->show();
        // The offscreen platform of headless runs has no window stacking to ask for.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            m_itemWindow->raise();
            m_itemWindow->activateWindow();
        }
        return;
    }
    // A child of the main window, so that it goes when the launcher's window goes.
    m_itemWindow = new ItemToolWindow(m_window);
    const ItemToolWindow::Controls& c = m_itemWindow->controls();
    connect(c.sendXp, &FlatButton::clicked, this, &PlayersFeature::sendXpCommand);
    connect(c.sendGive, &FlatButton::clicked, this, &PlayersFeature::sendGiveCommand);
    connect(c.itemIds, &FlatButton::clicked, this, [] { shell::openWithDefaultProgram(ItemIdPage); });
    theme::attachToolWindow(m_itemWindow);
    const QRect main = m_window->geometry();
    // Centres the window on the main window. For example, a main window centred at (400, 300)
    // places it at (75, 125), since half of 650 by 350 is 325 by 175.
    m_itemWindow->move(main.center() - QPoint(ItemToolWindow::Width / 2, ItemToolWindow::Height / 2));
    m_itemWindow->show();
}

void PlayersFeature::sendXpCommand()
{
    // Reached only from the window's buttons, so m_itemWindow exists here.
    const ItemToolWindow::Controls& c = m_itemWindow->controls();
    sendOrRefuse(firstRefusal({{m_runtime.state() != ServerState::Running, NotRunningText},
                               {c.experience->text().isEmpty(), QStringLiteral("请先填写经验值")},
                               {c.xpPlayer->text().isEmpty(), QStringLiteral("请先填写玩家")}}),
                 [&c] { return playercommands::xpCommand(c.experience->text(), c.xpPlayer->text()); });
}

void PlayersFeature::sendGiveCommand()
{
    const ItemToolWindow::Controls& c = m_itemWindow->controls();
    sendOrRefuse(
        firstRefusal({{m_runtime.state() != ServerState::Running, NotRunningText},
                      {c.item->text().isEmpty(), QStringLiteral("请先填写物品ID")},
                      {c.count->text().isEmpty(), QStringLiteral("请先填写物品数量")},
                      {c.givePlayer->text().isEmpty(), QStringLiteral("请先填写玩家")}}),
        [&c] { return playercommands::giveCommand(c.givePlayer->text(), c.item->text(), c.count->text()); });
}

void PlayersFeature::sendOrRefuse(const QString& refusal,
                                  const std::function<playercommands::Sent()>& command)
{
    // The command callable runs only when there is no refusal.
    if (!refusal.isEmpty()) {
        boxes::showInfoBox(refusal, PlayersTitle, boxes::SelectFirst);
        return;
    }
    const playercommands::Sent sent = command();
    m_runtime.sendConsoleCommand(sent.command);
    boxes::showInfoBox(sent.confirmation, PlayersTitle, boxes::Success);
}
