#pragma once

#include "extensions/gui/InventoryPage.h"

#include <QObject>
#include <QSet>
#include <QStringList>

class FileDropTarget;
class ServerRuntime;
class QWidget;
namespace inventory {
struct Entry;
}

// One inventory page at work: the list rebuilt from its folder, and the enable, disable, delete,
// drop-in and open-folder actions. Every change to the folder is refused while the server runs,
// checked when made, and followed by a new listing; messages go to the information box titled
// "插件提示" or "模组提示". Listing and copying run off the user-interface thread.
class InventoryController : public QObject {
    Q_OBJECT

public:
    InventoryController(QWidget* page, const inventorypage::Wording& wording, ServerRuntime& runtime,
                        QObject* parent);

    // Lists the folder again; the rows are replaced when the listing is done.
    void refresh();
    void enableSelected();
    void disableSelected();
    void deleteSelected();
    void openFolder();
    // Files dropped on the list, as full paths.
    void dropIn(const QStringList& paths);
    // Lets the list take dropped files (the once-a-second beat keeps it attached).
    void attachDropTarget();

    int rowCount() const;
    // No listing or copy is still running.
    bool isIdle() const { return !m_listing && m_copying.isEmpty(); }
    const inventorypage::Controls& controls() const { return m_controls; }

signals:
    // The rows now show the folder as it was listed.
    void listed();

private:
    bool refusedWhileRunning(const QString& text);
    void renameSelected(bool enable);
    void showRows(const QList<inventory::Entry>& entries);
    void tell(const QString& text, int kind);

    const inventorypage::Wording& m_wording;
    ServerRuntime& m_runtime;
    inventorypage::Controls m_controls;
    FileDropTarget* m_dropTarget = nullptr;
    int m_generation = 0;
    bool m_listing = false;
    QString m_renamedTo;     // the entry to select in the next listing, after 启用 or 停用
    QSet<QString> m_copying; // names of dropped files still being copied in
};
