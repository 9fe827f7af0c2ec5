#pragma once

#include <QString>

class FlatButton;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTreeWidget;
class QWidget;

// The backup page (page 14, "备份管理"): the list of backups, newest first, the four action buttons,
// the kind choice, the retention field and the progress of a running backup or restore.
namespace backuppage {

namespace names {
inline const QString List = QStringLiteral("备份列表框");
inline const QString BackupNow = QStringLiteral("立即备份按钮");
inline const QString Restore = QStringLiteral("恢复备份按钮");
inline const QString Delete = QStringLiteral("删除备份按钮");
inline const QString OpenFolder = QStringLiteral("打开备份文件夹按钮");
inline const QString Full = QStringLiteral("完整备份按钮");
inline const QString WorldsOnly = QStringLiteral("仅存档按钮");
inline const QString Keep = QStringLiteral("备份保留编辑框");
inline const QString Progress = QStringLiteral("备份进度条");
inline const QString Status = QStringLiteral("备份状态标签");
} // namespace names

// List columns; the archive's file name is the data of the time column.
enum Column { TimeColumn, KindColumn, SizeColumn, FilesColumn, CheckColumn, NoteColumn, ColumnCount };

struct Controls {
    QTreeWidget* list = nullptr;
    FlatButton* backupNow = nullptr;
    FlatButton* restore = nullptr;
    FlatButton* remove = nullptr;
    FlatButton* openFolder = nullptr;
    FlatButton* full = nullptr;
    FlatButton* worldsOnly = nullptr;
    QLineEdit* keep = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* status = nullptr;
};

Controls build(QWidget* page);

} // namespace backuppage
