/*
 * Owns one InventoryController for the plugin page and one for the mod page, and feeds the home
 * page's counters from their row counts. The housekeeping phases drive the rest: one phase copies
 * each list's row count to its label, and the other attaches each list's drop target, which does
 * nothing once the target is attached.
 */
#include "extensions/gui/ExtensionsFeature.h"

#include "extensions/gui/InventoryController.h"
#include "ui/MainWindow.h"

#include <QLabel>

namespace {

void showCount(QLabel* label, int rows)
{
    // Skips setText when the count is unchanged, because the housekeeping beat calls this again
    // and again.
    const QString text = QString::number(rows);
    if (label->text() != text)
        label->setText(text);
}

} // namespace

ExtensionsFeature::ExtensionsFeature(const FeatureContext& context) : m_home(context.home)
{
    const inventorypage::Wording& plugins = inventorypage::pluginWording();
    const inventorypage::Wording& mods = inventorypage::modWording();
    m_plugins = new InventoryController(context.window.page(plugins.page), plugins, context.runtime, this);
    m_mods = new InventoryController(context.window.page(mods.page), mods, context.runtime, this);
}

void ExtensionsFeature::load()
{
    refreshModList();
    refreshPluginList();
}

void ExtensionsFeature::refreshPluginList()
{
    m_plugins->refresh();
}

void ExtensionsFeature::refreshModList()
{
    m_mods->refresh();
}

void ExtensionsFeature::housekeepingStep(HousekeepingPhase phase)
{
    if (phase == HousekeepingPhase::InventoryCounters) {
        showCount(m_home.pluginCount, m_plugins->rowCount());
        showCount(m_home.modCount, m_mods->rowCount());
    } else if (phase == HousekeepingPhase::DropTargets) {
        m_plugins->attachDropTarget();
        m_mods->attachDropTarget();
    }
}
