/*
 * Imitates several public download and metadata APIs so the launcher can be exercised without the
 * network. answer() splits the target into segments and strips an optional leading fault word. It
 * picks the API from the next segment and hands the rest to one per-API function, which returns
 * JSON, an error status or a file. A nullopt from that function becomes a JSON 404. Every
 * announced size and checksum is computed from the name-based generator that serves
 * /live-files/NAME, except under the "badsum" fault. The only state kept between requests is the
 * set of targets the "busy" fault has refused.
 */
#include "LiveApiFake.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace liveapifake {
namespace {

// Every file is a few KiB of text that names it, so each has its own checksum.
QByteArray fileBytes(const QString& name)
{
    // The line is repeated until the body reaches 48 KiB, so the size overshoots by less than one
    // line. For "x.jar" the 33-byte line is written 1490 times, giving 49170 bytes.
    QByteArray bytes;
    const QByteArray line = "Velk demo live-source file " + name.toUtf8() + "\n";
    while (bytes.size() < 48 * 1024)
        bytes += line;
    return bytes;
}

QString hexHash(const QString& name, QCryptographicHash::Algorithm algorithm, bool bad)
{
    // With bad set, the hash is taken over a short, different string, so it does not match the
    // served file.
    const QByteArray bytes = bad ? QByteArray("not the file ") + name.toUtf8() : fileBytes(name);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// Produces compact JSON and leaves the status at Answer's default.
Answer json(const QJsonDocument& document)
{
    Answer a;
    a.body = document.toJson(QJsonDocument::Compact);
    return a;
}
Answer json(const QJsonObject& object)
{
    return json(QJsonDocument(object));
}
Answer json(const QJsonArray& array)
{
    return json(QJsonDocument(array));
}

Answer status(int code, const QByteArray& body = {})
{
    Answer a;
    a.status = code;
    a.body = body;
    return a;
}

// Per-request settings that answer() builds and passes to the API functions.
struct Context {
    QString base;   // http://127.0.0.1:PORT
    // Goes into addresses the client will request next, so the follow-up request meets the same
    // fault.
    QString prefix; // "/FAULT" when the request came through a fault prefix
    // Set only for the badsum fault; every announced checksum then hashes other bytes.
    bool badSums = false;
    // Download addresses carry no fault prefix, and /live-files/ is answered before any fault is
    // looked at.
    QString fileUrl(const QString& name) const { return base + QStringLiteral("/live-files/") + name; }
};

// ---- PaperMC download service v3 ----------------------------------------------------------------

QJsonObject paperVersionGroups(const QString& project)
{
    // Gives the version groups of each project; an empty object marks an unknown project.
    if (project == QLatin1String("paper"))
        return {{QStringLiteral("1.21"), QJsonArray{QStringLiteral("1.21.4"), QStringLiteral("1.21.3")}},
                {QStringLiteral("1.20"), QJsonArray{QStringLiteral("1.20.6")}}};
    if (project == QLatin1String("folia"))
        return {{QStringLiteral("1.21"), QJsonArray{QStringLiteral("1.21.4")}}};
    if (project == QLatin1String("velocity"))
        return {{QStringLiteral("3.0.0"),
                 QJsonArray{QStringLiteral("3.4.0-SNAPSHOT"), QStringLiteral("3.3.0-SNAPSHOT")}}};
    return {};
}

// Takes the segments after "papermc" and answers two shapes: v3/projects/P for the project and
// v3/projects/P/versions/V/builds for its builds. An unknown P is a 404 at any depth, and other
// shapes return nullopt.
std::optional<Answer> paper(const QStringList& parts, const Context& c)
{
    // v3 projects {project} [versions {version} builds]
    if (parts.size() < 3 || parts[0] != QLatin1String("v3") || parts[1] != QLatin1String("projects"))
        return std::nullopt;
    const QString project = parts[2];
    const QJsonObject groups = paperVersionGroups(project);
    if (groups.isEmpty())
        return status(404, R"({"ok":false,"message":"Project not found."})");
    if (parts.size() == 3) {
        // Capitalises the first letter, so "folia" becomes "Folia".
        const QString name = project.left(1).toUpper() + project.mid(1);
        return json(QJsonObject{{QStringLiteral("project"), QJsonObject{{QStringLiteral("id"), project},
                                                                        {QStringLiteral("name"), name}}},
                                {QStringLiteral("versions"), groups}});
    }
    if (parts.size() == 6 && parts[3] == QLatin1String("versions") && parts[5] == QLatin1String("builds")) {
        const QString version = parts[4];
        QJsonArray builds;
        // Newest first: an experimental build above the stable one the launcher should take.
        const QList<std::pair<int, QString>> list = {{232, QStringLiteral("ALPHA")},
                                                     {231, QStringLiteral("STABLE")}};
        for (const auto& [id, channel] : list) {
            // For paper 1.21.4 and build 232 this gives "paper-1.21.4-232.jar".
            const QString name = QStringLiteral("%1-%2-%3.jar").arg(project, version).arg(id);
            // Checksum and size come from the generated file of this name, so a download through
            // url matches them unless badSums is set.
            builds.append(QJsonObject{
                {QStringLiteral("id"), id},
                {QStringLiteral("time"), QStringLiteral("2024-12-10T12:00:00Z")},
                {QStringLiteral("channel"), channel},
                {QStringLiteral("commits"), QJsonArray{}},
                {QStringLiteral("downloads"),
                 QJsonObject{
                     {QStringLiteral("server:default"),
                      QJsonObject{{QStringLiteral("name"), name},
                                  {QStringLiteral("checksums"),
                                   QJsonObject{{QStringLiteral("sha256"),
                                                hexHash(name, QCryptographicHash::Sha256, c.badSums)}}},
                                  {QStringLiteral("size"), fileBytes(name).size()},
                                  {QStringLiteral("url"), c.fileUrl(name)}}}}}});
        }
        // The version is checked against every group. The build list is made for any version, but
        // an unlisted version answers 404.
        bool known = false;
        for (const QJsonValue& group : groups)
            known = known || group.toArray().contains(version);
        if (!known)
            return status(404, R"({"ok":false,"message":"Version not found."})");
        return json(builds);
    }
    return std::nullopt;
}

// ---- Purpur v2 ----------------------------------------------------------------------------------

std::optional<Answer> purpur(const QStringList& parts, const Context& c)
{
    // Takes the segments after "purpur"; each known version has the single build 2380.
    const QStringList versions = {QStringLiteral("1.20.6"), QStringLiteral("1.21.3"),
                                  QStringLiteral("1.21.4")};
    if (parts.size() < 2 || parts[0] != QLatin1String("v2") || parts[1] != QLatin1String("purpur"))
        return std::nullopt;
    if (parts.size() == 2)
        return json(QJsonObject{{QStringLiteral("project"), QStringLiteral("purpur")},
                                {QStringLiteral("versions"), QJsonArray::fromStringList(versions)}});
    const QString version = parts[2];
    // An unknown version answers 404 for every deeper path.
    if (!versions.contains(version))
        return status(404, R"({"error":"version not found"})");
    const QString build = QStringLiteral("2380");
    const QString name = QStringLiteral("purpur-%1-%2.jar").arg(version, build);
    // The md5 is of purpur-V-2380.jar, the same bytes the download shape below serves, so the two
    // agree unless badSums is set.
    if (parts.size() == 4 && parts[3] == QLatin1String("latest"))
        return json(QJsonObject{{QStringLiteral("project"), QStringLiteral("purpur")},
                                {QStringLiteral("version"), version},
                                {QStringLiteral("build"), build},
                                {QStringLiteral("result"), QStringLiteral("SUCCESS")},
                                {QStringLiteral("timestamp"), 1733800000000.0},
                                {QStringLiteral("duration"), 94000},
                                {QStringLiteral("commits"), QJsonArray{}},
                                {QStringLiteral("md5"), hexHash(name, QCryptographicHash::Md5, c.badSums)}});
    // Only the fixed build number downloads; any other build, and the bare v2/purpur/V, end in
    // nullopt.
    if (parts.size() == 5 && parts[3] == build && parts[4] == QLatin1String("download")) {
        Answer a;
        // Marked as a file, so the host serves it with Range and HEAD support.
        a.file = true;
        a.contentType = "application/java-archive";
        a.body = fileBytes(name);
        return a;
    }
    return std::nullopt;
}

// ---- the game's version manifest v2 -------------------------------------------------------------

std::optional<Answer> mojang(const QString& path, const Context& c)
{
    // Versions are listed newest first, with a snapshot between releases; "latest" below names the
    // first of each type.
    const QList<std::pair<QString, QString>> versions = {
        {QStringLiteral("1.21.4"), QStringLiteral("release")},
        {QStringLiteral("24w46a"), QStringLiteral("snapshot")},
        {QStringLiteral("1.21.3"), QStringLiteral("release")},
        {QStringLiteral("1.20.6"), QStringLiteral("release")}};
    // The address embeds the 40-character SHA-1 hex of the id, which the package pattern requires,
    // and carries the fault prefix. Under "busy" it reads
    // base/busy/mojang/v1/packages/<hex>/1.21.4.json.
    const auto packageUrl = [&c](const QString& id) {
        return c.base + c.prefix + QStringLiteral("/mojang/v1/packages/") +
               QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex()) +
               QLatin1Char('/') + id + QStringLiteral(".json");
    };
    if (path == QLatin1String("/mc/game/version_manifest_v2.json")) {
        QJsonArray list;
        for (const auto& [id, type] : versions)
            list.append(QJsonObject{
                {QStringLiteral("id"), id},
                {QStringLiteral("type"), type},
                {QStringLiteral("url"), packageUrl(id)},
                {QStringLiteral("time"), QStringLiteral("2024-12-03T10:24:48+00:00")},
                {QStringLiteral("releaseTime"), QStringLiteral("2024-12-03T10:12:57+00:00")},
                {QStringLiteral("sha1"), QStringLiteral("0000000000000000000000000000000000000000")},
                {QStringLiteral("complianceLevel"), 1}});
        return json(QJsonObject{
            {QStringLiteral("latest"), QJsonObject{{QStringLiteral("release"), QStringLiteral("1.21.4")},
                                                   {QStringLiteral("snapshot"), QStringLiteral("24w46a")}}},
            {QStringLiteral("versions"), list}});
    }
    // Any 40 lowercase hex digits are accepted. They are not compared with the id, and the id need
    // not appear in the manifest.
    static const QRegularExpression package(QStringLiteral("^/v1/packages/[0-9a-f]{40}/([^/]+)\\.json$"));
    const QRegularExpressionMatch m = package.match(path);
    if (m.hasMatch()) {
        const QString id = m.captured(1);
        // The server jar's name carries the id, e.g. minecraft_server.1.21.4.jar, and its sha1 and
        // size come from that name's generated bytes.
        const QString name = QStringLiteral("minecraft_server.%1.jar").arg(id);
        return json(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("type"), QStringLiteral("release")},
            {QStringLiteral("downloads"),
             QJsonObject{
                 {QStringLiteral("client"),
                  QJsonObject{{QStringLiteral("sha1"), hexHash(id, QCryptographicHash::Sha1, false)},
                              {QStringLiteral("size"), 1},
                              {QStringLiteral("url"), c.fileUrl(QStringLiteral("client.jar"))}}},
                 {QStringLiteral("server"),
                  QJsonObject{{QStringLiteral("sha1"), hexHash(name, QCryptographicHash::Sha1, c.badSums)},
                              {QStringLiteral("size"), fileBytes(name).size()},
                              {QStringLiteral("url"), c.fileUrl(name)}}}}}});
    }
    return std::nullopt;
}

// ---- Fabric meta v2 -----------------------------------------------------------------------------

std::optional<Answer> fabric(const QStringList& parts)
{
    // Takes the segments after "fabric" and answers the game, loader and installer lists and the
    // server-jar path.
    if (parts.size() < 3 || parts[0] != QLatin1String("v2") || parts[1] != QLatin1String("versions"))
        return std::nullopt;
    if (parts.size() == 3 && parts[2] == QLatin1String("game"))
        return json(QJsonArray{QJsonObject{{QStringLiteral("version"), QStringLiteral("1.21.4")},
                                           {QStringLiteral("stable"), true}},
                               QJsonObject{{QStringLiteral("version"), QStringLiteral("24w46a")},
                                           {QStringLiteral("stable"), false}},
                               QJsonObject{{QStringLiteral("version"), QStringLiteral("1.21.3")},
                                           {QStringLiteral("stable"), true}}});
    // The newest loader is marked unstable, so a client picking the latest stable loader gets
    // 0.16.9.
    if (parts.size() == 3 && parts[2] == QLatin1String("loader"))
        return json(QJsonArray{
            QJsonObject{{QStringLiteral("separator"), QStringLiteral(".")},
                        {QStringLiteral("build"), 10},
                        {QStringLiteral("maven"), QStringLiteral("net.fabricmc:fabric-loader:0.16.10")},
                        {QStringLiteral("version"), QStringLiteral("0.16.10")},
                        {QStringLiteral("stable"), false}},
            QJsonObject{{QStringLiteral("separator"), QStringLiteral(".")},
                        {QStringLiteral("build"), 9},
                        {QStringLiteral("maven"), QStringLiteral("net.fabricmc:fabric-loader:0.16.9")},
                        {QStringLiteral("version"), QStringLiteral("0.16.9")},
                        {QStringLiteral("stable"), true}}});
    if (parts.size() == 3 && parts[2] == QLatin1String("installer"))
        return json(QJsonArray{QJsonObject{
            {QStringLiteral("url"), QStringLiteral("https://maven.fabricmc.net/net/fabricmc/fabric-installer/"
                                                   "1.0.1/fabric-installer-1.0.1.jar")},
            {QStringLiteral("maven"), QStringLiteral("net.fabricmc:fabric-installer:1.0.1")},
            {QStringLiteral("version"), QStringLiteral("1.0.1")},
            {QStringLiteral("stable"), true}}});
    // v2 versions loader {game} {loader} {installer} server jar
    if (parts.size() == 8 && parts[2] == QLatin1String("loader") && parts[6] == QLatin1String("server") &&
        parts[7] == QLatin1String("jar")) {
        // Segments 3 to 5 are the game, loader and installer versions, taken without checking. For
        // 1.21.4, 0.16.9 and 1.0.1 the body is generated from
        // fabric-server-mc.1.21.4-loader.0.16.9-launcher.1.0.1.jar.
        Answer a;
        a.file = true;
        a.contentType = "application/java-archive";
        a.body = fileBytes(QStringLiteral("fabric-server-mc.%1-loader.%2-launcher.%3.jar")
                               .arg(parts[3], parts[4], parts[5]));
        return a;
    }
    return std::nullopt;
}

// ---- Modrinth v2 --------------------------------------------------------------------------------

struct Project {
    // One project in the search index; its loaders and versions also serve as the search
    // categories.
    QString id;
    QString slug;
    QString title;
    QString type; // plugin or mod
    QStringList loaders;
    QStringList versions;
    // Dependencies by project id, emitted as required ones in the version object.
    QStringList required; // project ids
};

const QList<Project>& modrinthProjects()
{
    // Built once, on first use, by an immediately invoked lambda.
    static const QList<Project> projects = [] {
        QList<Project> list = {
            {QStringLiteral("Vd1wBtl5"),
             QStringLiteral("luckperms"),
             QStringLiteral("LuckPerms"),
             QStringLiteral("plugin"),
             {QStringLiteral("bukkit"), QStringLiteral("paper")},
             {QStringLiteral("1.8.8"), QStringLiteral("1.21.4")},
             {}},
            {QStringLiteral("hXiIvTyT"),
             QStringLiteral("essentialsx"),
             QStringLiteral("EssentialsX"),
             QStringLiteral("plugin"),
             {QStringLiteral("spigot"), QStringLiteral("paper")},
             {QStringLiteral("1.16.5"), QStringLiteral("1.21.4")},
             {QStringLiteral("P7dR8mSH")}},
            {QStringLiteral("P7dR8mSH"),
             QStringLiteral("vault"),
             QStringLiteral("Vault"),
             QStringLiteral("plugin"),
             {QStringLiteral("bukkit")},
             {QStringLiteral("1.7.10"), QStringLiteral("1.21.4")},
             {}},
            {QStringLiteral("AANobbMI"),
             QStringLiteral("sodium"),
             QStringLiteral("Sodium"),
             QStringLiteral("mod"),
             {QStringLiteral("fabric"), QStringLiteral("neoforge")},
             {QStringLiteral("1.20.1"), QStringLiteral("1.21.4")},
             {}},
            {QStringLiteral("gvQqBUqZ"),
             QStringLiteral("lithium"),
             QStringLiteral("Lithium"),
             QStringLiteral("mod"),
             {QStringLiteral("fabric")},
             {QStringLiteral("1.21.4")},
             {QStringLiteral("P7fAPImd")}},
            {QStringLiteral("P7fAPImd"),
             QStringLiteral("fabric-api"),
             QStringLiteral("Fabric API"),
             QStringLiteral("mod"),
             {QStringLiteral("fabric")},
             {QStringLiteral("1.14"), QStringLiteral("1.21.4")},
             {}},
        };
        // Enough further plugins that the plugin list takes two pages.
        for (int i = 1; i <= 57; ++i)
            list.append({QStringLiteral("demo%1").arg(i, 4, 10, QLatin1Char('0')),
                         QStringLiteral("demo-plugin-%1").arg(i),
                         QStringLiteral("示例插件 %1").arg(i),
                         QStringLiteral("plugin"),
                         {QStringLiteral("paper")},
                         {QStringLiteral("1.21.4")},
                         {}});
        // The list now holds 60 plugin projects, the three named ones plus demo0001 to demo0057
        // with zero-padded ids, and three mods.
        return list;
    }();
    return projects;
}

QString modrinthFileName(const Project& p)
{
    // Gives names such as lithium-demo.jar; modrinthVersion names, hashes and sizes the same file.
    return p.slug + QStringLiteral("-demo.jar");
}

// Each project has one version, with id "v-" plus the project id, the same id that search reports
// as latest_version.
QJsonObject modrinthVersion(const Project& p, const Context& c)
{
    QJsonArray dependencies;
    for (const QString& need : p.required)
        dependencies.append(QJsonObject{{QStringLiteral("version_id"), QJsonValue()},
                                        {QStringLiteral("project_id"), need},
                                        {QStringLiteral("file_name"), QJsonValue()},
                                        {QStringLiteral("dependency_type"), QStringLiteral("required")}});
    const QString name = modrinthFileName(p);
    return {
        {QStringLiteral("id"), QStringLiteral("v-") + p.id},
        {QStringLiteral("project_id"), p.id},
        {QStringLiteral("name"), p.title + QStringLiteral(" 1.0.0")},
        {QStringLiteral("version_number"), QStringLiteral("1.0.0")},
        {QStringLiteral("game_versions"), QJsonArray::fromStringList(p.versions)},
        {QStringLiteral("loaders"), QJsonArray::fromStringList(p.loaders)},
        {QStringLiteral("version_type"), QStringLiteral("release")},
        {QStringLiteral("dependencies"), dependencies},
        {QStringLiteral("files"),
         QJsonArray{QJsonObject{
             {QStringLiteral("hashes"),
              QJsonObject{{QStringLiteral("sha512"), hexHash(name, QCryptographicHash::Sha512, c.badSums)},
                          {QStringLiteral("sha1"), hexHash(name, QCryptographicHash::Sha1, c.badSums)}}},
             {QStringLiteral("url"), c.fileUrl(name)},
             {QStringLiteral("filename"), name},
             {QStringLiteral("primary"), true},
             {QStringLiteral("size"), fileBytes(name).size()},
             {QStringLiteral("file_type"), QJsonValue()}}}}};
}

// Reads ids as a JSON array of strings, e.g. ["v-AANobbMI"]. Invalid JSON or a non-array gives an
// empty list, and non-string items become empty strings that match nothing.
QStringList idsParameter(const QUrlQuery& query)
{
    const QJsonDocument ids =
        QJsonDocument::fromJson(query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded).toUtf8());
    QStringList list;
    for (const QJsonValue& id : ids.array())
        list.append(id.toString());
    return list;
}

// Takes exactly two segments after "modrinth": v2/search, v2/versions or v2/projects.
std::optional<Answer> modrinth(const QStringList& parts, const QUrlQuery& query, const Context& c)
{
    if (parts.size() != 2 || parts[0] != QLatin1String("v2"))
        return std::nullopt;
    if (parts[1] == QLatin1String("search")) {
        const QString facets = query.queryItemValue(QStringLiteral("facets"), QUrl::FullyDecoded);
        const QString text = query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
        // Facets may be absent, but if given they must parse as a JSON array, or the answer is
        // 400.
        if (!facets.isEmpty() && !QJsonDocument::fromJson(facets.toUtf8()).isArray())
            return status(400, R"({"error":"invalid_input","description":"Error parsing facets"})");
        // A plain substring test: facets that mention project_type:plugin search plugins, and
        // anything else searches mods.
        const QString type = facets.contains(QLatin1String("project_type:plugin")) ? QStringLiteral("plugin")
                                                                                   : QStringLiteral("mod");
        // A missing or non-numeric offset reads as 0, and a negative one becomes 0.
        const int offset = std::max(0, query.queryItemValue(QStringLiteral("offset")).toInt());
        // The limit defaults to 10 when absent and is clamped to 0..100; a non-numeric limit reads
        // as 0 and returns no hits.
        const int limit = std::clamp(query.hasQueryItem(QStringLiteral("limit"))
                                         ? query.queryItemValue(QStringLiteral("limit")).toInt()
                                         : 10,
                                     0, 100);
        QList<const Project*> matches;
        // Empty query text matches every project of the type; otherwise the title must contain the
        // text, ignoring case.
        for (const Project& p : modrinthProjects())
            if (p.type == type && (text.isEmpty() || p.title.contains(text, Qt::CaseInsensitive)))
                matches.append(&p);
        QJsonArray hits;
        // With 60 plugins, offset 50 and limit 10 give hits 50..59, while offset 60 gives none;
        // total_hits stays 60 either way.
        for (int i = offset; i < std::min<int>(int(matches.size()), offset + limit); ++i) {
            const Project& p = *matches[i];
            // Download counts fall with the overall match index, so the order stays the same from
            // page to page.
            hits.append(
                QJsonObject{{QStringLiteral("project_id"), p.id},
                            {QStringLiteral("project_type"), p.type},
                            {QStringLiteral("slug"), p.slug},
                            {QStringLiteral("author"), QStringLiteral("demo")},
                            {QStringLiteral("title"), p.title},
                            {QStringLiteral("description"), p.title + QStringLiteral(" for the demo")},
                            {QStringLiteral("categories"), QJsonArray::fromStringList(p.loaders)},
                            {QStringLiteral("display_categories"), QJsonArray::fromStringList(p.loaders)},
                            {QStringLiteral("versions"), QJsonArray::fromStringList(p.versions)},
                            {QStringLiteral("downloads"), 1000 - i},
                            {QStringLiteral("follows"), 10},
                            {QStringLiteral("latest_version"), QStringLiteral("v-") + p.id},
                            {QStringLiteral("client_side"), QStringLiteral("unsupported")},
                            {QStringLiteral("server_side"), QStringLiteral("required")},
                            {QStringLiteral("license"), QStringLiteral("MIT")}});
        }
        return json(QJsonObject{{QStringLiteral("hits"), hits},
                                {QStringLiteral("offset"), offset},
                                {QStringLiteral("limit"), limit},
                                {QStringLiteral("total_hits"), int(matches.size())}});
    }
    if (parts[1] == QLatin1String("versions")) {
        QJsonArray versions;
        // Results follow the order of the requested ids; unknown ids are skipped and repeated ones
        // are repeated.
        for (const QString& id : idsParameter(query))
            for (const Project& p : modrinthProjects())
                if (QStringLiteral("v-") + p.id == id)
                    versions.append(modrinthVersion(p, c));
        return json(versions);
    }
    if (parts[1] == QLatin1String("projects")) {
        QJsonArray projects;
        for (const QString& id : idsParameter(query))
            for (const Project& p : modrinthProjects())
                if (p.id == id)
                    projects.append(QJsonObject{{QStringLiteral("id"), p.id},
                                                {QStringLiteral("slug"), p.slug},
                                                {QStringLiteral("title"), p.title},
                                                {QStringLiteral("project_type"), p.type}});
        return json(projects);
    }
    return std::nullopt;
}

// ---- Hangar v1 ----------------------------------------------------------------------------------

struct HangarDemo {
    // Owner and slug together form the project's namespace in search results.
    QString owner;
    QString slug;
    QStringList versions;
    // Dependency names, sent as required PAPER plugin dependencies.
    QStringList required;
};

const QList<HangarDemo>& hangarProjects()
{
    static const QList<HangarDemo> projects = {
        {QStringLiteral("pop4959"),
         QStringLiteral("Chunky"),
         {QStringLiteral("1.16"), QStringLiteral("1.21")},
         {}},
        {QStringLiteral("ViaVersion"),
         QStringLiteral("ViaVersion"),
         {QStringLiteral("1.8"), QStringLiteral("1.21")},
         {}},
        {QStringLiteral("neznamy"),
         QStringLiteral("TAB"),
         {QStringLiteral("1.21")},
         {QStringLiteral("LuckPerms")}},
    };
    return projects;
}

std::optional<Answer> hangar(const QStringList& parts, const QUrlQuery& query, const Context& c)
{
    // Takes the segments after "hangar", which must begin with api/v1/projects.
    if (parts.size() < 3 || parts[0] != QLatin1String("api") || parts[1] != QLatin1String("v1") ||
        parts[2] != QLatin1String("projects"))
        return std::nullopt;
    const int offset = std::max(0, query.queryItemValue(QStringLiteral("offset")).toInt());
    // The limit defaults to 25 and is clamped to 1..25, so limit=0 still returns one result.
    const int limit = std::clamp(query.hasQueryItem(QStringLiteral("limit"))
                                     ? query.queryItemValue(QStringLiteral("limit")).toInt()
                                     : 25,
                                 1, 25);
    if (parts.size() == 3) {
        // Searches by case-insensitive substring of the slug; an empty q lists all three projects.
        const QString text = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        QList<const HangarDemo*> matches;
        for (const HangarDemo& p : hangarProjects())
            if (text.isEmpty() || p.slug.contains(text, Qt::CaseInsensitive))
                matches.append(&p);
        QJsonArray result;
        for (int i = offset; i < std::min<int>(int(matches.size()), offset + limit); ++i) {
            const HangarDemo& p = *matches[i];
            // Downloads drop with the match index, as in the modrinth search.
            result.append(QJsonObject{
                {QStringLiteral("name"), p.slug},
                {QStringLiteral("namespace"),
                 QJsonObject{{QStringLiteral("owner"), p.owner}, {QStringLiteral("slug"), p.slug}}},
                {QStringLiteral("stats"),
                 QJsonObject{{QStringLiteral("downloads"), 5000 - i}, {QStringLiteral("stars"), 10}}},
                {QStringLiteral("category"), QStringLiteral("admin_tools")},
                {QStringLiteral("description"), p.slug + QStringLiteral(" for the demo")},
                {QStringLiteral("supportedPlatforms"),
                 QJsonObject{{QStringLiteral("PAPER"), QJsonArray::fromStringList(p.versions)}}}});
        }
        return json(QJsonObject{
            {QStringLiteral("pagination"), QJsonObject{{QStringLiteral("limit"), limit},
                                                       {QStringLiteral("offset"), offset},
                                                       {QStringLiteral("count"), int(matches.size())}}},
            {QStringLiteral("result"), result}});
    }
    // Lists the versions of one project, found by exact, case-sensitive slug in segment 3; no
    // owner appears in this path.
    if (parts.size() == 5 && parts[4] == QLatin1String("versions")) {
        for (const HangarDemo& p : hangarProjects()) {
            if (p.slug != parts[3])
                continue;
            const QString name = p.slug + QStringLiteral("-demo.jar");
            QJsonArray dependencies;
            for (const QString& need : p.required)
                dependencies.append(QJsonObject{{QStringLiteral("name"), need},
                                                {QStringLiteral("required"), true},
                                                {QStringLiteral("externalUrl"), QJsonValue()},
                                                {QStringLiteral("platform"), QStringLiteral("PAPER")}});
            const QJsonObject version{
                {QStringLiteral("name"), QStringLiteral("1.0.0")},
                {QStringLiteral("channel"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Release")}}},
                {QStringLiteral("downloads"),
                 QJsonObject{
                     {QStringLiteral("PAPER"),
                      QJsonObject{{QStringLiteral("fileInfo"),
                                   QJsonObject{{QStringLiteral("name"), name},
                                               {QStringLiteral("sizeBytes"), fileBytes(name).size()},
                                               {QStringLiteral("sha256Hash"),
                                                hexHash(name, QCryptographicHash::Sha256, c.badSums)}}},
                                  {QStringLiteral("externalUrl"), QJsonValue()},
                                  {QStringLiteral("downloadUrl"), c.fileUrl(name)}}}}},
                {QStringLiteral("pluginDependencies"), QJsonObject{{QStringLiteral("PAPER"), dependencies}}},
                {QStringLiteral("platformDependencies"),
                 QJsonObject{{QStringLiteral("PAPER"), QJsonArray::fromStringList(p.versions)}}}};
            // There is one version, so count is always 1, and any nonzero offset gets an empty
            // result.
            return json(
                QJsonObject{{QStringLiteral("pagination"), QJsonObject{{QStringLiteral("limit"), limit},
                                                                       {QStringLiteral("offset"), offset},
                                                                       {QStringLiteral("count"), 1}}},
                            {QStringLiteral("result"), offset == 0 ? QJsonArray{version} : QJsonArray{}}});
        }
        // Reached when no project has that slug.
        return status(404, R"({"message":"Not found","messageArgs":[],"isHangarApiException":true})");
    }
    return std::nullopt;
}

// The addresses refused once so far, for the "busy" fault.
QSet<QByteArray>& refusedOnce()
{
    // Lives for the whole process and only grows. It is keyed by the raw target including its
    // query, so each distinct address is refused once.
    static QSet<QByteArray> set;
    return set;
}

} // namespace

// target is the raw request target, still percent-encoded and with its query; the path segments
// are decoded and empty ones dropped.
std::optional<Answer> answer(const QByteArray& target, const QByteArray& userAgent, const QString& base)
{
    const QUrl url(QString::fromLatin1(target));
    const QUrlQuery query(url);
    QStringList parts = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Files are answered before any fault, so downloads never fail, and any name yields a
    // generated file.
    if (parts.size() == 2 && parts[0] == QLatin1String("live-files")) {
        Answer a;
        a.file = true;
        a.contentType = "application/java-archive";
        a.body = fileBytes(parts[1]);
        return a;
    }
    const QStringList faults = {QStringLiteral("fail503"), QStringLiteral("garbage"), QStringLiteral("busy"),
                                QStringLiteral("busylong"), QStringLiteral("badsum")};
    QString fault;
    // A fault word counts only as the first segment.
    if (!parts.isEmpty() && faults.contains(parts.first()))
        fault = parts.takeFirst();
    // A bare fault such as /busy leaves nothing to route, and the host falls back to its demo
    // files.
    if (parts.isEmpty())
        return std::nullopt;
    const QString api = parts.takeFirst();
    const QStringList apis = {QStringLiteral("papermc"),  QStringLiteral("purpur"),
                              QStringLiteral("mojang"),   QStringLiteral("fabric"),
                              QStringLiteral("modrinth"), QStringLiteral("hangar")};
    // Unknown APIs also return nullopt, which lets the demo files answer.
    if (!apis.contains(api))
        return std::nullopt;

    // Faults apply once the API is known but before the rest of the path is checked, so even an
    // endpoint that does not exist under a fault gets the fault's answer.
    if (fault == QLatin1String("fail503"))
        return status(503, "<html><body>503 Service Unavailable</body></html>");
    // busylong refuses every time, with a Retry-After of 120.
    if (fault == QLatin1String("busylong")) {
        Answer a = status(429, R"({"error":"ratelimited","description":"You are being rate-limited."})");
        a.extraHeaders = "Retry-After: 120\r\n";
        return a;
    }
    // busy refuses the first request for each target with Retry-After 1; a retry of the identical
    // target passes on to normal handling.
    if (fault == QLatin1String("busy") && !refusedOnce().contains(target)) {
        refusedOnce().insert(target);
        Answer a = status(429, R"({"error":"ratelimited","description":"You are being rate-limited."})");
        a.extraHeaders = "Retry-After: 1\r\n";
        return a;
    }
    // Sends an HTML body where JSON is expected, with Answer's default status.
    if (fault == QLatin1String("garbage")) {
        Answer a;
        a.contentType = "text/html";
        a.body = "<html><body>Cloudflare: checking your browser...</body></html>";
        return a;
    }
    // The papermc API requires a User-Agent that starts with VelkManager/ and contains "http" or
    // '@'. It is checked after the faults, so a fault's answer comes whatever the header says.
    if (api == QLatin1String("papermc") &&
        (!userAgent.startsWith("VelkManager/") || !(userAgent.contains("http") || userAgent.contains('@'))))
        return status(
            403, R"({"ok":false,"message":"A User-Agent naming the software and a contact is required."})");

    // Under the badsum fault the prefix is "/badsum" and badSums is set; with no fault the prefix
    // is empty.
    Context c{base, fault.isEmpty() ? QString() : QLatin1Char('/') + fault, fault == QLatin1String("badsum")};
    // Rebuilt from the decoded segments after the API name, e.g. /v1/packages/<hex>/1.21.4.json;
    // only the mojang branch reads it.
    const QString path = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    std::optional<Answer> found;
    if (api == QLatin1String("papermc"))
        found = paper(parts, c);
    else if (api == QLatin1String("purpur"))
        found = purpur(parts, c);
    else if (api == QLatin1String("mojang"))
        found = mojang(path, c);
    else if (api == QLatin1String("fabric"))
        found = fabric(parts);
    else if (api == QLatin1String("modrinth"))
        found = modrinth(parts, query, c);
    else
        found = hangar(parts, query, c);
    // Under a known API, a shape that no function answers becomes a JSON 404 instead of falling
    // back to the demo files.
    return found ? found : std::optional<Answer>(status(404, R"({"error":"not_found"})"));
}

} // namespace liveapifake
