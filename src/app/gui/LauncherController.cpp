/*
 * Builds the launcher's window, navigation, server runtime and feature objects, wires them
 * together and drives their life. The constructor makes each feature from the factory table with
 * one shared context, then links the console, files, players and launch-settings features where
 * they exist. start() loads preferences, features and the theme, then starts a one-second timer
 * whose tick runs each housekeeping phase over all features. Closing goes through
 * shutdownLauncher, which runs once, stops the timer, lets each feature shut down and asks the
 * runtime to stop; the runtime's shutdownFinished signal then exits the application with code 0.
 */
#include "app/gui/LauncherController.h"

#include "app/Workspace.h"
#include "config/gui/ConfigFeature.h"
#include "console/gui/ConsoleLanguageFeature.h"
#include "downloads/gui/DownloadsFeature.h"
#include "extensions/gui/ExtensionsFeature.h"
#include "files/gui/FilesFeature.h"
#include "monitor/gui/StatusPanelFeature.h"
#include "players/gui/PlayersFeature.h"
#include "server/ServerRuntime.h"
#include "server/gui/ConsoleFeature.h"
#include "server/gui/ConsolePresenter.h"
#include "server/gui/LaunchSettingsFeature.h"
#include "settings/Settings.h"
#include "tasks/gui/TasksFeature.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/Navigation.h"
#include "ui/Theme.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// Each instantiation fits the table's FeatureFactory element type, so the table lists feature
// types without a lambda per entry.
template <typename T> std::unique_ptr<Feature> make(const FeatureContext& context)
{
    return std::make_unique<T>(context);
}

// The launcher's features, built in this order. A new feature is one line here.
const QList<FeatureFactory>& featureTable()
{
    // clang-format off
    static const QList<FeatureFactory> table = {
        make<ConsoleFeature>,
        make<LaunchSettingsFeature>,
        make<ConsoleLanguageFeature>,
        make<DownloadsFeature>,
        make<ExtensionsFeature>,
        make<ConfigFeature>,
        make<TasksFeature>,
        make<PlayersFeature>,
        make<FilesFeature>,
        make<StatusPanelFeature>,
    };
    // clang-format on
    return table;
}

} // namespace

LauncherController::LauncherController()
{
    m_window = new MainWindow;
    m_home = homepage::build(m_window->page(Page::Home));
    theme::setControls(m_window, {m_window->titleLabel(), m_home.title, m_home.titleFrame, m_home.swatches});
    m_navigation = new Navigation(m_window);
    m_navigation->setEasingSwitch(m_home.easing);
    m_runtime = new ServerRuntime(this);

    // The context is built from the window, navigation, runtime and home controls; the destructor
    // keeps the window alive until every feature is gone.
    const FeatureContext context{*m_window, *m_navigation, *m_runtime, m_home};
    for (const FeatureFactory& make : featureTable())
        m_features.push_back(make(context));
    // Each stoppedTick from the console reaches every feature's stoppedStep in table order; with
    // no console feature, no feature gets it.
    if (auto* console = feature<ConsoleFeature>())
        connect(console, &ConsoleFeature::stoppedTick, this, [this] {
            for (const auto& f : m_features)
                f->stoppedStep();
        });
    // Clicking the console puts the caret in the editor. The players' chat covers the console's
    // command box and signs with the launch settings' chat name; while it is shown, Enter in the
    // command box is the chat's.
    if (auto* console = feature<ConsoleFeature>()) {
        if (auto* files = feature<FilesFeature>())
            console->presenter()->setConsoleFocusTarget(files->editorBox());
        auto* players = feature<PlayersFeature>();
        auto* launch = feature<LaunchSettingsFeature>();
        // Chat needs both features, players for the chat box and launch settings for the chat-name
        // controls; if either is missing, setChatBox is never called.
        if (players && launch) {
            const consolepage::Controls& command = console->controls();
            const launchsettingspage::Controls& settings = launch->controls();
            players->attachChat({m_window->page(Page::Console),
                                 command.commandFrame,
                                 command.commandBox,
                                 settings.chatName,
                                 {settings.chatNameCaption, settings.chatName, settings.defaultChatName}});
            console->presenter()->setChatBox(players->chatBox());
        }
    }

    // Parented to the window, so it is deleted with it. The 1000 ms interval gives one
    // housekeepingTick per second from the moment start() starts it until shutdownLauncher stops
    // it.
    m_housekeepingTimer = new QTimer(m_window);
    m_housekeepingTimer->setObjectName(QStringLiteral("时钟1"));
    m_housekeepingTimer->setInterval(1000);
    connect(m_housekeepingTimer, &QTimer::timeout, this, &LauncherController::housekeepingTick);

    // The close button checks for a running server first; the window's closing signal skips that
    // check and goes straight to shutdown.
    connect(m_window, &MainWindow::closeClicked, this, &LauncherController::onCloseClicked);
    connect(m_window, &MainWindow::closing, this, &LauncherController::shutdownLauncher);
    connect(m_runtime, &ServerRuntime::shutdownFinished, this, [] { QCoreApplication::exit(0); });
    connectPreferences();
}

LauncherController::~LauncherController()
{
    // Features go before the window whose controls they hold; the runtime, a child of this object,
    // goes last and kills a server that still runs.
    m_runtime->setLaunchInputs(nullptr);
    // Cleared explicitly so the features are destroyed before the delete of the window below, not
    // after it as member destruction would order it.
    m_features.clear();
    delete m_window;
}

void LauncherController::start()
{
    workspace::prepareWorkspace();
    theme::loadThemeStep(m_window);
    loadPreferenceButtons();
    for (const auto& f : m_features)
        f->load();
    theme::applyTheme(m_window, QStringLiteral("1"));
    m_navigation->showHomeState();
    theme::loadTitleStep(m_window);
    theme::connectThemeControls(m_window, [this] { return m_navigation->currentSection(); });

    m_runtime->print({{consolecolor::Ordinary,
                       QStringLiteral("欢迎使用 Velk Manager 开服器 | 有问题欢迎加入开服器交流群一起讨论 | "
                                      "开服器目前只支持PE服使用 Nukkit 核心\r\n")}});
    // Started last, so the first tick comes a second after the whole start-up sequence, with every
    // feature already loaded.
    m_housekeepingTimer->start();
}

void LauncherController::connectPreferences()
{
    // Each click stores the button's new checked state; the autostart button also applies it at
    // once.
    connect(m_home.easing, &FlatButton::clicked, this, [this] {
        settings::writePreference(settings::EasingKey, settings::onOff(m_home.easing->isChecked()));
    });
    connect(m_home.autostart, &FlatButton::clicked, this, [this] {
        settings::writePreference(settings::AutostartKey, settings::onOff(m_home.autostart->isChecked()));
        settings::applyAutostart(m_home.autostart->isChecked());
    });
}

void LauncherController::loadPreferenceButtons()
{
    m_home.easing->setChecked(settings::isOn(settings::readPreference(settings::EasingKey)));
    m_home.autostart->setChecked(settings::isOn(settings::readPreference(settings::AutostartKey)));
}

void LauncherController::housekeepingTick()
{
    // Phases run in the order of housekeepingPhases, and each phase passes through all features in
    // table order, so every feature finishes one phase before any feature starts the next.
    for (HousekeepingPhase phase : housekeepingPhases)
        runHousekeepingPhase(phase);
}

void LauncherController::runHousekeepingPhase(HousekeepingPhase phase)
{
    // The workspace is prepared again on every tick, before any feature's step of this phase.
    if (phase == HousekeepingPhase::Workspace)
        workspace::prepareWorkspace();
    for (const auto& f : m_features)
        f->housekeepingStep(phase);
}

void LauncherController::onCloseClicked()
{
    // Only the Running state blocks closing; in any other state the launcher goes on to shut down.
    if (m_runtime->state() == ServerState::Running) {
        boxes::showInfoBox(QStringLiteral("请先关闭服务器"), QStringLiteral("检测提示"), boxes::SelectFirst);
        return;
    }
    shutdownLauncher();
}

void LauncherController::shutdownLauncher()
{
    // A second call, such as the closing signal after the close button or a termination signal
    // after either, returns here.
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_housekeepingTimer->stop();
    for (const auto& f : m_features)
        f->shutdownStep();
    // Ends the program through shutdownFinished, at once when no server runs.
    m_runtime->shutdown();
}
