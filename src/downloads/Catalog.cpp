/*
 * Maps each catalogue kind to its page path and field minimum, turns a fetched page body into GBK
 * text, and splits that text into entries of decoded fields. Splitting walks the bytes as a
 * double-byte code page does, so a separator byte inside a two-byte character never cuts an entry.
 * It also holds the fixed list of core families and the 1-based address table that keeps download
 * addresses apart from catalogue rows.
 */
#include "downloads/Catalog.h"

#include "platform/CodePage.h"

#include <QUrl>

namespace catalog {

QString cataloguePath(CatalogKind kind, const QString& familyKey)
{
    switch (kind) {
    case CatalogKind::Mods:
        return QStringLiteral("/velk/velk_api_mods.html");
    case CatalogKind::Plugins:
        return QStringLiteral("/velk/velk_api_plugins.html");
    case CatalogKind::Languages:
        return QStringLiteral("/velk/console-lang/velk_api_lang.html");
    case CatalogKind::Cores:
        // The family key goes into the path unchanged: "Spigot" gives
        // "/velk/jar/velk_api_Spigot_jars.html".
        return QStringLiteral("/velk/jar/velk_api_") + familyKey + QStringLiteral("_jars.html");
    }
    // Reached only for a value outside the enumerators, which then has no page.
    return {};
}

int minimumFields(CatalogKind kind)
{
    switch (kind) {
    case CatalogKind::Mods:
    case CatalogKind::Plugins:
        return 5;
    case CatalogKind::Languages:
        return 6;
    case CatalogKind::Cores:
        return 3;
    }
    return 0;
}

QByteArray pageTextFromBody(const QByteArray& body)
{
    // The round trip through QString is what replaces bytes that are not valid UTF-8 and turns
    // characters GBK lacks into '?'.
    QByteArray gbk = codepage::toGbk(QString::fromUtf8(body));
    const qsizetype nul = gbk.indexOf('\0');
    // Everything from the first NUL on is dropped: "ab\0cd" gives "ab".
    if (nul >= 0)
        gbk.truncate(nul);
    return gbk;
}

namespace {

bool isLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    // A byte in 0x81..0xFE opens a two-byte character, so the byte after it is never read as a
    // separator.
    return b >= 0x81 && b <= 0xFE;
}

// Splits at every `separator` that begins a character, as a double-byte code page reads the text:
// a lead byte always takes the byte after it, whatever that byte is.
QList<QByteArray> splitOnCharacters(const QByteArray& text, char separator)
{
    QList<QByteArray> pieces;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (isLeadByte(text[i])) {
            // A lead byte in the last position steps past the end; the loop then stops and the
            // final append still keeps that byte.
            i += 2;
            continue;
        }
        if (text[i] == separator) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    // The remainder is always appended, so the result has at least one piece even for empty text:
    // "a|b" gives "a" and "b", "a|" gives "a" and "".
    pieces.append(text.mid(start));
    return pieces;
}

} // namespace

QList<CatalogEntry> parseCatalog(const QByteArray& gbkText)
{
    QList<CatalogEntry> entries;
    QList<QByteArray> pieces = splitOnCharacters(gbkText, '|');
    pieces.removeFirst(); // the header, also when there is no "|" at all
    for (const QByteArray& piece : pieces) {
        if (piece.isEmpty())
            continue;
        QList<QByteArray> fields = splitOnCharacters(piece, ',');
        // Only one trailing empty field is dropped: "x,y," gives two fields, while "x,," gives "x"
        // and "". The list is never empty, so last() is always valid.
        if (fields.last().isEmpty())
            fields.removeLast();
        CatalogEntry entry;
        entry.reserve(fields.size());
        for (const QByteArray& field : fields)
            entry.append(codepage::fromGbk(field));
        entries.append(entry);
    }
    return entries;
}

const QList<CoreFamily>& coreFamilies()
{
    const QString plugins = QStringLiteral("插件服务端");
    // The list is built on the first call only; the returned reference and every pointer into it
    // stay valid for the rest of the process.
    static const QList<CoreFamily> families = {
        {QStringLiteral("Spigot"), QStringLiteral("Spigot"), QStringLiteral("图片框40"), plugins,
         QStringLiteral("Spigot 核心 - 优化了 CraftBukkit ，性能比 CraftBukkit 好，并且自带反作弊功能")},
        {QStringLiteral("Craftbukkit"), QStringLiteral("Craftbukkit"), QStringLiteral("图片框41"), plugins,
         QStringLiteral("Craftbukkit 核心 - 功能较完善，支持插件的老牌服务端")},
        {QStringLiteral("TacoSpigot"), QStringLiteral("TacoSpigot"), QStringLiteral("图片框48"), plugins,
         QStringLiteral("TacoSpigot 核心 - Spigot 的优化版本之一，自带反作弊")},
        {QStringLiteral("PaperSpigot"), QStringLiteral("PaperSpigot"), QStringLiteral("图片框52"), plugins,
         QStringLiteral("PaperSpigot 核心 - Spigot 的优化版本之一，算法方面比较 Spigot 有所提高，优化 TPS "
                        "，1.9以下自带反作弊")},
        {QStringLiteral("TorchSpigot"), QStringLiteral("TorchSpigot"), QStringLiteral("图片框53"), plugins,
         QStringLiteral("TorchSpigot 核心 - Spigot 的优化版本之一，支持非常多插件，性能强悍，支持多核心 CPU "
                        "运算，自带反作弊")},
        {QStringLiteral("Thermos"), QStringLiteral("Thermos"), QStringLiteral("图片框62"),
         QStringLiteral("模组服务端"), QStringLiteral("Thermos 核心 - 优化了 Cauldron 许多缺陷")},
    };
    return families;
}

const CoreFamily* familyByKey(const QString& key)
{
    for (const CoreFamily& family : coreFamilies())
        if (family.key == key)
            return &family;
    return nullptr;
}

QString UrlTable::at(int slot) const
{
    // Slots are numbered from 1; a slot past the stored size reads empty even when it is within
    // Slots.
    if (slot < 1 || slot > m_slots.size())
        return {};
    return m_slots[slot - 1];
}

bool UrlTable::set(int slot, const QString& address)
{
    if (slot < 1 || slot > Slots)
        return false;
    // The list grows only as far as the highest slot set, and the gap is filled with empty
    // strings: after set(3, a) on an empty table, at(1) is empty and at(3) is a.
    if (m_slots.size() < slot)
        m_slots.resize(slot);
    m_slots[slot - 1] = address;
    return true;
}

bool isWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace catalog
