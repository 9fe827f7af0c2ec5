#pragma once

#include "downloads/Catalog.h"
#include "downloads/gui/DownloadPage.h"

#include <QObject>

class CatalogController;
class DownloadManager;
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

signals:
    // A delete worker has finished (whether or not the engine stopped the task).
    void deleteWorkerDone();

private:
    void create(catalog::CatalogKind kind, const QString& address, const QString& fileName);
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
};
