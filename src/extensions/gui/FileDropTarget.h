#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QAbstractScrollArea;

// Lets a list take files dragged from a file manager: local files only, offered as a copy. The
// dropped files' full paths go to the handler in the order they were dragged.
class FileDropTarget : public QObject {
    Q_OBJECT

public:
    FileDropTarget(const QString& name, std::function<void(const QStringList&)> onDrop, QObject* parent);

    // Makes the list's viewport a drop target; attaching again changes nothing.
    void attach(QAbstractScrollArea* list);
    bool isAttached() const { return m_attached; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList&)> m_onDrop;
    bool m_attached = false;
};
