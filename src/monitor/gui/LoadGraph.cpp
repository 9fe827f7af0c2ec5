/*
 * Draws the server process history as two polylines over a quarter grid, with the newest point at
 * the right edge. CPU permille is plotted against the full height and resident memory against the
 * largest value in the history. setHistory copies the deque and schedules a repaint.
 */
#include "monitor/gui/LoadGraph.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor CpuColour(0, 127, 255);
const QColor MemoryColour(51, 210, 139);
const QColor GridColour(236, 236, 236);

} // namespace

LoadGraph::LoadGraph(QWidget* parent) : QWidget(parent) {}

void LoadGraph::setHistory(const std::deque<HostMonitor::ProcessFigures>& history)
{
    m_history = history;
    update();
}

void LoadGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Inset by half a pixel so that one-pixel lines fall on pixel centres; a 136 × 44 widget gives
    // a 135 × 43 area.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(GridColour);
    painter.drawRect(area);
    for (int i = 1; i < 4; ++i) {
        const qreal y = area.top() + area.height() * i / 4;
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    if (m_history.size() < 2)
        return;

    // Starts at 1 so that an all-zero history does not divide by zero.
    qint64 peakKb = 1;
    for (const HostMonitor::ProcessFigures& point : m_history)
        peakKb = std::max(peakKb, point.residentKb);
    // The spacing is fixed by the full history length, so 180 points fill the width and a shorter
    // history grows in from the right.
    const qreal step = area.width() / (HostMonitor::HistoryLength - 1);
    const qreal left = area.right() - step * qreal(m_history.size() - 1);
    QPainterPath cpu;
    QPainterPath memory;
    for (size_t i = 0; i < m_history.size(); ++i) {
        const qreal x = left + step * qreal(i);
        const qreal cpuY = area.bottom() - area.height() * m_history[i].cpuPermille / 1000.0;
        // The peak sits a little below the top, so the line stays readable.
        const qreal memoryY =
            area.bottom() - area.height() * 0.9 * qreal(m_history[i].residentKb) / qreal(peakKb);
        if (i == 0) {
            cpu.moveTo(x, cpuY);
            memory.moveTo(x, memoryY);
        } else {
            cpu.lineTo(x, cpuY);
            memory.lineTo(x, memoryY);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(MemoryColour, 1.5));
    painter.drawPath(memory);
    painter.setPen(QPen(CpuColour, 1.5));
    painter.drawPath(cpu);
}
