#pragma once

#include <QDateTime>
#include <QObject>

#include <optional>

class FlatButton;
class PictureBox;
class QWidget;

// The server icon on the "主要配置" page: 设置服务器图标 moves a chosen PNG file into the server
// folder, 删除服务器图标 deletes it, and the preview 图片框39 follows the file once a second,
// scaled to fit its 64 x 64 pixels and empty for bytes that are not a picture.
class ServerIconController : public QObject {
    Q_OBJECT

public:
    ServerIconController(FlatButton* setIcon, FlatButton* deleteIcon, PictureBox* preview,
                         QWidget* dialogParent, QObject* parent);

    void setServerIcon();
    void deleteServerIcon();
    // Loads the preview again when the file has changed since it was last shown.
    void refreshPreview();

    // A move or a preview load is still running.
    bool isBusy() const { return m_moving || m_loading; }

private:
    struct FileStamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime changed;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& path);

    PictureBox* m_preview;
    QWidget* m_dialogParent;
    bool m_moving = false;
    bool m_loading = false;
    std::optional<FileStamp> m_shown; // the file as the preview shows it
};
