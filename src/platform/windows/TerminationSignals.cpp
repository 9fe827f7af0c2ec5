#include "platform/TerminationSignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <mutex>
#include <vector>
#include <windows.h>

// The Windows forms of SIGTERM, SIGINT and SIGHUP: Ctrl+C or Ctrl+Break in a console, the console
// window closed, and the session ending (log-off or shutdown), which a program with windows learns
// from WM_QUERYENDSESSION and a console program from its control handler.
namespace {

struct Receiver {
    QPointer<QObject> context;
    std::function<void()> handler;
};

std::mutex g_mutex;
std::vector<Receiver> g_receivers;

void deliver()
{
    std::lock_guard lock(g_mutex);
    for (const Receiver& receiver : g_receivers)
        if (receiver.context)
            QMetaObject::invokeMethod(receiver.context, receiver.handler, Qt::QueuedConnection);
}

BOOL WINAPI onConsoleControl(DWORD event)
{
    deliver();
    // For a closed console and the end of the session the system ends the process as soon as this
    // returns: the handler thread waits, so that the launcher's own shutdown (the server's "stop")
    // runs until the process exits or the system's time limit ends it.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

class SessionEndFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        Q_UNUSED(result);
        if (eventType != "windows_generic_MSG")
            return false;
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION && !m_delivered) {
            m_delivered = true;
            deliver();
        }
        return false;
    }

private:
    bool m_delivered = false;
};

} // namespace

void onTerminationSignal(QObject* context, std::function<void()> handler)
{
    std::lock_guard lock(g_mutex);
    if (g_receivers.empty()) {
        ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
        if (auto* app = QCoreApplication::instance())
            app->installNativeEventFilter(new SessionEndFilter);
    }
    g_receivers.push_back({context, std::move(handler)});
}
