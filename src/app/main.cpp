/*
 * Starts the launcher. It parses the command line and answers help and version without needing a
 * display. Otherwise it builds the application, applies the run-directory and catalogue-host
 * overrides, optionally opens the automation socket and checks the run directory before building
 * and showing the LauncherController. A termination signal goes through the launcher's shutdown
 * once the launcher exists, and exits the event loop directly before that. The screenshot and
 * quit-when-shown options each queue a timer that exits the event loop, with code 0 on success.
 */
#include "app/Workspace.h"
#include "app/gui/LauncherController.h"
#include "downloads/DownloadSettings.h"
#include "platform/RunDirectory.h"
#include "platform/TerminationSignals.h"
#include "ui/AppIcon.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/automation/AutomationServer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// True for a command line that only asks about the program (help or version).
bool asksAboutProgram(int argc, char* argv[])
{
    // Scanning stops at "--", so a "-h" after it is not taken as an option. Any earlier argument
    // equal to an option counts, even when it is a value; "--run-dir -v" returns true.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Started before anything else, so the number printed for quit-when-shown covers parsing and
    // the whole start-up.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QCoreApplication::setApplicationName(QStringLiteral("VelkManager"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELK_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velk Manager: a launcher and manager for one Minecraft server"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption runDirOption(
        QStringLiteral("run-dir"),
        QStringLiteral("Use DIR as the run directory instead of the program's folder."),
        QStringLiteral("DIR"));
    const QCommandLineOption automationOption(
        QStringLiteral("automation"),
        QStringLiteral("Answer the automation line protocol on a Unix socket at PATH."),
        QStringLiteral("PATH"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a PNG of the main window to FILE once start-up is done, then exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption quitWhenShownOption(
        QStringLiteral("quit-when-shown"),
        QStringLiteral(
            "Print \"shown MS\" once the main window is painted, then exit (start-up benchmark)."));
    const QCommandLineOption catalogueHostOption(
        QStringLiteral("catalogue-host"),
        QStringLiteral("Fetch the resource catalogues from HOST[:PORT] instead of the configured host."),
        QStringLiteral("HOST[:PORT]"));
    parser.addOptions(
        {runDirOption, automationOption, screenshotOption, quitWhenShownOption, catalogueHostOption});

    // A QApplication aborts where no display can be reached (a terminal over ssh, a package
    // check); printing the help or the version needs none, so they are answered without one.
    if (asksAboutProgram(argc, argv)) {
        QCoreApplication app(argc, argv);
        parser.process(app); // prints and exits
        return 0;
    }

    QApplication app(argc, argv);
    // Closing the last window does not quit; the program ends only through an explicit exit, such
    // as the one the launcher makes on shutdownFinished.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(appicon::icon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velkmanager.VelkManager"));
    parser.process(app);

    // Installed first, so a signal during start-up still ends the program through the event loop.
    LauncherController* running = nullptr;
    // The lambda captures running by reference, so it sees the launcher assigned further down;
    // until then it exits the event loop directly.
    onTerminationSignal(&app, [&running] {
        if (running)
            running->shutdownLauncher();
        else
            QCoreApplication::exit(0);
    });

    // Applied before startupRefusal and the launcher read the run directory, so both see the
    // override.
    if (parser.isSet(runDirOption))
        rundir::setOverride(parser.value(runDirOption));
    if (parser.isSet(catalogueHostOption))
        downloadsettings::setCatalogueHostOverride(parser.value(catalogueHostOption));

    // The automation socket is open before the start-up checks so a refusal box can be answered too.
    std::unique_ptr<AutomationServer> automation;
    if (parser.isSet(automationOption)) {
        automation = std::make_unique<AutomationServer>();
        if (!automation->listen(parser.value(automationOption))) {
            qCritical("automation: %s", qPrintable(automation->errorString()));
            // Exit code 2 marks a socket that could not be opened.
            return 2;
        }
    }

    const QString refusal = workspace::startupRefusal(rundir::path());
    if (!refusal.isEmpty()) {
        boxes::showInfoBox(refusal, QStringLiteral("启动检测"), boxes::Error);
        // A refused start still ends with code 0 once the box is closed.
        return 0;
    }

    LauncherController launcher;
    running = &launcher;
    launcher.start();
    launcher.window()->show();

    if (parser.isSet(screenshotOption)) {
        const QString file = parser.value(screenshotOption);
        // Waits 300 ms after show() before grabbing; a failed save exits with 1.
        QTimer::singleShot(300, &launcher, [&launcher, file] {
            const bool saved = launcher.window()->grab().save(file, "PNG");
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    if (parser.isSet(quitWhenShownOption)) {
        // Queued behind the first paint of the shown window.
        QTimer::singleShot(0, &launcher, [&sinceStart] {
            // The start-up benchmark reads this line from the pipe, so stdout is flushed before
            // exiting.
            std::printf("shown %lld\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QApplication::exec();
}
