// How long a plugin folder with many files takes to list: the scan (run off the user-interface
// thread) and the whole refresh up to the rows shown, whose remainder is what the window waits for.
//
//   build/bench/inventory_scan_bench [FILES]     (default 5000)

#include "extensions/Inventory.h"
#include "extensions/gui/InventoryController.h"
#include "extensions/gui/InventoryPage.h"
#include "platform/RunDirectory.h"
#include "server/ServerRuntime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Takes the list by value so that sorting leaves the caller's list alone. For the seven samples
// taken below, index 7/2 = 3 is the fourth of seven, the true middle. For an even count it gives
// the upper of the two middle values, and it needs at least one value.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is built, so that the widgets below need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
    QTemporaryDir run;
    rundir::setOverride(run.path());
    const QString folder = inventory::folderPath(inventory::Kind::Plugins);
    QDir().mkpath(folder);
    const QByteArray bytes(40 * 1024, 'j');
    for (int i = 0; i < files; ++i) {
        // Every fifth file (i = 0, 5, 10, …) gets the disable extension and the rest get jar; for
        // 5000 files that is 1000 and 4000. The scan below must still return every one of them.
        QFile f(folder + QStringLiteral("/plugin-%1.%2").arg(i).arg(i % 5 == 0 ? u"disable"_qs : u"jar"_qs));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    ServerRuntime runtime;
    QWidget page;
    InventoryController controller(&page, inventorypage::pluginWording(), runtime, nullptr);

    QList<double> scans, refreshes;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QList<inventory::Entry> entries = inventory::scanFolder(inventory::Kind::Plugins, folder);
        scans << timer.nsecsElapsed() / 1e6;
        // A scan that returns a different number of entries than files written ends the run with
        // exit code 1 instead of reporting a time.
        if (entries.size() != files)
            return 1;

        // A fresh loop each round, connected to listed. exec() runs until the controller emits
        // that signal, so the refresh time covers work that finishes after refresh() has returned.
        QEventLoop loop;
        QObject::connect(&controller, &InventoryController::listed, &loop, &QEventLoop::quit);
        timer.restart();
        controller.refresh();
        loop.exec();
        refreshes << timer.nsecsElapsed() / 1e6;
    }
    // The refresh includes a scan, so the difference of the two medians is taken as the time left
    // for the user-interface thread.
    std::printf("files %d: scan %.1f ms (off the UI thread), refresh to rows shown %.1f ms, so the UI thread "
                "spends about %.1f ms filling the list (medians of 7)\n",
                files, median(scans), median(refreshes), median(refreshes) - median(scans));
    return 0;
}
