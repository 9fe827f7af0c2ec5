#pragma once

#include "files/ServerFolder.h"
#include "files/gui/FilesPage.h"

#include <QObject>

#include <optional>

// The server folder browser: walks panel/server from the list 服务器列表框, renames, creates and
// deletes its entries, and opens the current folder in the file manager. The shown folder's path
// inside the server folder (currentPath) is the caption of 标签18: "/" for the root, else "/a/b/".
//
// Listing and counting run off the user-interface thread, and a listing replaces the list's rows in
// one reset, so a folder of many thousand entries never stops the window; a result that a newer
// listing overtook is dropped.
class FolderBrowser : public QObject {
    Q_OBJECT

public:
    explicit FolderBrowser(const filespage::Controls& page, QObject* parent = nullptr);

    struct Selection {
        QString name;
        serverfolder::EntryKind kind = serverfolder::EntryKind::File;
    };
    // The selected row, if any.
    std::optional<Selection> selectedEntry() const;
    QString currentPath() const;
    // The current folder's absolute path, or the empty text when it is gone or leads outside.
    QString currentFolder() const;
    void showInnerPage(int index);

    void listFolder();
    void goHome();
    void enterFolder();
    void goUp();
    void showSelectionInfo();
    void openFolderInShell();

    void openRenameForm();
    void confirmRename();
    void cancelRename();

    void askCreate(serverfolder::EntryKind kind);
    void openCreateForm(serverfolder::EntryKind kind);
    void confirmCreate();
    void cancelCreate();

    void askDelete();
    void deletePending();

signals:
    // A listing has been put into the list (also an empty one).
    void listed();
    // The counts of 标签19 have been refreshed for a selection.
    void selectionCounted();

private:
    void showListing(const serverfolder::Listing& listing);
    void setCounts(int folders, int files, const QString& selected);
    void createIn(const QString& folder, const QString& browserPath, serverfolder::EntryKind kind);

    struct PendingEntry {
        QString path; // absolute path of the entry
        QString folder;
        QString name;
        serverfolder::EntryKind kind = serverfolder::EntryKind::File;
    };
    struct PendingCreate {
        QString folder; // absolute path of the folder the form creates in
        QString browserPath;
    };

    filespage::Controls m_page;
    filespage::BrowserControls& m_c;
    PendingEntry m_pendingRename;
    PendingEntry m_pendingDelete;
    PendingCreate m_pendingCreate;
    quint64 m_listGeneration = 0;
    quint64 m_countGeneration = 0;
};
