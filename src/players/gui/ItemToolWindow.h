#pragma once

#include <QWidget>

class FlatButton;
class QLineEdit;

// The small borderless window "多功能箱": an experience command and an item command for any player
// name, and a link to a page listing the game's item IDs. The boxes keep their text while the window
// is open; closing it destroys it. What the buttons do is the owner's.
class ItemToolWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 650;
    static constexpr int Height = 350;

    struct Controls {
        QLineEdit* experience = nullptr; // 编辑框1
        QLineEdit* xpPlayer = nullptr;   // 编辑框2
        FlatButton* sendXp = nullptr;    // 超级按钮12
        QLineEdit* item = nullptr;       // 编辑框3
        QLineEdit* count = nullptr;      // 编辑框5
        QLineEdit* givePlayer = nullptr; // 编辑框4
        FlatButton* sendGive = nullptr;  // 超级按钮1
        FlatButton* itemIds = nullptr;   // 给予物品
        FlatButton* close = nullptr;     // 超级按钮2
    };

    explicit ItemToolWindow(QWidget* parent = nullptr);

    const Controls& controls() const { return m_controls; }

private:
    Controls m_controls;
};
