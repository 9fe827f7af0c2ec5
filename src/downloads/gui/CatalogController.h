#pragma once

#include "downloads/Catalog.h"
#include "downloads/LiveCatalog.h"
#include "downloads/gui/CataloguePages.h"

#include <QObject>

#include <functional>
#include <optional>

class QTreeWidget;
class WebRequests;
struct WebReply;

// Drives the four catalogue pages: loads a catalogue when its page asks for it (and the first core
// family at start-up), fills the lists, keeps the language and core address tables, searches the
// mod and plugin lists and opens their repost pages. Fetches run on the event loop and the parsing
// off the user-interface thread, so the window never waits on the catalogue host.
//
// The core, plugin and mod pages list either the catalogue host or a live source (the core families
// of PaperMC, Purpur, Mojang and Fabric; Modrinth and Hangar for plugins and mods); each page shows
// which and switches on its source button. Without a catalogue host configured, the live sources are
// what the pages list first.
class CatalogController : public QObject {
    Q_OBJECT

public:
    CatalogController(const cataloguepages::ResourcePageControls& mods,
                      const cataloguepages::ResourcePageControls& plugins,
                      const cataloguepages::LanguagePageControls& languages,
                      const cataloguepages::CorePageControls& cores, QObject* parent = nullptr);

    // The entry the selected row of a page stands for; nothing when no row is selected.
    struct SelectedEntry {
        int number = 0;     // the entry number (languages, cores)
        QStringList fields; // all fields of a mod or plugin entry
        QString address;    // the download address as the catalogue gives it
        bool live = false;  // from a live source: the fields below are set
        QString fileName;
        liveapis::Checksum checksum;
    };
    std::optional<SelectedEntry> entryForDownload(catalog::CatalogKind kind) const;

    // "刷新列表" of the mod, plugin and language pages.
    void loadCatalog(catalog::CatalogKind kind);
    // The core catalogue of one family (start-up and the family buttons).
    void loadCores(const QString& familyKey);
    // A family button; the family already selected loads nothing.
    void selectCoreFamily(const QString& familyKey);
    QString selectedFamily() const { return m_selectedFamily; }
    // The core list at start-up: the selected family of the source shown, without a message box.
    void loadStartupCores();

    // Which source a page lists, and the switch to the next one.
    live::ResourceSource resourceSource(catalog::CatalogKind kind) const;
    bool showsLiveCores() const { return m_liveCores; }
    QString selectedLiveFamily() const { return m_liveFamily; }
    void switchSource(catalog::CatalogKind kind);
    void searchCatalog(catalog::CatalogKind kind);
    void openRepostPage(catalog::CatalogKind kind);

    const catalog::UrlTable& languageUrls() const { return m_languageUrls; }
    const catalog::UrlTable& coreUrls() const { return m_coreUrls; }

    // Opens a web address in the browser; tests replace it to see what would be opened.
    void setAddressOpener(std::function<void(const QString&)> opener) { m_openAddress = std::move(opener); }

signals:
    // A load has ended: `listed` is false when the fetch gave nothing (the page keeps its state).
    void loadEnded(catalog::CatalogKind kind, bool listed);

private:
    void fetch(catalog::CatalogKind kind, const QString& path,
               std::function<void(const QList<catalog::CatalogEntry>&)> fill);
    void tellOversized(catalog::CatalogKind kind);
    void tellCut(catalog::CatalogKind kind);
    void loadLiveResources(catalog::CatalogKind kind, const QString& query, bool tell);
    void loadLiveCores(const QString& familyKey, bool tell);
    void selectLiveFamily(const QString& familyKey);
    void showCoreSource();
    void showResourceSource(catalog::CatalogKind kind);
    void fillResources(const cataloguepages::ResourcePageControls& page,
                       const QList<catalog::CatalogEntry>& entries);
    void fillLanguages(const QList<catalog::CatalogEntry>& entries);
    void fillCores(const QString& familyKey, const QList<catalog::CatalogEntry>& entries);
    const cataloguepages::ResourcePageControls& resourcePage(catalog::CatalogKind kind) const;
    void connectResourcePage(const cataloguepages::ResourcePageControls& page);
    bool eventFilter(QObject* watched, QEvent* event) override;

    cataloguepages::ResourcePageControls m_mods;
    cataloguepages::ResourcePageControls m_plugins;
    cataloguepages::LanguagePageControls m_languages;
    cataloguepages::CorePageControls m_cores;
    WebRequests* m_web;
    LiveCatalog* m_live;
    live::ResourceSource m_modSource = live::ResourceSource::Catalogue;
    live::ResourceSource m_pluginSource = live::ResourceSource::Catalogue;
    bool m_liveCores = false;
    QString m_liveFamily = QStringLiteral("Paper");
    catalog::UrlTable m_languageUrls;
    catalog::UrlTable m_coreUrls;
    QString m_selectedFamily = QStringLiteral("Spigot");
    // One counter per kind: a load that a newer one of its kind has overtaken is dropped.
    int m_generation[4] = {0, 0, 0, 0};
    std::function<void(const QString&)> m_openAddress;
};
