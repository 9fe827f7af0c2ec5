/*
 * Serves the listed folder's entries to a list view: setEntries swaps the whole list inside a
 * single model reset, entry gives bounds-checked access by row, and data turns each row's kind
 * into its name, icon and image index.
 */
#include "files/gui/FolderListModel.h"

#include "files/gui/FilesPage.h"
#include "files/gui/ListIcons.h"

void FolderListModel::setEntries(QList<serverfolder::Entry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

const serverfolder::Entry* FolderListModel::entry(int row) const
{
    // Rows outside 0 to size-1, such as the -1 of an invalid index, give null.
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

int FolderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    const serverfolder::Entry* shown = entry(index.row());
    if (!shown || index.column() != 0)
        return {};
    const bool folder = shown->kind == serverfolder::EntryKind::Folder;
    switch (role) {
    case Qt::DisplayRole:
        return shown->name;
    case Qt::DecorationRole:
        return folder ? listicons::folder() : listicons::file();
    case Qt::UserRole:
        return folder ? filespage::FolderImage : filespage::FileImage;
    default:
        return {};
    }
}
