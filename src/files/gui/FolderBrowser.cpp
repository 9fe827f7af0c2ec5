/*
 * Drives the browser inner page and its rename and create forms over serverfolder. The current
 * browser path is the text of the path label. Each move rewrites that label and calls listFolder,
 * which lists in the background and drops any result a later call has superseded. Rename and
 * delete record their target (absolute path, folder, name, kind) when the form opens or the
 * question is asked. Create records the folder and its browser path. Each later confirmation acts
 * on that record, not on wherever the browser is by then.
 */
#include "files/gui/FolderBrowser.h"

#include "files/gui/FolderListModel.h"
#include "platform/Shell.h"
#include "threads/BackgroundJob.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/FlatButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>

using serverfolder::EntryKind;

namespace {

// Title of every info box this browser shows.
const QString Title = QStringLiteral("在线编辑");
// These three titles head the questions that askDelete and askCreate show. They are also the keys
// the constructor's confirm actions match on, so each pair must stay the same text.
const QString DeleteTitle = QStringLiteral("删除文件");
const QString CreateFileTitle = QStringLiteral("创建文件");
const QString CreateFolderTitle = QStringLiteral("创建文件夹");
// Texts of the create form's kind label; confirmCreate tells the kind back from which of the two
// the label shows.
const QString FileNameKind = QStringLiteral("文件名称");
const QString FolderNameKind = QStringLiteral("文件夹名称");

QString kindText(EntryKind kind)
{
    return kind == EntryKind::Folder ? QStringLiteral("文件夹") : QStringLiteral("文件");
}

void info(const QString& text, int kind)
{
    boxes::showInfoBox(text, Title, kind);
}

} // namespace

FolderBrowser::FolderBrowser(const filespage::Controls& page, QObject* parent)
    : QObject(parent), m_page(page), m_c(m_page.browser)
{
    connect(m_c.home, &FlatButton::clicked, this, &FolderBrowser::goHome);
    connect(m_c.openInShell, &FlatButton::clicked, this, &FolderBrowser::openFolderInShell);
    connect(m_c.refresh, &FlatButton::clicked, this, &FolderBrowser::listFolder);
    connect(m_c.up, &FlatButton::clicked, this, &FolderBrowser::goUp);
    // A double click enters the selected row when it is a folder; on a file it does nothing.
    connect(m_c.list, &QListView::doubleClicked, this, &FolderBrowser::enterFolder);
    connect(m_c.list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Counts are fetched only while something is selected; a change that leaves nothing
        // selected keeps the last counts shown.
        if (selectedEntry())
            showSelectionInfo();
    });
    connect(m_c.rename, &FlatButton::clicked, this, &FolderBrowser::openRenameForm);
    connect(m_c.renameOk, &FlatButton::clicked, this, &FolderBrowser::confirmRename);
    connect(m_c.renameCancel, &FlatButton::clicked, this, &FolderBrowser::cancelRename);
    connect(m_c.newFile, &FlatButton::clicked, this, [this] { askCreate(EntryKind::File); });
    connect(m_c.newFolder, &FlatButton::clicked, this, [this] { askCreate(EntryKind::Folder); });
    connect(m_c.createOk, &FlatButton::clicked, this, &FolderBrowser::confirmCreate);
    connect(m_c.createCancel, &FlatButton::clicked, this, &FolderBrowser::cancelCreate);
    connect(m_c.remove, &FlatButton::clicked, this, &FolderBrowser::askDelete);

    // deletePending runs when a confirm box titled DeleteTitle is accepted; askDelete only asks
    // and records what to delete.
    boxes::addConfirmAction(
        ConfirmOrder::DeleteEntry, boxes::MatchOn::Title, DeleteTitle, [this](QWidget*) { deletePending(); },
        this);
    // Accepting the create question opens the create form for that kind; nothing is created until
    // the form's OK.
    boxes::addConfirmAction(
        ConfirmOrder::CreateFile, boxes::MatchOn::Title, CreateFileTitle,
        [this](QWidget*) { openCreateForm(EntryKind::File); }, this);
    boxes::addConfirmAction(
        ConfirmOrder::CreateFolder, boxes::MatchOn::Title, CreateFolderTitle,
        [this](QWidget*) { openCreateForm(EntryKind::Folder); }, this);
}

std::optional<FolderBrowser::Selection> FolderBrowser::selectedEntry() const
{
    const QModelIndexList selected = m_c.list->selectionModel()->selectedIndexes();
    // Only the first selected index counts. A row for which the model has no entry gives nullopt,
    // the same as an empty selection.
    const serverfolder::Entry* entry = selected.isEmpty() ? nullptr : m_c.rows->entry(selected.first().row());
    if (!entry)
        return std::nullopt;
    return Selection{entry->name, entry->kind};
}

QString FolderBrowser::currentPath() const
{
    // The label's text is the browser path state, such as "/" or "/world/region/".
    return m_c.currentPath->text();
}

QString FolderBrowser::currentFolder() const
{
    // Empty when the folder is gone or its real location lies outside the server folder; callers
    // treat empty as unknown.
    return serverfolder::resolveFolder(currentPath());
}

void FolderBrowser::showInnerPage(int index)
{
    m_page.pages->setCurrentIndex(index);
}

// ---- Walking ----

void FolderBrowser::listFolder()
{
    // Clearing first means the previous folder's rows cannot be acted on while the new listing
    // runs.
    m_c.rows->setEntries({});
    // Each call takes a new generation, and a listing that finishes after a newer call has started
    // is dropped. For example, entering /a/ takes generation 5 and going up takes 6; /a/'s result
    // carries 5 and is ignored whenever it arrives.
    const quint64 generation = ++m_listGeneration;
    // Resolved before the job starts. An empty result (gone or outside) lists as unreadable with
    // no entries.
    const QString folder = currentFolder();
    threads::runInBackground(
        this, [folder] { return serverfolder::list(folder); },
        [this, generation](const serverfolder::Listing& listing) {
            if (generation == m_listGeneration)
                showListing(listing);
        });
}

void FolderBrowser::showListing(const serverfolder::Listing& listing)
{
    m_c.rows->setEntries(listing.entries);
    // The notice covers both an empty folder and one that could not be read.
    m_c.emptyNotice->setVisible(listing.entries.isEmpty());
    // A new listing has no selection yet, so the selection part of the counts is blank.
    setCounts(listing.folders, listing.files, QString());
    emit listed();
}

void FolderBrowser::setCounts(int folders, int files, const QString& selected)
{
    // folders may be -1, which showSelectionInfo passes when the folder could not be read.
    m_c.counts->setText(
        QStringLiteral("文件夹 %1 个 文件 %2 个 / 当前选项 %3").arg(folders).arg(files).arg(selected));
}

void FolderBrowser::goHome()
{
    m_c.currentPath->setText(QStringLiteral("/"));
    listFolder();
}

void FolderBrowser::enterFolder()
{
    const std::optional<Selection> selected = selectedEntry();
    // Only folders are entered. A link leading outside the server folder is listed as a file, so
    // it is never entered.
    if (!selected || selected->kind != EntryKind::Folder)
        return;
    // For example, "/world/" with "region" gives "/world/region/".
    m_c.currentPath->setText(serverfolder::childPath(currentPath(), selected->name));
    listFolder();
}

void FolderBrowser::goUp()
{
    // The root has no parent, so nothing is relisted.
    if (currentPath() == QLatin1String("/"))
        return;
    // For example, "/world/region/" gives "/world/", and "/world/" gives "/".
    m_c.currentPath->setText(serverfolder::parentPath(currentPath()));
    listFolder();
}

void FolderBrowser::showSelectionInfo()
{
    const std::optional<Selection> selected = selectedEntry();
    const QString name = selected ? selected->name : QString();
    // The folder is listed again in the background only to count it. The result is dropped if a
    // later selection or a new listing has started since, so the counts never belong to another
    // row or folder.
    const quint64 generation = ++m_countGeneration;
    const quint64 listing = m_listGeneration;
    const QString folder = currentFolder();
    threads::runInBackground(
        this, [folder] { return serverfolder::list(folder); },
        [this, generation, listing, name](const serverfolder::Listing& counted) {
            if (generation != m_countGeneration || listing != m_listGeneration)
                return;
            // An unreadable folder shows -1 folders and 0 files, the listing's defaults.
            setCounts(counted.readable ? counted.folders : -1, counted.files, name);
            emit selectionCounted();
        });
}

void FolderBrowser::openFolderInShell()
{
    const QString folder = currentFolder();
    // When the current folder cannot be resolved, the shell opens the server folder instead.
    shell::openWithDefaultProgram(folder.isEmpty() ? serverfolder::rootPath() : folder);
}

// ---- Rename ----

void FolderBrowser::openRenameForm()
{
    const std::optional<Selection> selected = selectedEntry();
    if (!selected) {
        info(QStringLiteral("请选择一个文件或文件夹"), boxes::SelectFirst);
        return;
    }
    // For example, browser path "/world/" and name "level.dat" show as
    // "/panel/server/world/level.dat".
    const QString shownPath = QStringLiteral("/panel/server") + currentPath() + selected->name;
    if (selected->kind == EntryKind::File) {
        m_c.oldName->setText(QStringLiteral("原文件名 - ") + selected->name);
        m_c.entryPath->setText(QStringLiteral("文件路径 - ") + shownPath);
        m_c.renameCaption->setText(QStringLiteral("修改文件名称"));
    } else {
        m_c.oldName->setText(QStringLiteral("原文件夹名 - ") + selected->name);
        m_c.entryPath->setText(QStringLiteral("文件夹路径 - ") + shownPath);
        m_c.renameCaption->setText(QStringLiteral("修改文件夹名称"));
    }
    const QString folder = currentFolder();
    // The target is fixed now. If the current folder cannot be resolved, its folder is empty and
    // confirmRename reports a failure.
    m_pendingRename = {folder + QLatin1Char('/') + selected->name, folder, selected->name, selected->kind};
    showInnerPage(filespage::RenamePage);
}

void FolderBrowser::confirmRename()
{
    const QString name = m_c.newName->text();
    if (name.isEmpty()) {
        info(QStringLiteral("请填写修改名"), boxes::SelectFirst);
        return;
    }
    // Separators, "." and ".." are refused before any check on disk.
    if (const QString refusal = serverfolder::nameRefusal(name); !refusal.isEmpty()) {
        info(refusal, boxes::Error);
        return;
    }
    // The new name stays in the entry's own folder, even if the browser has moved on meanwhile.
    const PendingEntry pending = m_pendingRename;
    const bool folder = pending.kind == EntryKind::Folder;
    // Only an entry of the same kind counts as a duplicate here. A name taken by the other kind
    // reaches renameEntry, which refuses to replace it.
    if (serverfolder::hasEntry(pending.folder, name, pending.kind)) {
        info(folder ? QStringLiteral("发现重复文件夹，无法重命名")
                    : QStringLiteral("发现重复文件，无法重命名"),
             boxes::Error);
        return;
    }
    if (pending.folder.isEmpty() ||
        !serverfolder::renameEntry(pending.path, pending.folder + QLatin1Char('/') + name)) {
        // On failure the form stays open with the typed name, so the user can change it and retry.
        info(folder ? QStringLiteral("重命名文件夹失败") : QStringLiteral("重命名文件失败"), boxes::Error);
        return;
    }
    info(folder ? QStringLiteral("重命名文件夹成功") : QStringLiteral("重命名文件成功"), boxes::Success);
    // On success the browser is relisted, the name is cleared and the browser page is shown again.
    listFolder();
    m_c.newName->clear();
    showInnerPage(filespage::BrowserPage);
}

void FolderBrowser::cancelRename()
{
    showInnerPage(filespage::BrowserPage);
    m_c.newName->clear();
}

// ---- Create ----

void FolderBrowser::askCreate(EntryKind kind)
{
    // This only asks; the confirm action for the matching title opens the form when the user
    // agrees.
    if (kind == EntryKind::File)
        boxes::askConfirm(QStringLiteral("你确定要在") + currentPath() + QStringLiteral("目录下创建文件吗"),
                          CreateFileTitle);
    else
        boxes::askConfirm(QStringLiteral("你确定要在") + currentPath() + QStringLiteral("目录下创建文件夹吗"),
                          CreateFolderTitle);
}

void FolderBrowser::openCreateForm(EntryKind kind)
{
    // The form creates where the browser was when the user agreed, as its path label says.
    m_pendingCreate = {currentFolder(), currentPath()};
    showInnerPage(filespage::CreatePage);
    // The kind lives only in this label's text; confirmCreate reads it back from there.
    m_c.createKind->setText(kind == EntryKind::File ? FileNameKind : FolderNameKind);
    m_c.createFolderPath->setText(QStringLiteral("创建路径 - /panel/server") + currentPath());
}

void FolderBrowser::confirmCreate()
{
    const QString name = m_c.createName->text();
    if (name.isEmpty()) {
        info(QStringLiteral("请填写名称"), boxes::SelectFirst);
        return;
    }
    const QString kindLabel = m_c.createKind->text();
    // A label that shows neither text leaves confirmCreate doing nothing.
    if (kindLabel == FolderNameKind)
        createIn(m_pendingCreate.folder, m_pendingCreate.browserPath, EntryKind::Folder);
    else if (kindLabel == FileNameKind)
        createIn(m_pendingCreate.folder, m_pendingCreate.browserPath, EntryKind::File);
}

void FolderBrowser::createIn(const QString& folder, const QString& browserPath, EntryKind kind)
{
    // Read again from the edit box: the same text that confirmCreate checked for emptiness.
    const QString name = m_c.createName->text();
    if (const QString refusal = serverfolder::nameRefusal(name); !refusal.isEmpty()) {
        info(refusal, boxes::Error);
        return;
    }
    const bool isFolder = kind == EntryKind::Folder;
    // Only the same kind counts as already there. For a name held by the other kind, the create
    // call itself fails, since neither call replaces an existing entry.
    if (serverfolder::hasEntry(folder, name, kind)) {
        info(isFolder ? QStringLiteral("已有该文件夹存在，无法创建")
                      : QStringLiteral("已有该文件存在，无法创建"),
             boxes::Error);
        return;
    }
    const QString path = folder + QLatin1Char('/') + name;
    // An unresolved folder counts as a failure without touching the disk.
    const bool made = !folder.isEmpty() &&
                      (isFolder ? serverfolder::createFolder(path) : serverfolder::createEmptyFile(path));
    // For example: "创建文件 [a.txt] 到 /panel/server/world/".
    const QString what = QStringLiteral("创建") + kindText(kind) + QStringLiteral(" [") + name +
                         QStringLiteral("] 到 /panel/server") + browserPath;
    if (!made) {
        info(what + QStringLiteral(" 失败"), boxes::Error);
        return;
    }
    // The browser page is shown before the success box, and the name is cleared for the form's
    // next use.
    showInnerPage(filespage::BrowserPage);
    info(what + QStringLiteral(" 成功"), boxes::Success);
    m_c.createName->clear();
    listFolder();
}

void FolderBrowser::cancelCreate()
{
    showInnerPage(filespage::BrowserPage);
    m_c.createName->clear();
}

// ---- Delete ----

void FolderBrowser::askDelete()
{
    const std::optional<Selection> selected = selectedEntry();
    if (!selected) {
        info(QStringLiteral("请选择一个文件或文件夹"), boxes::SelectFirst);
        return;
    }
    boxes::askConfirm(QStringLiteral("是否要删除") + selected->name + QStringLiteral("？"), DeleteTitle);
    // The question does not wait: OK deletes what was selected now, wherever the browser is then.
    const QString folder = currentFolder();
    // The same record as a rename: the absolute path, its folder, the name and the kind.
    m_pendingDelete = {folder + QLatin1Char('/') + selected->name, folder, selected->name, selected->kind};
}

void FolderBrowser::deletePending()
{
    const PendingEntry pending = m_pendingDelete;
    // Anything that is not a file is removed as a tree. A link to a folder outside is listed as a
    // file, so removeFile removes only the link.
    const bool asFolder = pending.kind != EntryKind::File;
    // With an unresolved folder, the worker reports failure without removing anything.
    const bool known = !pending.folder.isEmpty();
    // A world folder can hold thousands of files: the removal runs off the user-interface thread.
    threads::runInBackground(
        this,
        [pending, asFolder, known] {
            if (!known)
                return false;
            return asFolder ? serverfolder::removeFolderTree(pending.path)
                            : serverfolder::removeFile(pending.path);
        },
        [this, pending](bool removed) {
            // Relisted whether or not the removal worked, so the list shows what is left after a
            // tree was only partly removed.
            listFolder();
            if (!removed)
                info(QStringLiteral("删除") + pending.name + QStringLiteral("失败"), boxes::Error);
        });
}
