#pragma once

#include "files/ServerFolder.h"

#include <QAbstractListModel>

// The rows of 服务器列表框: one per entry of the listed folder, the name with the folder or file
// image; Qt::UserRole holds the image index (filespage::FolderImage or FileImage). A whole listing
// replaces the rows at once, so a folder of a hundred thousand entries costs one reset, not one
// insertion per row.
class FolderListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<serverfolder::Entry> entries);
    const serverfolder::Entry* entry(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<serverfolder::Entry> m_entries;
};
