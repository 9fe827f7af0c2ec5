#include "ui/AppIcon.h"

#include <QApplication>
#include <QTest>

class AppIconTest : public QObject {
    Q_OBJECT

private slots:
    // Every size the desktop installs is carried, drawn and not blank, so the title bar and the
    // window switcher need no scaling from a far size.
    void carriesEverySize()
    {
        const QIcon icon = appicon::icon();
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QImage image = icon.pixmap(QSize(size, size)).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // The tile's green at the centre row's left edge, away from the white glyph.
            QCOMPARE(image.pixelColor(size / 8, size / 2).name(), QStringLiteral("#53d99d"));
        }
    }
};

QTEST_MAIN(AppIconTest)
#include "AppIcon_test.moc"
