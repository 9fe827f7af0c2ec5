// Opening a text file near the editor's 4 MiB limit: how long until the editor shows it, and the
// longest the user-interface thread went without running a 10 ms timer meanwhile (a frozen window
// shows as a long gap).
//
//   build/bench/editor_open_bench [BYTES]     (default 4 MiB less 1 KiB, lines of a server log)
#include "app/gui/LauncherController.h"
#include "files/TextFile.h"
#include "files/gui/FilesFeature.h"
#include "files/gui/FilesPage.h"
#include "files/gui/FolderBrowser.h"
#include "files/gui/TextEditor.h"
#include "platform/RunDirectory.h"
#include "ui/MainWindow.h"
#include "ui/Navigation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 bytes = argc > 1 ? std::max<qint64>(1, atoll(argv[1])) : textfile::MaxEditableBytes - 1024;

    QTemporaryDir run;
    rundir::setOverride(run.path());
    const QString server = run.filePath(QStringLiteral("panel/server"));
    QDir().mkpath(server);
    // A line as a real server writes it (PaperMC 1.20 latest.log).
    const QByteArray line = "[12:01:33] [Server thread/INFO]: Preparing spawn area: 84% 中文\r\n";
    QByteArray content;
    content.reserve(bytes);
    while (content.size() + line.size() <= bytes)
        content += line;
    QFile file(server + QStringLiteral("/latest.log"));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();

    LauncherController launcher;
    launcher.start();
    launcher.window()->show();
    FilesFeature* files = launcher.feature<FilesFeature>();
    FolderBrowser* browser = files->browser();
    auto* box = qobject_cast<QPlainTextEdit*>(files->editorBox());

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largestGap = 0;
    qint64 clickTook = -1;
    qint64 shownAt = -1;
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        largestGap = std::max(largestGap, now - last);
        last = now;
    });
    // Shown once the text is in the box and the window has painted it.
    QObject::connect(files->editor(), &TextEditor::loadFinished, [&] {
        QTimer::singleShot(0, [&] {
            if (box->document()->characterCount() > content.size() / 2)
                shownAt = clock.elapsed();
            QTimer::singleShot(300, &app, &QCoreApplication::quit);
        });
    });
    QObject::connect(browser, &FolderBrowser::listed, [&] {
        static bool opened = false;
        if (std::exchange(opened, true))
            return;
        auto* list = launcher.window()->findChild<QAbstractItemView*>(filespage::names::List);
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTimer::singleShot(50, [&] {
            clock.start();
            last = 0;
            largestGap = 0;
            beat.start();
            files->editor()->openEditor();
            clickTook = clock.elapsed();
        });
    });
    launcher.navigation()->openPage(Page::Files);
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("file: %lld bytes, %lld lines\n", static_cast<long long>(content.size()),
                static_cast<long long>(content.size() / line.size()));
    std::printf(
        "click handler: %lld ms; text shown after %lld ms; largest gap between 10 ms beats: %lld ms\n",
        static_cast<long long>(clickTook), static_cast<long long>(shownAt),
        static_cast<long long>(largestGap));
    return 0;
}
