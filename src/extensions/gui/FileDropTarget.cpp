#include "extensions/gui/FileDropTarget.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList localFiles(const QMimeData* mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    return paths;
}

// Takes the drag as a copy when it carries local files, so the file manager keeps its own files.
bool acceptAsCopy(QDropEvent* event)
{
    if (localFiles(event->mimeData()).isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

FileDropTarget::FileDropTarget(const QString& name, std::function<void(const QStringList&)> onDrop,
                               QObject* parent)
    : QObject(parent), m_onDrop(std::move(onDrop))
{
    setObjectName(name);
}

void FileDropTarget::attach(QAbstractScrollArea* list)
{
    if (m_attached)
        return;
    list->viewport()->setAcceptDrops(true);
    list->viewport()->installEventFilter(this);
    m_attached = true;
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        acceptAsCopy(static_cast<QDropEvent*>(event));
        return true;
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The handler may show modal boxes; the file manager that started the drag should not wait
        // for them, so it runs once the drop has been answered.
        if (acceptAsCopy(drop))
            QMetaObject::invokeMethod(
                this, [this, paths = localFiles(drop->mimeData())] { m_onDrop(paths); },
                Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
