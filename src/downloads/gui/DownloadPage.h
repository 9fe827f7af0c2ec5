#pragma once

#include <QString>

class FlatButton;
class QLabel;
class QPlainTextEdit;
class QTimer;
class QTreeView;
class QWidget;

// The 下载管理 page (page 9): the download list with a progress bar in each row, the download
// records, and the delete, records and re-initialise buttons.
namespace downloadpage {

namespace names {
inline const QString Title = QStringLiteral("标签38");
inline const QString Limit = QStringLiteral("标签72");
inline const QString Header = QStringLiteral("标签39");
inline const QString List = QStringLiteral("超级列表框1");
inline const QString Records = QStringLiteral("编辑框16");
inline const QString Delete = QStringLiteral("超级按钮63");
inline const QString ToggleRecords = QStringLiteral("超级按钮31");
inline const QString Reinitialise = QStringLiteral("超级按钮52");
inline const QString PollTimer = QStringLiteral("时钟6");
inline const QString Counter = QStringLiteral("标签50"); // in the 资源下载 section bar
} // namespace names

inline const QString HeaderText = QStringLiteral("文件名                                   下载类型          "
                                                 "    下载速度              完成进度              下载状态");
inline const QString RecordsHeaderText = QStringLiteral(" 以下为最近开服器的下载记录");
inline const QString RecordsHidden = QStringLiteral("未查看");
inline const QString RecordsShown = QStringLiteral("已查看");

struct Controls {
    QLabel* title = nullptr;
    QLabel* limit = nullptr;
    QLabel* header = nullptr;
    QTreeView* list = nullptr;
    QPlainTextEdit* records = nullptr;
    FlatButton* remove = nullptr;
    FlatButton* toggleRecords = nullptr;
    FlatButton* reinitialise = nullptr;
    QTimer* pollTimer = nullptr;
};

Controls build(QWidget* page);

} // namespace downloadpage
