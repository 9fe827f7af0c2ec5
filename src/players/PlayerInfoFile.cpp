#include "players/PlayerInfoFile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>

namespace playerinfo {

namespace {

// A player file holds a header and one short record per online player; anything near this size is
// not the plugin's.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

// A time the plugin formatted from the epoch: a player never seen before. The plugin writes it in
// UTC ("1970-01-01 00-00-00"); west of UTC a local format would give the last day of 1969.
bool isEpoch(const QString& field)
{
    return field.startsWith(QStringLiteral("1970")) || field.startsWith(QStringLiteral("1969-12-31"));
}

} // namespace

QString joinedColumn(const QString& field)
{
    if (isEpoch(field))
        return NewPlayerText;
    QString shown = field.left(16);
    const qsizetype dash = shown.indexOf(QLatin1Char('-'), 13);
    if (dash >= 0)
        shown[dash] = QLatin1Char(':');
    return shown;
}

QString addressColumn(const QString& field)
{
    // The server prints a socket address as "/IP:port", or "host/IP:port" once it knows the host's
    // name: the column holds what follows the "/".
    const qsizetype slash = field.indexOf(QLatin1Char('/'));
    return slash >= 0 ? field.mid(slash + 1) : field;
}

QString ipOfAddress(const QString& column)
{
    if (column.startsWith(QLatin1Char('['))) {
        const qsizetype close = column.indexOf(QLatin1Char(']'));
        return close > 0 ? column.mid(1, close - 1) : column.mid(1);
    }
    const qsizetype colons = column.count(QLatin1Char(':'));
    if (colons == 1)
        return column.left(column.indexOf(QLatin1Char(':')));
    // An IPv6 address in full form followed by its port ("0:0:0:0:0:0:0:1:54321"): eight groups and
    // the port. Any other count has no port that could be told apart, so the whole text is the IP.
    if (colons == 8)
        return column.left(column.lastIndexOf(QLatin1Char(':')));
    return column;
}

PlayerInfo parse(const QString& text)
{
    PlayerInfo info;
    const QStringList records = text.split(QLatin1Char('|'));
    if (records.isEmpty())
        return info;
    const QStringList header = records.first().split(QLatin1Char(','));
    if (header.size() >= 3 && isWholeNumber(header[1]) && isWholeNumber(header[2])) {
        info.hasCounts = true;
        info.online = header[1].trimmed();
        info.maximum = header[2].trimmed();
    }
    for (qsizetype i = 1; i < records.size(); ++i) {
        const QStringList fields = records[i].split(QLatin1Char(','));
        // Exactly four fields: a name holding "," shifts the others and is skipped whole.
        if (fields.size() != 4 || fields[0].isEmpty() || !isWholeNumber(fields[1]))
            continue;
        info.players.append(
            {fields[0], fields[1].trimmed(), addressColumn(fields[2]), joinedColumn(fields[3])});
    }
    return info;
}

QString decode(const QByteArray& bytes)
{
    return codepage::isValidUtf8(bytes) ? QString::fromUtf8(bytes) : codepage::fromGbk(bytes);
}

PollResult poll(const QStringList& paths, const QString& chosen, const std::atomic<bool>* ending)
{
    PollResult result;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        result.anyExists = true;
        if (info.size() > 0)
            result.bothEmpty = false;
    }
    if (chosen.isEmpty() || result.bothEmpty || QFileInfo(chosen).size() == 0)
        return result;

    const QString taking = chosen + QStringLiteral(".reading");
    QFile::remove(taking);
    if (!QFile::rename(chosen, taking))
        return result; // the plugin is between its delete and its write: the next poll reads it
    const FileRead read = readFile(taking, MaxFileBytes);
    QFile::remove(taking);
    result.taken = true;
    if (read.ok())
        result.content = read.bytes;
    // Created only when nothing is there, so a file the plugin has written meanwhile stays.
    QFile empty(chosen);
    if (empty.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        empty.close();
        // The launcher's removal may have come between the rename and this creation.
        if (ending && ending->load())
            QFile::remove(chosen);
    }
    return result;
}

} // namespace playerinfo
