#pragma once

#include "downloads/Catalog.h"
#include "ui/Feature.h"

#include <memory>

class CatalogController;
class DownloadController;
class DownloadEngine;
class DownloadManager;
class QLabel;

// The 资源下载 section: the four catalogue pages and the download manager page, the engine the
// downloads run in, and the engine's part in the workspace and the shutdown.
class DownloadsFeature : public Feature {
    Q_OBJECT

public:
    explicit DownloadsFeature(const FeatureContext& context);
    ~DownloadsFeature() override;

    // Start-up: the engine library in the workspace (repaired when its bytes are not the carried
    // ones), and the first core family's catalogue.
    void load() override;
    // Workspace: the engine library written out when missing, else initialised; DownloadCounter:
    // the task counter 标签50.
    void housekeepingStep(HousekeepingPhase phase) override;
    // Uninitialises the engine.
    void shutdownStep() override;

    CatalogController* catalogue() const { return m_catalogue; }
    DownloadController* downloads() const { return m_downloads; }
    DownloadManager* manager() const { return m_manager; }
    DownloadEngine& engine() const { return *m_engine; }

signals:
    // A finished download was copied into the server's folder: its list wants refreshing.
    void installedToServer(catalog::CatalogKind kind);

private:
    void prepareEngine();
    void repairEngineLibrary();

    std::unique_ptr<DownloadEngine> m_engine;
    CatalogController* m_catalogue = nullptr;
    DownloadManager* m_manager = nullptr;
    DownloadController* m_downloads = nullptr;
    QLabel* m_counter = nullptr;
};
