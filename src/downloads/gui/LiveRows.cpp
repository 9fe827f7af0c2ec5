/*
 * Builds catalogue list rows from live entries and reads download data back from them. Each row
 * keeps its entry's file name and published checksum as item data in column 0, under roles private
 * to this file. fillResources fills a full list and a narrower shown list. fillCores numbers its
 * rows and stores each address in a UrlTable slot. downloadOf reverses what row stored and yields
 * nothing for rows without a file name.
 */
#include "downloads/gui/LiveRows.h"

#include <QTreeWidget>

namespace liverows {
namespace {

// Offsets above Qt::UserRole keep these roles apart from Qt's own roles; all three are read and
// written on column 0 only.
enum Role { FileNameRole = Qt::UserRole + 10, AlgorithmRole, HexRole };

QTreeWidgetItem* row(const QStringList& cells, const liveapis::LiveEntry& entry)
{
    auto* item = new QTreeWidgetItem(cells);
    item->setData(0, FileNameRole, entry.fileName);
    item->setData(0, AlgorithmRole, entry.checksum.algorithm);
    item->setData(0, HexRole, entry.checksum.hex);
    return item;
}

} // namespace

void fillResources(const cataloguepages::ResourcePageControls& page,
                   const QList<liveapis::LiveEntry>& entries)
{
    page.shownList->clear();
    page.fullList->clear();
    QList<QTreeWidgetItem*> shown;
    QList<QTreeWidgetItem*> full;
    for (const liveapis::LiveEntry& entry : entries) {
        const QStringList cells = {entry.name, entry.versions, entry.prerequisites, entry.address,
                                   entry.page};
        full.append(row(cells, entry));
        // The shown list gets only as many leading cells as it has columns: with 3 columns it
        // shows name, versions and prerequisites, while the full list keeps all five.
        shown.append(row(cells.mid(0, page.shownList->columnCount()), entry));
    }
    page.fullList->addTopLevelItems(full);
    page.shownList->addTopLevelItems(shown);
}

int fillCores(QTreeWidget* list, catalog::UrlTable& urls, const QList<liveapis::LiveEntry>& entries)
{
    list->clear();
    QList<QTreeWidgetItem*> rows;
    int number = 0;
    for (const liveapis::LiveEntry& entry : entries) {
        // Slots are 1-based and the first address the table refuses ends the loop, so row n always
        // matches slot n and the return value is the last slot filled.
        if (!urls.set(number + 1, entry.address))
            break;
        ++number;
        rows.append(row({QString::number(number), entry.name, entry.versions}, entry));
    }
    list->addTopLevelItems(rows);
    return number;
}

std::optional<Download> downloadOf(const QTreeWidgetItem* item)
{
    if (!item)
        return std::nullopt;
    const QString fileName = item->data(0, FileNameRole).toString();
    // A row created without these roles gives an invalid value here, and toString makes that
    // empty, so such rows yield no download.
    if (fileName.isEmpty())
        return std::nullopt;
    return Download{fileName, {item->data(0, AlgorithmRole).toString(), item->data(0, HexRole).toString()}};
}

} // namespace liverows
