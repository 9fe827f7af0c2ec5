#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

// The status file the companion plugin rewrites on every join, quit and level change:
// "VERSION,ONLINE,MAX|NAME,LEVEL,ADDRESS,JOINED|...|", one line, in the server's character set.
namespace playerinfo {

// One row of the online-player list, as the page shows it.
struct PlayerRow {
    QString name;
    QString level;
    QString address; // "IP:port" (or "[IPv6]:port"), without the leading "/" or a host name
    QString joined;  // "yyyy-MM-dd HH:mm", or NewPlayerText
};

struct PlayerInfo {
    bool hasCounts = false; // the header record was well formed
    QString online;
    QString maximum;
    QList<PlayerRow> players;
};

inline const QString NewPlayerText = QStringLiteral("新玩家第一次进服务器");

// A plugin never writes a malformed file, but a hand-edited or half-written one must not fail the
// page: well-formed records are taken, the others skipped.
PlayerInfo parse(const QString& text);

// The file's bytes as text: UTF-8 when they are valid UTF-8, GBK otherwise (as the console pipe).
QString decode(const QByteArray& bytes);

// The join-time column for the plugin's "yyyy-MM-dd HH-mm-ss".
QString joinedColumn(const QString& field);
// The address column for the plugin's "[host]/IP:port".
QString addressColumn(const QString& field);
// The address a ban-ip command takes for an address column: the IP without its port or brackets.
QString ipOfAddress(const QString& column);

// What one poll found on disk.
struct PollResult {
    bool anyExists = false; // either plugin's file exists
    bool bothEmpty = true;  // neither holds a byte
    bool taken = false;     // `content` was taken from the chosen file
    QByteArray content;
};

// Looks at both plugins' files and, when `chosen` is not empty and holds bytes, takes its content:
// the file is renamed away before it is read, so a rewrite by the plugin in between lands in a new
// file that the next poll sees; an empty file is then put back in its place (unless the plugin has
// written a new one already), so the page keeps telling "nothing new" from "no file". Runs off the
// user-interface thread. Once `ending` is set (the launcher removes the files as it ends) no empty file
// is left behind.
PollResult poll(const QStringList& paths, const QString& chosen, const std::atomic<bool>* ending = nullptr);

} // namespace playerinfo
