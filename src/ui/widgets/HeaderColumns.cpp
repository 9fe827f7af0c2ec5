#include "ui/widgets/HeaderColumns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTreeView>

namespace controls {
namespace {

// Offsets of the words of `text`, in pixels from the start of the text.
QList<int> wordOffsets(const QString& text, const QFontMetrics& metrics)
{
    QList<int> offsets;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isSpace() && (i == 0 || text[i - 1].isSpace()))
            offsets.append(metrics.horizontalAdvance(text.left(i)));
    return offsets;
}

} // namespace

void alignColumnsToHeader(QTreeView* list, const QLabel* header)
{
    const QAbstractItemModel* model = list->model();
    if (!model)
        return;
    const QList<int> offsets = wordOffsets(header->text(), QFontMetrics(header->font()));
    // Where the label's text starts, in the view's viewport.
    const int textLeft = header->geometry().left() + header->contentsRect().left() + header->indent() -
                         list->geometry().left() - list->frameWidth();
    // A cell draws its text this far in from the cell's left edge.
    const int cellMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;

    list->header()->setMinimumSectionSize(0);
    // The last titled column takes the rest of the width, less a vertical scroll bar, so that no
    // horizontal one appears; columns past it keep no width (stretching the last one instead showed
    // an elided "…" of an address column at the right edge).
    list->header()->setStretchLastSection(false);
    const int available = list->width() - 2 * list->frameWidth() -
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    int left = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        int right = left;
        if (column + 1 < offsets.size())
            right = textLeft + offsets[column + 1] - cellMargin;
        else if (column + 1 == offsets.size())
            right = available;
        list->setColumnWidth(column, std::max(right - left, 0));
        left = std::max(left, right);
    }
}

} // namespace controls
