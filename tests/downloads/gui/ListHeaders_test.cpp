#include "app/gui/LauncherController.h"
#include "platform/RunDirectory.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// The 资源下载 lists hide their own header and show a label of spaced titles above them; each
// column must start under its title (they once started 100 to 270 pixels to the right of it).
class ListHeadersTest : public QObject {
    Q_OBJECT

private slots:
    void columnsStartUnderTheirTitles_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("header");
        QTest::newRow("核心资源") << QStringLiteral("核心资源列表框") << QStringLiteral("标签59");
        QTest::newRow("插件资源") << QStringLiteral("插件资源列表框1") << QStringLiteral("标签51");
        QTest::newRow("模组资源") << QStringLiteral("模组资源列表框1") << QStringLiteral("标签53");
        QTest::newRow("语言资源") << QStringLiteral("语言资源列表框") << QStringLiteral("标签89");
        QTest::newRow("下载管理") << QStringLiteral("超级列表框1") << QStringLiteral("标签39");
    }
    void columnsStartUnderTheirTitles()
    {
        QFETCH(QString, list);
        QFETCH(QString, header);
#ifdef Q_OS_WIN
        // The offscreen platform of Qt for Windows reads fonts only from QT_QPA_FONTDIR (under Wine
        // passed as WINEQT_QPA_FONTDIR) or Qt's lib/fonts. Without any, every character, blanks
        // included, is a 12-pixel box and the spaced titles run past their label; the Windows
        // platform measures with the system's fonts.
        if (QFontDatabase::families().isEmpty())
            QSKIP("no fonts for the offscreen platform: set QT_QPA_FONTDIR");
#endif
        QTemporaryDir runDir;
        QVERIFY(runDir.isValid());
        rundir::setOverride(runDir.path());
        QVERIFY(QDir(runDir.path()).mkpath(QStringLiteral("download")));
        LauncherController launcher;
        auto* view = launcher.window()->findChild<QTreeView*>(list);
        auto* label = launcher.window()->findChild<QLabel*>(header);
        QVERIFY(view && label);

        const QString text = label->text();
        const QFontMetrics metrics(label->font());
        QList<int> titles; // where each title starts, in the list's coordinates
        for (qsizetype i = 0; i < text.size(); ++i)
            if (!text[i].isSpace() && (i == 0 || text[i - 1].isSpace()))
                titles << label->x() - view->x() + metrics.horizontalAdvance(text.left(i));
        QVERIFY(titles.size() >= 3);
        QVERIFY(view->model()->columnCount() >= titles.size());

        // A cell's text starts a few pixels into its column.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        for (int column = 0; column < titles.size(); ++column) {
            const int textStart = view->frameWidth() + view->header()->sectionPosition(column) + margin;
            QVERIFY2(qAbs(textStart - titles[column]) <= 4,
                     qPrintable(QStringLiteral("column %1 starts at %2, its title at %3")
                                    .arg(column)
                                    .arg(textStart)
                                    .arg(titles[column])));
        }
        // The titled columns fit the list; untitled ones (addresses) take no width, so no "…" of
        // theirs shows at the right edge.
        const int last = int(titles.size()) - 1;
        QVERIFY(view->header()->sectionPosition(last) + view->columnWidth(last) <= view->width());
        for (int column = int(titles.size()); column < view->model()->columnCount(); ++column)
            QCOMPARE(view->columnWidth(column), 0);
    }
};

QTEST_MAIN(ListHeadersTest)
#include "ListHeaders_test.moc"
