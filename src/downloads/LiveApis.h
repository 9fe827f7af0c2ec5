#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The documented JSON answers of the live sources, read into what a catalogue row needs. Every
// reader takes the body as it arrived and gives nothing for a body that is not the documented shape
// (the caller then says the source answered with something it cannot read). Nothing here touches
// the network.
namespace liveapis {

// A checksum the source publishes for a file: "sha256", "sha512", "sha1" or "md5", in hex.
struct Checksum {
    QString algorithm;
    QString hex;
    bool isEmpty() const { return algorithm.isEmpty() || hex.isEmpty(); }
};

// One row of a live list: the catalogue's fields plus what the download needs.
struct LiveEntry {
    QString name;
    QString versions;      // supported game versions, or the core's version
    QString prerequisites; // the required dependencies' names
    QString address;       // the file to download
    QString page;          // the project's web page (the repost page)
    QString fileName;      // the name to save the file under
    Checksum checksum;
};

// Newest game version first: "1.21.4" before "1.21" before "1.9"; a pre-release after its release.
QStringList newestFirst(QStringList versions);
// A file name that stays in the folder it is saved into: the last path component, or nothing for
// "", "." and "..".
QString safeFileName(const QString& name);

// PaperMC download service (v3): GET /v3/projects/{project} gives the versions grouped by their
// major version; GET /v3/projects/{project}/versions/{version}/builds the builds, newest first.
std::optional<QStringList> paperVersions(const QByteArray& body);
// The newest stable build (else the newest build) as a row; `displayName` is the project's name.
std::optional<LiveEntry> paperBuild(const QByteArray& body, const QString& displayName,
                                    const QString& version);

// Purpur: GET /v2/purpur lists the versions, oldest first; GET /v2/purpur/{version}/latest the
// newest build with its MD5. The file is /v2/purpur/{version}/{build}/download.
std::optional<QStringList> purpurVersions(const QByteArray& body);
std::optional<LiveEntry> purpurBuild(const QByteArray& body, const QString& base, const QString& version);

// The game's version manifest (version_manifest_v2.json): the releases, newest first, each with the
// address of its own JSON, whose downloads.server is the server file with its SHA-1.
struct ManifestVersion {
    QString id;
    QString url;
};
std::optional<QList<ManifestVersion>> manifestReleases(const QByteArray& body);
// Nothing also for a version without a server download (the oldest releases).
std::optional<LiveEntry> vanillaServer(const QByteArray& body, const QString& version);

// Fabric meta (v2): /v2/versions/game, /v2/versions/loader and /v2/versions/installer, newest first.
std::optional<QStringList> fabricStableGames(const QByteArray& body);
// The newest stable loader or installer version.
std::optional<QString> fabricNewestStable(const QByteArray& body);
LiveEntry fabricLauncher(const QString& base, const QString& game, const QString& loader,
                         const QString& installer);

// Modrinth (v2). GET /v2/search answers hits with paging (offset, limit, total_hits).
struct ModrinthHit {
    QString projectId;
    QString slug;
    QString title;
    QString projectType;
    QStringList gameVersions;
    QString latestVersion; // the id of the newest version
};
struct ModrinthPage {
    QList<ModrinthHit> hits;
    int offset = 0;
    int totalHits = 0;
};
std::optional<ModrinthPage> modrinthSearch(const QByteArray& body);
// GET /v2/versions?ids=[...]: each version's primary file (else its first) and required projects.
struct ModrinthVersion {
    QString id;
    QString fileUrl;
    QString fileName;
    Checksum checksum;
    QStringList requiredProjects; // project ids
};
std::optional<QList<ModrinthVersion>> modrinthVersions(const QByteArray& body);
// GET /v2/projects?ids=[...]: project id to title.
std::optional<QList<std::pair<QString, QString>>> modrinthProjectTitles(const QByteArray& body);

// Hangar (v1). GET /api/v1/projects answers a page (pagination.offset, pagination.count) of projects.
struct HangarProject {
    QString name;
    QString owner;
    QString slug;
    QStringList paperVersions;
};
struct HangarPage {
    QList<HangarProject> projects;
    int offset = 0;
    int count = 0;
};
std::optional<HangarPage> hangarSearch(const QByteArray& body);
// GET /api/v1/projects/{slug}/versions?platform=PAPER&limit=1: the newest version's Paper file and
// its required plugins. Nothing when the page holds no version with a Paper file.
struct HangarVersion {
    QString fileUrl;
    QString fileName;
    Checksum checksum;
    QStringList requiredPlugins;
};
std::optional<HangarVersion> hangarNewestVersion(const QByteArray& body);

// "1.16.5 - 1.21.4" for a list of versions, the one version alone, or nothing.
QString versionRange(const QStringList& versions);

} // namespace liveapis
