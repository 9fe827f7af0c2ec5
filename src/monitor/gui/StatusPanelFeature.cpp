/*
 * Drives the status panel from the housekeeping beat. Each HostLoad step samples HostMonitor and
 * writes the memory, CPU and server figures into the labels, bars and graph made by
 * statuspanel::build. The ServerPort step refreshes the address, and the WindowWidth step restores
 * the main window's width. The mode button only flips m_percentMode and passes it to showInfoMode.
 */
#include "monitor/gui/StatusPanelFeature.h"

#include "config/ServerProperties.h"
#include "monitor/HostLoad.h"
#include "monitor/gui/LoadGraph.h"
#include "server/ServerRuntime.h"
#include "ui/MainWindow.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"
#include "ui/widgets/PictureBox.h"

#include <QLabel>

#include <algorithm>

namespace {

// The beat runs every second: a label whose text has not changed is left alone, so nothing repaints.
void setText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

void setBarWidth(QWidget* bar, int width)
{
    // Clamped to the range 0 to BarWidth, so a failed CPU sample of -1, doubled to -2, becomes 0.
    width = std::clamp(width, 0, statuspanel::BarWidth);
    if (bar->width() != width)
        bar->resize(width, bar->height());
}

} // namespace

StatusPanelFeature::StatusPanelFeature(const FeatureContext& context)
    : m_window(context.window), m_runtime(context.runtime),
      m_panel(statuspanel::build(context.home.hostFrame, context.window.page(Page::Console)))
{
    connect(m_panel.mode, &FlatButton::clicked, this, [this] {
        // Flipped first, so the first click shows the bars page.
        m_percentMode = !m_percentMode;
        statuspanel::showInfoMode(m_panel, m_percentMode);
    });
}

void StatusPanelFeature::housekeepingStep(HousekeepingPhase phase)
{
    switch (phase) {
    case HousekeepingPhase::HostLoad:
        showHostLoad();
        break;
    case HousekeepingPhase::ServerPort:
        showAddress();
        break;
    case HousekeepingPhase::WindowWidth:
        keepWindowWidth();
        break;
    // Any other phase leaves the panel unchanged.
    default:
        break;
    }
}

void StatusPanelFeature::showHostLoad()
{
    // A stopped server is sampled as pid 0, which clears the monitor's history and yields no
    // process figures.
    const HostMonitor::Figures figures = m_monitor.sample(m_runtime.isRunning() ? m_runtime.pid() : 0);
    setText(m_panel.totalMemory, QString::number(figures.totalMb));
    setText(m_panel.freeMemory, QString::number(figures.freeMb));
    setText(m_panel.cpu, QString::number(figures.cpu));
    // For example, 8000 M total and 2000 M free: a share of 0.75 rounds half up to 8 tenths,
    // giving a caption of 80 % and a bar of 8 × 200 / 10 = 160 px.
    const int tenths = hostload::memoryShareTenths(figures.totalMb, figures.freeMb);
    setText(m_panel.memoryCaption, QStringLiteral("主机内存百分比 （%1%）").arg(tenths * 10));
    setText(m_panel.cpuCaption, QStringLiteral("主机CPU百分比 （%1%）").arg(figures.cpu));
    setBarWidth(m_panel.memoryBar, tenths * statuspanel::BarWidth / 10);
    // A failed sample (-1) shows an empty bar.
    setBarWidth(m_panel.cpuBar, figures.cpu * 2);
    showServerProcess(figures.process);
}

void StatusPanelFeature::showServerProcess(const std::optional<HostMonitor::ProcessFigures>& figures)
{
    if (!figures) {
        setText(m_panel.serverCpu, QStringLiteral("0"));
        setText(m_panel.serverMemory, QStringLiteral("0"));
    } else {
        setText(m_panel.serverCpu,
                QStringLiteral("%1.%2").arg(figures->cpuPermille / 10).arg(figures->cpuPermille % 10));
        // kB to M, rounded to the nearest: 1535 kB gives 1 and 1536 kB gives 2.
        setText(m_panel.serverMemory, QString::number((figures->residentKb + 512) / 1024));
    }
    // Skips the copy and repaint while both are empty, yet passes an emptied history once so that
    // the graph clears.
    if (m_panel.serverGraph->pointCount() != 0 || !m_monitor.history().empty())
        m_panel.serverGraph->setHistory(m_monitor.history());
}

void StatusPanelFeature::showAddress()
{
    setText(m_panel.address,
            hostload::connectionAddress(serverprops::readServerProperty(QStringLiteral("server-port"))));
}

void StatusPanelFeature::keepWindowWidth()
{
    // A window manager (or XResizeWindow) can resize even a fixed-size window. setFixedWidth alone
    // does nothing then: the fixed width is already 1050, so Qt sees no change to apply.
    if (m_window.width() != MainWindow::Width) {
        m_window.setFixedWidth(MainWindow::Width);
        m_window.resize(MainWindow::Width, m_window.height());
    }
}
