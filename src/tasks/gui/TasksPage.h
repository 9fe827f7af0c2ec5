#pragma once

#include <QString>

class FlatButton;
class PictureBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QWidget;

// The scheduled tasks page (page 7): three side buttons that switch the tab control 选择夹4 and move
// the marker 图片框30 beside them; the form of tab 0, the task list of tab 1, the templates of tab 2,
// and the task count 标签30 below the side buttons.
namespace taskspage {

namespace names {
inline const QString AddTab = QStringLiteral("任务1");
inline const QString ManageTab = QStringLiteral("任务2");
inline const QString TemplatesTab = QStringLiteral("任务3");
inline const QString Marker = QStringLiteral("图片框30");
inline const QString Tabs = QStringLiteral("选择夹4");
inline const QString Command = QStringLiteral("编辑框9");
inline const QString Interval = QStringLiteral("编辑框10");
inline const QString Note = QStringLiteral("编辑框11");
inline const QString NoteBytesLeft = QStringLiteral("标签32");
inline const QString Add = QStringLiteral("超级按钮49");
inline const QString List = QStringLiteral("计划列表框");
inline const QString Delete = QStringLiteral("超级按钮32");
inline const QString OpenLogs = QStringLiteral("超级按钮12");
inline const QString Count = QStringLiteral("标签30");
} // namespace names

// The note box holds at most this many GBK bytes.
inline constexpr int NoteMaxBytes = 20;

// List columns: the command, the interval, the hidden countdown, the note.
enum Column { CommandColumn = 0, IntervalColumn = 1, CountdownColumn = 2, NoteColumn = 3 };

struct Controls {
    FlatButton* sideButtons[3] = {};
    PictureBox* marker = nullptr;
    QTabWidget* tabs = nullptr;
    QPlainTextEdit* command = nullptr;
    QLineEdit* interval = nullptr;
    QLineEdit* note = nullptr;
    QLabel* noteBytesLeft = nullptr;
    FlatButton* add = nullptr;
    QTreeWidget* list = nullptr;
    FlatButton* remove = nullptr;
    FlatButton* openLogs = nullptr;
    QLabel* count = nullptr;
};

Controls build(QWidget* page);

// "列表计划任务数量 " + count + " 个".
QString countText(qsizetype count);

// The side button of `tab` was clicked: shows the tab and moves the marker beside the button; a
// click on the tab already shown does nothing.
void showTab(const Controls& controls, int tab);

} // namespace taskspage
