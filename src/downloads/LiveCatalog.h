#pragma once

#include "downloads/Catalog.h"
#include "downloads/DownloadSettings.h"
#include "downloads/LiveApis.h"

#include <QHash>
#include <QObject>

#include <functional>

class WebRequests;

// The live sources behind the catalogue pages: core families fetched from their makers' download
// APIs, plugins and mods searched on Modrinth and Hangar. Each list is fetched once per run and then
// answered from memory; a failed fetch is not kept, so the next try asks again.
namespace live {

struct Family {
    QString key;         // also the family button's name
    QString caption;     // the button's text
    QString pictureName; // the picture box under the button
    QString description; // shown in 标签2
    downloadsettings::LiveApi api;
};
// The live core families, top to bottom.
const QList<Family>& families();
const Family* familyByKey(const QString& key);

enum class ResourceSource { Catalogue, Modrinth, Hangar };
QString sourceName(ResourceSource source);
// The sources a page can list, the catalogue host first.
QList<ResourceSource> sourcesFor(catalog::CatalogKind kind);

// How many rows a list takes at most, and how many a page of an API answer holds; past a page the
// next one is asked for.
inline constexpr int MaxCoreVersions = 12;
inline constexpr int MaxResourceRows = 100;
inline constexpr int ModrinthPageSize = 50;
inline constexpr int HangarPageSize = 25;
// A refusal that asks for a wait up to this long is waited for once; a longer one is reported.
inline constexpr int MaxRetryAfterSeconds = 10;
// An API answer is a few hundred KiB at most (the game's version manifest is the largest).
inline constexpr qint64 MaxAnswerBytes = 8 * 1024 * 1024;

struct Listing {
    QList<liveapis::LiveEntry> entries;
    QString error; // a message for the user; empty when the list arrived (it may be empty)
};

} // namespace live

class LiveCatalog : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const live::Listing&)>;

    explicit LiveCatalog(QObject* parent = nullptr);

    // The newest versions of a core family, one row per version.
    void listCores(const QString& familyKey, Done done);
    // Plugins or mods of a live source; an empty query lists the source's most downloaded.
    void listResources(catalog::CatalogKind kind, live::ResourceSource source, const QString& query,
                       Done done);

private:
    using Fail = std::function<void(const QString& reason)>;
    // GET of one API document; `ok` gets the body of a 200 answer, `fail` the reason for anything else.
    void request(const QString& address, std::function<void(const QByteArray&)> ok, Fail fail,
                 int retries = 1);
    void cached(const QString& key, const QString& sourceName, Done done,
                const std::function<void(std::function<void(live::Listing)>)>& fetch);

    void listPaper(const QString& project, const QString& displayName,
                   std::function<void(live::Listing)> done);
    void listPurpur(std::function<void(live::Listing)> done);
    void listVanilla(std::function<void(live::Listing)> done);
    void listFabric(std::function<void(live::Listing)> done);
    void searchModrinth(catalog::CatalogKind kind, const QString& query,
                        std::function<void(live::Listing)> done);
    void searchHangar(const QString& query, std::function<void(live::Listing)> done);

    WebRequests* m_web;
    QHash<QString, live::Listing> m_cache;
};
