/*
 * Gives in-process launcher tests a temporary run directory and readies the demo server for a real
 * launch. TemporaryRunDirectory is the first base, so its override is in place before
 * LauncherController is built and is lifted only after it is destroyed. The destructor drops the
 * box hook and closes the boxes left open. prepareDemoServer fills the window's fields by name, so
 * it needs the window built.
 */
#include "gui/LauncherFixture.h"

#include "config/ServerProperties.h"
#include "core/LocalJavaAndPort.h"
#include "platform/RunDirectory.h"
#include "ui/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

TemporaryRunDirectory::TemporaryRunDirectory()
{
    rundir::setOverride(m_dir.path());
}

TemporaryRunDirectory::~TemporaryRunDirectory()
{
    // An empty override gives the run directory back; by now the LauncherController base has
    // already been destroyed.
    rundir::setOverride({});
}

LauncherFixture::~LauncherFixture()
{
    boxes::setBoxShownHook(nullptr);
    // Closes the boxes only after the hook is cleared, so nothing from this point reaches a
    // recorder.
    for (QWidget* box : boxes::openBoxes())
        box->close();
}

bool LauncherFixture::startShown()
{
    start();
    window()->show();
    // False when the window is not exposed within QTest's default wait.
    return QTest::qWaitForWindowExposed(window());
}

QString LauncherFixture::prepareDemoServer(const QString& autosaveMinutes)
{
    const QString java = testenv::javaProgram();
    // scripts/setup.sh installs the JDK; a machine without it fails rather than passing untested.
    if (java.isEmpty())
        return QStringLiteral("no Java runtime (openjdk-17-jdk-headless)");
    const QString jar = rundir::join(QStringLiteral("panel/server/demo-server.jar"));
    // The copy below fails without this folder; the mkpath result is not checked, because a failed
    // copy reports the problem.
    QDir().mkpath(rundir::join(QStringLiteral("panel/server")));
    if (!QFile::exists(jar) && !QFile::copy(QStringLiteral(VELK_DEMO_SERVER_JAR), jar))
        return QStringLiteral("cannot copy the demo server to ") + jar;
    // Runs before the port is written, so the port goes into the default server.properties that
    // this beat makes.
    housekeepingTick(); // the default server.properties and language file
    m_demoPort = testenv::freePort();
    serverprops::writeServerProperty(QStringLiteral("server-port"), QString::number(m_demoPort));
    const QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("编辑框3"), java},
        {QStringLiteral("编辑框5"), QStringLiteral("256")},
        {QStringLiteral("编辑框4"), QStringLiteral("demo-server.jar")},
        {QStringLiteral("编辑框2"), autosaveMinutes}};
    // control() ends the test run when a name is missing.
    for (const auto& [name, text] : fields)
        control<QLineEdit>(name)->setText(text);
    return {};
}
