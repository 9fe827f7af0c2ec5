#pragma once

#include "ui/Feature.h"

class InventoryController;

// The plugin page (page 4) and the mod page (page 5), and the home page's counters 插件统计 and
// 模组统计, which follow the number of rows of each list.
class ExtensionsFeature : public Feature {
    Q_OBJECT

public:
    explicit ExtensionsFeature(const FeatureContext& context);

    // Start-up: the mod list, then the plugin list.
    void load() override;
    void housekeepingStep(HousekeepingPhase phase) override;

    void refreshPluginList();
    void refreshModList();
    InventoryController* plugins() const { return m_plugins; }
    InventoryController* mods() const { return m_mods; }

private:
    homepage::Controls m_home;
    InventoryController* m_plugins = nullptr;
    InventoryController* m_mods = nullptr;
};
