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

// HOST or HOST:PORT; the catalogue is fetched over plain HTTP from it.
QString catalogueHost();
QString coreMirrorHost();
QString cdnHost();

// The --catalogue-host option; an empty text removes the override.
void setCatalogueHostOverride(const QString& host);

// "http://" + catalogueHost() + path.
QString catalogueAddress(const QString& path);

} // namespace downloadsettings
