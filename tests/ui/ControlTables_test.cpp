#include "app/gui/LauncherController.h"
#include "platform/RunDirectory.h"
#include "ui/MainWindow.h"
#include "ui/NavigationTable.h"
#include "ui/ThemeRoles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The theme and the navigation address controls by name through tables; a name that no control
// carries is silently skipped at run time (the plugin and mod list headers once stayed black that
// way), so every name is checked here against the assembled window.
class ControlTablesTest : public QObject {
    Q_OBJECT

private slots:
    void everyTableNameIsAControlOfTheWindow()
    {
        QTemporaryDir runDir;
        QVERIFY(runDir.isValid());
        rundir::setOverride(runDir.path());
        QVERIFY(QDir(runDir.path()).mkpath(QStringLiteral("panel")));
        LauncherController launcher;

        QStringList names;
        for (const themeroles::ColourRole& role : themeroles::mainWindowColours())
            names += role.controls;
        for (const themeroles::PictureRole& role : themeroles::mainWindowPictures())
            names += role.control;
        for (const nav::SectionRow& row : nav::sections())
            names += row.buttonName;
        for (const nav::PageRow& row : nav::pages())
            names += row.buttonName;
        QVERIFY(names.size() > 100);

        QStringList missing;
        for (const QString& name : std::as_const(names))
            if (!launcher.window()->findChild<QWidget*>(name))
                missing += name;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(ControlTablesTest)
#include "ControlTables_test.moc"
