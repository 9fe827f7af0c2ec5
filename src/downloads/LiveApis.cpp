/*
 * Turns the raw JSON bodies of the PaperMC, Purpur, version manifest, Fabric, Modrinth and Hangar
 * APIs into rows and lists, without any network access. Each body reader first parses with the
 * private object or array helper and returns nothing when the top level has the wrong shape;
 * inside, missing fields read as empty, and items without the fields a row needs are dropped. File
 * names go through safeFileName and checksums through checksum, so a row carries no path separator
 * and no non-hex digest. newestFirst orders version lists for the Paper and Purpur readers and for
 * versionRange.
 */
#include "downloads/LiveApis.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVersionNumber>

#include <algorithm>

namespace liveapis {
namespace {

// Parses a body whose top level must be a JSON object; a syntax error or a top-level array both
// give nothing, which the readers pass on as an unreadable answer.
std::optional<QJsonObject> object(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Same as object, for bodies whose top level must be an array.
std::optional<QJsonArray> array(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

// Keeps only the string items of an array value, in order; a value that is not an array, or is
// missing, gives an empty list.
QStringList strings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        if (item.isString())
            list.append(item.toString());
    return list;
}

// Accepts only valid http or https addresses (scheme compared without case) that name a host, so a
// relative path or a file: address from an answer is refused as a download address.
bool isWeb(const QString& address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString lastPathPart(const QString& address)
{
    return safeFileName(QUrl(address).path().section(QLatin1Char('/'), -1));
}

// True for a non-empty text of digits and the letters a to f in either case; an empty text is
// refused, so an absent digest never counts as a checksum.
bool isHex(const QString& text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); });
}

// A checksum with its hex lowercased, or an empty one (isEmpty true) when the text is not hex, so
// a malformed or missing digest is dropped rather than kept.
Checksum checksum(const QString& algorithm, const QString& hex)
{
    if (!isHex(hex))
        return {};
    return {algorithm, hex.toLower()};
}

} // namespace

// Stable sort on the leading numeric part parsed by QVersionNumber, greater first; endA and endB
// mark where that part stops, and among equal numbers the shorter leftover text comes first.
// Example: "1.21-rc1" and "1.21" both parse to 1.21, with leftovers of 4 and 0 characters, so
// "1.21" goes first; full ties keep their input order.
QStringList newestFirst(QStringList versions)
{
    std::stable_sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
        qsizetype endA = 0;
        qsizetype endB = 0;
        const QVersionNumber va = QVersionNumber::fromString(a, &endA);
        const QVersionNumber vb = QVersionNumber::fromString(b, &endB);
        if (va != vb)
            return va > vb;
        // Same number: the release (nothing after the number) before its pre-releases.
        return (a.size() - endA) < (b.size() - endB);
    });
    return versions;
}

// Keeps the text after the last '/' and then after the last '\', trimmed, so "a/b\c.jar " gives
// "c.jar" and the result holds no separator; "", "." and ".." give nothing.
QString safeFileName(const QString& name)
{
    const QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return {};
    return base;
}

// The list is sorted newest first, so last() is the oldest: ["1.20", "1.21.4", "1.16.5"] gives
// "1.16.5 - 1.21.4"; one version is returned alone, and an empty list gives an empty text.
QString versionRange(const QStringList& versions)
{
    const QStringList sorted = newestFirst(versions);
    if (sorted.isEmpty())
        return {};
    if (sorted.size() == 1)
        return sorted.first();
    return sorted.last() + QStringLiteral(" - ") + sorted.first();
}

// Requires a "versions" object whose values are arrays of version strings per group; all groups
// are flattened into one list and re-sorted, so the order of the groups does not matter.
// Non-string items are dropped.
std::optional<QStringList> paperVersions(const QByteArray& body)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root || !root->value(QStringLiteral("versions")).isObject())
        return std::nullopt;
    QStringList versions;
    const QJsonObject groups = root->value(QStringLiteral("versions")).toObject();
    for (auto group = groups.begin(); group != groups.end(); ++group)
        versions += strings(group.value());
    return newestFirst(versions);
}

// Walks the builds in the order given and considers only those with a "server:default" download.
// The first of those is kept as a fallback; the first with channel STABLE or RECOMMENDED replaces
// it and ends the search.
std::optional<LiveEntry> paperBuild(const QByteArray& body, const QString& displayName,
                                    const QString& version)
{
    const std::optional<QJsonArray> builds = array(body);
    if (!builds)
        return std::nullopt;
    QJsonObject chosen;
    for (const QJsonValue& value : *builds) {
        const QJsonObject build = value.toObject();
        if (!build.value(QStringLiteral("downloads")).toObject().contains(QStringLiteral("server:default")))
            continue;
        if (chosen.isEmpty())
            chosen = build;
        const QString channel = build.value(QStringLiteral("channel")).toString();
        if (channel == QLatin1String("STABLE") || channel == QLatin1String("RECOMMENDED")) {
            chosen = build;
            break;
        }
    }
    // No build had a server download.
    if (chosen.isEmpty())
        return std::nullopt;
    const QJsonObject download = chosen.value(QStringLiteral("downloads"))
                                     .toObject()
                                     .value(QStringLiteral("server:default"))
                                     .toObject();
    LiveEntry entry;
    entry.name = displayName;
    // For example "1.21.4 #120"; a missing id shows as 0.
    entry.versions =
        version + QStringLiteral(" #") + QString::number(chosen.value(QStringLiteral("id")).toInt());
    entry.address = download.value(QStringLiteral("url")).toString();
    entry.fileName = safeFileName(download.value(QStringLiteral("name")).toString());
    // An absent or non-hex sha256 leaves the checksum empty; the row is still offered.
    entry.checksum = checksum(
        QStringLiteral("sha256"),
        download.value(QStringLiteral("checksums")).toObject().value(QStringLiteral("sha256")).toString());
    // A row needs a web address and a usable file name; if either is missing, the row is dropped.
    if (!isWeb(entry.address) || entry.fileName.isEmpty())
        return std::nullopt;
    return entry;
}

// Needs a "versions" array; the API gives it oldest first, so it is re-sorted newest first.
std::optional<QStringList> purpurVersions(const QByteArray& body)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root || !root->value(QStringLiteral("versions")).isArray())
        return std::nullopt;
    return newestFirst(strings(root->value(QStringLiteral("versions"))));
}

std::optional<LiveEntry> purpurBuild(const QByteArray& body, const QString& base, const QString& version)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root)
        return std::nullopt;
    // toVariant takes the build number whether the answer sends it as a JSON number or as a
    // string; anything but plain digits is refused, since it goes into the download path without
    // encoding.
    const QString build = root->value(QStringLiteral("build")).toVariant().toString();
    if (build.isEmpty() || !std::all_of(build.begin(), build.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    LiveEntry entry;
    entry.name = QStringLiteral("Purpur");
    entry.versions = version + QStringLiteral(" #") + build;
    // The address is built from `base`, not read from the answer; only the version is
    // percent-encoded. For example, base B, version "1.21.4" and build "2400" give
    // B/v2/purpur/1.21.4/2400/download.
    entry.address = base + QStringLiteral("/v2/purpur/") +
                    QString::fromLatin1(QUrl::toPercentEncoding(version)) + QLatin1Char('/') + build +
                    QStringLiteral("/download");
    entry.fileName = safeFileName(QStringLiteral("purpur-%1-%2.jar").arg(version, build));
    // Purpur publishes an MD5; a missing one leaves the checksum empty.
    entry.checksum = checksum(QStringLiteral("md5"), root->value(QStringLiteral("md5")).toString());
    return entry;
}

// Keeps only entries of type "release", in the manifest's own order; a release without an id or
// with a non-web url is skipped, because that url is fetched next.
std::optional<QList<ManifestVersion>> manifestReleases(const QByteArray& body)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root || !root->value(QStringLiteral("versions")).isArray())
        return std::nullopt;
    QList<ManifestVersion> releases;
    for (const QJsonValue& value : root->value(QStringLiteral("versions")).toArray()) {
        const QJsonObject version = value.toObject();
        if (version.value(QStringLiteral("type")).toString() != QLatin1String("release"))
            continue;
        const ManifestVersion release{version.value(QStringLiteral("id")).toString(),
                                      version.value(QStringLiteral("url")).toString()};
        if (!release.id.isEmpty() && isWeb(release.url))
            releases.append(release);
    }
    return releases;
}

// Reads the version's own JSON; when downloads.server is missing, its url reads as empty, isWeb
// refuses it and the version gives no row.
std::optional<LiveEntry> vanillaServer(const QByteArray& body, const QString& version)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root)
        return std::nullopt;
    const QJsonObject server =
        root->value(QStringLiteral("downloads")).toObject().value(QStringLiteral("server")).toObject();
    LiveEntry entry;
    entry.name = QStringLiteral("原版");
    entry.versions = version;
    entry.address = server.value(QStringLiteral("url")).toString();
    // The file name is built from the version, e.g. "minecraft_server.1.21.4.jar".
    entry.fileName = safeFileName(QStringLiteral("minecraft_server.%1.jar").arg(version));
    entry.checksum = checksum(QStringLiteral("sha1"), server.value(QStringLiteral("sha1")).toString());
    if (!isWeb(entry.address) || entry.fileName.isEmpty())
        return std::nullopt;
    return entry;
}

// Keeps the game versions marked stable, in the answer's order (not re-sorted); entries without a
// version text are removed afterwards.
std::optional<QStringList> fabricStableGames(const QByteArray& body)
{
    const std::optional<QJsonArray> games = array(body);
    if (!games)
        return std::nullopt;
    QStringList versions;
    for (const QJsonValue& value : *games) {
        const QJsonObject game = value.toObject();
        if (game.value(QStringLiteral("stable")).toBool())
            versions.append(game.value(QStringLiteral("version")).toString());
    }
    versions.removeAll(QString());
    return versions;
}

// Returns the first stable item that has a version, which is the newest only because the answer
// lists newest first; gives nothing when no item is stable.
std::optional<QString> fabricNewestStable(const QByteArray& body)
{
    const std::optional<QJsonArray> items = array(body);
    if (!items)
        return std::nullopt;
    for (const QJsonValue& value : *items) {
        const QJsonObject item = value.toObject();
        const QString version = item.value(QStringLiteral("version")).toString();
        if (item.value(QStringLiteral("stable")).toBool() && !version.isEmpty())
            return version;
    }
    return std::nullopt;
}

// Builds the row without reading any answer: the address is the server launcher for that game,
// loader and installer, each percent-encoded as one path segment. No checksum is published, so it
// stays empty.
LiveEntry fabricLauncher(const QString& base, const QString& game, const QString& loader,
                         const QString& installer)
{
    const auto part = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    LiveEntry entry;
    entry.name = QStringLiteral("Fabric");
    entry.versions = game + QStringLiteral(" (Loader ") + loader + QLatin1Char(')');
    entry.address = base + QStringLiteral("/v2/versions/loader/") + part(game) + QLatin1Char('/') +
                    part(loader) + QLatin1Char('/') + part(installer) + QStringLiteral("/server/jar");
    entry.fileName = safeFileName(
        QStringLiteral("fabric-server-mc.%1-loader.%2-launcher.%3.jar").arg(game, loader, installer));
    return entry;
}

// Needs a "hits" array; offset and total_hits read as 0 when missing. Hits without a project id or
// a title are dropped.
std::optional<ModrinthPage> modrinthSearch(const QByteArray& body)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root || !root->value(QStringLiteral("hits")).isArray())
        return std::nullopt;
    ModrinthPage page;
    page.offset = root->value(QStringLiteral("offset")).toInt();
    page.totalHits = root->value(QStringLiteral("total_hits")).toInt();
    for (const QJsonValue& value : root->value(QStringLiteral("hits")).toArray()) {
        const QJsonObject hit = value.toObject();
        ModrinthHit h;
        h.projectId = hit.value(QStringLiteral("project_id")).toString();
        h.slug = hit.value(QStringLiteral("slug")).toString();
        h.title = hit.value(QStringLiteral("title")).toString();
        h.projectType = hit.value(QStringLiteral("project_type")).toString();
        // The supported game versions are listed under "versions".
        h.gameVersions = strings(hit.value(QStringLiteral("versions")));
        h.latestVersion = hit.value(QStringLiteral("latest_version")).toString();
        if (!h.projectId.isEmpty() && !h.title.isEmpty())
            page.hits.append(h);
    }
    return page;
}

// Reads each version's file: the first file by default, replaced by any file marked primary (the
// last such file if several are). A version with no files keeps an empty address and name, which
// the caller skips.
std::optional<QList<ModrinthVersion>> modrinthVersions(const QByteArray& body)
{
    const std::optional<QJsonArray> items = array(body);
    if (!items)
        return std::nullopt;
    QList<ModrinthVersion> versions;
    for (const QJsonValue& value : *items) {
        const QJsonObject item = value.toObject();
        ModrinthVersion version;
        version.id = item.value(QStringLiteral("id")).toString();
        const QJsonArray files = item.value(QStringLiteral("files")).toArray();
        QJsonObject file = files.isEmpty() ? QJsonObject() : files.first().toObject();
        for (const QJsonValue& f : files)
            if (f.toObject().value(QStringLiteral("primary")).toBool())
                file = f.toObject();
        version.fileUrl = file.value(QStringLiteral("url")).toString();
        version.fileName = safeFileName(file.value(QStringLiteral("filename")).toString());
        const QJsonObject hashes = file.value(QStringLiteral("hashes")).toObject();
        // Prefers sha512 and falls back to sha1 when sha512 is missing or not hex.
        version.checksum =
            checksum(QStringLiteral("sha512"), hashes.value(QStringLiteral("sha512")).toString());
        if (version.checksum.isEmpty())
            version.checksum =
                checksum(QStringLiteral("sha1"), hashes.value(QStringLiteral("sha1")).toString());
        // Only required dependencies that have a project id are kept, each once, in first-seen
        // order.
        for (const QJsonValue& d : item.value(QStringLiteral("dependencies")).toArray()) {
            const QJsonObject dependency = d.toObject();
            const QString project = dependency.value(QStringLiteral("project_id")).toString();
            if (dependency.value(QStringLiteral("dependency_type")).toString() == QLatin1String("required") &&
                !project.isEmpty() && !version.requiredProjects.contains(project))
                version.requiredProjects.append(project);
        }
        // Versions without an id are dropped, since the caller looks them up by id.
        if (!version.id.isEmpty())
            versions.append(version);
    }
    return versions;
}

// Pairs of project id and title in answer order, with no filtering; a missing title is an empty
// text.
std::optional<QList<std::pair<QString, QString>>> modrinthProjectTitles(const QByteArray& body)
{
    const std::optional<QJsonArray> items = array(body);
    if (!items)
        return std::nullopt;
    QList<std::pair<QString, QString>> titles;
    for (const QJsonValue& value : *items) {
        const QJsonObject project = value.toObject();
        titles.append({project.value(QStringLiteral("id")).toString(),
                       project.value(QStringLiteral("title")).toString()});
    }
    return titles;
}

// Needs a "result" array; offset and count come from "pagination" and read as 0 when missing.
// Owner and slug come from each project's "namespace"; projects without a name or a slug are
// dropped, and paperVersions lists supportedPlatforms.PAPER.
std::optional<HangarPage> hangarSearch(const QByteArray& body)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root || !root->value(QStringLiteral("result")).isArray())
        return std::nullopt;
    HangarPage page;
    const QJsonObject pagination = root->value(QStringLiteral("pagination")).toObject();
    page.offset = pagination.value(QStringLiteral("offset")).toInt();
    page.count = pagination.value(QStringLiteral("count")).toInt();
    for (const QJsonValue& value : root->value(QStringLiteral("result")).toArray()) {
        const QJsonObject project = value.toObject();
        const QJsonObject space = project.value(QStringLiteral("namespace")).toObject();
        HangarProject p;
        p.name = project.value(QStringLiteral("name")).toString();
        p.owner = space.value(QStringLiteral("owner")).toString();
        p.slug = space.value(QStringLiteral("slug")).toString();
        p.paperVersions = strings(
            project.value(QStringLiteral("supportedPlatforms")).toObject().value(QStringLiteral("PAPER")));
        if (!p.name.isEmpty() && !p.slug.isEmpty())
            page.projects.append(p);
    }
    return page;
}

// Returns the first version in "result" whose Paper download yields a web address and a file name;
// versions that do not are skipped, and nothing is returned when none qualifies.
std::optional<HangarVersion> hangarNewestVersion(const QByteArray& body)
{
    const std::optional<QJsonObject> root = object(body);
    if (!root || !root->value(QStringLiteral("result")).isArray())
        return std::nullopt;
    for (const QJsonValue& value : root->value(QStringLiteral("result")).toArray()) {
        const QJsonObject version = value.toObject();
        const QJsonObject paper =
            version.value(QStringLiteral("downloads")).toObject().value(QStringLiteral("PAPER")).toObject();
        HangarVersion v;
        v.fileUrl = paper.value(QStringLiteral("downloadUrl")).toString();
        const QJsonObject info = paper.value(QStringLiteral("fileInfo")).toObject();
        v.fileName = safeFileName(info.value(QStringLiteral("name")).toString());
        v.checksum = checksum(QStringLiteral("sha256"), info.value(QStringLiteral("sha256Hash")).toString());
        if (v.fileUrl.isEmpty()) {
            // A version hosted elsewhere has only an external address, and no checksum of Hangar's.
            v.fileUrl = paper.value(QStringLiteral("externalUrl")).toString();
            v.fileName = lastPathPart(v.fileUrl);
            v.checksum = {};
        }
        // Applies both to the Hangar file and to the external address.
        if (!isWeb(v.fileUrl) || v.fileName.isEmpty())
            continue;
        const QJsonArray dependencies = version.value(QStringLiteral("pluginDependencies"))
                                            .toObject()
                                            .value(QStringLiteral("PAPER"))
                                            .toArray();
        // Names of the required Paper plugin dependencies; nameless ones are removed below.
        for (const QJsonValue& d : dependencies)
            if (d.toObject().value(QStringLiteral("required")).toBool())
                v.requiredPlugins.append(d.toObject().value(QStringLiteral("name")).toString());
        v.requiredPlugins.removeAll(QString());
        return v;
    }
    return std::nullopt;
}

} // namespace liveapis
