#pragma once

#include "console/ConsoleLine.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <mutex>
#include <optional>

// Why a server failed, as an experienced operator reads it from the log. The names are shown in the
// console and scripts match them, so they never change.
enum class FailureCause {
    JavaTooOld,
    JavaTooNew,
    PortTaken,
    EulaNotAccepted,
    OutOfMemory,
    CoreJarBroken,
    PluginLoadFailed,
    ModLoadFailed,
    ServerNotResponding,
    WorldLocked,
    WorldCorrupt,
    ServerCrashed,
};

QString failureCauseName(FailureCause cause);

// One cause found in the output, in Chinese, with the names the log gave (the plugin file, the
// port, the Java versions, the crash report).
struct FailureFinding {
    FailureCause cause = FailureCause::ServerCrashed;
    QString happened; // after "错误分析: " + the cause's name + "："
    QString remedy;   // after "纠正错误: "
    // Starting the same server again would fail the same way (a Java that does not fit, a port that
    // is taken, a broken jar, memory that cannot be reserved, the licence not agreed).
    bool restartCannotHelp = false;
};

// The two launcher messages of a finding: "错误分析: " and "纠正错误: " in the problem colour, each
// followed by its text in the ordinary colour and a line end.
ConsoleLines failureMessage(const FailureFinding& finding);

// Reads the server's output line by line, as it arrives in chunks, and recognises the failures of
// a Minecraft server: the log formats from 2011 on, a line split over two reads, and never a
// player's chat (a chat line that quotes a failure is only chat). Each cause is reported once per
// server run. Some findings wait a few lines for the detail that follows them (the exception after
// "FAILED TO BIND TO PORT", the crash report's path, the cause under a plugin that did not load).
//
// feed() runs on the console reader; the other members on any thread.
class FailureAnalyzer {
public:
    // The messages for the causes that this chunk completed, to be shown after it. A chunk that
    // ends inside a line keeps them for the chunk that ends the line, so a message never splits a
    // line of the server's.
    ConsoleLines feed(const QString& chunk);
    // The output has ended: the unfinished last line is read and findings that still waited for
    // their detail are reported.
    ConsoleLines finish();
    // A new server run: nothing found yet.
    void reset();

    // The causes reported in this run, in the order found.
    QList<FailureCause> causesFound() const;
    // The first cause of this run that a restart cannot change, if any.
    std::optional<FailureCause> causeRestartCannotHelp() const;

    // Longer lines are read up to this many characters: a server that prints without line ends
    // must not grow the analyzer's memory.
    static constexpr qsizetype MaxLineChars = 8192;

private:
    struct Pending {
        FailureFinding finding;
        int linesLeft = 0;
        bool endsAtNextRecord = false; // a new log record (a prefixed line) ends the wait
        QString subject;               // the plugin file a trace belongs to
    };

    void analyseLine(QStringView line);
    void report(const FailureFinding& finding);
    void hold(const FailureFinding& finding, int lines, bool endsAtNextRecord);
    void holdPlugin(const QString& file);
    void releasePending();
    bool reported(FailureCause cause) const;
    ConsoleLines takeMessages(bool lineEnded);

    mutable std::mutex m_mutex;
    QString m_partial; // the start of a line whose end has not come yet
    std::optional<Pending> m_pending;
    QList<FailureFinding> m_found;
    ConsoleLines m_messages; // not shown yet
    QString m_lastPort;      // from "Starting Minecraft server on *:25565"
};
