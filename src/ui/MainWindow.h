#pragma once

#include "ui/Pages.h"

#include <QList>
#include <QMap>
#include <QWidget>

class FlatButton;
class QLabel;
class QTabWidget;

// The borderless main window: title bar, navigation bar, the second-level bar 选择夹2 and the
// content page container 选择夹1 with its fourteen pages. Pages are filled by their features.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 1050;
    static constexpr int Height = 580;

    // The navigation's controls, built with the window.
    struct NavigationControls {
        QList<FlatButton*> sectionButtons;   // first level, in the navigation table's order
        QMap<Page, FlatButton*> pageButtons; // second level
        QWidget* sectionMarker = nullptr;    // 图片框4
        QWidget* pageMarker = nullptr;       // 图片框61
        QLabel* location = nullptr;          // 目前位置
    };

    explicit MainWindow(QWidget* parent = nullptr);

    QTabWidget* contentPages() const { return m_content; } // 选择夹1
    QTabWidget* sectionBars() const { return m_sections; } // 选择夹2
    QWidget* page(Page page) const;
    QLabel* titleLabel() const { return m_title; } // 标签1
    const NavigationControls& navigationControls() const { return m_navigation; }
    QLabel* downloadCounter() const { return m_downloadCounter; } // 标签50, on the 资源下载 bar

signals:
    // The close button 超级按钮2 was clicked; the launcher decides whether to end.
    void closeClicked();
    // The window is being closed by anything other than the close button (e.g. the session ends).
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildTitleBar();
    void buildNavigationBar();
    void buildSectionBars();
    void buildContentPages();

    QTabWidget* m_content = nullptr;
    QTabWidget* m_sections = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_downloadCounter = nullptr;
    NavigationControls m_navigation;
};
