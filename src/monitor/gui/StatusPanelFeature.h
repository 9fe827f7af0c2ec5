#pragma once

#include "monitor/HostMonitor.h"
#include "monitor/gui/StatusPanel.h"
#include "ui/Feature.h"

class MainWindow;
class ServerRuntime;

// The status panel: in the housekeeping beat (时钟1) it samples the host and the server process
// (phase HostLoad), shows the connection address from server-port (phase ServerPort) and keeps the
// main window at its width (phase WindowWidth). 信息模式 switches between numbers and bars.
class StatusPanelFeature : public Feature {
    Q_OBJECT

public:
    explicit StatusPanelFeature(const FeatureContext& context);

    void housekeepingStep(HousekeepingPhase phase) override;

    const statuspanel::Controls& controls() const { return m_panel; }

private:
    void showHostLoad();
    void showServerProcess(const std::optional<HostMonitor::ProcessFigures>& figures);
    void showAddress();
    void keepWindowWidth();

    MainWindow& m_window;
    ServerRuntime& m_runtime;
    statuspanel::Controls m_panel;
    bool m_percentMode = false; // shown in the tag of 信息模式
    HostMonitor m_monitor;
};
