#pragma once

#include <QList>
#include <QString>

class FlatButton;
class PictureBox;
class QLineEdit;
class QWidget;

// The "主要配置" page (page 6): ten toggles and four fields of server.properties, the refresh button,
// and the server icon's buttons and preview.
namespace propertiespage {

namespace names {
inline const QString Refresh = QStringLiteral("超级按钮33");
inline const QString MaxPlayers = QStringLiteral("服务器人数");
inline const QString ServerPort = QStringLiteral("服务器端口");
inline const QString Motd = QStringLiteral("服务器motd");
inline const QString Difficulty = QStringLiteral("游戏难度");
inline const QString SetIcon = QStringLiteral("设置服务器图标");
inline const QString DeleteIcon = QStringLiteral("删除服务器图标");
inline const QString IconDialog = QStringLiteral("服务器图标对话框");
inline const QString IconPreview = QStringLiteral("图片框39");
} // namespace names

// A server.properties key shown by a control of the page.
struct Toggle {
    QString key;
    QString control;
    QString text;
};
struct Field {
    QString key;
    QString control;
    QString label;
};

// In the order the page loads them.
const QList<Toggle>& toggles();
const QList<Field>& fields();

struct Controls {
    QList<FlatButton*> toggles; // in the order of toggles()
    QList<QLineEdit*> fields;   // in the order of fields()
    QLineEdit* serverPort = nullptr;
    QLineEdit* motd = nullptr;
    FlatButton* refresh = nullptr;
    FlatButton* setIcon = nullptr;
    FlatButton* deleteIcon = nullptr;
    PictureBox* iconPreview = nullptr;
};

Controls build(QWidget* page);

} // namespace propertiespage
