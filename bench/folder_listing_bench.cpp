// The server folder browser on a large folder: how long the listing takes to appear, and the
// longest the user-interface thread went without running a 10 ms timer meanwhile (a frozen window
// shows as a long gap).
//
//   build/bench/folder_listing_bench [ENTRIES]     (default 100000 files and 1000 folders)
#include "app/gui/LauncherController.h"
#include "files/gui/FilesFeature.h"
#include "files/gui/FolderBrowser.h"
#include "platform/RunDirectory.h"
#include "ui/MainWindow.h"
#include "ui/Navigation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int folders = std::max(1, files / 100);

    QTemporaryDir run;
    rundir::setOverride(run.path());
    const QString server = run.filePath(QStringLiteral("panel/server"));
    QDir().mkpath(server);
    for (int i = 0; i < folders; ++i)
        QDir().mkdir(server + QStringLiteral("/folder-%1").arg(i));
    for (int i = 0; i < files; ++i) {
        QFile file(server + QStringLiteral("/file-%1.txt").arg(i));
        file.open(QIODevice::WriteOnly);
    }

    LauncherController launcher;
    launcher.start();
    launcher.window()->show();
    FolderBrowser* browser = launcher.feature<FilesFeature>()->browser();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largestGap = 0;
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        largestGap = std::max(largestGap, now - last);
        last = now;
    });
    qint64 listedAt = -1;
    QObject::connect(browser, &FolderBrowser::listed, [&] {
        listedAt = clock.elapsed();
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
    });
    clock.start();
    beat.start();
    launcher.navigation()->openPage(Page::Files); // "文件编辑" lists the server folder
    const qint64 clickTook = clock.elapsed();
    app.exec();
    std::printf("entries: %d folders + %d files\n", folders, files);
    std::printf(
        "click handler: %lld ms; listing shown after %lld ms; largest gap between 10 ms beats: %lld ms\n",
        static_cast<long long>(clickTook), static_cast<long long>(listedAt),
        static_cast<long long>(largestGap));
    return 0;
}
