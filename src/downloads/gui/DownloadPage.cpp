/*
 * Builds the download manager page's widgets at fixed positions and hands back their pointers in
 * Controls for DownloadController to wire. The list view and the records box share one rectangle,
 * and the records stay hidden until they are toggled on. The progress column gets a delegate that
 * draws each row's FractionRole value as a bar behind the centred text. The poll timer is created
 * here but is neither configured nor started.
 */
#include "downloads/gui/DownloadPage.h"

#include "downloads/DownloadManager.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

namespace downloadpage {
namespace {

// Draws the row's progress as a light bar filling the cell behind the "下载进度" text. A thin bar
// through the middle of the cell ran through the digits and made them hard to read.
class ProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows without a valid fraction get no bar, only the centred text.
        const QVariant fraction = index.data(DownloadManager::FractionRole);
        if (fraction.isValid()) {
            // The bar track is inset 4 px at each side and 2 px at the top and bottom.
            const QRect track = option.rect.adjusted(4, 2, -4, -2);
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(238, 238, 238));
            painter->drawRoundedRect(track, 3, 3);
            QRect done = track;
            // For a 200 px track and a fraction of 0.37, the filled part is int(74.0) = 74 px. A
            // fraction of 1.4 clamps to the full track, and a negative one clamps to zero width.
            done.setWidth(int(track.width() * std::clamp(fraction.toDouble(), 0.0, 1.0)));
            // With an alpha of 80 out of 255, the digits drawn on top stay readable.
            painter->setBrush(QColor(0, 200, 83, 80));
            painter->drawRoundedRect(done, 3, 3);
            painter->restore();
        }
        // The option is copied so the text can be centred without altering the caller's option.
        QStyleOptionViewItem textOption = option;
        textOption.displayAlignment = Qt::AlignCenter;
        QStyledItemDelegate::paint(painter, textOption, index);
    }

    // Room above and below the text, so the bar frames it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The extra 8 px of height covers the 2 px top and bottom insets of the track, with room
        // to spare around the text.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 8);
    }
};

} // namespace

Controls build(QWidget* page)
{
    Controls c;
    c.title = controls::label(page, names::Title, QStringLiteral("下载管理（下载文件保存位置：桌面）"),
                              QRect(20, 12, 420, 26));
    QFont font = c.title->font();
    font.setBold(true);
    font.setPointSize(10);
    c.title->setFont(font);
    c.limit = controls::label(page, names::Limit,
                              QStringLiteral("限制下载数：5个任务 [无限速同时多个文件分配网速下载]"),
                              QRect(440, 14, 384, 22));
    // The label is right-aligned so it ends at x = 824 (440 + 384), the same right edge as the
    // header and the list (20 + 804).
    c.limit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.header = controls::label(page, names::Header, HeaderText, QRect(20, 48, 804, 24));

    const QRect listArea(20, 76, 804, 376);
    c.list = new QTreeView(page);
    c.list->setObjectName(names::List);
    c.list->setGeometry(listArea);
    // Column titles come from the header label, which the controller lines the columns up under.
    c.list->setHeaderHidden(true);
    c.list->setRootIsDecorated(false);
    c.list->setUniformRowHeights(true);
    // Single selection together with row selection makes deleteDownload's first selected row the
    // one the user picked.
    c.list->setSelectionMode(QAbstractItemView::SingleSelection);
    c.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.list->setFrameShape(QFrame::NoFrame);
    // The delegate is parented to the list, so it is destroyed with the list.
    c.list->setItemDelegateForColumn(DownloadManager::Progress, new ProgressDelegate(c.list));

    c.records = new QPlainTextEdit(page);
    c.records->setObjectName(names::Records);
    c.records->setGeometry(listArea);
    c.records->setReadOnly(true);
    c.records->hide();

    // Every action button sits in one row at y = 464 with white text.
    const auto action = [page](const QString& name, const QString& text, int left, int width) {
        FlatButton* button = controls::button(page, name, text, QRect(left, 464, width, 36));
        button->setTextColor(Qt::white);
        return button;
    };
    // The lefts 20, 180 and 320 leave 10 px gaps between the buttons, which are 150, 130 and 120
    // px wide.
    c.remove = action(names::Delete, QStringLiteral("删除下载及其文件"), 20, 150);
    c.toggleRecords = action(names::ToggleRecords, QStringLiteral("查看下载记录"), 180, 130);
    // The starting tag matches the controller's m_recordsShown value of false.
    controls::setTag(c.toggleRecords, RecordsHidden);
    c.reinitialise = action(names::Reinitialise, QStringLiteral("强制初始化"), 320, 120);

    // The interval is left unset here; the controller sets 1000 ms.
    c.pollTimer = new QTimer(page);
    c.pollTimer->setObjectName(names::PollTimer);
    return c;
}

} // namespace downloadpage
