/*
 * Builds every body the demo host publishes from code rather than from disk. content() dispatches
 * on the path. Catalogue pages are an HTML shell followed by "|"-enclosed entries of comma-joined
 * fields, with download links built on `base` so they lead back to the same host. Download files
 * are pseudo-random bytes seeded by their name, so a copy can be checked byte for byte. Language
 * files are GBK text, and any /repost/ path gets a small page naming it.
 */
#include "DemoFiles.h"

#include "platform/CodePage.h"

#include <QStringList>

namespace demofiles {
namespace {

// Deterministic bytes, different for every name, so a download can be compared with the original.
QByteArray fileBytes(const QString& name, int size)
{
    // Leaving the bytes uninitialized is fine because the loop below writes every one of them.
    QByteArray bytes(size, Qt::Uninitialized);
    // The UTF-16 units of the name are hashed into the seed, so each name starts its own sequence
    // and the same name always gives the same bytes.
    quint32 state = 2166136261u;
    for (QChar c : name)
        state = (state ^ c.unicode()) * 16777619u;
    for (int i = 0; i < size; ++i) {
        // Each step of the linear congruential generator contributes its top byte.
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

QByteArray languageFile(const QString& languageName)
{
    // Language files are GBK on disk.
    return codepage::toGbk(
        QStringLiteral("[lang]\r\n语言名称=%1\r\n翻译作者=Demo\r\n翻译版本=1.0\r\nDone=Done\r\n")
            .arg(languageName));
}

struct DemoFile {
    QString name;
    int size;
};

const QList<DemoFile>& files()
{
    // Sizes are in bytes. Each name here is downloadable under /files/ and /slow/, and a
    // "family-version.jar" name is also listed on that family's core page.
    static const QList<DemoFile> list = {
        {QStringLiteral("WorldEdit-demo.jar"), 300 * 1024},
        {QStringLiteral("Essentials-demo.jar"), 200 * 1024},
        {QStringLiteral("LuckPerms-demo.jar"), 150 * 1024},
        {QStringLiteral("IndustrialCraft2-demo.jar"), 400 * 1024},
        {QStringLiteral("BuildCraft-demo.jar"), 250 * 1024},
        {QStringLiteral("JEI-demo.jar"), 120 * 1024},
        {QStringLiteral("spigot-1.12.2.jar"), 512 * 1024},
        {QStringLiteral("spigot-1.8.8.jar"), 480 * 1024},
        {QStringLiteral("craftbukkit-1.12.2.jar"), 470 * 1024},
        {QStringLiteral("thermos-1.7.10.jar"), 600 * 1024},
        {QStringLiteral("paperspigot-1.8.8.jar"), 490 * 1024},
    };
    return list;
}

QByteArray page(const QStringList& entries)
{
    QString text =
        QStringLiteral("<html><head><title>Velk demo catalogue</title></head><body>demo</body></html>");
    for (const QString& entry : entries)
        text += QLatin1Char('|') + entry;
    // The closing separator means {"a,b","c"} gives the shell followed by "|a,b|c|", and no
    // entries gives the shell followed by a single "|".
    text += QLatin1Char('|');
    return text.toUtf8();
}

QString entry(const QStringList& fields)
{
    return fields.join(QLatin1Char(','));
}

// Each entry has five fields: display name, version range, a third field that is empty for JEI,
// download address and repost address.
QByteArray modsPage(const QString& base)
{
    const QString files = base + QStringLiteral("/files/");
    const QString repost = base + QStringLiteral("/repost/");
    return page({
        entry({QStringLiteral("工业2 IndustrialCraft2"), QStringLiteral("1.7.10-1.12.2"),
               QStringLiteral("无"), files + QStringLiteral("IndustrialCraft2-demo.jar"),
               repost + QStringLiteral("ic2.html")}),
        entry({QStringLiteral("建筑工艺 BuildCraft"), QStringLiteral("1.7.10-1.12.2"), QStringLiteral("无"),
               files + QStringLiteral("BuildCraft-demo.jar"), repost + QStringLiteral("buildcraft.html")}),
        entry({QStringLiteral("物品管理器 JEI"), QStringLiteral("1.12.2"), QStringLiteral(""),
               files + QStringLiteral("JEI-demo.jar"), repost + QStringLiteral("jei.html")}),
    });
}

QByteArray pluginsPage(const QString& base)
{
    const QString files = base + QStringLiteral("/files/");
    const QString repost = base + QStringLiteral("/repost/");
    // The LuckPerms link goes through /slow/, which makes it the paced download.
    return page({
        entry({QStringLiteral("创世神 WorldEdit"), QStringLiteral("1.8-1.12.2"), QStringLiteral("无"),
               files + QStringLiteral("WorldEdit-demo.jar"), repost + QStringLiteral("worldedit.html")}),
        entry({QStringLiteral("基础插件 Essentials"), QStringLiteral("1.8-1.12.2"), QStringLiteral("Vault"),
               files + QStringLiteral("Essentials-demo.jar"), repost + QStringLiteral("essentials.html")}),
        entry({QStringLiteral("权限插件 LuckPerms"), QStringLiteral("1.8-1.12.2"), QStringLiteral("无"),
               base + QStringLiteral("/slow/LuckPerms-demo.jar"), repost + QStringLiteral("luckperms.html")}),
    });
}

QByteArray languagesPage(const QString& base)
{
    const QString files = base + QStringLiteral("/files/");
    // Each entry has six fields; the last is a /files/ address that content() answers with
    // languageFile.
    return page({
        entry({QStringLiteral("繁體中文"), QStringLiteral("1.0"), QStringLiteral("Demo"),
               QStringLiteral("100%"), QStringLiteral("推荐"), files + QStringLiteral("zh_tw.txt")}),
        entry({QStringLiteral("English"), QStringLiteral("1.2"), QStringLiteral("Demo"),
               QStringLiteral("100%"), QStringLiteral("好评"), files + QStringLiteral("en_us.txt")}),
    });
}

// Matches on the lower-cased family plus a dash. For "spigot", spigot-1.12.2.jar is listed with
// version "1.12.2" (dash and ".jar" removed), but paperspigot-1.8.8.jar is not. An unknown family
// gives a page with no entries.
QByteArray coresPage(const QString& family, const QString& base)
{
    const QString folder = base + QStringLiteral("/files/");
    const QString lower = family.toLower();
    QStringList entries;
    for (const DemoFile& file : files())
        if (file.name.startsWith(lower + QLatin1Char('-')))
            entries << entry({family + QStringLiteral(" 核心"), file.name.mid(lower.size() + 1).chopped(4),
                              folder + file.name});
    return page(entries);
}

} // namespace

std::optional<QByteArray> content(const QString& path, const QString& base)
{
    if (path == QLatin1String("/velk/velk_api_mods.html"))
        return modsPage(base);
    if (path == QLatin1String("/velk/velk_api_plugins.html"))
        return pluginsPage(base);
    if (path == QLatin1String("/velk/console-lang/velk_api_lang.html"))
        return languagesPage(base);
    const QString coresPrefix = QStringLiteral("/velk/jar/velk_api_");
    // Strips the 19-character prefix and the 10-character "_jars.html", so
    // velk_api_Thermos_jars.html asks for family "Thermos", which is lower-cased only for
    // matching.
    if (path.startsWith(coresPrefix) && path.endsWith(QLatin1String("_jars.html")))
        return coresPage(path.mid(coresPrefix.size()).chopped(10), base);
    // Any name under /repost/ gets a page; the name after the 8-character prefix is HTML-escaped
    // before it is inserted.
    if (path.startsWith(QLatin1String("/repost/")))
        return QStringLiteral("<html><body><h1>%1</h1><p>Velk demo repost page</p></body></html>")
            .arg(path.mid(8).toHtmlEscaped())
            .toUtf8();
    // Both prefixes resolve the same names to the same bytes; only the host's pacing differs.
    for (const QString& prefix : {QStringLiteral("/files/"), QStringLiteral("/slow/")}) {
        if (!path.startsWith(prefix))
            continue;
        const QString name = path.mid(prefix.size());
        if (name == QLatin1String("zh_tw.txt"))
            return languageFile(QStringLiteral("繁體中文"));
        if (name == QLatin1String("en_us.txt"))
            return languageFile(QStringLiteral("English"));
        for (const DemoFile& file : files())
            if (file.name == name)
                return fileBytes(name, file.size);
    }
    // Unknown paths, including names absent from the table, end here, and the host answers 404.
    return std::nullopt;
}

} // namespace demofiles
