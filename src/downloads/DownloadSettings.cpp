/*
 * Gives the host names and addresses used for catalogue, core and live API requests. Each value is
 * read from the preferences file at every call, with a built-in default when the stored value is
 * empty. Two process-wide overrides, set in memory, replace the catalogue host and the base of
 * every live API; the rest are never overridden. It also builds the user agent that goes with the
 * requests.
 */
#include "downloads/DownloadSettings.h"

#include "platform/common/IniFile.h"
#include "settings/Settings.h"

namespace downloadsettings {
namespace {

// Where a service that the launcher's requests trouble can reach its makers.
constexpr char ContactAddress[] = "https://github.com/velk-manager/velk-manager/issues";

QString& overrideHost()
{
    // Each override is a function-local static that lasts for the process; an empty string means
    // no override.
    static QString host;
    return host;
}

QString& liveOverrideHost()
{
    static QString host;
    return host;
}

QString stored(const QString& key, const QString& fallback)
{
    // Reading on every call means an edit to the preferences file takes effect at the next
    // request.
    const QString value = ini::readValue(settings::preferencesPath(), Section, key);
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString catalogueHost()
{
    // A set override wins over the stored host and the default.
    if (!overrideHost().isEmpty())
        return overrideHost();
    return stored(CatalogueHostKey, DefaultCatalogueHost);
}

QString coreMirrorHost()
{
    return stored(CoreMirrorHostKey, DefaultCoreMirrorHost);
}

QString cdnHost()
{
    return stored(CdnHostKey, DefaultCdnHost);
}

void setCatalogueHostOverride(const QString& host)
{
    // Trimming means a host of blanks only clears the override.
    overrideHost() = host.trimmed();
}

QString catalogueAddress(const QString& path)
{
    // Catalogue addresses always use plain http on the chosen host.
    return QStringLiteral("http://") + catalogueHost() + path;
}

QString liveApiKey(LiveApi api)
{
    switch (api) {
    case LiveApi::PaperMC:
        return QStringLiteral("PaperMC接口");
    case LiveApi::Purpur:
        return QStringLiteral("Purpur接口");
    case LiveApi::VersionManifest:
        return QStringLiteral("版本清单");
    case LiveApi::Fabric:
        return QStringLiteral("Fabric接口");
    case LiveApi::Modrinth:
        return QStringLiteral("Modrinth接口");
    case LiveApi::Hangar:
        return QStringLiteral("Hangar接口");
    }
    return {};
}

QString liveApiDefault(LiveApi api)
{
    switch (api) {
    case LiveApi::PaperMC:
        return QStringLiteral("https://fill.papermc.io");
    case LiveApi::Purpur:
        return QStringLiteral("https://api.purpurmc.org");
    case LiveApi::VersionManifest:
        return QStringLiteral("https://piston-meta.mojang.com");
    case LiveApi::Fabric:
        return QStringLiteral("https://meta.fabricmc.net");
    case LiveApi::Modrinth:
        return QStringLiteral("https://api.modrinth.com");
    case LiveApi::Hangar:
        return QStringLiteral("https://hangar.papermc.io");
    }
    return {};
}

QString liveApiName(LiveApi api)
{
    switch (api) {
    case LiveApi::PaperMC:
        return QStringLiteral("PaperMC");
    case LiveApi::Purpur:
        return QStringLiteral("Purpur");
    case LiveApi::VersionManifest:
        return QStringLiteral("Mojang");
    case LiveApi::Fabric:
        return QStringLiteral("Fabric");
    case LiveApi::Modrinth:
        return QStringLiteral("Modrinth");
    case LiveApi::Hangar:
        return QStringLiteral("Hangar");
    }
    return {};
}

QString liveApiBase(LiveApi api)
{
    QString base;
    if (!liveOverrideHost().isEmpty())
        base = QStringLiteral("http://") + liveOverrideHost() + QLatin1Char('/') + liveApiName(api).toLower();
    else
        base = stored(liveApiKey(api), liveApiDefault(api)).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void setLiveSourceHostOverride(const QString& host)
{
    liveOverrideHost() = host.trimmed();
}

QByteArray userAgent()
{
    // VELK_PROGRAM_VERSION is joined with the literal at compile time, so it must expand to a
    // string literal.
    return QByteArray("VelkManager/" VELK_PROGRAM_VERSION " (+") + ContactAddress + ')';
}

bool catalogueHostConfigured()
{
    // Only an override or a stored value that is not blank counts; the built-in default does not.
    return !overrideHost().isEmpty() ||
           !ini::readValue(settings::preferencesPath(), Section, CatalogueHostKey).trimmed().isEmpty();
}

} // namespace downloadsettings
