/*
 * Connects the two icon buttons to their handlers and keeps the preview in step with the icon
 * file. setServerIcon asks for a PNG file and moves it into place on a background job, and
 * deleteServerIcon reports the result of servericon::deleteIcon in a message box. refreshPreview
 * compares a stamp of the file with the stamp last shown, and decodes a new preview on another
 * thread only when the two differ. m_moving and m_loading stop a second move or load from starting
 * while one is running, and isBusy reports both flags.
 */
#include "config/gui/ServerIconController.h"

#include "config/ServerIcon.h"
#include "config/gui/PropertiesPage.h"
#include "platform/AtomicFile.h"
#include "platform/RunDirectory.h"
#include "platform/Shell.h"
#include "threads/BackgroundJob.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QFileInfo>
#include <QImage>

namespace {

const QString SetTitle = QStringLiteral("设置服务器图标");
const QString DeleteTitle = QStringLiteral("服务器图标");

// An icon is a few kilobytes; a file far beyond that is not decoded for the preview.
constexpr qint64 MaxPreviewBytes = 16 * 1024 * 1024;

// Returns a null image when the bounded read fails, the file is empty or the bytes do not decode.
// Otherwise the image is scaled to fit box with its aspect ratio kept, so a 128 x 64 image becomes
// 64 x 32 in a 64 x 64 box.
QImage previewImage(const QString& path, const QSize& box)
{
    const FileRead file = readFile(path, MaxPreviewBytes);
    if (!file.ok() || file.bytes.isEmpty())
        return {};
    const QImage image = QImage::fromData(file.bytes);
    if (image.isNull())
        return {};
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ServerIconController::ServerIconController(FlatButton* setIcon, FlatButton* deleteIcon, PictureBox* preview,
                                           QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_preview(preview), m_dialogParent(dialogParent)
{
    connect(setIcon, &FlatButton::clicked, this, &ServerIconController::setServerIcon);
    connect(deleteIcon, &FlatButton::clicked, this, &ServerIconController::deleteServerIcon);
}

void ServerIconController::setServerIcon()
{
    // A click while a move is still running is ignored.
    if (m_moving)
        return;
    const QString chosen = filedialogs::chooseFile(
        m_dialogParent, propertiespage::names::IconDialog, SetTitle, shell::desktopFolder(),
        QStringLiteral("服务器图片（.png） (*.png)"), QStringLiteral("png"));
    makeFolders(rundir::join(QStringLiteral("panel/server")));
    if (chosen.isEmpty())
        return;
    // A name rejected by servericon::hasPngName gets an error box, and nothing is moved.
    if (!servericon::hasPngName(chosen)) {
        boxes::showInfoBox(QStringLiteral("请重新选择格式为png的图片。"), SetTitle, boxes::Error);
        return;
    }
    // Within one file system the move is a rename; across file systems it is a copy, which the
    // window should not wait for.
    m_moving = true;
    // The job is tied to this object; the second lambda receives moveIntoPlace's bool and clears
    // m_moving before reporting.
    threads::runInBackground(
        this, [chosen] { return servericon::moveIntoPlace(chosen); },
        [this](bool moved) {
            m_moving = false;
            if (moved)
                boxes::showInfoBox(QStringLiteral("已经移动到服务器文件夹，请重启服务器"), SetTitle,
                                   boxes::Success);
            else
                boxes::showInfoBox(QStringLiteral("移动失败，请重新设置"), SetTitle, boxes::Error);
        });
}

void ServerIconController::deleteServerIcon()
{
    switch (servericon::deleteIcon()) {
    case servericon::DeleteResult::Missing:
        boxes::showInfoBox(QStringLiteral("服务器文件夹中没有服务器图标！无法删除"), DeleteTitle,
                           boxes::Error);
        break;
    case servericon::DeleteResult::Deleted:
        boxes::showInfoBox(QStringLiteral("删除图标成功"), DeleteTitle, boxes::Success);
        break;
    case servericon::DeleteResult::Failed:
        boxes::showInfoBox(QStringLiteral("删除图标失败"), DeleteTitle, boxes::Error);
        break;
    }
}

// A missing file gives the default stamp (false, 0, null times), so any two missing files compare
// equal.
ServerIconController::FileStamp ServerIconController::stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified(), info.metadataChangeTime()};
}

void ServerIconController::refreshPreview()
{
    if (m_loading)
        return;
    const QString path = servericon::iconPath();
    const FileStamp stamp = stampOf(path);
    // m_shown starts empty, and an empty optional never equals a stamp, so the first call always
    // acts, even if it only clears the preview.
    if (m_shown == stamp)
        return;
    if (!stamp.exists) {
        m_shown = stamp;
        m_preview->setPicture({});
        return;
    }
    // Decoding a picture of unknown size is work for another thread; the stamp taken now is the one
    // shown, so a change during the load is picked up by the next beat.
    m_loading = true;
    // The size is read on this thread; the worker only gets a copy.
    const QSize box = m_preview->size();
    threads::runInBackground(
        this, [path, box] { return previewImage(path, box); },
        [this, stamp](const QImage& image) {
            m_loading = false;
            m_shown = stamp;
            // A null image clears the picture, yet the stamp is still recorded, so the same bytes
            // are not decoded again until the file changes.
            m_preview->setPicture(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
        });
}
