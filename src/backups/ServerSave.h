#pragma once

#include <QObject>
#include <QString>

class QTimer;
class ServerRuntime;

// Makes a running server's world files safe to copy and hands them back afterwards:
//   "save-off" (the server stops writing its region files), "save-all flush" (it writes everything it
//   holds and waits for the disk) — plain "save-all" when the server answers that it does not know
//   "flush" — then the wait for its "Saved the game" line, at most WaitLimitMs; and after the copy,
//   "save-on" in every case.
// Every command goes through the runtime's sendConsoleCommand; nothing here waits: the console keeps
// flowing while the server saves.
class ServerSave : public QObject {
    Q_OBJECT

public:
    static constexpr int WaitLimitMs = 60000;

    explicit ServerSave(ServerRuntime& runtime, QObject* parent = nullptr);

    // Starts the sequence; copyAllowed() follows (at once, queued, when no server runs).
    void begin();
    // The copy is over, however it ended: "save-on" when the save was turned off.
    void end();

    void setWaitLimitMs(int ms) { m_waitLimitMs = ms; }

signals:
    // The files may be copied now. `note` says how the save went ("" when no server ran).
    void copyAllowed(const QString& note);

private:
    void onOutput(const QString& line);
    void allowCopy(const QString& note);

    ServerRuntime& m_runtime;
    QTimer* m_timer = nullptr;
    int m_waitLimitMs = WaitLimitMs;
    bool m_waiting = false;
    bool m_savingOff = false;
    bool m_plainSaveSent = false;
};
