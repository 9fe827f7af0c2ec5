/*
 * Runs one inventory page. The buttons map to actions that rename, delete or copy files through
 * inventory and then call refresh. refresh lists the folder in a background job and rebuilds the
 * rows in showRows. m_generation lets only the newest listing apply; m_renamedTo carries a renamed
 * entry's new name into the next listing so it stays selected. m_copying holds the names of files
 * still being copied, so a second drop treats them as duplicates. Every folder change checks the
 * server state first and reports through tell.
 */
#include "extensions/gui/InventoryController.h"

#include "extensions/Inventory.h"
#include "extensions/gui/FileDropTarget.h"
#include "platform/AtomicFile.h"
#include "platform/Shell.h"
#include "server/ServerRuntime.h"
#include "threads/BackgroundJob.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/FlatButton.h"

#include <QFileInfo>
#include <QTreeWidget>

InventoryController::InventoryController(QWidget* page, const inventorypage::Wording& wording,
                                         ServerRuntime& runtime, QObject* parent)
    : QObject(parent), m_wording(wording), m_runtime(runtime), m_controls(inventorypage::build(page, wording))
{
    // The target is created here but only starts taking drops once attachDropTarget attaches it to
    // the list.
    m_dropTarget = new FileDropTarget(
        wording.dropTarget, [this](const QStringList& paths) { dropIn(paths); }, this);
    connect(m_controls.enable, &FlatButton::clicked, this, &InventoryController::enableSelected);
    connect(m_controls.disable, &FlatButton::clicked, this, &InventoryController::disableSelected);
    connect(m_controls.refresh, &FlatButton::clicked, this, &InventoryController::refresh);
    connect(m_controls.remove, &FlatButton::clicked, this, &InventoryController::deleteSelected);
    connect(m_controls.openFolder, &FlatButton::clicked, this, &InventoryController::openFolder);
}

void InventoryController::tell(const QString& text, int kind)
{
    boxes::showInfoBox(text, m_wording.messageTitle(), kind);
}

bool InventoryController::refusedWhileRunning(const QString& text)
{
    if (m_runtime.state() != ServerState::Running)
        return false;
    tell(text, boxes::Error);
    return true;
}

void InventoryController::refresh()
{
    // Only the listing whose generation is still current clears m_listing, so isIdle stays false
    // until the newest listing has been shown.
    const int generation = ++m_generation;
    m_listing = true;
    const inventory::Kind kind = m_wording.kind;
    const QString folder = inventory::folderPath(kind);
    // The background job captures only kind and folder by value and never touches the controller;
    // the rows are built in the completion callback.
    threads::runInBackground(
        this, [kind, folder] { return inventory::scanFolder(kind, folder); },
        [this, generation](const QList<inventory::Entry>& entries) {
            // A listing started later tells the newer truth; an older one that ends after it is dropped.
            if (generation != m_generation)
                return;
            m_listing = false;
            showRows(entries);
        });
}

void InventoryController::showRows(const QList<inventory::Entry>& entries)
{
    QTreeWidget* list = m_controls.list;
    // The old rows stay until the new ones are here, and the selected entry stays selected, so a
    // click on 启用 or 删除 right after 刷新 still finds the row the user chose.
    QString selectedName = std::exchange(m_renamedTo, QString());
    if (const QList<QTreeWidgetItem*> selected = list->selectedItems();
        selectedName.isEmpty() && !selected.isEmpty())
        selectedName = selected.first()->text(1);
    list->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(entries.size());
    int number = 0;
    // Row numbers start at 1 and follow scanFolder's order.
    for (const inventory::Entry& entry : entries)
        rows.append(new QTreeWidgetItem(
            QStringList{QString::number(++number), entry.name, inventory::sizeText(entry.sizeKb),
                        entry.enabled ? inventory::EnabledText : inventory::DisabledText}));
    list->addTopLevelItems(rows);
    for (QTreeWidgetItem* row : std::as_const(rows))
        if (!selectedName.isEmpty() && row->text(1) == selectedName)
            list->setCurrentItem(row);
    emit listed();
}

int InventoryController::rowCount() const
{
    return m_controls.list->topLevelItemCount();
}

void InventoryController::enableSelected()
{
    renameSelected(true);
}

void InventoryController::disableSelected()
{
    renameSelected(false);
}

void InventoryController::renameSelected(bool enable)
{
    if (refusedWhileRunning(QStringLiteral("服务器正在运行请先关闭")))
        return;
    const QString w = m_wording.word;
    const QList<QTreeWidgetItem*> selected = m_controls.list->selectedItems();
    if (selected.isEmpty()) {
        tell(QStringLiteral("请选择一个") + w, boxes::SelectFirst);
    } else {
        const QString name = selected.first()->text(1);
        const QString state = selected.first()->text(3);
        const QString done = enable ? QStringLiteral("已启用") : QStringLiteral("已停用");
        // The state column already shows the target state, so the rename is refused instead of
        // changing a name that is already enabled or disabled.
        if (state == (enable ? inventory::EnabledText : inventory::DisabledText)) {
            tell(w + done + QStringLiteral("无法操作"), boxes::Error);
        } else {
            // Traced: enabling "a.disable" gives "a.jar"; disabling "b.zip" gives "b.disable",
            // which enabling later turns into "b.jar".
            const QString target = enable ? inventory::enabledName(name) : inventory::disabledName(name);
            // The new name may be taken (both "a.jar" and "a.disable" present): that file is kept and
            // the rename is reported as failed.
            if (inventory::renameEntry(m_wording.kind, name, target)) {
                m_renamedTo = target;
                tell(w + done + QStringLiteral(",需要重启服务器"), boxes::Success);
            } else {
                tell(w + (enable ? QStringLiteral("启用失败") : QStringLiteral("停用失败")), boxes::Error);
            }
        }
    }
    // A new listing also follows a missing selection or a failed rename, so the rows catch up with
    // the folder; only the running-server refusal returns before it.
    refresh();
}

void InventoryController::deleteSelected()
{
    if (refusedWhileRunning(QStringLiteral("服务器正在运行请先关闭")))
        return;
    const QList<QTreeWidgetItem*> selected = m_controls.list->selectedItems();
    if (selected.isEmpty()) {
        tell(QStringLiteral("请选择一个") + m_wording.word, boxes::SelectFirst);
        return;
    }
    // On failure it returns without a new listing, so the row stays as it was.
    if (!inventory::deleteEntry(m_wording.kind, selected.first()->text(1))) {
        tell(m_wording.word + QStringLiteral("删除失败"), boxes::Error);
        return;
    }
    refresh();
}

void InventoryController::openFolder()
{
    const QString folder = inventory::folderPath(m_wording.kind);
    if (QFileInfo(folder).isDir()) {
        shell::openWithDefaultProgram(folder);
        return;
    }
    boxes::showInfoBox(QStringLiteral("服务器生成 %1 文件夹才能打开").arg(m_wording.folderWord),
                       m_wording.manageTitle(), boxes::Error);
}

void InventoryController::dropIn(const QStringList& paths)
{
    const QString folder = inventory::folderPath(m_wording.kind);
    // The folder is created before the server check, so it exists even when the drop is refused.
    makeFolders(folder);
    if (refusedWhileRunning(QStringLiteral("服务器正在运行，请先关闭再进行操作")))
        return;
    inventory::DropPlan plan = inventory::planDrop(m_wording.kind, folder, paths);
    // Files of an earlier drop that are still being copied count as being there already.
    for (qsizetype i = plan.toCopy.size() - 1; i >= 0; --i) {
        const QString name = QFileInfo(plan.toCopy[i]).fileName();
        if (m_copying.contains(name)) {
            plan.duplicates.append(name);
            plan.toCopy.removeAt(i);
        }
    }
    const QString w = m_wording.word;
    // One error box is shown for each duplicate, so dropping three files that are already there
    // shows three boxes.
    for (qsizetype i = 0; i < plan.duplicates.size(); ++i)
        tell(QStringLiteral("已有该%1,请不要重复添加%1").arg(w), boxes::Error);

    QStringList names;
    for (const QString& path : plan.toCopy)
        names.append(QFileInfo(path).fileName());
    // Names are reserved before the job starts and released in its callback before the new
    // listing, so a drop in the meantime sees them as duplicates.
    for (const QString& name : names)
        m_copying.insert(name);
    const int other = plan.other;
    threads::runInBackground(
        this, [folder, toCopy = plan.toCopy] { return inventory::copyIntoFolder(folder, toCopy); },
        [this, names, other, w](const inventory::CopyOutcome& outcome) {
            for (const QString& name : names)
                m_copying.remove(name);
            refresh();
            // The arguments fill %1 with the files added, %2 with the files that did not qualify
            // and %3 with the page's word, in that order.
            QString text = QStringLiteral("已成功添加 %1 个%3\r\n非%3文件 %2 个文件")
                               .arg(outcome.added)
                               .arg(other)
                               .arg(w);
            if (outcome.failed > 0)
                text += QStringLiteral("\r\n添加失败 %1 个文件").arg(outcome.failed);
            tell(text, outcome.failed > 0 ? boxes::Error : boxes::Success);
        });
}

void InventoryController::attachDropTarget()
{
    // Safe to call on every housekeeping beat: attach returns at once when the target is already
    // attached.
    m_dropTarget->attach(m_controls.list);
}
