/*
 * Drives the console page from the server runtime. The constructor wires the buttons to the
 * runtime and the runtime's signals to the console view and status display. It also registers the
 * answers to the force-stop and port questions, matched by their text or title. start() then shows
 * the state once and starts the status timer. Each status tick, and each stateChanged, redraws the
 * lamps, title and picture; a running server starts the uptime timer, which counts seconds until
 * it sees the server gone and stops itself. An event filter on the command box sends the typed
 * text as a console command on Enter.
 */
#include "server/gui/ConsolePresenter.h"

#include "console/ConsoleProcessor.h"
#include "server/ServerRuntime.h"
#include "server/gui/ConsoleView.h"
#include "ui/MessageBoxes.h"
#include "ui/Theme.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/TextHint.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

const QString PortQuestionTitle = QStringLiteral("检测端口占用");
const QString ForceStopTitle = QStringLiteral("强制关闭");
const QString ForceStopQuestion = QStringLiteral("确定要强制关闭服务器吗？可能会回档哦");
const QString StoppedTitle = QStringLiteral("服务器 控制台");
const QColor CommandFrameIdle(236, 236, 236);

// Both timers tick once a second, and countUptime adds exactly one second per tick, so the uptime
// shown depends on UptimePeriodMs staying 1000.
constexpr int StatusPeriodMs = 1000;
constexpr int UptimePeriodMs = 1000;

// Draws one status picture at twice its logical size, 60 by 60 device pixels shown as 30 by 30, so
// it stays sharp on high-density screens; the disc keeps a 3-pixel margin on every side.
QPixmap drawStatusPicture(ConsolePresenter::Status status)
{
    constexpr int Size = 30;
    constexpr qreal Ratio = 2.0;
    QPixmap pixmap(QSize(Size, Size) * Ratio);
    pixmap.setDevicePixelRatio(Ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(3, 3, Size - 6, Size - 6);
    switch (status) {
    case ConsolePresenter::Status::Started: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 200, 83));
        painter.drawEllipse(disc);
        QPainterPath tick;
        tick.moveTo(9.5, 15.5);
        tick.lineTo(13.5, 19.5);
        tick.lineTo(21, 11);
        painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
        break;
    }
    case ConsolePresenter::Status::Starting: {
        const QColor amber(255, 167, 38);
        painter.setPen(QPen(amber, 3, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // An open ring with a dot in the middle: something is on its way.
        painter.drawArc(disc.adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, -290 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(amber);
        painter.drawEllipse(QPointF(Size / 2.0, Size / 2.0), 3.2, 3.2);
        break;
    }
    case ConsolePresenter::Status::Stopped:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(189, 189, 189));
        painter.drawEllipse(disc);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(10.5, 10.5, 9, 9), 1.5, 1.5);
        break;
    }
    return pixmap;
}

// Timers are only set up here; each one is started by the code that needs it: start() for the
// status timer, showServerStatus for the uptime timer.
QTimer* namedTimer(QObject* parent, const QString& name, int periodMs)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setInterval(periodMs);
    return timer;
}

} // namespace

ConsolePresenter::ConsolePresenter(const consolepage::Controls& page, const Counters& counters,
                                   ServerRuntime& runtime, QObject* parent)
    : QObject(parent), m_page(page), m_counters(counters), m_runtime(runtime)
{
    // The console's size limit is set once, before any lines can arrive from the runtime.
    m_page.console->setSizeLimit(ConsoleByteLimit);
    // Children of the page, so that they are found by name beside the controls they drive.
    m_statusTimer = namedTimer(m_page.title->parentWidget(), QStringLiteral("时钟2"), StatusPeriodMs);
    m_uptimeTimer = namedTimer(m_page.title->parentWidget(), QStringLiteral("时钟3"), UptimePeriodMs);
    // The timers are children of the page's widget, not of the presenter, so they live as long as
    // that widget; Qt drops their connections to this presenter if it is destroyed first.
    connect(m_statusTimer, &QTimer::timeout, this, &ConsolePresenter::refreshServerStatus);
    connect(m_uptimeTimer, &QTimer::timeout, this, &ConsolePresenter::countUptime);

    connect(m_page.start, &FlatButton::clicked, &m_runtime, &ServerRuntime::launch);
    connect(m_page.stop, &FlatButton::clicked, &m_runtime, &ServerRuntime::stop);
    connect(m_page.restart, &FlatButton::clicked, &m_runtime, &ServerRuntime::restart);
    // Force-stop goes through a question first instead of straight to the runtime.
    connect(m_page.forceStop, &FlatButton::clicked, this, &ConsolePresenter::askForceStop);
    connect(m_page.clearLog, &FlatButton::clicked, m_page.console, &ConsoleView::clearConsole);
    m_commandHint = new TextHint(m_page.commandBox, consolepage::CommandPlaceholder);
    m_page.commandBox->installEventFilter(this);
    connect(m_page.console, &ConsoleView::focusReceived, this, &ConsolePresenter::onConsoleFocused);

    // Runtime output and clears go straight to the view; the presenter itself handles only the
    // status, the counters and the questions.
    connect(&m_runtime, &ServerRuntime::linesReady, m_page.console, &ConsoleView::appendLines);
    connect(&m_runtime, &ServerRuntime::consoleCleared, m_page.console, &ConsoleView::clearConsole);
    connect(&m_runtime, &ServerRuntime::stateChanged, this, &ConsolePresenter::refreshServerStatus);
    // The port question is only shown here; its OK and Cancel are handled by the actions
    // registered below, matched on PortQuestionTitle.
    connect(&m_runtime, &ServerRuntime::portTaken, this,
            [](const QString& question) { boxes::askConfirm(question, PortQuestionTitle); });
    // The crash count lives in the presenter and only grows; the label is optional and may be
    // null.
    connect(&m_runtime, &ServerRuntime::crashRestarted, this, [this] {
        ++m_crashRestarts;
        if (m_counters.crashRestarts)
            m_counters.crashRestarts->setText(QString::number(m_crashRestarts));
    });

    // The actions capture the runtime's address rather than this, and are registered with this
    // presenter as their context. The force-stop question is matched by its text, the port
    // question by its title: OK ends the port's owner and launches, and Cancel moves to a random
    // port and launches.
    ServerRuntime* server = &m_runtime;
    boxes::addConfirmAction(
        ConfirmOrder::ForceStop, boxes::MatchOn::Text, ForceStopQuestion,
        [server](QWidget*) { server->forceStop(); }, this);
    boxes::addConfirmAction(
        ConfirmOrder::EndPortOwner, boxes::MatchOn::Title, PortQuestionTitle,
        [server](QWidget*) { server->endPortOwnerAndLaunch(); }, this);
    boxes::addCancelAction(
        PortQuestionTitle, [server](QWidget*) { server->moveToRandomPortAndLaunch(); }, this);
}

void ConsolePresenter::start()
{
    // The player counters keep their "2018" placeholder until the first tick resets them.
    showServerStatus();
    // Showing the state before the timer starts fills the page at once instead of one period
    // later.
    m_statusTimer->start();
}

void ConsolePresenter::askForceStop()
{
    // Only a server that is not Stopped gets the question; the force stop itself runs from the
    // ForceStopQuestion action registered in the constructor when that question is answered with
    // OK.
    if (m_runtime.state() != ServerState::Stopped) {
        boxes::askConfirm(ForceStopQuestion, ForceStopTitle);
        m_runtime.markManualStop();
        return;
    }
    boxes::showInfoBox(QStringLiteral("服务器没有开无法强制关闭"), ForceStopTitle, boxes::Error);
}

// Either label may be missing; each one is set only when present.
void ConsolePresenter::setUptimeLabels(qint64 hours, qint64 minutes)
{
    if (m_counters.uptimeHours)
        m_counters.uptimeHours->setText(QString::number(hours));
    if (m_counters.uptimeMinutes)
        m_counters.uptimeMinutes->setText(QString::number(minutes));
}

// Slot for both the status timer and the runtime's stateChanged, so a stopped server emits
// stoppedTick on every tick as well as on the change itself.
void ConsolePresenter::refreshServerStatus()
{
    if (!showServerStatus())
        emit stoppedTick();
}

// Running: the title carries the PID, e.g. PID 4120 gives 服务器 控制台（PID: 4120）, and the picture is
// Started once startup is done, Starting before that. Stopped: the uptime count and labels return
// to zero, so the next run counts from zero.
bool ConsolePresenter::showServerStatus()
{
    const bool running = m_runtime.isRunning();
    m_page.runningLamp->setVisible(running);
    m_page.stoppedLamp->setVisible(!running);

    if (!running) {
        m_page.title->setText(StoppedTitle);
        m_uptimeSeconds = 0;
        setUptimeLabels(0, 0);
        setStatusPicture(Status::Stopped);
        return false;
    }

    m_page.title->setText(QStringLiteral("服务器 控制台（PID: ") + QString::number(m_runtime.pid()) +
                          QStringLiteral("）"));
    // Applied again on every tick while the server runs, not once per launch.
    m_runtime.applyAutosavePeriod();
    if (!m_uptimeTimer->isActive())
        m_uptimeTimer->start();
    setStatusPicture(m_runtime.isStartupDone() ? Status::Started : Status::Starting);
    return true;
}

// Counts whole seconds, one per tick: 3725 seconds shows 3725 / 3600 = 1 hour and (3725 / 60) % 60
// = 2 minutes. Once the server is gone it zeroes the labels and stops its own timer;
// showServerStatus starts it again on the next run.
void ConsolePresenter::countUptime()
{
    if (!m_runtime.isRunning()) {
        setUptimeLabels(0, 0);
        m_uptimeTimer->stop();
        return;
    }
    ++m_uptimeSeconds;
    setUptimeLabels(m_uptimeSeconds / 3600, (m_uptimeSeconds / 60) % 60);
}

// One cached picture per Status, indexed by enum value: Starting 0, Started 1, Stopped 2. Each is
// drawn on its first request and reused after that, shared by every presenter.
QPixmap ConsolePresenter::statusPicture(Status status)
{
    static QPixmap pictures[3];
    QPixmap& picture = pictures[static_cast<int>(status)];
    if (picture.isNull())
        picture = drawStatusPicture(status);
    return picture;
}

void ConsolePresenter::setStatusPicture(Status status)
{
    // m_statusShown forces the first call to draw even though m_shownStatus starts as Stopped;
    // after that, an unchanged status returns at once.
    if (m_statusShown && m_shownStatus == status)
        return;
    m_page.statusPicture->setPicture(statusPicture(status));
    // The status is also stored as an int property on the picture box, so it can be read back
    // without comparing pixmaps.
    m_page.statusPicture->setProperty("statusPicture", static_cast<int>(status));
    m_shownStatus = status;
    m_statusShown = true;
}

// ---- Command box and console focus ----

bool ConsolePresenter::eventFilter(QObject* watched, QEvent* event)
{
    // Only the command box is filtered; events of any other watched object pass through untouched.
    if (watched != m_page.commandBox)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // While the chat box is shown, Enter belongs to the chat.
        if (m_chatBox && m_chatBox->isVisible())
            return false;
        // Returning true eats the key so the line edit never sees it; Enter with an empty box
        // still sends the empty text.
        m_runtime.sendConsoleCommand(m_page.commandBox->text());
        m_page.commandBox->clear();
        return true;
    }
    // Focus changes only recolour the frame and the hint; returning false lets the line edit
    // handle the focus as usual.
    case QEvent::FocusIn:
        onCommandFocus(true);
        return false;
    case QEvent::FocusOut:
        onCommandFocus(false);
        return false;
    default:
        return false;
    }
}

void ConsolePresenter::onCommandFocus(bool gained)
{
    if (gained) {
        // The focused colour comes from the current theme; the idle colour is the fixed light grey
        // CommandFrameIdle.
        m_page.commandFrame->setLineColor(theme::current(m_page.commandFrame).main);
        m_commandHint->focusIn();
        return;
    }
    m_page.commandFrame->setLineColor(CommandFrameIdle);
    m_commandHint->focusOut();
}

void ConsolePresenter::onConsoleFocused()
{
    // The console is never typed into: the caret goes to the file editor's text box when there is
    // one, and nowhere otherwise.
    if (m_focusTarget) {
        m_focusTarget->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_page.console->clearFocus();
}
