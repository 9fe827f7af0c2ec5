#pragma once

#include <QString>

class FlatButton;
class LoadGraph;
class PictureBox;
class QLabel;
class QTabWidget;
class QWidget;

// The home page's host frame 外形框26: the host's memory and CPU load as numbers (page 0 of 选择夹5)
// or as bars (page 1), the mode button 信息模式, and beside them the server process's own CPU share
// and memory with a graph of its last minutes. Also the console page's address label.
namespace statuspanel {

namespace names {
inline const QString HostFrame = QStringLiteral("外形框26");
inline const QString Mode = QStringLiteral("信息模式");
inline const QString Pages = QStringLiteral("选择夹5");
inline const QString TotalMemory = QStringLiteral("最大内存1");
inline const QString FreeMemory = QStringLiteral("剩余内存1");
inline const QString Cpu = QStringLiteral("CPU使用率");
inline const QString MemoryCaption = QStringLiteral("标签65");
inline const QString CpuCaption = QStringLiteral("标签66");
inline const QString MemoryTrough = QStringLiteral("图片框60");
inline const QString CpuTrough = QStringLiteral("图片框63");
inline const QString MemoryBar = QStringLiteral("图片框64");
inline const QString CpuBar = QStringLiteral("图片框65");
inline const QString ServerCpu = QStringLiteral("服务器CPU使用率");
inline const QString ServerMemory = QStringLiteral("服务器内存占用");
inline const QString ServerGraph = QStringLiteral("服务器负载曲线");
inline const QString Address = QStringLiteral("服务器连接地址");
} // namespace names

inline const QString NumbersMode = QStringLiteral("数据化模式");
inline const QString PercentMode = QStringLiteral("百分比模式");
// The bars' full width in pixels.
inline constexpr int BarWidth = 200;

struct Controls {
    FlatButton* mode = nullptr;
    QTabWidget* pages = nullptr;
    QLabel* totalMemory = nullptr;
    QLabel* freeMemory = nullptr;
    QLabel* cpu = nullptr;
    QLabel* memoryCaption = nullptr;
    QLabel* cpuCaption = nullptr;
    PictureBox* memoryBar = nullptr;
    PictureBox* cpuBar = nullptr;
    QLabel* serverCpu = nullptr;
    QLabel* serverMemory = nullptr;
    LoadGraph* serverGraph = nullptr;
    QLabel* address = nullptr;
};

// Fills the host frame of the home page and finds (or, on a console page without one, adds) the
// address label of the console page.
Controls build(QWidget* hostFrame, QWidget* consolePage);

// Shows the figures as percentages or as numbers; the tag of 信息模式 names the mode shown.
void showInfoMode(const Controls& controls, bool percent);

} // namespace statuspanel
