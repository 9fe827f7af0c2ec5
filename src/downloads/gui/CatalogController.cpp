/*
 * Connects the catalogue pages' buttons and search boxes to loads, fills their lists and works out
 * which entry a selected row stands for. A load either fetches a catalogue page from the host
 * (fetch, then parsing in a background job, then a fill method) or asks LiveCatalog for a listing.
 * Both first stamp a per-kind generation number and drop any answer whose number is no longer the
 * newest. Mod and plugin pages keep a hidden full list, five fields per entry, beside the shown
 * list that searching filters. Languages and cores keep download addresses in UrlTables keyed by
 * the row number shown in column 0. Loads report their end through loadEnded, except those a newer
 * load of the same kind has overtaken, which end silently.
 */
#include "downloads/gui/CatalogController.h"

#include "downloads/DownloadSettings.h"
#include "downloads/WebRequests.h"
#include "downloads/gui/LiveRows.h"
#include "platform/Shell.h"
#include "threads/BackgroundJob.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using catalog::CatalogEntry;
using catalog::CatalogKind;

namespace {

// Background of a core family's button and picture box: white when the family is not chosen, light
// grey for the family in use. The page builds every button white, which matches Unselected.
const QColor Unselected(255, 255, 255);
const QColor Selected(236, 236, 236);

// The parse of one page, made off the user-interface thread.
struct ParsedPage {
    bool empty = true; // the page text was empty: nothing arrived worth parsing
    QList<CatalogEntry> entries;
};

// Creates an item with no parent; the tree takes ownership once the item is passed to
// addTopLevelItems.
QTreeWidgetItem* row(const QStringList& cells)
{
    return new QTreeWidgetItem(cells);
}

// The lists allow only one selected row, so the first selected item is the selection; the result
// is null when nothing is selected.
QTreeWidgetItem* selectedRow(const QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

} // namespace

CatalogController::CatalogController(const cataloguepages::ResourcePageControls& mods,
                                     const cataloguepages::ResourcePageControls& plugins,
                                     const cataloguepages::LanguagePageControls& languages,
                                     const cataloguepages::CorePageControls& cores, QObject* parent)
    : QObject(parent), m_mods(mods), m_plugins(plugins), m_languages(languages), m_cores(cores),
      m_web(new WebRequests(this)), m_live(new LiveCatalog(this)),
      m_openAddress([](const QString& address) { shell::openWithDefaultProgram(address); })
{
    // A user without a catalogue host has nothing else that lists anything.
    if (!downloadsettings::catalogueHostConfigured()) {
        m_modSource = live::ResourceSource::Modrinth;
        m_pluginSource = live::ResourceSource::Modrinth;
        m_liveCores = true;
    }
    // The source labels are filled after the defaults above are settled, so a page without a
    // catalogue host shows its live source from the start.
    connectResourcePage(m_mods);
    connectResourcePage(m_plugins);
    showResourceSource(CatalogKind::Mods);
    showResourceSource(CatalogKind::Plugins);
    showCoreSource();
    // Button i is tied to entry i of live::families(), so the page must hold its live buttons in
    // that list's order. The key is copied into the lambda so that each button keeps its own
    // family.
    for (int i = 0; i < m_cores.liveFamilyButtons.size(); ++i) {
        const QString key = live::families().at(i).key;
        connect(m_cores.liveFamilyButtons[i], &FlatButton::clicked, this,
                [this, key] { selectLiveFamily(key); });
    }
    connect(m_cores.sourceButton, &FlatButton::clicked, this, [this] { switchSource(CatalogKind::Cores); });
    connect(m_languages.refresh, &FlatButton::clicked, this, [this] { loadCatalog(CatalogKind::Languages); });
    // The same index pairing applies to the catalogue core families, whose buttons buildCorePage
    // creates in coreFamilies() order.
    for (int i = 0; i < m_cores.familyButtons.size(); ++i) {
        const QString key = catalog::coreFamilies().at(i).key;
        connect(m_cores.familyButtons[i], &FlatButton::clicked, this, [this, key] { selectCoreFamily(key); });
    }
}

// Every connection carries the page's kind, taken from its texts, so one set of slots serves both
// the mod page and the plugin page. The event filter gives the search box its placeholder
// behaviour.
void CatalogController::connectResourcePage(const cataloguepages::ResourcePageControls& page)
{
    const CatalogKind kind = page.texts->kind;
    connect(page.refresh, &FlatButton::clicked, this, [this, kind] { loadCatalog(kind); });
    connect(page.search, &FlatButton::clicked, this, [this, kind] { searchCatalog(kind); });
    connect(page.searchBox, &QLineEdit::returnPressed, this, [this, kind] { searchCatalog(kind); });
    connect(page.repost, &FlatButton::clicked, this, [this, kind] { openRepostPage(kind); });
    connect(page.sourceButton, &FlatButton::clicked, this, [this, kind] { switchSource(kind); });
    page.searchBox->installEventFilter(this);
}

// Any kind other than Mods yields the plugin page, so callers pass only Mods or Plugins.
const cataloguepages::ResourcePageControls& CatalogController::resourcePage(CatalogKind kind) const
{
    return kind == CatalogKind::Mods ? m_mods : m_plugins;
}

// The placeholder is real text in the box. Focusing a box that still shows it empties the box, and
// leaving an empty box puts the text back. The event always goes on to the base filter, which
// returns false, so the box still handles focus itself.
bool CatalogController::eventFilter(QObject* watched, QEvent* event)
{
    for (const auto* page : {&m_mods, &m_plugins}) {
        if (watched != page->searchBox)
            continue;
        const QString& placeholder = page->texts->placeholder;
        if (event->type() == QEvent::FocusIn && page->searchBox->text() == placeholder)
            page->searchBox->clear();
        else if (event->type() == QEvent::FocusOut && page->searchBox->text().isEmpty())
            page->searchBox->setText(placeholder);
    }
    return QObject::eventFilter(watched, event);
}

void CatalogController::fetch(CatalogKind kind, const QString& path,
                              std::function<void(const QList<CatalogEntry>&)> fill)
{
    // Bumping the kind's counter makes every earlier load of that kind stale. Example: two
    // refreshes stamp 1 and 2; if the first reply arrives after the second load started, current()
    // compares 1 with 2 and the reply is dropped.
    const int generation = ++m_generation[int(kind)];
    const auto current = [this, kind, generation] { return generation == m_generation[int(kind)]; };
    m_web->get(downloadsettings::catalogueAddress(path), catalog::MaxPageBytes,
               [this, kind, current, fill = std::move(fill)](WebReply reply) {
                   if (!current())
                       return;
                   // An oversized page is reported on its page and ends the load unlisted, without
                   // any of it being parsed.
                   if (reply.oversized) {
                       tellOversized(kind);
                       emit loadEnded(kind, false);
                       return;
                   }
                   QByteArray body = std::move(reply.body);
                   // The body moves into the background job, whose ParsedPage is handed to the
                   // second lambda.
                   threads::runInBackground(
                       this,
                       [body = std::move(body)] {
                           ParsedPage parsed;
                           const QByteArray text = catalog::pageTextFromBody(body);
                           parsed.empty = text.isEmpty();
                           if (!parsed.empty)
                               parsed.entries = catalog::parseCatalog(text);
                           return parsed;
                       },
                       [this, kind, current, fill](ParsedPage parsed) {
                           // Checked again because a newer load of this kind may have started
                           // while the page was being parsed.
                           if (!current())
                               return;
                           // Empty page text ends the load unlisted and leaves the page's lists as
                           // they were; otherwise the fill method emits loadEnded itself.
                           if (parsed.empty) {
                               emit loadEnded(kind, false);
                               return;
                           }
                           fill(parsed.entries);
                       });
               });
}

// Each kind gets an error box; pages with a status label also show the text there, while the core
// page only gets the box.
void CatalogController::tellOversized(CatalogKind kind)
{
    const QString text = QStringLiteral("目录页面超过 4 MiB，无法读取，请稍后再试或联系目录主机");
    switch (kind) {
    case CatalogKind::Mods:
    case CatalogKind::Plugins: {
        const cataloguepages::ResourcePageControls& page = resourcePage(kind);
        page.status->setText(text);
        boxes::showInfoBox(text, page.texts->messageTitle, boxes::Error);
        return;
    }
    case CatalogKind::Languages:
        m_languages.status->setText(text);
        boxes::showInfoBox(text, QStringLiteral("资源下载-语言文件"), boxes::Error);
        return;
    case CatalogKind::Cores:
        boxes::showInfoBox(text, QStringLiteral("资源下载-核心资源"), boxes::Error);
        return;
    }
}

void CatalogController::tellCut(CatalogKind kind)
{
    // QString::arg fills both %1 markers with the table's slot count. The title is the core one
    // for Cores and the language one otherwise, since only those two kinds keep address tables.
    boxes::showInfoBox(QStringLiteral("目录超过 %1 条，只列出了前 %1 条").arg(catalog::UrlTable::Slots),
                       kind == CatalogKind::Cores ? QStringLiteral("资源下载-核心资源")
                                                  : QStringLiteral("资源下载-语言文件"),
                       boxes::Error);
}

// Cores follow their own source flag, and mods and plugins on a live source skip the catalogue
// host. The remaining cases fetch the catalogue page, hiding the list behind the loading label
// until a fill shows it again.
void CatalogController::loadCatalog(CatalogKind kind)
{
    if (kind == CatalogKind::Cores) {
        if (m_liveCores)
            loadLiveCores(m_liveFamily, true);
        else
            loadCores(m_selectedFamily);
        return;
    }
    if (kind != CatalogKind::Languages && resourceSource(kind) != live::ResourceSource::Catalogue) {
        loadLiveResources(kind, {}, true);
        return;
    }
    if (kind == CatalogKind::Languages) {
        m_languages.status->setText(cataloguepages::LanguageLoadingText);
        m_languages.status->show();
        m_languages.list->hide();
        fetch(kind, catalog::cataloguePath(kind),
              [this](const QList<CatalogEntry>& entries) { fillLanguages(entries); });
        return;
    }
    const cataloguepages::ResourcePageControls& page = resourcePage(kind);
    page.status->setText(cataloguepages::ResourceLoadingText);
    page.status->show();
    page.shownList->hide();
    fetch(kind, catalog::cataloguePath(kind),
          [this, &page](const QList<CatalogEntry>& entries) { fillResources(page, entries); });
}

void CatalogController::fillResources(const cataloguepages::ResourcePageControls& page,
                                      const QList<CatalogEntry>& entries)
{
    const cataloguepages::ResourcePageTexts& t = *page.texts;
    // Entries with fewer fields than the kind needs are malformed. The full list always gets the
    // first five fields; the shown list gets five on the mod page and three on the plugin page,
    // matching its columns.
    const int needed = catalog::minimumFields(t.kind);
    page.shownList->clear();
    page.fullList->clear();
    QList<QTreeWidgetItem*> shown;
    QList<QTreeWidgetItem*> full;
    bool malformed = false;
    for (const CatalogEntry& entry : entries) {
        // The first short entry stops the fill, but the rows built before it are still added.
        if (entry.size() < needed) {
            malformed = true;
            break;
        }
        full.append(row(entry.mid(0, 5)));
        shown.append(row(entry.mid(0, t.shownListHasAddresses ? 5 : 3)));
    }
    page.fullList->addTopLevelItems(full);
    page.shownList->addTopLevelItems(shown);
    if (malformed) {
        // The rows before the bad entry stay, in the still hidden list.
        boxes::showInfoBox(t.malformedText, t.messageTitle, boxes::Error);
        // The end is reported as listed because the old rows were already cleared and replaced,
        // unlike a load that gave nothing.
        emit loadEnded(t.kind, true);
        return;
    }
    page.shownList->show();
    page.status->hide();
    emit loadEnded(t.kind, true);
}

// Row numbers count from 1 and are the slots of m_languageUrls, so entryForDownload reads column 0
// of a row back to find its address. Each row gets the number plus the first five fields, while
// field 5, the address, is kept only in the table.
void CatalogController::fillLanguages(const QList<CatalogEntry>& entries)
{
    m_languages.list->clear();
    QList<QTreeWidgetItem*> rows;
    bool malformed = false;
    bool cut = false;
    int number = 0;
    for (const CatalogEntry& entry : entries) {
        if (entry.size() < catalog::minimumFields(CatalogKind::Languages)) {
            malformed = true;
            break;
        }
        // Past the table's last slot an entry could not be downloaded: the list ends there.
        if (!m_languageUrls.set(number + 1, entry[5])) {
            cut = true;
            break;
        }
        ++number;
        rows.append(row(QStringList{QString::number(number)} + entry.mid(0, 5)));
        // With no valid entry the loading label is never hidden.
        m_languages.status->hide();
    }
    m_languages.list->addTopLevelItems(rows);
    // A malformed page leaves the list hidden, holding the rows before the bad entry, and the load
    // still ends as listed.
    if (malformed) {
        boxes::showInfoBox(QStringLiteral("错误！获取（语言文件）失败，请再次尝试"),
                           QStringLiteral("资源下载-语言文件"), boxes::Error);
        emit loadEnded(CatalogKind::Languages, true);
        return;
    }
    m_languages.list->show();
    if (cut)
        tellCut(CatalogKind::Languages);
    emit loadEnded(CatalogKind::Languages, true);
}

void CatalogController::loadCores(const QString& familyKey)
{
    fetch(CatalogKind::Cores, catalog::cataloguePath(CatalogKind::Cores, familyKey),
          [this, familyKey](const QList<CatalogEntry>& entries) { fillCores(familyKey, entries); });
}

// Uses the same numbering as the language page: slot n of m_coreUrls holds field 2 of the n-th
// entry, and the row shows n, field 0 and field 1. Example: the third valid entry is stored at
// slot 3 and shows 3 in column 0. The list is not hidden on a malformed page, and every path ends
// as listed.
void CatalogController::fillCores(const QString& familyKey, const QList<CatalogEntry>& entries)
{
    m_cores.list->clear();
    m_cores.status->hide();
    QList<QTreeWidgetItem*> rows;
    bool malformed = false;
    bool cut = false;
    int number = 0;
    for (const CatalogEntry& entry : entries) {
        if (entry.size() < catalog::minimumFields(CatalogKind::Cores)) {
            malformed = true;
            break;
        }
        if (!m_coreUrls.set(number + 1, entry[2])) {
            cut = true;
            break;
        }
        ++number;
        rows.append(row({QString::number(number), entry[0], entry[1]}));
    }
    m_cores.list->addTopLevelItems(rows);
    if (malformed)
        boxes::showInfoBox(QStringLiteral("错误！获取 （") + familyKey +
                               QStringLiteral(" ）核心资源失败，请再次尝试"),
                           QStringLiteral("资源下载-核心资源"), boxes::Error);
    else if (cut)
        tellCut(CatalogKind::Cores);
    emit loadEnded(CatalogKind::Cores, true);
}

// Does nothing for the family already selected or for a key that coreFamilies() does not know. The
// lambda recolours the button and picture at the family's index, so the old family turns white and
// the new one grey before its catalogue loads.
void CatalogController::selectCoreFamily(const QString& familyKey)
{
    if (familyKey == m_selectedFamily)
        return;
    const auto colour = [this](const QString& key, const QColor& colour) {
        const QList<catalog::CoreFamily>& families = catalog::coreFamilies();
        for (int i = 0; i < families.size(); ++i) {
            if (families[i].key != key)
                continue;
            m_cores.familyButtons[i]->setBackgroundColor(colour);
            m_cores.familyPictures[i]->setBackgroundColor(colour);
        }
    };
    const catalog::CoreFamily* family = catalog::familyByKey(familyKey);
    if (!family)
        return;
    colour(m_selectedFamily, Unselected);
    colour(familyKey, Selected);
    m_cores.description->setText(family->description);
    // Set before the load so that a later refresh or start-up load asks for this family.
    m_selectedFamily = familyKey;
    loadCores(familyKey);
}

// An empty box asks for a search term, and a box still holding the placeholder is only cleared.
// Live sources search through LiveCatalog. Catalogue-host entries are filtered locally: each
// full-list row whose column 0 contains the text, case-sensitively, is copied with as many columns
// as the shown list has.
void CatalogController::searchCatalog(CatalogKind kind)
{
    const cataloguepages::ResourcePageControls& page = resourcePage(kind);
    const cataloguepages::ResourcePageTexts& t = *page.texts;
    const QString text = page.searchBox->text();
    if (text.isEmpty()) {
        boxes::showInfoBox(t.emptySearchText, t.searchTitle, boxes::SelectFirst);
        return;
    }
    if (text == t.placeholder) {
        page.searchBox->clear();
        return;
    }
    if (resourceSource(kind) != live::ResourceSource::Catalogue) {
        loadLiveResources(kind, text, true);
        return;
    }
    page.shownList->show();
    page.shownList->clear();
    QList<QTreeWidgetItem*> found;
    for (int i = 0; i < page.fullList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* entry = page.fullList->topLevelItem(i);
        if (!entry->text(0).contains(text, Qt::CaseSensitive))
            continue;
        QStringList cells;
        for (int column = 0; column < page.shownList->columnCount(); ++column)
            cells.append(entry->text(column));
        found.append(row(cells));
    }
    page.shownList->addTopLevelItems(found);
    // With no match, the not-found text covers the now empty list.
    if (found.isEmpty()) {
        page.status->setText(t.notFoundText);
        page.status->show();
    } else {
        page.status->hide();
    }
}

// For mods and plugins, the shown row's name is looked up in the full list case-insensitively and
// the first match wins; its index plus one becomes the number and field 3 the address. For
// languages and cores, the number is read from column 0 and used as the UrlTable slot; text that
// is not a number gives 0. Rows built from a live listing also carry a file name and checksum from
// liverows::downloadOf.
std::optional<CatalogController::SelectedEntry> CatalogController::entryForDownload(CatalogKind kind) const
{
    if (kind == CatalogKind::Mods || kind == CatalogKind::Plugins) {
        const cataloguepages::ResourcePageControls& page = resourcePage(kind);
        const QTreeWidgetItem* selected = selectedRow(page.shownList);
        if (!selected)
            return std::nullopt;
        const QString name = selected->text(0);
        for (int i = 0; i < page.fullList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* entry = page.fullList->topLevelItem(i);
            if (entry->text(0).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            SelectedEntry found;
            found.number = i + 1;
            for (int column = 0; column < 5; ++column)
                found.fields.append(entry->text(column));
            found.address = found.fields[3];
            if (const auto download = liverows::downloadOf(entry)) {
                found.live = true;
                found.fileName = download->fileName;
                found.checksum = download->checksum;
            }
            return found;
        }
        return std::nullopt;
    }
    const bool languages = kind == CatalogKind::Languages;
    const QTreeWidgetItem* selected = selectedRow(languages ? m_languages.list : m_cores.list);
    if (!selected)
        return std::nullopt;
    SelectedEntry found;
    found.number = selected->text(0).toInt();
    found.address = (languages ? m_languageUrls : m_coreUrls).at(found.number);
    if (const auto download = liverows::downloadOf(selected)) {
        found.live = true;
        found.fileName = download->fileName;
        found.checksum = download->checksum;
    }
    return found;
}

void CatalogController::openRepostPage(CatalogKind kind)
{
    const cataloguepages::ResourcePageControls& page = resourcePage(kind);
    const cataloguepages::ResourcePageTexts& t = *page.texts;
    // The selection is checked first so the user is told to pick a row. If entryForDownload then
    // returns nothing, the name is no longer in the full list and nothing opens. Field 4 is the
    // repost address, and value() gives an empty string when the entry has fewer fields.
    if (!selectedRow(page.shownList)) {
        boxes::showInfoBox(t.selectText, t.messageTitle, boxes::SelectFirst);
        return;
    }
    const std::optional<SelectedEntry> entry = entryForDownload(kind);
    if (!entry)
        return;
    const QString address = entry->fields.value(4);
    // The address comes from the catalogue host: only a web page is handed to the browser opener,
    // never a local file or a program it could start.
    if (!catalog::isWebAddress(address)) {
        boxes::showInfoBox(QStringLiteral("转载地址无效，无法打开"), t.messageTitle, boxes::Error);
        return;
    }
    m_openAddress(address);
}

// Languages and cores always report the catalogue host; the core page's source is held in
// m_liveCores instead.
live::ResourceSource CatalogController::resourceSource(CatalogKind kind) const
{
    if (kind == CatalogKind::Mods)
        return m_modSource;
    if (kind == CatalogKind::Plugins)
        return m_pluginSource;
    return live::ResourceSource::Catalogue;
}

// Makes the same choice as loadCatalog does for cores, but a live error shows no message box.
void CatalogController::loadStartupCores()
{
    if (m_liveCores)
        loadLiveCores(m_liveFamily, false);
    else
        loadCores(m_selectedFamily);
}

// The core page toggles between the host and the live listing. Mod and plugin pages step through
// live::sourcesFor(kind) in order and wrap: with three sources, index 2 becomes (2 + 1) % 3 = 0. A
// source missing from the list has index -1 and so moves to the first.
void CatalogController::switchSource(CatalogKind kind)
{
    if (kind == CatalogKind::Cores) {
        m_liveCores = !m_liveCores;
        showCoreSource();
        loadCatalog(CatalogKind::Cores);
        return;
    }
    if (kind != CatalogKind::Mods && kind != CatalogKind::Plugins)
        return;
    const QList<live::ResourceSource> sources = live::sourcesFor(kind);
    live::ResourceSource& source = kind == CatalogKind::Mods ? m_modSource : m_pluginSource;
    source = sources.at((sources.indexOf(source) + 1) % sources.size());
    showResourceSource(kind);
    const cataloguepages::ResourcePageControls& page = resourcePage(kind);
    // The rows of the other source must not be downloaded as if they were this one's.
    ++m_generation[int(kind)];
    // Clearing both lists keeps entryForDownload from matching rows of the previous source while
    // the new load runs.
    page.fullList->clear();
    page.shownList->clear();
    loadCatalog(kind);
}

void CatalogController::showResourceSource(CatalogKind kind)
{
    const cataloguepages::ResourcePageControls& page = resourcePage(kind);
    page.sourceLabel->setText(cataloguepages::sourceText(live::sourceName(resourceSource(kind))));
}

// Shows either the catalogue family buttons and their groups or the live family group, and
// relabels the source. In live mode the description takes the live family's text. Otherwise the
// selected catalogue family's text replaces it, unless it still shows the core hint.
void CatalogController::showCoreSource()
{
    const bool live = m_liveCores;
    m_cores.pluginGroup->setVisible(!live);
    m_cores.modGroup->setVisible(!live);
    for (PictureBox* box : m_cores.familyPictures)
        box->setVisible(!live);
    m_cores.liveGroup->setVisible(live);
    for (PictureBox* box : m_cores.liveFamilyPictures)
        box->setVisible(live);
    m_cores.sourceButton->setText(live ? QStringLiteral("切换到目录主机") : QStringLiteral("切换到在线核心"));
    const live::Family* family = live::familyByKey(m_liveFamily);
    m_cores.sourceLabel->setText(
        cataloguepages::sourceText(live && family ? downloadsettings::liveApiName(family->api)
                                                  : live::sourceName(live::ResourceSource::Catalogue)));
    // Hidden on every call; the loads that switchSource and selectLiveFamily start afterwards show
    // it again.
    m_cores.status->hide();
    if (live && family) {
        m_cores.description->setText(family->description);
    } else if (m_cores.description->text() != cataloguepages::CoreHintText) {
        if (const catalog::CoreFamily* partFamily = catalog::familyByKey(m_selectedFamily))
            m_cores.description->setText(partFamily->description);
    }
}

// Unknown keys and the family already in use are ignored. Every live button is recoloured by
// index, grey for the chosen one, before showCoreSource refreshes the labels and the family loads
// with a message box on error.
void CatalogController::selectLiveFamily(const QString& familyKey)
{
    const live::Family* family = live::familyByKey(familyKey);
    if (!family || familyKey == m_liveFamily)
        return;
    const QList<live::Family>& families = live::families();
    for (int i = 0; i < families.size(); ++i) {
        const QColor colour = families[i].key == familyKey ? Selected : Unselected;
        m_cores.liveFamilyButtons[i]->setBackgroundColor(colour);
        m_cores.liveFamilyPictures[i]->setBackgroundColor(colour);
    }
    m_liveFamily = familyKey;
    showCoreSource();
    loadLiveCores(familyKey, true);
}

void CatalogController::loadLiveCores(const QString& familyKey, bool tell)
{
    // The counter is shared with catalogue core fetches, so a live answer and a host fetch for
    // cores overtake each other alike. raise puts the status label above the list while loading.
    const int generation = ++m_generation[int(CatalogKind::Cores)];
    m_cores.status->setText(cataloguepages::LiveLoadingText);
    m_cores.status->show();
    m_cores.status->raise();
    m_live->listCores(familyKey, [this, generation, tell](const live::Listing& listing) {
        if (generation != m_generation[int(CatalogKind::Cores)])
            return;
        if (!listing.error.isEmpty()) {
            // The rows of another family must not stay under this family's name.
            m_cores.list->clear();
            m_cores.status->setText(listing.error);
            if (tell)
                boxes::showInfoBox(listing.error, QStringLiteral("资源下载-核心资源"), boxes::Error);
            emit loadEnded(CatalogKind::Cores, false);
            return;
        }
        // liverows fills the list and m_coreUrls together. An empty listing leaves the status
        // label shown since the start of the load, with a no-cores text.
        liverows::fillCores(m_cores.list, m_coreUrls, listing.entries);
        if (listing.entries.isEmpty())
            m_cores.status->setText(QStringLiteral("该来源暂时没有可下载的核心"));
        else
            m_cores.status->hide();
        emit loadEnded(CatalogKind::Cores, true);
    });
}

// Follows the same generation rule as fetch. query is empty for a plain listing and holds the
// search text otherwise, and it chooses between the two empty-result texts. With tell false the
// error box is suppressed, but the error still goes to the status label.
void CatalogController::loadLiveResources(CatalogKind kind, const QString& query, bool tell)
{
    const cataloguepages::ResourcePageControls& page = resourcePage(kind);
    const int generation = ++m_generation[int(kind)];
    page.status->setText(cataloguepages::LiveLoadingText);
    page.status->show();
    page.shownList->hide();
    m_live->listResources(kind, resourceSource(kind), query,
                          [this, kind, generation, query, tell, &page](const live::Listing& listing) {
                              if (generation != m_generation[int(kind)])
                                  return;
                              const cataloguepages::ResourcePageTexts& t = *page.texts;
                              if (!listing.error.isEmpty()) {
                                  page.status->setText(listing.error);
                                  if (tell)
                                      boxes::showInfoBox(listing.error, t.messageTitle, boxes::Error);
                                  emit loadEnded(kind, false);
                                  return;
                              }
                              liverows::fillResources(page, listing.entries);
                              page.shownList->show();
                              if (listing.entries.isEmpty()) {
                                  page.status->setText(query.isEmpty()
                                                           ? QStringLiteral("该来源暂时没有可列出的资源")
                                                           : t.notFoundText);
                                  page.status->show();
                              } else {
                                  page.status->hide();
                              }
                              emit loadEnded(kind, true);
                          });
}
