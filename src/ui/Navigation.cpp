/*
 * Drives the window's navigation in response to the button clicks wired in the constructor.
 * openSection selects a section's bar, moves the first-level marker, recolours the first-level
 * buttons and then shows the section's first page. openPage moves the second-level marker, colours
 * the second-level buttons, runs the page's action and shows the page. showPage switches the
 * content container only on a real change, sets the location caption and, if the easing switch is
 * checked, calls slideIn. slideIn offsets the controls, and a timer pulls them back with easeStep.
 */
#include "ui/Navigation.h"

#include "ui/MainWindow.h"
#include "ui/NavigationTable.h"
#include "ui/Theme.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include <cmath>

namespace {
const QColor NavText(47, 47, 47);

// Moves 20% of the remaining distance, then truncates. For example, x 1050 towards 206 gives 1050
// - 168.8 = 881.2, which becomes 881. From above a positive target, truncation also moves towards
// the target, so the distance shrinks by at least a fifth each step.
int easeStep(int x, int target)
{
    return static_cast<int>(std::trunc(x - 0.2 * (x - target)));
}
} // namespace

// The window is the parent, so this object dies with it. Section buttons must line up index by
// index with nav::sections().
Navigation::Navigation(MainWindow* window) : QObject(window), m_window(window)
{
    m_slideTimer = new QTimer(this);
    m_slideTimer->setInterval(SlideStepMs);
    connect(m_slideTimer, &QTimer::timeout, this, &Navigation::slideStep);
    const MainWindow::NavigationControls& c = window->navigationControls();
    for (qsizetype i = 0; i < nav::sections().size(); ++i) {
        const QString number = nav::sections()[i].number;
        connect(c.sectionButtons[i], &FlatButton::clicked, this, [this, number] { openSection(number); });
    }
    for (auto it = c.pageButtons.cbegin(); it != c.pageButtons.cend(); ++it) {
        const Page page = it.key();
        connect(it.value(), &FlatButton::clicked, this, [this, page] { openPage(page); });
    }
}

void Navigation::setEasingSwitch(FlatButton* easing)
{
    m_easing = easing;
}

// The chosen button takes the theme's main colour. When the themed icon is null it keeps its
// current picture, while the others go back to the plain icon.
void Navigation::colourFirstLevel(const QString& number)
{
    const theme::ThemeState& state = theme::current(m_window);
    const QList<FlatButton*>& buttons = m_window->navigationControls().sectionButtons;
    for (qsizetype i = 0; i < nav::sections().size(); ++i) {
        const nav::SectionRow& row = nav::sections()[i];
        FlatButton* button = buttons[i];
        const int section = row.number.toInt();
        if (row.number == number) {
            button->setTextColor(state.main);
            const QPixmap icon = theme::sectionIcon(section, state.name);
            if (!icon.isNull())
                button->setPicture(icon);
        } else {
            button->setTextColor(NavText);
            button->setPicture(theme::plainSectionIcon(section));
        }
    }
}

void Navigation::openSection(const QString& number)
{
    const nav::SectionRow* section = nullptr;
    // The last row with this number wins; an unknown number changes nothing.
    for (const nav::SectionRow& row : nav::sections())
        if (row.number == number)
            section = &row;
    if (!section)
        return;
    m_currentSection = number;
    m_window->sectionBars()->setCurrentIndex(section->barPage);
    const MainWindow::NavigationControls& c = m_window->navigationControls();
    c.sectionMarker->move(0, section->markerTop);
    colourFirstLevel(number);

    // Section "1" has no second-level page, so the page marker hides and home enters vertically.
    if (number == QLatin1String("1")) {
        c.pageMarker->hide();
        showPage(Page::Home, true);
        return;
    }
    openPage(section->firstPage);
}

void Navigation::openPage(Page page)
{
    const nav::PageRow* row = nav::pageRow(page);
    if (!row)
        return;
    // Home goes back through openSection("1"), which calls showPage rather than openPage, so there
    // is no loop.
    if (page == Page::Home) {
        openSection(QStringLiteral("1"));
        return;
    }
    const MainWindow::NavigationControls& c = m_window->navigationControls();
    QWidget* marker = c.pageMarker;
    // markerLeft is used in window coordinates here, because the marker is a window child.
    marker->move(row->markerLeft, marker->y());
    marker->show();
    marker->raise();

    const QColor main = theme::current(m_window).main;
    for (auto it = c.pageButtons.cbegin(); it != c.pageButtons.cend(); ++it)
        it.value()->setTextColor(it.key() == page ? main : NavText);
    // The action runs on every click; showPage then returns early if the page is already shown.
    if (const auto action = m_pageActions.value(page))
        action();
    showPage(page, false);
}

void Navigation::showPage(Page page, bool vertical)
{
    QTabWidget* content = m_window->contentPages();
    // If the page is already current, there is no caption update and no slide.
    if (content->currentIndex() == pageIndex(page))
        return;
    content->setCurrentIndex(pageIndex(page));
    if (const nav::PageRow* row = nav::pageRow(page))
        m_window->navigationControls().location->setText(row->caption);
    // A missing switch (a null QPointer) or an unchecked one means no slide.
    if (m_easing && m_easing->isChecked())
        slideIn(vertical, page);
}

// Sets the home state directly, without showPage, so neither the caption nor the animation is
// touched.
void Navigation::showHomeState()
{
    m_currentSection = QStringLiteral("1");
    m_window->sectionBars()->setCurrentIndex(0);
    m_window->contentPages()->setCurrentIndex(pageIndex(Page::Home));
    m_window->navigationControls().sectionMarker->move(0, 10);
    m_window->navigationControls().pageMarker->hide();
    colourFirstLevel(m_currentSection);
}

void Navigation::slideIn(bool vertical, Page page)
{
    QWidget* content = m_window->contentPages();
    QWidget* location = m_window->navigationControls().location;
    QWidget* searchFrame = m_slidingFrames.value(page);

    const int width = m_window->width();
    const int height = m_window->height();
    // Content starts just off-window, below it or to its right. slideStep then pulls it back to y
    // 65 or x 206, the location label to 546 and the frame to 506.
    if (vertical)
        content->move(content->x(), height);
    else
        content->move(width, content->y());
    location->move(location->x(), height);
    if (searchFrame)
        searchFrame->move(searchFrame->x(), height);

    // One position per timer tick, so the window keeps handling input and painting in between; a
    // new slide replaces one still under way, starting from where the new page enters.
    m_slide = {vertical, 0, searchFrame};
    m_slideTimer->start();
}

void Navigation::slideStep()
{
    QWidget* content = m_window->contentPages();
    QWidget* location = m_window->navigationControls().location;
    if (m_slide.vertical)
        content->move(content->x(), easeStep(content->y(), 65));
    else
        content->move(easeStep(content->x(), 206), content->y());
    location->move(location->x(), easeStep(location->y(), 546));
    if (m_slide.searchFrame)
        m_slide.searchFrame->move(m_slide.searchFrame->x(), easeStep(m_slide.searchFrame->y(), 506));
    // At a 6 ms interval the 22 steps take about 132 ms. Positions are not snapped, so they can
    // end short of the target.
    if (++m_slide.step >= SlideSteps)
        m_slideTimer->stop();
}

bool Navigation::isSliding() const
{
    return m_slideTimer->isActive();
}
