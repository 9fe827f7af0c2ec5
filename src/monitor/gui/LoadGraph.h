#pragma once

#include "monitor/HostMonitor.h"

#include <QWidget>

#include <deque>

// A small graph of the server process's last minutes: its CPU share (0 to 100 %) and its resident
// memory (scaled to the largest value shown), one point a second, newest at the right.
class LoadGraph : public QWidget {
    Q_OBJECT

public:
    explicit LoadGraph(QWidget* parent = nullptr);

    void setHistory(const std::deque<HostMonitor::ProcessFigures>& history);
    qsizetype pointCount() const { return qsizetype(m_history.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::deque<HostMonitor::ProcessFigures> m_history;
};
