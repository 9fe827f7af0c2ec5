#pragma once

#include "downloads/Catalog.h"
#include "downloads/LiveApis.h"
#include "downloads/gui/CataloguePages.h"

class QTreeWidgetItem;

// Rows of the catalogue lists that come from a live source: the catalogue's cells, and beside them
// in the row's data what a verified download needs (the file name and the published checksum).
namespace liverows {

struct Download {
    QString fileName;
    liveapis::Checksum checksum;
};

// Replaces the rows of the mod or plugin page (full and shown list) with the entries.
void fillResources(const cataloguepages::ResourcePageControls& page,
                   const QList<liveapis::LiveEntry>& entries);
// Replaces the rows of the core list with the entries, their addresses in slots 1 to n of `urls`.
// Returns how many were listed (the table ends at its last slot).
int fillCores(QTreeWidget* list, catalog::UrlTable& urls, const QList<liveapis::LiveEntry>& entries);

// The download data of a live row; nothing for a row of the catalogue host.
std::optional<Download> downloadOf(const QTreeWidgetItem* row);

} // namespace liverows
