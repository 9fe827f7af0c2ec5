/*
 * Builds the borderless Java chooser: a white draggable background, a blue top stripe, a title, a
 * close button, a hint naming what the core needs, and a list with one row per runtime, the first
 * row current. Activating a row and clicking the use button both go to chooseSelected, which emits
 * the chosen runtime's program and closes the window.
 */
#include "server/gui/JavaChooserWindow.h"

#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QLabel>
#include <QListWidget>

namespace {

const QColor StripeColor(76, 184, 255);
const QColor HintColor(120, 120, 120);

} // namespace

QString JavaChooserWindow::rowText(const JavaRuntime& runtime)
{
    // An empty version or vendor gets fixed words so every row keeps four columns; a runtime with
    // no version reads Java 版本未知 followed by its vendor, bitness and path.
    const QString version = runtime.version.isEmpty() ? QStringLiteral("版本未知") : runtime.version;
    const QString vendor = runtime.vendor.isEmpty() ? QStringLiteral("未知厂商") : runtime.vendor;
    return QStringLiteral("Java %1    %2    %3    %4")
        .arg(version, vendor, runtime.bitnessText(), runtime.program);
}

JavaChooserWindow::JavaChooserWindow(const QList<JavaRuntime>& runtimes, const QString& needText,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_runtimes(runtimes)
{
    setObjectName(QStringLiteral("Java选择窗口"));
    setWindowTitle(QStringLiteral("选择Java"));
    // Closing deletes the window, so a new one is built for each choice.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Width, Height);

    // The frameless window has no title bar, so dragging the background picture is how it is
    // moved.
    PictureBox* background = controls::picture(this, QStringLiteral("图片框1"), rect(), Qt::white);
    background->setDragsWindow(true);
    controls::picture(this, QStringLiteral("图片框2"), QRect(0, 0, Width, 4), StripeColor);

    QLabel* title =
        controls::label(this, QStringLiteral("标签12"), QStringLiteral("选择Java"), QRect(24, 18, 300, 28));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    title->setFont(titleFont);

    FlatButton* close = controls::button(this, QStringLiteral("超级按钮2"), QStringLiteral("×"),
                                         QRect(Width - 48, 14, 34, 30));
    QFont closeFont = close->font();
    closeFont.setPointSize(14);
    close->setFont(closeFont);
    close->setToolTip(QStringLiteral("关闭"));
    connect(close, &FlatButton::clicked, this, &QWidget::close);

    // The need is wrapped only when it is known: Java 17 及以上 becomes （核心需要 Java 17 及以上）, and empty
    // text leaves nothing in the hint.
    const QString need = needText.isEmpty() ? QString() : QStringLiteral("（核心需要 %1）").arg(needText);
    QLabel* hint = controls::label(
        this, QStringLiteral("Java选择提示"),
        QStringLiteral("本机有多个可用的 Java%1，已填入最合适的一个；也可以选择其它的：").arg(need),
        QRect(24, 54, Width - 48, 40));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    controls::setTextColor(hint, HintColor);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Java列表框"));
    m_list->setGeometry(24, 100, Width - 48, 160);
    for (const JavaRuntime& runtime : m_runtimes)
        m_list->addItem(rowText(runtime));
    m_list->setCurrentRow(0);
    connect(m_list, &QListWidget::itemActivated, this, &JavaChooserWindow::chooseSelected);

    FlatButton* use = controls::button(this, QStringLiteral("Java选择按钮"), QStringLiteral("使用所选Java"),
                                       QRect(Width - 204, 274, 180, 40));
    connect(use, &FlatButton::clicked, this, &JavaChooserWindow::chooseSelected);
}

void JavaChooserWindow::chooseSelected()
{
    const int row = m_list->currentRow();
    // With an empty list there is no row 0 and the current row is -1, so nothing is emitted and
    // the window stays open.
    if (row < 0 || row >= m_runtimes.size())
        return;
    emit javaChosen(m_runtimes.at(row).program);
    close();
}
