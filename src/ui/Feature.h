#pragma once

#include "ui/HomePage.h"

#include <QObject>

#include <functional>
#include <memory>

class MainWindow;
class Navigation;
class ServerRuntime;

// What a feature is given when the launcher assembles it: the window with its pages, the navigation,
// the server runtime and the home page's shared controls. All of it outlives the feature.
struct FeatureContext {
    MainWindow& window;
    Navigation& navigation;
    ServerRuntime& runtime;
    const homepage::Controls& home;
};

// The steps of the once-a-second housekeeping beat (时钟1), in the order they run. Each feature takes
// part in the phases it owns; a phase no feature owns is simply skipped.
enum class HousekeepingPhase {
    Workspace,         // the workspace folders and default files
    InventoryCounters, // the plugin and mod counters on the home page
    HostLoad,          // host CPU and memory figures
    DropTargets,       // the plugin and mod pages accept dropped files
    ServerPort,        // the port read from server.properties and the connection address
    IconPreview,       // the server icon preview
    DownloadCounter,   // the download task counter
    ConsoleLanguage,   // the console language labels and the default language file
    CompanionPlugin,   // the companion plugin detection
    WindowWidth,       // the main window kept at its width
};
inline constexpr HousekeepingPhase housekeepingPhases[] = {
    HousekeepingPhase::Workspace,       HousekeepingPhase::InventoryCounters,
    HousekeepingPhase::HostLoad,        HousekeepingPhase::DropTargets,
    HousekeepingPhase::ServerPort,      HousekeepingPhase::IconPreview,
    HousekeepingPhase::DownloadCounter, HousekeepingPhase::ConsoleLanguage,
    HousekeepingPhase::CompanionPlugin, HousekeepingPhase::WindowWidth,
};

// One feature of the launcher. Its constructor builds its pages into the window's page table and
// binds them; the launcher then calls the steps below. Every step is optional.
class Feature : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Start-up, after every feature is built and before the window is shown.
    virtual void load() {}
    // One phase of the once-a-second housekeeping beat (时钟1); called for every phase in turn.
    virtual void housekeepingStep(HousekeepingPhase phase) { Q_UNUSED(phase); }
    // A status tick found no server running.
    virtual void stoppedStep() {}
    // The launcher is ending (before it waits for the server).
    virtual void shutdownStep() {}
};

using FeatureFactory = std::function<std::unique_ptr<Feature>(const FeatureContext&)>;
