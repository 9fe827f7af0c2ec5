#pragma once

#include "config/gui/PropertiesPage.h"
#include "ui/Feature.h"

class QTimer;
class ServerIconController;

// The "主要配置" page (page 6): server.properties through ten toggles and four fields, written to the
// file on every change, "刷新" to read the file again, the port a launch moved the server to, and the
// server icon.
class ConfigFeature : public Feature {
    Q_OBJECT

public:
    explicit ConfigFeature(const FeatureContext& context);

    // Start-up: the page shows the file.
    void load() override;
    void housekeepingStep(HousekeepingPhase phase) override;
    // A MOTD still waiting for its write is written before the launcher ends.
    void shutdownStep() override;

    // Fills the fourteen controls from server.properties.
    void loadPropertiesPage();
    ServerIconController* icon() const { return m_icon; }
    const propertiespage::Controls& controls() const { return m_controls; }

private:
    void writeMotd();

    propertiespage::Controls m_controls;
    ServerIconController* m_icon = nullptr;
    QTimer* m_motdDelay = nullptr;
};
