/*
 * Paints the folder and file list icons by hand onto transparent pixmaps; each function builds its
 * icon once, in a function-local static, and returns that same icon on every later call.
 */
#include "files/gui/ListIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace listicons {
namespace {

constexpr int Size = 20;

QPixmap canvas()
{
    // The pixmap has twice the pixels per side at device pixel ratio 2, so drawing uses 20 by 20
    // logical coordinates and stays sharp on high-density screens.
    QPixmap pixmap(Size * 2, Size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon folder()
{
    static const QIcon icon = [] {
        QPixmap pixmap = canvas();
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(230, 160, 30), 1));
        p.setBrush(QColor(255, 202, 40));
        QPainterPath tab;
        // The tab is drawn first so the body, painted over it from y 6, hides its lower half.
        tab.addRoundedRect(QRectF(2, 4, 7, 4), 1, 1);
        p.drawPath(tab);
        p.drawRoundedRect(QRectF(2, 6, 16, 10), 1.5, 1.5);
        return QIcon(pixmap);
    }();
    return icon;
}

QIcon file()
{
    static const QIcon icon = [] {
        QPixmap pixmap = canvas();
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(120, 144, 156), 1));
        p.setBrush(Qt::white);
        QPainterPath sheet;
        sheet.moveTo(4.5, 2.5);
        sheet.lineTo(12, 2.5);
        sheet.lineTo(15.5, 6);
        sheet.lineTo(15.5, 17.5);
        sheet.lineTo(4.5, 17.5);
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.drawLine(QPointF(7, 9), QPointF(13, 9));
        p.drawLine(QPointF(7, 12), QPointF(13, 12));
        p.drawLine(QPointF(7, 15), QPointF(11, 15));
        return QIcon(pixmap);
    }();
    return icon;
}

} // namespace listicons
