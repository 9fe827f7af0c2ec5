#pragma once

#include <QString>

// The hosts the resource pages talk to. Each is a setting in panel/velk.ini, section "资源下载"
// (empty or missing: the default below); the catalogue host can also be given on the command line
// (--catalogue-host), which wins over the file.
namespace downloadsettings {

inline const QString Section = QStringLiteral("资源下载");
inline const QString CatalogueHostKey = QStringLiteral("目录主机");
inline const QString CoreMirrorHostKey = QStringLiteral("核心镜像主机");
inline const QString CdnHostKey = QStringLiteral("CDN主机");

inline const QString DefaultCatalogueHost = QStringLiteral("api.velk.example");
inline const QString DefaultCoreMirrorHost = QStringLiteral("mirror.velk.example");
inline const QString DefaultCdnHost = QStringLiteral("cdn.velk.example");

// The live sources: public services whose documented JSON APIs list cores, plugins and mods. Each
// base address is a setting of the same section; empty or missing means the public address.
enum class LiveApi { PaperMC, Purpur, VersionManifest, Fabric, Modrinth, Hangar };
QString liveApiKey(LiveApi api);
QString liveApiDefault(LiveApi api);
// The name the pages show for the source ("PaperMC", "Mojang", ...).
QString liveApiName(LiveApi api);
// The base address without a trailing "/".
QString liveApiBase(LiveApi api);
// The --live-source-host option: every live API is then asked at http://HOST/<api>/ (the demo host's
// layout); an empty text removes the override.
void setLiveSourceHostOverride(const QString& host);

// What the live APIs are told in User-Agent: the program, its version and a contact, as PaperMC's
// download service and Modrinth require.
QByteArray userAgent();

// True when a catalogue host is set (in the file or on the command line); without one, the pages
// list the live sources first.
bool catalogueHostConfigured();

// HOST or HOST:PORT; the catalogue is fetched over plain HTTP from it.
QString catalogueHost();
QString coreMirrorHost();
QString cdnHost();

// The --catalogue-host option; an empty text removes the override.
void setCatalogueHostOverride(const QString& host);

// "http://" + catalogueHost() + path.
QString catalogueAddress(const QString& path);

} // namespace downloadsettings
