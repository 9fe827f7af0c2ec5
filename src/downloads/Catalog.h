#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The resource catalogues: which page each kind is published at, how a page's text splits into
// entries, the core families, and the two process-lifetime address tables of the language and core
// catalogues.
namespace catalog {

enum class CatalogKind { Mods, Plugins, Languages, Cores };

// The path of a catalogue page on the catalogue host; `familyKey` only for Cores.
QString cataloguePath(CatalogKind kind, const QString& familyKey = {});
// The fewest fields an entry of this kind must have.
int minimumFields(CatalogKind kind);

// A catalogue page is a few hundred KiB at most; anything past this is not a catalogue and is
// dropped as a failed fetch instead of being read into memory without bound.
inline constexpr qint64 MaxPageBytes = 4 * 1024 * 1024;

// The page body as the GBK text the parser splits: UTF-8 as published, each byte that is not valid
// UTF-8 replaced where it stands (one stray byte never changes how the rest of the page reads),
// characters GBK cannot hold become '?', and the text ends at its first NUL.
QByteArray pageTextFromBody(const QByteArray& body);

using CatalogEntry = QStringList;

// Splits a page's GBK text into entries: "|" separates entries, the piece before the first "|" is
// a header and empty pieces are skipped; "," separates fields, and an empty remainder after the
// last "," is not a field. A byte of "|" or "," that is the second byte of a double-byte character
// does not split.
QList<CatalogEntry> parseCatalog(const QByteArray& gbkText);

struct CoreFamily {
    QString key;         // written into the catalogue path as it is
    QString buttonName;  // the family button
    QString pictureName; // the picture box the button sits on
    QString group;       // 插件服务端 or 模组服务端
    QString description; // shown in 标签2 when the family is chosen
};
// The family buttons, top to bottom.
const QList<CoreFamily>& coreFamilies();
const CoreFamily* familyByKey(const QString& key);

// A table of download addresses numbered from 1 (the language and core catalogues keep their
// addresses apart from their rows). A load overwrites slots 1 to n and leaves the others.
class UrlTable {
public:
    static constexpr int Slots = 10000;

    // The address in slot n, empty for an empty or unknown slot.
    QString at(int slot) const;
    // Stores the address; false for a slot past the table, which the caller leaves out.
    bool set(int slot, const QString& address);

private:
    QList<QString> m_slots;
};

// True for an address the download engine may be given: http or https with a host.
bool isWebAddress(const QString& address);

} // namespace catalog
