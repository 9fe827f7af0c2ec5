#pragma once

#include "server/JavaDiscovery.h"

#include <QList>
#include <QWidget>

class QListWidget;

// The small borderless window "选择Java" that "自动查找" opens when several runtimes fit the core:
// one row per runtime (version, vendor, bitness, path), the best fit selected. Picking one announces
// its program and closes the window; the caller decides where the path goes.
class JavaChooserWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 650;
    static constexpr int Height = 330;

    // `needText` says what the core needs ("Java 17 及以上"), empty when unknown.
    JavaChooserWindow(const QList<JavaRuntime>& runtimes, const QString& needText, QWidget* parent = nullptr);

    // The row's text for a runtime: "Java 21.0.2    Eclipse Adoptium    64位    /usr/lib/jvm/…/bin/java".
    static QString rowText(const JavaRuntime& runtime);

signals:
    void javaChosen(const QString& program);

private:
    void chooseSelected();

    QList<JavaRuntime> m_runtimes;
    QListWidget* m_list = nullptr;
};
