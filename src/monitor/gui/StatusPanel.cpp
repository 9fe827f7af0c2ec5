/*
 * Creates the host frame's widgets at fixed positions: a page stack without visible tabs holding a
 * numbers page and a bars page, the mode button, and the server column with its graph. build then
 * looks each widget up again by the object names in names, so the name given when building and the
 * name looked up must match. The returned Controls are what StatusPanelFeature updates.
 * showInfoMode switches the page and the button's tag and text together.
 */
#include "monitor/gui/StatusPanel.h"

#include "monitor/gui/LoadGraph.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace statuspanel {
namespace {

const QColor TroughColour(236, 236, 236);
const QColor BarColour(76, 184, 255);
const QColor ServerCpuColour(0, 127, 255);
const QColor ServerMemoryColour(51, 210, 139);

// Three rows 34 px apart starting at y 6 (6, 40, 74), each holding a caption, a right-aligned
// value starting at 0, and its unit; the caption and unit labels get object names built from the
// caption.
void buildNumbersPage(QWidget* page)
{
    const QStringList captions = {QStringLiteral("最大内存"), QStringLiteral("剩余内存"),
                                  QStringLiteral("CPU占用")};
    const QStringList values = {names::TotalMemory, names::FreeMemory, names::Cpu};
    const QStringList units = {QStringLiteral("M"), QStringLiteral("M"), QStringLiteral("%")};
    for (int i = 0; i < 3; ++i) {
        const int y = 6 + i * 34;
        controls::label(page, QStringLiteral("标签主机") + captions[i], captions[i], QRect(8, y, 70, 26));
        controls::label(page, values[i], QStringLiteral("0"), QRect(80, y, 90, 26))
            ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        controls::label(page, QStringLiteral("标签单位") + captions[i], units[i], QRect(176, y, 24, 26));
    }
}

// A caption, a trough with its bar, and the scale 0 … 100 below.
void buildBar(QWidget* page, int top, const QString& captionName, const QString& caption,
              const QString& troughName, const QString& barName)
{
    controls::label(page, captionName, caption, QRect(8, top, 220, 20));
    PictureBox* trough = controls::picture(page, troughName, QRect(8, top + 22, BarWidth, 10), TroughColour);
    // The bar is a child of the trough and starts at width 0; its width is later set to a share of
    // BarWidth.
    controls::picture(trough, barName, QRect(0, 0, 0, 10), BarColour);
    QLabel* low = controls::label(page, troughName + QStringLiteral("刻度0"), QStringLiteral("0"),
                                  QRect(8, top + 33, 40, 16));
    // Right-aligned in a 40 px box that ends at the trough's right end: 8 + 200 − 40 = 168.
    QLabel* high = controls::label(page, troughName + QStringLiteral("刻度100"), QStringLiteral("100"),
                                   QRect(8 + BarWidth - 40, top + 33, 40, 16));
    high->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* scale : {low, high}) {
        QFont f = scale->font();
        f.setPointSize(7);
        scale->setFont(f);
    }
}

// Two rows at y 66 and 92 to the right of the pages (x 250), with the graph below them at y 122.
void buildServerColumn(QWidget* frame)
{
    controls::label(frame, QStringLiteral("标签服务器进程"), QStringLiteral("服务器进程"),
                    QRect(250, 40, 136, 24));
    const QStringList captions = {QStringLiteral("进程CPU"), QStringLiteral("进程内存")};
    const QStringList values = {names::ServerCpu, names::ServerMemory};
    const QStringList units = {QStringLiteral("%"), QStringLiteral("M")};
    const QColor colours[] = {ServerCpuColour, ServerMemoryColour};
    for (int i = 0; i < 2; ++i) {
        const int y = 66 + i * 26;
        // The captions carry the colours of their lines in the graph below.
        QLabel* caption =
            controls::label(frame, QStringLiteral("标签") + captions[i], captions[i], QRect(250, y, 64, 24));
        controls::setTextColor(caption, colours[i]);
        controls::label(frame, values[i], QStringLiteral("0"), QRect(314, y, 52, 24))
            ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        controls::label(frame, QStringLiteral("标签单位") + captions[i], units[i], QRect(370, y, 20, 24));
    }
    // Parented to the frame; the object name set next lets build find it again.
    auto* graph = new LoadGraph(frame);
    graph->setObjectName(names::ServerGraph);
    graph->setGeometry(250, 122, 136, 44);
    graph->setToolTip(QStringLiteral("服务器进程最近三分钟的CPU与内存"));
}

} // namespace

Controls build(QWidget* hostFrame, QWidget* consolePage)
{
    FlatButton* mode =
        controls::button(hostFrame, names::Mode, QStringLiteral("切换百分比模式"), QRect(270, 10, 116, 24));
    // The tag starts as NumbersMode to match page 0, which is current because it is the first tab
    // added.
    controls::setTag(mode, NumbersMode);

    auto* pages = new QTabWidget(hostFrame);
    pages->setObjectName(names::Pages);
    // With the tab bar hidden, the pages change only through setCurrentIndex in showInfoMode.
    pages->tabBar()->hide();
    pages->setDocumentMode(true);
    pages->setGeometry(8, 40, 232, 124);
    auto* numbers = new QWidget;
    pages->addTab(numbers, NumbersMode);
    buildNumbersPage(numbers);
    auto* percent = new QWidget;
    pages->addTab(percent, PercentMode);
    buildBar(percent, 0, names::MemoryCaption, QStringLiteral("主机内存百分比"), names::MemoryTrough,
             names::MemoryBar);
    // The CPU bar sits 56 px below the memory bar: caption of 20, trough of 10 at +22, scale of 16
    // at +33.
    buildBar(percent, 56, names::CpuCaption, QStringLiteral("主机CPU百分比"), names::CpuTrough,
             names::CpuBar);

    buildServerColumn(hostFrame);

    Controls c;
    c.mode = mode;
    c.pages = pages;
    // Each lookup uses the object name given while building, so renaming only one side means the
    // widget is no longer found.
    c.totalMemory = controls::require<QLabel>(hostFrame, names::TotalMemory);
    c.freeMemory = controls::require<QLabel>(hostFrame, names::FreeMemory);
    c.cpu = controls::require<QLabel>(hostFrame, names::Cpu);
    c.memoryCaption = controls::require<QLabel>(hostFrame, names::MemoryCaption);
    c.cpuCaption = controls::require<QLabel>(hostFrame, names::CpuCaption);
    c.memoryBar = controls::require<PictureBox>(hostFrame, names::MemoryBar);
    c.cpuBar = controls::require<PictureBox>(hostFrame, names::CpuBar);
    c.serverCpu = controls::require<QLabel>(hostFrame, names::ServerCpu);
    c.serverMemory = controls::require<QLabel>(hostFrame, names::ServerMemory);
    c.serverGraph = controls::require<LoadGraph>(hostFrame, names::ServerGraph);
    // Starts with a default address text until the ServerPort step sets it.
    c.address =
        controls::label(consolePage, names::Address, QStringLiteral("本地连接服务器地址 127.0.0.1:25565"),
                        QRect(440, 12, 250, 24));
    c.address->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

void showInfoMode(const Controls& controls, bool percent)
{
    // Page 1 holds the bars and page 0 the numbers; the button text names the mode that a click
    // would switch to.
    if (percent) {
        controls::setTag(controls.mode, PercentMode);
        controls.mode->setText(QStringLiteral("切换数据化模式"));
        controls.pages->setCurrentIndex(1);
    } else {
        controls::setTag(controls.mode, NumbersMode);
        controls.pages->setCurrentIndex(0);
        controls.mode->setText(QStringLiteral("切换百分比模式"));
    }
}

} // namespace statuspanel
