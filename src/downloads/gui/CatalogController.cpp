#include "downloads/gui/CatalogController.h"

#include "downloads/DownloadSettings.h"
#include "downloads/gui/WebRequests.h"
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

const QColor Unselected(255, 255, 255);
const QColor Selected(236, 236, 236);

// The parse of one page, made off the user-interface thread.
struct ParsedPage {
    bool empty = true; // the page text was empty: nothing arrived worth parsing
    QList<CatalogEntry> entries;
};

QTreeWidgetItem* row(const QStringList& cells)
{
    return new QTreeWidgetItem(cells);
}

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
      m_web(new WebRequests(this)),
      m_openAddress([](const QString& address) { shell::openWithDefaultProgram(address); })
{
    connectResourcePage(m_mods);
    connectResourcePage(m_plugins);
    connect(m_languages.refresh, &FlatButton::clicked, this, [this] { loadCatalog(CatalogKind::Languages); });
    for (int i = 0; i < m_cores.familyButtons.size(); ++i) {
        const QString key = catalog::coreFamilies().at(i).key;
        connect(m_cores.familyButtons[i], &FlatButton::clicked, this, [this, key] { selectCoreFamily(key); });
    }
}

void CatalogController::connectResourcePage(const cataloguepages::ResourcePageControls& page)
{
    const CatalogKind kind = page.texts->kind;
    connect(page.refresh, &FlatButton::clicked, this, [this, kind] { loadCatalog(kind); });
    connect(page.search, &FlatButton::clicked, this, [this, kind] { searchCatalog(kind); });
    connect(page.searchBox, &QLineEdit::returnPressed, this, [this, kind] { searchCatalog(kind); });
    connect(page.repost, &FlatButton::clicked, this, [this, kind] { openRepostPage(kind); });
    page.searchBox->installEventFilter(this);
}

const cataloguepages::ResourcePageControls& CatalogController::resourcePage(CatalogKind kind) const
{
    return kind == CatalogKind::Mods ? m_mods : m_plugins;
}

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
    const int generation = ++m_generation[int(kind)];
    const auto current = [this, kind, generation] { return generation == m_generation[int(kind)]; };
    m_web->get(downloadsettings::catalogueAddress(path), catalog::MaxPageBytes,
               [this, kind, current, fill = std::move(fill)](QByteArray body) {
                   if (!current())
                       return;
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
                           if (!current())
                               return;
                           if (parsed.empty) {
                               emit loadEnded(kind, false);
                               return;
                           }
                           fill(parsed.entries);
                       });
               });
}

void CatalogController::loadCatalog(CatalogKind kind)
{
    if (kind == CatalogKind::Cores) {
        loadCores(m_selectedFamily);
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
    const int needed = catalog::minimumFields(t.kind);
    page.shownList->clear();
    page.fullList->clear();
    QList<QTreeWidgetItem*> shown;
    QList<QTreeWidgetItem*> full;
    bool malformed = false;
    for (const CatalogEntry& entry : entries) {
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
        emit loadEnded(t.kind, true);
        return;
    }
    page.shownList->show();
    page.status->hide();
    emit loadEnded(t.kind, true);
}

void CatalogController::fillLanguages(const QList<CatalogEntry>& entries)
{
    m_languages.list->clear();
    QList<QTreeWidgetItem*> rows;
    bool malformed = false;
    int number = 0;
    for (const CatalogEntry& entry : entries) {
        if (entry.size() < catalog::minimumFields(CatalogKind::Languages)) {
            malformed = true;
            break;
        }
        // Past the table's last slot an entry could not be downloaded: the list ends there.
        if (!m_languageUrls.set(number + 1, entry[5]))
            break;
        ++number;
        rows.append(row(QStringList{QString::number(number)} + entry.mid(0, 5)));
        m_languages.status->hide();
    }
    m_languages.list->addTopLevelItems(rows);
    if (malformed) {
        boxes::showInfoBox(QStringLiteral("错误！获取（语言文件）失败，请再次尝试"),
                           QStringLiteral("资源下载-语言文件"), boxes::Error);
        emit loadEnded(CatalogKind::Languages, true);
        return;
    }
    m_languages.list->show();
    emit loadEnded(CatalogKind::Languages, true);
}

void CatalogController::loadCores(const QString& familyKey)
{
    fetch(CatalogKind::Cores, catalog::cataloguePath(CatalogKind::Cores, familyKey),
          [this, familyKey](const QList<CatalogEntry>& entries) { fillCores(familyKey, entries); });
}

void CatalogController::fillCores(const QString& familyKey, const QList<CatalogEntry>& entries)
{
    m_cores.list->clear();
    QList<QTreeWidgetItem*> rows;
    bool malformed = false;
    int number = 0;
    for (const CatalogEntry& entry : entries) {
        if (entry.size() < catalog::minimumFields(CatalogKind::Cores)) {
            malformed = true;
            break;
        }
        if (!m_coreUrls.set(number + 1, entry[2]))
            break;
        ++number;
        rows.append(row({QString::number(number), entry[0], entry[1]}));
    }
    m_cores.list->addTopLevelItems(rows);
    if (malformed)
        boxes::showInfoBox(QStringLiteral("错误！获取 （") + familyKey +
                               QStringLiteral(" ）核心资源失败，请再次尝试"),
                           QStringLiteral("资源下载-核心资源"), boxes::Error);
    emit loadEnded(CatalogKind::Cores, true);
}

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
    m_selectedFamily = familyKey;
    loadCores(familyKey);
}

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
    if (found.isEmpty()) {
        page.status->setText(t.notFoundText);
        page.status->show();
    } else {
        page.status->hide();
    }
}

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
    return found;
}

void CatalogController::openRepostPage(CatalogKind kind)
{
    const cataloguepages::ResourcePageControls& page = resourcePage(kind);
    const cataloguepages::ResourcePageTexts& t = *page.texts;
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
