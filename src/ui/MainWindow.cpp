/*
 * Builds the launcher's fixed-size borderless main window from plain widgets: a page container
 * with hidden tabs holding one page per Page value, a bar container with hidden tabs holding one
 * white bar per first-level section, a title bar with minimise and close buttons, and a left
 * navigation strip. The constructor runs the builders in a set order. The builders only create and
 * place controls; they keep the ones other code drives in m_navigation, m_title and
 * m_downloadCounter, which the header's accessors hand out. Switching pages and bars is left to
 * whoever drives the two tab widgets.
 */
#include "ui/MainWindow.h"

#include "ui/NavigationTable.h"
#include "ui/ThemePictures.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/ScrollBarStyle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

namespace {
// Resting text colour of the first-level buttons.
const QColor NavText(47, 47, 47);
// Shared by the window's own paint and every content page's palette, so the page area and the
// window background match.
const QColor ContentBackground(243, 245, 248);
} // namespace

// Qt::Window with FramelessWindowHint gives a top-level window with no system frame. Dragging
// comes from the picture boxes with setDragsWindow(true), and minimising and closing come from the
// title bar buttons.
MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Window)
{
    // The message boxes look for a visible top-level widget with this object name to centre
    // themselves over.
    setObjectName(QStringLiteral("启动窗口"));
    setWindowTitle(QStringLiteral("Velk Manager 管理系统"));
    setFixedSize(Width, Height);
    QFont base(QStringLiteral("微软雅黑"));
    // The fallback families let CJK text render where the first family is not installed.
    base.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")});
    base.setPointSize(9);
    setFont(base);
    ScrollBarStyle::install();

    // Later siblings stack above earlier ones. The section bars therefore cover the title bar
    // picture, but they stop 100 px short of the right edge so the minimise and close buttons stay
    // uncovered. The page marker, created after the bars, draws over them.
    buildContentPages();
    buildTitleBar();
    buildSectionBars();
    buildNavigationBar();
}

QWidget* MainWindow::page(Page page) const
{
    // QTabWidget::widget returns nullptr for an index outside the container.
    return m_content->widget(pageIndex(page));
}

void MainWindow::buildTitleBar()
{
    // Starts right of the 206 px navigation strip and is 65 px tall, which is where the content
    // container begins.
    PictureBox* bar =
        controls::picture(this, QStringLiteral("图片框2"), QRect(206, 0, Width - 206, 65), Qt::white);
    bar->setDragsWindow(true);

    // The buttons are placed from the right edge. With Width 1050, minimise sits at x 966 and
    // close at x 1006, each 34 px wide.
    FlatButton* minimise = controls::button(this, QStringLiteral("超级按钮11"), QStringLiteral("—"),
                                            QRect(Width - 84, 16, 34, 30));
    minimise->setToolTip(QStringLiteral("最小化"));
    connect(minimise, &FlatButton::clicked, this, &QWidget::showMinimized);

    FlatButton* close = controls::button(this, QStringLiteral("超级按钮2"), QStringLiteral("×"),
                                         QRect(Width - 44, 16, 34, 30));
    QFont closeFont = close->font();
    closeFont.setPointSize(14);
    close->setFont(closeFont);
    close->setToolTip(QStringLiteral("关闭"));
    // This button only emits closeClicked and does not close the window; closeEvent covers every
    // other way of closing.
    connect(close, &FlatButton::clicked, this, &MainWindow::closeClicked);
}

void MainWindow::buildSectionBars()
{
    m_sections = new QTabWidget(this);
    m_sections->setObjectName(QStringLiteral("选择夹2"));
    // With the tab bar hidden, bars change only through setCurrentIndex.
    m_sections->tabBar()->hide();
    m_sections->setDocumentMode(true);
    m_sections->setGeometry(206, 0, Width - 206 - 100, 62);
    const QStringList names = {QStringLiteral("主页信息"), QStringLiteral("开服管理"),
                               QStringLiteral("文件管理"), QStringLiteral("资源下载")};
    for (int section = 0; section < names.size(); ++section) {
        PictureBox* bar = new PictureBox;
        bar->setBackgroundColor(Qt::white);
        bar->setDragsWindow(true);
        int index = 0;
        for (const nav::PageRow& row : nav::pages()) {
            // Only rows whose section string parses to this bar's number (section + 1) and whose
            // markerLeft is not negative get a button. markerLeft is in window coordinates, so 206
            // is subtracted for the bar; for example, 222 becomes x 16.
            if (row.section.toInt() != section + 1 || row.markerLeft < 0)
                continue;
            m_navigation.pageButtons.insert(row.page,
                                            controls::button(bar, row.buttonName, row.buttonText,
                                                             QRect(row.markerLeft - 206, 12, 90, 38)));
            ++index;
        }
        // Bar 3 is the fourth, 资源下载. Its counter sits at window x 706, which is bar x 500.
        if (section == 3)
            m_downloadCounter = controls::label(bar, QStringLiteral("标签50"), QStringLiteral("（0/5）"),
                                                QRect(700 - 206 + 6, 20, 60, 22));
        m_sections->addTab(bar, names[section]);
    }

    // The second-level marker sits under the selected second-level button.
    m_navigation.pageMarker =
        controls::picture(this, QStringLiteral("图片框61"), QRect(222, 56, 90, 3), Qt::black);
    // It stays hidden until a page other than home is opened.
    m_navigation.pageMarker->hide();
}

void MainWindow::buildNavigationBar()
{
    PictureBox* nav =
        controls::picture(this, QStringLiteral("图片框3"), QRect(0, 0, 206, Height), QColor(250, 251, 252));
    nav->setDragsWindow(true);
    // Lowered beneath every other window child, so the title and location labels placed over it
    // stay visible.
    nav->lower();

    m_title = controls::label(this, QStringLiteral("标签1"), QStringLiteral("Velk开服器 4.6"),
                              QRect(18, 16, 180, 34));
    QFont titleFont = m_title->font();
    titleFont.setPointSize(13);
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    // The buttons and the first-level marker share one area so the marker's top matches the table.
    QWidget* area = new QWidget(nav);
    area->setObjectName(QStringLiteral("导航按钮区"));
    area->setGeometry(0, 86, 206, 290);
    for (const nav::SectionRow& row : nav::sections()) {
        FlatButton* button =
            controls::button(area, row.buttonName, row.text, QRect(16, row.markerTop, 174, 50));
        QFont f = button->font();
        f.setPointSize(10);
        button->setFont(f);
        button->setTextColor(NavText);
        m_navigation.sectionButtons.append(button);
    }
    m_navigation.sectionMarker =
        controls::picture(area, QStringLiteral("图片框4"), QRect(0, 10, 4, 50), Qt::black);

    m_navigation.location = controls::label(
        this, QStringLiteral("目前位置"), QStringLiteral("目前位置 * [ 主页信息 ]"), QRect(0, 546, 206, 24));
    m_navigation.location->setAlignment(Qt::AlignCenter);
}

void MainWindow::buildContentPages()
{
    m_content = new QTabWidget(this);
    m_content->setObjectName(QStringLiteral("选择夹1"));
    m_content->tabBar()->hide();
    m_content->setDocumentMode(true);
    m_content->setGeometry(206, 65, Width - 206, Height - 65);
    // The tab at index i is built for static_cast<Page>(i), so tab order follows the Page values
    // from 0 to PageCount - 1.
    for (int i = 0; i < PageCount; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("页面%1").arg(i));
        // Without autoFillBackground the palette's Window colour would not be painted.
        page->setAutoFillBackground(true);
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, ContentBackground);
        page->setPalette(palette);
        m_content->addTab(page, nav::tabTitle(static_cast<Page>(i)));
    }
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ContentBackground);
    painter.setPen(QColor(230, 232, 236));
    // The -1 adjustment keeps the right and bottom sides of the 1 px border inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The signal goes out before the close is accepted, so listeners still see an open window.
    emit closing();
    event->accept();
}
