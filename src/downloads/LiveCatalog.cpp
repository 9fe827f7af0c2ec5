/*
 * Builds the live download lists: server cores from PaperMC, Purpur, the version manifest and
 * Fabric, and plugin or mod search results from Modrinth and Hangar. Every network call goes
 * through request, which turns an HTTP answer into either the body for a success callback or a
 * user-facing error for a failure callback, retrying some 429 answers. listCores and listResources
 * go through cached, which answers from m_cache when it can and otherwise runs one of the list
 * functions. Those chain requests, parse the bodies with the liveapis readers and, for per-version
 * or per-project documents, use gatherRows to fan out and collect rows in order, ending with a
 * Listing of entries or an error.
 */
#include "downloads/LiveCatalog.h"

#include "downloads/Logging.h"
#include "downloads/WebRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <optional>

using live::Listing;
using liveapis::LiveEntry;

namespace {

// The error a list shows when a source answered with a body the readers could not use, or with no
// usable rows.
const QString Unreadable = QStringLiteral("返回的数据无法识别，请稍后再试");

// Encodes the whole text, '/' included, so a version or slug stays one path segment.
QString encodedPart(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Replaces any query already in `address` with the given items, in the given order; each value is
// percent-encoded before it is added.
QString withQuery(const QString& address, const QList<std::pair<QString, QString>>& items)
{
    QUrl url(address);
    QUrlQuery query;
    for (const auto& [key, value] : items)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// A compact JSON array of the texts, e.g. ["a","b"], the form the ids parameter of the Modrinth
// bulk requests takes.
QString jsonList(const QStringList& items)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(items)).toJson(QJsonDocument::Compact));
}

// Results of requests that run side by side, kept in the order they were asked for; `finish` runs
// once, after the last one or at the first failure.
struct Gather {
    // One slot per request, filled by index, so rows keep the order they were asked in whatever
    // order the answers arrive; a slot stays empty for a request that gave no row.
    QList<std::optional<LiveEntry>> rows;
    // Requests still unanswered; the listing is finished when this reaches 0.
    int pending = 0;
    // Set at the first failure; later answers and failures are then ignored.
    bool failed = false;
};

} // namespace

namespace live {

// Built once, on the first call; three of the families are PaperMC projects, asked for under their
// lowercased key.
const QList<Family>& families()
{
    using downloadsettings::LiveApi;
    static const QList<Family> list = {
        {QStringLiteral("Paper"), QStringLiteral("Paper"), QStringLiteral("图片框Paper"),
         QStringLiteral(
             "Paper 核心 - PaperMC 官方下载，Spigot 的高性能分支，兼容绝大多数 Bukkit/Spigot 插件"),
         LiveApi::PaperMC},
        {QStringLiteral("Folia"), QStringLiteral("Folia"), QStringLiteral("图片框Folia"),
         QStringLiteral(
             "Folia 核心 - PaperMC 官方下载，按区域多线程运行世界，适合人数很多的服务器（不少插件不兼容）"),
         LiveApi::PaperMC},
        {QStringLiteral("Velocity"), QStringLiteral("Velocity"), QStringLiteral("图片框Velocity"),
         QStringLiteral("Velocity 代理端 - PaperMC 官方下载，现代高性能的群组服代理"), LiveApi::PaperMC},
        {QStringLiteral("Purpur"), QStringLiteral("Purpur"), QStringLiteral("图片框Purpur"),
         QStringLiteral("Purpur 核心 - Purpur 官方下载，基于 Paper，提供大量可调的玩法选项"),
         LiveApi::Purpur},
        {QStringLiteral("Vanilla"), QStringLiteral("原版"), QStringLiteral("图片框Vanilla"),
         QStringLiteral("原版核心 - Mojang 官方版本清单，不支持插件和模组的官方服务端"),
         LiveApi::VersionManifest},
        {QStringLiteral("Fabric"), QStringLiteral("Fabric"), QStringLiteral("图片框Fabric"),
         QStringLiteral("Fabric 核心 - Fabric 官方服务端启动器，运行 Fabric 模组"), LiveApi::Fabric},
    };
    return list;
}

// Exact, case-sensitive match on key; the pointer refers into the static list, so it stays valid
// for the program's life. Unknown keys give nullptr.
const Family* familyByKey(const QString& key)
{
    for (const Family& family : families())
        if (family.key == key)
            return &family;
    return nullptr;
}

// The label used in error messages; the live sources use their display names from the settings.
QString sourceName(ResourceSource source)
{
    switch (source) {
    case ResourceSource::Catalogue:
        return QStringLiteral("目录主机");
    case ResourceSource::Modrinth:
        return downloadsettings::liveApiName(downloadsettings::LiveApi::Modrinth);
    case ResourceSource::Hangar:
        return downloadsettings::liveApiName(downloadsettings::LiveApi::Hangar);
    }
    return {};
}

// Plugins can come from all three sources, mods from the catalogue and Modrinth, and any other
// kind only from the catalogue.
QList<ResourceSource> sourcesFor(catalog::CatalogKind kind)
{
    if (kind == catalog::CatalogKind::Plugins)
        return {ResourceSource::Catalogue, ResourceSource::Modrinth, ResourceSource::Hangar};
    if (kind == catalog::CatalogKind::Mods)
        return {ResourceSource::Catalogue, ResourceSource::Modrinth};
    return {ResourceSource::Catalogue};
}

} // namespace live

// m_web is parented to this catalog, so it is destroyed with it.
LiveCatalog::LiveCatalog(QObject* parent) : QObject(parent), m_web(new WebRequests(this)) {}

// Checks the reply in a fixed order: too big, then not connected, then 429, then server errors
// (500 and up), then other non-200 statuses, and only then hands the body to `ok`. Each call ends
// in one of `ok` or `fail`, possibly after retries.
void LiveCatalog::request(const QString& address, std::function<void(const QByteArray&)> ok, Fail fail,
                          int retries)
{
    m_web->get(
        address, live::MaxAnswerBytes,
        [this, address, ok = std::move(ok), fail = std::move(fail), retries](WebReply reply) {
            // Logs every non-200 answer with its address, including the ones that will be retried.
            if (reply.status != 200)
                qCInfo(webLog) << "GET" << address << "status" << reply.status << "failed" << reply.failed;
            if (reply.oversized) {
                fail(QStringLiteral("返回的数据过大"));
            } else if (reply.failed) {
                fail(QStringLiteral("无法连接，请检查网络后重试"));
            } else if (reply.status == 429) {
                const int wait = reply.retryAfterSeconds;
                // A 429 is retried only when retries remain and the server's wait lies between 0
                // and live::MaxRetryAfterSeconds; e.g. 2 retries and a wait of 3 ask again after 3
                // seconds with 1 retry left. The timer is bound to this, so a destroyed catalog
                // asks nothing more.
                if (retries > 0 && wait >= 0 && wait <= live::MaxRetryAfterSeconds) {
                    QTimer::singleShot(wait * 1000, this, [this, address, ok, fail, retries] {
                        request(address, ok, fail, retries - 1);
                    });
                } else if (wait > 0) {
                    fail(QStringLiteral("请求过于频繁，请 %1 秒后再试").arg(wait));
                } else {
                    fail(QStringLiteral("请求过于频繁，请稍后再试"));
                }
            } else if (reply.status >= 500) {
                fail(QStringLiteral("服务器暂时出错（HTTP %1），请稍后再试").arg(reply.status));
            } else if (reply.status != 200) {
                fail(QStringLiteral("服务器拒绝了请求（HTTP %1）").arg(reply.status));
            } else {
                ok(reply.body);
            }
        },
        downloadsettings::userAgent());
}

// A cached listing answers at once, before this returns. Only listings without an error are
// stored, so a failure is asked again next time; an error is prefixed with the source's name
// before `done` sees it.
void LiveCatalog::cached(const QString& key, const QString& sourceName, Done done,
                         const std::function<void(std::function<void(Listing)>)>& fetch)
{
    const auto found = m_cache.constFind(key);
    if (found != m_cache.constEnd()) {
        done(*found);
        return;
    }
    fetch([this, key, sourceName, done](Listing listing) {
        if (listing.error.isEmpty())
            m_cache.insert(key, listing);
        else
            listing.error = QStringLiteral("无法从 %1 获取列表：%2").arg(sourceName, listing.error);
        done(listing);
    });
}

// An unknown family fails at once, without a request. The cache key is "core|" plus the family
// key; Purpur, Vanilla and Fabric have their own lists, and every other family is asked of PaperMC
// under its lowercased key (e.g. "Folia" as project "folia"), with the caption as the row name.
void LiveCatalog::listCores(const QString& familyKey, Done done)
{
    const live::Family* family = live::familyByKey(familyKey);
    if (!family) {
        done({{}, QStringLiteral("未知的核心类型")});
        return;
    }
    cached(QStringLiteral("core|") + familyKey, downloadsettings::liveApiName(family->api), std::move(done),
           [this, family](std::function<void(Listing)> finish) {
               if (family->key == QLatin1String("Purpur"))
                   listPurpur(std::move(finish));
               else if (family->key == QLatin1String("Vanilla"))
                   listVanilla(std::move(finish));
               else if (family->key == QLatin1String("Fabric"))
                   listFabric(std::move(finish));
               else
                   listPaper(family->key.toLower(), family->caption, std::move(finish));
           });
}

void LiveCatalog::listResources(catalog::CatalogKind kind, live::ResourceSource source, const QString& query,
                                Done done)
{
    // The key holds the kind, the source and the exact query text, so each distinct search is
    // cached separately and a differently spelled query is asked again.
    const QString key = QStringLiteral("%1|%2|%3").arg(int(kind)).arg(int(source)).arg(query);
    cached(key, live::sourceName(source), std::move(done),
           [this, kind, source, query](std::function<void(Listing)> finish) {
               // Hangar has its own search; any other source is searched on Modrinth.
               if (source == live::ResourceSource::Hangar)
                   searchHangar(query, std::move(finish));
               else
                   searchModrinth(kind, query, std::move(finish));
           });
}

namespace {

// Asks for one document per item side by side and lists the rows they give, in the items' order.
// Items that give no row are left out; when none gives one, the answers were not what was documented.
void gatherRows(int count,
                const std::function<void(int index, std::function<void(std::optional<LiveEntry>)> row,
                                         std::function<void(const QString&)> fail)>& ask,
                std::function<void(Listing)> done)
{
    // No items: an empty listing with no error, and no request is made.
    if (count == 0) {
        done({});
        return;
    }
    // The state and `done` live in shared pointers, so the callbacks, which outlive this call, all
    // see the same counters and call the same function.
    auto gather = std::make_shared<Gather>();
    gather->rows.resize(count);
    gather->pending = count;
    auto finish = std::make_shared<std::function<void(Listing)>>(std::move(done));
    for (int i = 0; i < count; ++i) {
        ask(
            i,
            [gather, finish, i](std::optional<LiveEntry> entry) {
                // After a failure, the listing is already finished.
                if (gather->failed)
                    return;
                gather->rows[i] = std::move(entry);
                // Every answer before the last only fills its slot.
                if (--gather->pending > 0)
                    return;
                Listing listing;
                for (const auto& row : gather->rows)
                    if (row)
                        listing.entries.append(*row);
                // Every item answered, but none gave a row.
                if (listing.entries.isEmpty())
                    listing.error = Unreadable;
                (*finish)(listing);
            },
            [gather, finish](const QString& reason) {
                if (gather->failed)
                    return;
                // The first failure ends the listing with its reason; requests still running are
                // not cancelled, and their answers are ignored.
                gather->failed = true;
                (*finish)({{}, reason});
            });
    }
}

} // namespace

// First asks for the project's versions and keeps the newest live::MaxCoreVersions, then asks for
// each version's builds side by side. A version whose builds have no usable server download is
// left out, while any failed request fails the whole list.
void LiveCatalog::listPaper(const QString& project, const QString& displayName,
                            std::function<void(Listing)> done)
{
    const QString base = downloadsettings::liveApiBase(downloadsettings::LiveApi::PaperMC) +
                         QStringLiteral("/v3/projects/") + encodedPart(project);
    auto fail = [done](const QString& reason) { done({{}, reason}); };
    request(
        base,
        [this, base, displayName, done, fail](const QByteArray& body) {
            const std::optional<QStringList> versions = liveapis::paperVersions(body);
            if (!versions) {
                fail(Unreadable);
                return;
            }
            const QStringList newest = versions->mid(0, live::MaxCoreVersions);
            gatherRows(
                int(newest.size()),
                [this, base, displayName, newest](int i, auto row, auto failed) {
                    const QString version = newest[i];
                    request(
                        base + QStringLiteral("/versions/") + encodedPart(version) +
                            QStringLiteral("/builds"),
                        [row, displayName, version](const QByteArray& builds) {
                            row(liveapis::paperBuild(builds, displayName, version));
                        },
                        failed);
                },
                done);
        },
        fail);
}

// Same two steps as listPaper: the version list (re-sorted newest first by the reader), then the
// latest build of each capped version; purpurBuild builds the download address from `base`.
void LiveCatalog::listPurpur(std::function<void(Listing)> done)
{
    const QString base = downloadsettings::liveApiBase(downloadsettings::LiveApi::Purpur);
    auto fail = [done](const QString& reason) { done({{}, reason}); };
    request(
        base + QStringLiteral("/v2/purpur"),
        [this, base, done, fail](const QByteArray& body) {
            const std::optional<QStringList> versions = liveapis::purpurVersions(body);
            if (!versions) {
                fail(Unreadable);
                return;
            }
            const QStringList newest = versions->mid(0, live::MaxCoreVersions);
            gatherRows(
                int(newest.size()),
                [this, base, newest](int i, auto row, auto failed) {
                    const QString version = newest[i];
                    request(
                        base + QStringLiteral("/v2/purpur/") + encodedPart(version) +
                            QStringLiteral("/latest"),
                        [row, base, version](const QByteArray& build) {
                            row(liveapis::purpurBuild(build, base, version));
                        },
                        failed);
                },
                done);
        },
        fail);
}

// The manifest gives the releases, and the first live::MaxCoreVersions are taken in manifest
// order; each release's own JSON is then fetched from the url the manifest gave, which need not be
// on `base`.
void LiveCatalog::listVanilla(std::function<void(Listing)> done)
{
    const QString base = downloadsettings::liveApiBase(downloadsettings::LiveApi::VersionManifest);
    auto fail = [done](const QString& reason) { done({{}, reason}); };
    request(
        base + QStringLiteral("/mc/game/version_manifest_v2.json"),
        [this, done, fail](const QByteArray& body) {
            const std::optional<QList<liveapis::ManifestVersion>> releases = liveapis::manifestReleases(body);
            if (!releases) {
                fail(Unreadable);
                return;
            }
            const QList<liveapis::ManifestVersion> newest = releases->mid(0, live::MaxCoreVersions);
            gatherRows(
                int(newest.size()),
                [this, newest](int i, auto row, auto failed) {
                    const liveapis::ManifestVersion release = newest[i];
                    request(
                        release.url,
                        [row, release](const QByteArray& version) {
                            row(liveapis::vanillaServer(version, release.id));
                        },
                        failed);
                },
                done);
        },
        fail);
}

// The three requests run one after another, each started from the previous one's success; any
// unreadable answer or failed request ends the list.
void LiveCatalog::listFabric(std::function<void(Listing)> done)
{
    const QString base = downloadsettings::liveApiBase(downloadsettings::LiveApi::Fabric);
    auto fail = [done](const QString& reason) { done({{}, reason}); };
    // Three small lists: the game versions, then the newest stable loader and installer.
    request(
        base + QStringLiteral("/v2/versions/game"),
        [this, base, done, fail](const QByteArray& gamesBody) {
            const std::optional<QStringList> games = liveapis::fabricStableGames(gamesBody);
            if (!games) {
                fail(Unreadable);
                return;
            }
            request(
                base + QStringLiteral("/v2/versions/loader"),
                [this, base, games = *games, done, fail](const QByteArray& loaderBody) {
                    const std::optional<QString> loader = liveapis::fabricNewestStable(loaderBody);
                    if (!loader) {
                        fail(Unreadable);
                        return;
                    }
                    request(
                        base + QStringLiteral("/v2/versions/installer"),
                        [base, games, loader = *loader, done, fail](const QByteArray& installerBody) {
                            const std::optional<QString> installer =
                                liveapis::fabricNewestStable(installerBody);
                            if (!installer) {
                                fail(Unreadable);
                                return;
                            }
                            // There is no per-version request: each of the first
                            // live::MaxCoreVersions stable game versions gets a row, and all rows
                            // share the same loader and installer.
                            Listing listing;
                            for (const QString& game : games.mid(0, live::MaxCoreVersions))
                                listing.entries.append(
                                    liveapis::fabricLauncher(base, game, loader, *installer));
                            done(listing);
                        },
                        fail);
                },
                fail);
        },
        fail);
}

// Pages through Modrinth's search until enough hits are gathered, then turns them into rows with
// at most two bulk requests.
void LiveCatalog::searchModrinth(catalog::CatalogKind kind, const QString& query,
                                 std::function<void(Listing)> done)
{
    const QString base = downloadsettings::liveApiBase(downloadsettings::LiveApi::Modrinth);
    const bool plugins = kind == catalog::CatalogKind::Plugins;
    const QString type = plugins ? QStringLiteral("plugin") : QStringLiteral("mod");
    const QStringList loaders = plugins ? QStringList{QStringLiteral("bukkit"), QStringLiteral("spigot"),
                                                      QStringLiteral("paper"), QStringLiteral("purpur")}
                                        : QStringList{QStringLiteral("forge"), QStringLiteral("neoforge"),
                                                      QStringLiteral("fabric"), QStringLiteral("quilt")};
    QStringList loaderFacets;
    for (const QString& loader : loaders)
        loaderFacets.append(QStringLiteral("\"categories:") + loader + QLatin1Char('"'));
    // For plugins this reads
    // [["project_type:plugin"],["categories:bukkit","categories:spigot","categories:paper","categories:purpur"]]:
    // the project type must match, and at least one of the loaders.
    const QString facets = QStringLiteral("[[\"project_type:") + type + QStringLiteral("\"],[") +
                           loaderFacets.join(QLatin1Char(',')) + QStringLiteral("]]");
    auto fail = [done](const QString& reason) { done({{}, reason}); };
    // Hits of all pages asked so far, shared by every page callback and by resolve.
    auto hits = std::make_shared<QList<liveapis::ModrinthHit>>();

    // Rows need each hit's newest version (its file and required projects) and those projects'
    // names: two bulk requests, whatever the number of hits.
    auto resolve = [this, base, type, hits, done, fail] {
        // Hits without a newest version id cannot give a row; if none has one, the listing is
        // empty, with no error.
        QStringList versionIds;
        for (const liveapis::ModrinthHit& hit : *hits)
            if (!hit.latestVersion.isEmpty())
                versionIds.append(hit.latestVersion);
        if (versionIds.isEmpty()) {
            done({});
            return;
        }
        request(
            withQuery(base + QStringLiteral("/v2/versions"), {{QStringLiteral("ids"), jsonList(versionIds)}}),
            [this, base, type, hits, done, fail](const QByteArray& body) {
                const std::optional<QList<liveapis::ModrinthVersion>> versions =
                    liveapis::modrinthVersions(body);
                if (!versions) {
                    fail(Unreadable);
                    return;
                }
                // Versions indexed by id for the row builder, and the union of their required
                // projects, each listed once, for the title request.
                auto byId = std::make_shared<QHash<QString, liveapis::ModrinthVersion>>();
                QStringList required;
                for (const liveapis::ModrinthVersion& version : *versions) {
                    byId->insert(version.id, version);
                    for (const QString& project : version.requiredProjects)
                        if (!required.contains(project))
                            required.append(project);
                }
                auto build = [hits, byId, type, done](const QHash<QString, QString>& titles) {
                    Listing listing;
                    for (const liveapis::ModrinthHit& hit : *hits) {
                        // A hit whose version came back missing, or without a file address and
                        // name, gives no row.
                        const auto version = byId->constFind(hit.latestVersion);
                        if (version == byId->constEnd() || version->fileUrl.isEmpty() ||
                            version->fileName.isEmpty())
                            continue;
                        QStringList names;
                        for (const QString& project : version->requiredProjects)
                            names.append(titles.value(project, project));
                        LiveEntry entry;
                        entry.name = hit.title;
                        entry.versions = liveapis::versionRange(hit.gameVersions);
                        entry.prerequisites = names.join(QStringLiteral("、"));
                        entry.address = version->fileUrl;
                        // The web page uses the slug when there is one, else the project id.
                        entry.page = QStringLiteral("https://modrinth.com/") + type + QLatin1Char('/') +
                                     encodedPart(hit.slug.isEmpty() ? hit.projectId : hit.slug);
                        entry.fileName = version->fileName;
                        entry.checksum = version->checksum;
                        listing.entries.append(entry);
                    }
                    done(listing);
                };
                // With no prerequisites, the rows are built without the second request.
                if (required.isEmpty()) {
                    build({});
                    return;
                }
                request(
                    withQuery(base + QStringLiteral("/v2/projects"),
                              {{QStringLiteral("ids"), jsonList(required)}}),
                    [build, fail](const QByteArray& projectsBody) {
                        const auto titles = liveapis::modrinthProjectTitles(projectsBody);
                        if (!titles) {
                            fail(Unreadable);
                            return;
                        }
                        QHash<QString, QString> byId;
                        for (const auto& [id, title] : *titles)
                            byId.insert(id, title);
                        build(byId);
                    },
                    fail);
            },
            fail);
    };

    // The pager holds itself through `page`, so each answer can ask for the next offset; that
    // cycle is broken by setting it to nullptr on every way out.
    auto page = std::make_shared<std::function<void(int)>>();
    *page = [this, base, query, facets, hits, resolve, fail, page](int offset) {
        // With no query the results are ordered by downloads, otherwise by relevance.
        request(
            withQuery(base + QStringLiteral("/v2/search"),
                      {{QStringLiteral("query"), query},
                       {QStringLiteral("facets"), facets},
                       {QStringLiteral("index"),
                        query.isEmpty() ? QStringLiteral("downloads") : QStringLiteral("relevance")},
                       {QStringLiteral("offset"), QString::number(offset)},
                       {QStringLiteral("limit"), QString::number(live::ModrinthPageSize)}}),
            [hits, resolve, fail, page, offset](const QByteArray& body) {
                const std::optional<liveapis::ModrinthPage> answer = liveapis::modrinthSearch(body);
                if (!answer) {
                    *page = nullptr;
                    fail(Unreadable);
                    return;
                }
                *hits += answer->hits;
                // Example: total_hits 30 and a first page of 20 hits at offset 0 give next 20, so
                // offset 20 is asked; its 10 hits give next 30, and paging stops. Paging also
                // stops on an empty page or once live::MaxResourceRows hits are held, and the list
                // is then cut to that many.
                const int next = offset + int(answer->hits.size());
                if (answer->hits.isEmpty() || next >= answer->totalHits ||
                    hits->size() >= live::MaxResourceRows) {
                    *hits = hits->mid(0, live::MaxResourceRows);
                    // `keep` holds a copy of the pager, so what it captured lives until this
                    // callback returns, past the reset below.
                    auto keep = *page;
                    *page = nullptr; // breaks the cycle of the function holding itself
                    resolve();
                    return;
                }
                (*page)(next);
            },
            [page, fail](const QString& reason) {
                *page = nullptr;
                fail(reason);
            });
    };
    (*page)(0);
}

// Pages through Hangar's Paper projects, most downloaded first, up to live::MaxResourceRows / 2
// projects, then asks for each project's newest Paper version side by side with gatherRows.
void LiveCatalog::searchHangar(const QString& query, std::function<void(Listing)> done)
{
    const QString base =
        downloadsettings::liveApiBase(downloadsettings::LiveApi::Hangar) + QStringLiteral("/api/v1/projects");
    auto fail = [done](const QString& reason) { done({{}, reason}); };
    auto projects = std::make_shared<QList<liveapis::HangarProject>>();

    // Projects whose newest version has no usable Paper file give no row; if none has one, the
    // list shows Unreadable, while no projects at all give an empty list.
    auto resolve = [this, base, projects, done] {
        gatherRows(
            int(projects->size()),
            [this, base, projects](int i, auto row, auto failed) {
                const liveapis::HangarProject project = projects->at(i);
                request(
                    withQuery(base + QLatin1Char('/') + encodedPart(project.slug) +
                                  QStringLiteral("/versions"),
                              {{QStringLiteral("platform"), QStringLiteral("PAPER")},
                               {QStringLiteral("limit"), QStringLiteral("1")},
                               {QStringLiteral("offset"), QStringLiteral("0")}}),
                    [row, project](const QByteArray& body) {
                        const std::optional<liveapis::HangarVersion> version =
                            liveapis::hangarNewestVersion(body);
                        if (!version) {
                            row(std::nullopt);
                            return;
                        }
                        LiveEntry entry;
                        entry.name = project.name;
                        entry.versions = liveapis::versionRange(project.paperVersions);
                        entry.prerequisites = version->requiredPlugins.join(QStringLiteral("、"));
                        entry.address = version->fileUrl;
                        // The web page is built from the owner and the slug, each encoded as one
                        // segment.
                        entry.page = QStringLiteral("https://hangar.papermc.io/") +
                                     encodedPart(project.owner) + QLatin1Char('/') +
                                     encodedPart(project.slug);
                        entry.fileName = version->fileName;
                        entry.checksum = version->checksum;
                        row(entry);
                    },
                    failed);
            },
            done);
    };

    auto page = std::make_shared<std::function<void(int)>>();
    *page = [this, base, query, projects, resolve, fail, page](int offset) {
        QList<std::pair<QString, QString>> items = {
            {QStringLiteral("platform"), QStringLiteral("PAPER")},
            {QStringLiteral("sort"), QStringLiteral("-downloads")},
            {QStringLiteral("offset"), QString::number(offset)},
            {QStringLiteral("limit"), QString::number(live::HangarPageSize)}};
        // The q item is sent only when there is a query, ahead of the other items.
        if (!query.isEmpty())
            items.prepend({QStringLiteral("q"), query});
        request(
            withQuery(base, items),
            [projects, resolve, fail, page, offset](const QByteArray& body) {
                const std::optional<liveapis::HangarPage> answer = liveapis::hangarSearch(body);
                if (!answer) {
                    *page = nullptr;
                    fail(Unreadable);
                    return;
                }
                *projects += answer->projects;
                // Same stopping rule as the Modrinth pager, with pagination.count as the total and
                // half of live::MaxResourceRows as the cap.
                const int next = offset + int(answer->projects.size());
                if (answer->projects.isEmpty() || next >= answer->count ||
                    projects->size() >= live::MaxResourceRows / 2) {
                    *projects = projects->mid(0, live::MaxResourceRows / 2);
                    // As in searchModrinth, the copy keeps the pager's captures alive past the
                    // reset.
                    auto keep = *page;
                    *page = nullptr;
                    resolve();
                    return;
                }
                (*page)(next);
            },
            [page, fail](const QString& reason) {
                *page = nullptr;
                fail(reason);
            });
    };
    (*page)(0);
}
