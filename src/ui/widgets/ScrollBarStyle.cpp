/*
 * Wraps the platform style and paints scroll bars itself: a pale groove, a rounded grey handle
 * that darkens on hover and press, and grey arrows. Every other control goes to the wrapped style.
 * install has to run before widgets pick up the style.
 */
#include "ui/widgets/ScrollBarStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

namespace {
const QColor Groove(244, 244, 244);
const QColor Handle(190, 190, 190);
const QColor HandleHovered(160, 160, 160);
const QColor HandlePressed(128, 128, 128);
} // namespace

void ScrollBarStyle::install()
{
    // The qobject_cast makes repeated calls do nothing. The proxy wraps a new style made from the
    // current style's name, and the application takes ownership of it.
    if (!qobject_cast<ScrollBarStyle*>(QApplication::style()))
        QApplication::setStyle(new ScrollBarStyle(QApplication::style()->name()));
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Scroll bars whose option is not a slider option also go to the wrapped style.
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // save and restore keep the render hint, pen and brush from leaking into later painting.
    painter->save();
    painter->fillRect(bar->rect, Groove);

    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect handle = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    // If minimum equals maximum there is nothing to scroll, so only the groove shows.
    if (handle.isValid() && bar->maximum > bar->minimum) {
        QColor colour = Handle;
        if (bar->activeSubControls & SC_ScrollBarSlider)
            colour = (bar->state & State_Sunken) ? HandlePressed : HandleHovered;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        // The inset is 3 pixels across the bar and 1 along it: a 16-wide vertical handle becomes
        // 10 wide, with radius 5 for round ends.
        const QRectF inset = QRectF(handle).adjusted(horizontal ? 1 : 3, horizontal ? 3 : 1,
                                                     horizontal ? -1 : -3, horizontal ? -3 : -1);
        const qreal radius = (horizontal ? inset.height() : inset.width()) / 2;
        painter->drawRoundedRect(inset, radius, radius);
    }

    const struct {
        SubControl part;
        PrimitiveElement arrow;
    } arrows[] = {
        {SC_ScrollBarSubLine, horizontal ? PE_IndicatorArrowLeft : PE_IndicatorArrowUp},
        {SC_ScrollBarAddLine, horizontal ? PE_IndicatorArrowRight : PE_IndicatorArrowDown},
    };
    for (const auto& a : arrows) {
        const QRect area = subControlRect(control, bar, a.part, widget);
        // Styles without arrow buttons give empty rectangles, which are skipped.
        if (area.isEmpty())
            continue;
        QStyleOption arrow = *bar;
        arrow.rect = area.adjusted(3, 3, -3, -3);
        // Both palette roles are set, so the arrow takes the grey whichever role the style paints
        // it with.
        arrow.palette.setColor(QPalette::ButtonText, HandlePressed);
        arrow.palette.setColor(QPalette::WindowText, HandlePressed);
        drawPrimitive(a.arrow, &arrow, painter, widget);
    }
    painter->restore();
}
