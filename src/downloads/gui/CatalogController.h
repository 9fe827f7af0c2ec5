#pragma once

#include "downloads/Catalog.h"
#include "downloads/gui/CataloguePages.h"

#include <QObject>

#include <functional>
#include <optional>

class QTreeWidget;
class WebRequests;

// Drives the four catalogue pages: loads a catalogue when its page asks for it (and the first core
// family at start-up), fills the lists, keeps the language and core address tables, searches the
// mod and plugin lists and opens their repost pages. Fetches run on the event loop and the parsing
// off the user-interface thread, so the window never waits on the catalogue host.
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
    };
    std::optional<SelectedEntry> entryForDownload(catalog::CatalogKind kind) const;

    // "刷新列表" of the mod, plugin and language pages.
    void loadCatalog(catalog::CatalogKind kind);
    // The core catalogue of one family (start-up and the family buttons).
    void loadCores(const QString& familyKey);
    // A family button; the family already selected loads nothing.
    void selectCoreFamily(const QString& familyKey);
    QString selectedFamily() const { return m_selectedFamily; }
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
    catalog::UrlTable m_languageUrls;
    catalog::UrlTable m_coreUrls;
    QString m_selectedFamily = QStringLiteral("Spigot");
    // One counter per kind: a load that a newer one of its kind has overtaken is dropped.
    int m_generation[4] = {0, 0, 0, 0};
    std::function<void(const QString&)> m_openAddress;
};
