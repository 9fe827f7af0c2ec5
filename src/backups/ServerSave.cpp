#include "backups/ServerSave.h"

#include "server/ServerRuntime.h"

#include <QTimer>

namespace {

// What servers print when the save is on disk: "Saved the game" (1.13 and later), "Save complete."
// (Bukkit of 1.7 and older), "Saved the world" (servers that name it so).
const QStringList SavedTexts = {QStringLiteral("Saved the game"), QStringLiteral("Save complete"),
                                QStringLiteral("Saved the world")};
// A server that does not know "save-all flush" says so in one of these ways.
const QStringList UnknownTexts = {QStringLiteral("Unknown command"),
                                  QStringLiteral("Unknown or incomplete command"),
                                  QStringLiteral("Incorrect argument"), QStringLiteral("Usage: /save-all")};

} // namespace

ServerSave::ServerSave(ServerRuntime& runtime, QObject* parent) : QObject(parent), m_runtime(runtime)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        allowCopy(
            QStringLiteral("等待服务器保存超过 %1 秒，未见保存完成，继续备份").arg(m_waitLimitMs / 1000));
    });
    connect(&m_runtime, &ServerRuntime::watchedOutput, this, &ServerSave::onOutput);
    connect(&m_runtime, &ServerRuntime::stateChanged, this, [this](ServerState state) {
        // A server that has ended has written what it will write.
        if (m_waiting && state == ServerState::Stopped)
            allowCopy(QStringLiteral("服务器在保存时关闭，继续备份"));
    });
}

void ServerSave::begin()
{
    m_plainSaveSent = false;
    if (!m_runtime.isRunning()) {
        m_savingOff = false;
        QTimer::singleShot(0, this, [this] { emit copyAllowed(QString()); });
        return;
    }
    m_runtime.watchOutput(SavedTexts + UnknownTexts);
    m_waiting = true;
    m_savingOff = true;
    m_runtime.sendConsoleCommand(QStringLiteral("save-off"));
    m_runtime.sendConsoleCommand(QStringLiteral("save-all flush"));
    m_timer->start(m_waitLimitMs);
}

void ServerSave::onOutput(const QString& line)
{
    if (!m_waiting)
        return;
    for (const QString& text : SavedTexts)
        if (line.contains(text)) {
            allowCopy(QStringLiteral("服务器已保存"));
            return;
        }
    if (!m_plainSaveSent) {
        m_plainSaveSent = true;
        m_runtime.sendConsoleCommand(QStringLiteral("save-all"));
    }
}

void ServerSave::allowCopy(const QString& note)
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_timer->stop();
    m_runtime.watchOutput({});
    emit copyAllowed(note);
}

void ServerSave::end()
{
    if (m_waiting) {
        m_waiting = false;
        m_timer->stop();
        m_runtime.watchOutput({});
    }
    // Always, if it was turned off: a server left with saving off loses everything at its next crash.
    if (m_savingOff)
        m_runtime.sendConsoleCommand(QStringLiteral("save-on"));
    m_savingOff = false;
}
