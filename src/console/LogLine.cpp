#include "console/LogLine.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

LogLevel levelOfWord(QStringView word)
{
    if (word == lit(u"INFO"))
        return LogLevel::Info;
    if (word == lit(u"WARN") || word == lit(u"WARNING"))
        return LogLevel::Warning;
    if (word == lit(u"ERROR") || word == lit(u"SEVERE") || word == lit(u"FATAL"))
        return LogLevel::Error;
    return LogLevel::None;
}

// "2012-12-09 12:31:50 ": the date and time that Minecraft's own logger wrote before 1.7.
qsizetype dateTimePrefixLength(QStringView line)
{
    static constexpr char16_t Shape[] = u"dddd-dd-dd dd:dd:dd";
    constexpr qsizetype Length = sizeof(Shape) / sizeof(Shape[0]) - 1;
    if (line.size() < Length)
        return 0;
    for (qsizetype i = 0; i < Length; ++i) {
        const bool digitWanted = Shape[i] == u'd';
        if (digitWanted ? !isDigit(line.at(i)) : line.at(i) != QChar(Shape[i]))
            return 0;
    }
    return Length;
}

// The last word of a prefix part: "12:00:00 INFO" gives INFO, "Server thread/ERROR" gives ERROR.
QStringView lastWord(QStringView part)
{
    qsizetype cut = part.size() - 1;
    while (cut >= 0 && part.at(cut) != QLatin1Char('/') && part.at(cut) != QLatin1Char(' '))
        --cut;
    return part.mid(cut + 1);
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;
    return text.mid(begin, end - begin);
}

bool isChatMessage(QStringView message)
{
    // "<Steve> hi", since 1.19 "[Not Secure] <Steve> hi"; "* Steve waves" (/me); "[Server] hi" and
    // "[Rcon] hi" (/say); "Steve issued server command: /tell …".
    if (message.startsWith(u'<'))
        return message.indexOf(u'>') > 1;
    return message.startsWith(lit(u"[Not Secure]")) || message.startsWith(lit(u"* ")) ||
           message.startsWith(lit(u"[Server] ")) || message.startsWith(lit(u"[Rcon] ")) ||
           message.contains(lit(u" issued server command: "));
}

} // namespace

LogLine parseLogLine(QStringView line)
{
    LogLine parsed;
    QStringView rest = trimmed(line);
    if (const qsizetype dated = dateTimePrefixLength(rest)) {
        parsed.prefixed = true;
        rest = trimmed(rest.mid(dated));
    }
    // At most a few bracketed parts: time, thread and level, logger.
    for (int part = 0; part < 4 && rest.startsWith(u'['); ++part) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0 || close > 120)
            break;
        const QStringView inside = rest.mid(1, close - 1);
        const bool loggerName = close + 1 < rest.size() && rest.at(close + 1) == QLatin1Char(':');
        const LogLevel level = levelOfWord(lastWord(inside));
        const bool timeOrThread = inside.contains(u':') || inside.contains(u'/');
        // "[Not Secure] <Steve>", "[Server] hi" and a plugin's "[Essentials] …" are message text.
        if (!timeOrThread && level == LogLevel::None && !(parsed.prefixed && loggerName))
            break;
        parsed.prefixed = true;
        if (level != LogLevel::None) {
            parsed.level = level;
            parsed.thread = inside;
        }
        rest = rest.mid(close + 1);
        if (rest.startsWith(u':'))
            rest = rest.mid(1);
        rest = trimmed(rest);
    }
    // Before log4j the level stood alone after the date: "2012-12-09 12:31:50 [INFO] <Steve> hi".
    parsed.message = rest;
    return parsed;
}

bool isChat(const LogLine& line)
{
    // Paper and vanilla hand chat to their own thread: "[Async Chat Thread - #0/INFO]".
    return line.prefixed && (line.thread.contains(lit(u"Chat Thread")) || isChatMessage(line.message));
}
