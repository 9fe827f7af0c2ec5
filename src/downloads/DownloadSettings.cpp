#include "downloads/DownloadSettings.h"

#include "platform/IniFile.h"
#include "settings/Settings.h"

namespace downloadsettings {
namespace {

QString& overrideHost()
{
    static QString host;
    return host;
}

QString stored(const QString& key, const QString& fallback)
{
    const QString value = ini::readValue(settings::preferencesPath(), Section, key);
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString catalogueHost()
{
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
    overrideHost() = host.trimmed();
}

QString catalogueAddress(const QString& path)
{
    return QStringLiteral("http://") + catalogueHost() + path;
}

} // namespace downloadsettings
