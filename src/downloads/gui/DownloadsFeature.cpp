/*
 * Builds the section's five pages and the engine, which loads its library from the run directory.
 * It then creates the catalogue controller, a manager that saves to the desktop, and the download
 * controller that ties them together. Each page's add button is connected to addDownload with its
 * kind. Housekeeping writes out or initialises the engine and refreshes the task counter, and the
 * shutdown stops polling before the engine is uninitialised.
 */
#include "downloads/gui/DownloadsFeature.h"

#include "downloads/DownloadEngine.h"
#include "downloads/DownloadManager.h"
#include "downloads/EngineLibrary.h"
#include "downloads/gui/CatalogController.h"
#include "downloads/gui/CataloguePages.h"
#include "downloads/gui/DownloadController.h"
#include "downloads/gui/DownloadPage.h"
#include "platform/RunDirectory.h"
#include "platform/Shell.h"
#include "ui/MainWindow.h"
#include "ui/Navigation.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"

#include <QFileInfo>
#include <QLabel>

namespace {
QString engineLibraryPath()
{
    return rundir::join(QStringLiteral("xldl.dll"));
}
} // namespace

DownloadsFeature::DownloadsFeature(const FeatureContext& context)
    : m_engine(std::make_unique<DownloadEngine>(engineLibraryPath()))
{
    MainWindow& window = context.window;
    const auto mods =
        cataloguepages::buildResourcePage(window.page(Page::ModCatalogue), cataloguepages::modTexts());
    const auto plugins =
        cataloguepages::buildResourcePage(window.page(Page::PluginCatalogue), cataloguepages::pluginTexts());
    const auto languages = cataloguepages::buildLanguagePage(window.page(Page::LanguageCatalogue));
    const auto cores = cataloguepages::buildCorePage(window.page(Page::CoreCatalogue));
    const auto page = downloadpage::build(window.page(Page::Downloads));
    m_counter = window.downloadCounter();
    // The search frames ride along when the page slides in.
    context.navigation.setSlidingFrame(Page::ModCatalogue, mods.searchFrame);
    context.navigation.setSlidingFrame(Page::PluginCatalogue, plugins.searchFrame);

    // The order follows the dependencies: the manager needs the engine, and the download
    // controller needs the catalogue, the manager and the engine.
    m_catalogue = new CatalogController(mods, plugins, languages, cores, this);
    m_manager = new DownloadManager(*m_engine, shell::desktopFolder(), this);
    m_downloads = new DownloadController(page, *m_catalogue, *m_manager, *m_engine, this);

    using catalog::CatalogKind;
    const QList<std::pair<FlatButton*, CatalogKind>> addButtons = {
        {mods.add, CatalogKind::Mods},
        {plugins.add, CatalogKind::Plugins},
        {languages.add, CatalogKind::Languages},
        {cores.add, CatalogKind::Cores},
    };
    for (const auto& [button, kind] : addButtons)
        connect(button, &FlatButton::clicked, m_downloads, [this, kind] { m_downloads->addDownload(kind); });
}

DownloadsFeature::~DownloadsFeature()
{
    // The delete workers finish before the engine they call is unloaded.
    delete m_downloads;
    // Deleting a QObject child takes it out of this object's children, so the later cleanup of the
    // children cannot delete it a second time.
    m_downloads = nullptr;
    m_engine->unload();
}

void DownloadsFeature::load()
{
    prepareEngine();
    // Loads the core catalogue for whichever family is currently selected.
    m_catalogue->loadCores(m_catalogue->selectedFamily());
}

void DownloadsFeature::housekeepingStep(HousekeepingPhase phase)
{
    if (phase == HousekeepingPhase::Workspace) {
        prepareEngine();
    } else if (phase == HousekeepingPhase::DownloadCounter) {
        // With 3 tasks listed the counter reads "（3/5）". The text is set only when it differs, so
        // a steady count costs nothing on each beat.
        const QString text = QStringLiteral("（%1/5）").arg(m_manager->taskCount());
        if (m_counter->text() != text)
            m_counter->setText(text);
    }
}

void DownloadsFeature::prepareEngine()
{
    // When the library file is missing, this beat only writes it out and returns.
    if (!QFileInfo::exists(engineLibraryPath())) {
        // Written out only; the engine is initialised on the next beat.
        writeEngineLibrary(engineLibraryPath());
        return;
    }
    // The engine ignores an initialisation while it is initialised.
    m_engine->init();
    m_engine->init();
}

void DownloadsFeature::shutdownStep()
{
    // Polling stops before unInit, so no poll queries the engine after it has been uninitialised.
    m_downloads->stopPolling();
    m_engine->unInit();
}
