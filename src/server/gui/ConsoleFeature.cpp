/*
 * Wires the console page into the main window: builds its controls, hands them with the home
 * page's uptime and crash counters to a ConsolePresenter, and forwards that presenter's
 * stoppedTick.
 */
#include "server/gui/ConsoleFeature.h"

#include "server/gui/ConsolePresenter.h"
#include "ui/MainWindow.h"

ConsoleFeature::ConsoleFeature(const FeatureContext& context)
    : m_page(consolepage::build(context.window.page(Page::Console)))
{
    const ConsolePresenter::Counters counters{context.home.uptimeHours, context.home.uptimeMinutes,
                                              context.home.crashRestarts};
    m_presenter = new ConsolePresenter(m_page, counters, context.runtime, this);
    connect(m_presenter, &ConsolePresenter::stoppedTick, this, &ConsoleFeature::stoppedTick);
}

void ConsoleFeature::load()
{
    // Nothing ticks before this: the presenter's status timer only starts here.
    m_presenter->start();
}
