#pragma once

#include <QString>

class FlatButton;
class QLabel;
class QLineEdit;
class QTabWidget;
class QPlainTextEdit;
class QListView;
class FolderListModel;
class QWidget;

// The file editing page (page 3): the inner page container 选择夹3 with the folder browser, the text
// editor, the rename form and the create form.
namespace filespage {

enum InnerPage { BrowserPage = 0, EditorPage = 1, RenamePage = 2, CreatePage = 3 };

// The controls' names, which automation and tests address them by.
namespace names {
inline const QString InnerPages = QStringLiteral("选择夹3");
// Browser
inline const QString CurrentPath = QStringLiteral("标签18");
inline const QString Counts = QStringLiteral("标签19");
inline const QString EmptyNotice = QStringLiteral("标签31");
inline const QString List = QStringLiteral("服务器列表框");
inline const QString Home = QStringLiteral("超级按钮92");
inline const QString OpenInShell = QStringLiteral("超级按钮93");
inline const QString Refresh = QStringLiteral("超级按钮94");
inline const QString Up = QStringLiteral("超级按钮95");
inline const QString Edit = QStringLiteral("超级按钮97");
inline const QString Rename = QStringLiteral("超级按钮98");
inline const QString NewFile = QStringLiteral("超级按钮99");
inline const QString NewFolder = QStringLiteral("超级按钮100");
inline const QString Delete = QStringLiteral("超级按钮101");
// Editor
inline const QString EditorCaption = QStringLiteral("标签69");
inline const QString EditedPath = QStringLiteral("标签70");
inline const QString EditorBox = QStringLiteral("超级编辑框1");
inline const QString Save = QStringLiteral("超级按钮40");
inline const QString CancelEdit = QStringLiteral("超级按钮41");
inline const QString Reload = QStringLiteral("超级按钮42");
// Rename form
inline const QString OldName = QStringLiteral("标签22");
inline const QString RenameCaption = QStringLiteral("标签23");
inline const QString EntryPath = QStringLiteral("标签24");
inline const QString NewName = QStringLiteral("编辑框7");
inline const QString RenameOk = QStringLiteral("超级按钮45");
inline const QString RenameCancel = QStringLiteral("超级按钮44");
// Create form
inline const QString CreateKind = QStringLiteral("标签25");
inline const QString CreateFolderPath = QStringLiteral("标签26");
inline const QString CreateName = QStringLiteral("编辑框8");
inline const QString CreateOk = QStringLiteral("超级按钮46");
inline const QString CreateCancel = QStringLiteral("超级按钮43");
} // namespace names

struct BrowserControls {
    QLabel* currentPath = nullptr;
    QLabel* counts = nullptr;
    QLabel* emptyNotice = nullptr;
    QListView* list = nullptr;
    FolderListModel* rows = nullptr; // the list's model
    FlatButton* home = nullptr;
    FlatButton* openInShell = nullptr;
    FlatButton* refresh = nullptr;
    FlatButton* up = nullptr;
    FlatButton* edit = nullptr;
    FlatButton* rename = nullptr;
    FlatButton* newFile = nullptr;
    FlatButton* newFolder = nullptr;
    FlatButton* remove = nullptr;
    // Rename form
    QLabel* oldName = nullptr;
    QLabel* renameCaption = nullptr;
    QLabel* entryPath = nullptr;
    QLineEdit* newName = nullptr;
    FlatButton* renameOk = nullptr;
    FlatButton* renameCancel = nullptr;
    // Create form
    QLabel* createKind = nullptr;
    QLabel* createFolderPath = nullptr;
    QLineEdit* createName = nullptr;
    FlatButton* createOk = nullptr;
    FlatButton* createCancel = nullptr;
};

struct EditorControls {
    QLabel* caption = nullptr;
    QLabel* editedPath = nullptr;
    QPlainTextEdit* box = nullptr;
    FlatButton* save = nullptr;
    FlatButton* cancel = nullptr;
    FlatButton* reload = nullptr;
};

struct Controls {
    QTabWidget* pages = nullptr;
    BrowserControls browser;
    EditorControls editor;
};

Controls build(QWidget* page);

// The image index of a list row: 0 for a folder, 1 for a file (the role Qt::UserRole of column 0).
enum ListImage { FolderImage = 0, FileImage = 1 };

} // namespace filespage
