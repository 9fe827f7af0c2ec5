#pragma once

#include "app/gui/LauncherController.h"
#include "ui/MainWindow.h"
#include "ui/widgets/Controls.h"

#include <QString>
#include <QTemporaryDir>

// A temporary run directory, made the launcher's run directory for as long as it lives.
class TemporaryRunDirectory {
public:
    TemporaryRunDirectory();
    ~TemporaryRunDirectory();
    TemporaryRunDirectory(const TemporaryRunDirectory&) = delete;
    TemporaryRunDirectory& operator=(const TemporaryRunDirectory&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString runDir() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

// The launcher assembled in-process on a run directory of its own, and what its tests share: the
// controls by name and the demo server's set-up. The run directory is made before the launcher is
// built and goes after it; open boxes and the box hook go with the launcher.
//
//   m_launcher = std::make_unique<LauncherFixture>();
//   QVERIFY(m_launcher->startShown());
//   m_launcher->control<FlatButton>(QStringLiteral("超级按钮16"))->click();
class LauncherFixture : public TemporaryRunDirectory, public LauncherController {
public:
    LauncherFixture() = default;
    ~LauncherFixture() override;

    // Start-up, then the window shown; false when it was never exposed.
    bool startShown();

    // The control of the main window with this name; a missing one ends the test run with its name.
    template <typename T = QWidget> T* control(const QString& name) const
    {
        return controls::require<T>(window(), name);
    }

    // Readies the demo server under the real JVM: the jar in the server folder, a free port in
    // server.properties, the launch fields filled in (256 MB, the autosave period given, in
    // minutes). Runs one housekeeping beat first for the default files. The reason when it cannot.
    QString prepareDemoServer(const QString& autosaveMinutes = QStringLiteral("30"));
    // The port prepareDemoServer wrote.
    quint16 demoPort() const { return m_demoPort; }

private:
    quint16 m_demoPort = 0;
};
