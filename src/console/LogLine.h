#pragma once

#include <QStringView>

enum class LogLevel { None, Info, Warning, Error };

// One line of a server's log with its prefix taken apart. The formats of 2011 to today:
//   2012-12-09 12:31:50 [SEVERE] Could not load 'plugins/x.jar' in folder 'plugins'
//   [12:00:00 INFO]: Done (3.2s)!
//   [12:00:00] [Server thread/ERROR]: Encountered an unexpected exception
//   [12:00:00] [main/ERROR] [net.minecraftforge.fml.loading.ModSorter/LOADING]: Missing …
//   [05Jan2021 12:00:00.123] [Server thread/INFO] [FML]: …
// and bare lines (the JVM's own, stack traces): Error: Unable to access jarfile server.jar
struct LogLine {
    QStringView message;             // after the prefix, without blanks at either end
    QStringView thread;              // the prefix part naming the thread and level, if any
    LogLevel level = LogLevel::None; // None for a bare line
    bool prefixed = false;           // the line starts a log record
};

// `line` must outlive the result's views.
LogLine parseLogLine(QStringView line);

// A player's chat, /me, /say or a command a player typed: text a player chose, which may quote
// anything. Apart from parseLogLine because most lines never need the answer.
bool isChat(const LogLine& line);

// A string literal as a view whose length is known when compiling: Qt 6.4 measures a char16_t
// array at run time on every use, which a flooding server's reader would feel.
template <qsizetype N> constexpr QStringView lit(const char16_t (&text)[N])
{
    return QStringView(text, N - 1);
}
