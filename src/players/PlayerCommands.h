#pragma once

#include <QString>

// The console commands the player actions, the items window and the chat send. Every command is one
// line: a line break inside a field (pasted into a box, or in a name from the player file) would
// otherwise reach the server as a second command.
namespace playercommands {

// `text` with every line break turned into a blank.
QString oneLine(const QString& text);

enum class PlayerAction { Op, Deop, BanIp, BanName };

struct Sent {
    QString command;      // what goes to the console
    QString confirmation; // what the InfoBox says afterwards
};

// `name` is the player list's name column, `address` its address column.
Sent playerAction(PlayerAction action, const QString& name, const QString& address);

Sent xpCommand(const QString& experience, const QString& player);
Sent giveCommand(const QString& player, const QString& item, const QString& count);

// "velksay NAME TEXT", the blanks of the text turned into "_" so that it stays one argument.
QString chatCommand(const QString& chatName, const QString& text);

} // namespace playercommands
