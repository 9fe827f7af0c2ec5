#pragma once

#include "downloads/Catalog.h"
#include "downloads/DownloadManager.h"
#include "downloads/gui/DownloadPage.h"

#include <QObject>

#include <functional>
#include <optional>

class CatalogController;
class Engine;
class WebRequests;

// The download manager's buttons: "添加下载" on the four catalogue pages, delete, the records and
// the forced re-initialisation, and the poll timer 时钟6.
class DownloadController : public QObject {
    Q_OBJECT

public:
    // Tries of the forced re-initialisation before it gives up waiting for the engine.
    static constexpr int MaxUnInitAttempts = 20;

    DownloadController(const downloadpage::Controls& page, CatalogController& catalogue,
                       DownloadManager& manager, Engine& engine, QObject* parent = nullptr);
    ~DownloadController() override;

    void addDownload(catalog::CatalogKind kind);
    void deleteDownload();
    void toggleDownloadRecords();
    void forceReinitialise();
    void stopPolling();
    // "安装到服务器": the selected finished download into the server's folder.
    void installToServer();

    // Whether the server runs (installing is refused then), and what repairs the engine library
    // before the forced re-initialisation starts the engine again.
    void setServerRunning(std::function<bool()> running) { m_serverRunning = std::move(running); }
    void setEngineRepair(std::function<void()> repair) { m_repairEngine = std::move(repair); }

signals:
    // A delete worker has finished (whether or not the engine stopped the task).
    void deleteWorkerDone();
    // A download was copied into the server's folder for this kind.
    void installedToServer(catalog::CatalogKind kind);

private:
    void create(catalog::CatalogKind kind, const QString& address, const QString& fileName,
                const std::optional<DownloadManager::LiveDownload>& live);
    void stopAndDelete(int row);
    void appendRecord(const QString& line);

    downloadpage::Controls m_page;
    // Shown in the records button's tag as "已查看" or "未查看".
    bool m_recordsShown = false;
    CatalogController& m_catalogue;
    DownloadManager& m_manager;
    Engine& m_engine;
    WebRequests* m_web;
    // Adds whose address check is still out; they count towards the five tasks.
    int m_pendingChecks = 0;
    bool m_installing = false;
    std::function<bool()> m_serverRunning = [] { return false; };
    std::function<void()> m_repairEngine = [] {};
};
