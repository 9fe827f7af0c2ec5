/*
 * Builds the one-line console commands and their InfoBox confirmations for player actions,
 * experience, item gifts and chat. Every field from the user or the player file passes through
 * oneLine first, so no field can split a command into two.
 */
#include "players/PlayerCommands.h"

#include "players/PlayerInfoFile.h"

#include <QRegularExpression>

namespace playercommands {

QString oneLine(const QString& text)
{
    // Matches CR, LF, NEL and the Unicode line and paragraph separators, one character each; a
    // CRLF pair therefore becomes two blanks, not one.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{0085}\\x{2028}\\x{2029}]"));
    QString line = text;
    return line.replace(lineBreaks, QStringLiteral(" "));
}

Sent playerAction(PlayerAction action, const QString& name, const QString& address)
{
    const QString player = oneLine(name);
    switch (action) {
    case PlayerAction::Op:
        return {QStringLiteral("op ") + player,
                QStringLiteral("设置OP：") + player + QStringLiteral(" 指令已发送控制台！")};
    case PlayerAction::Deop:
        return {QStringLiteral("deop ") + player,
                QStringLiteral("取消OP：") + player + QStringLiteral(" 指令已发送控制台！")};
    case PlayerAction::BanIp: {
        const QString ip = oneLine(playerinfo::ipOfAddress(address));
        return {QStringLiteral("ban-ip ") + ip,
                QStringLiteral("封禁IP：") + ip + QStringLiteral(" 指令已发送控制台！")};
    }
    case PlayerAction::BanName:
        return {QStringLiteral("ban ") + player,
                QStringLiteral("封禁ID：") + player + QStringLiteral(" 指令已发送控制台！")};
    }
    // Reached only for a value outside the four actions; the command and the confirmation are then
    // both empty.
    return {};
}

Sent xpCommand(const QString& experience, const QString& player)
{
    const QString amount = oneLine(experience);
    const QString who = oneLine(player);
    return {QStringLiteral("xp ") + amount + QLatin1Char(' ') + who,
            QStringLiteral("给予玩家:") + who + QStringLiteral(" - 给予经验：") + amount +
                QStringLiteral(" 指令已发送控制台！")};
}

Sent giveCommand(const QString& player, const QString& item, const QString& count)
{
    const QString who = oneLine(player);
    const QString what = oneLine(item);
    const QString many = oneLine(count);
    return {QStringLiteral("give ") + who + QLatin1Char(' ') + what + QLatin1Char(' ') + many,
            QStringLiteral("给予玩家:") + who + QStringLiteral(" - 给予物品：") + what +
                QStringLiteral(" - 给予数量：") + many + QStringLiteral(" 指令已发送控制台！")};
}

QString chatCommand(const QString& chatName, const QString& text)
{
    QString words = oneLine(text);
    // Done after oneLine, so a line break also ends up as "_": "hi\nall" becomes "hi all" and then
    // "hi_all".
    words.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("velksay ") + oneLine(chatName) + QLatin1Char(' ') + words;
}

} // namespace playercommands
