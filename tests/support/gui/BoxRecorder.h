#pragma once

#include "ui/MessageBoxes.h"

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

// Records every box the launcher shows as "title|text|kind" (kind: the info box's InfoKind, 0 for a
// confirm box) and answers it with 确定 at once, through the box module's hook. Removes the hook when
// it goes.
class BoxRecorder {
public:
    BoxRecorder()
    {
        boxes::setBoxShownHook([this](QWidget* box) {
            m_seen << box->findChild<QLabel*>(QStringLiteral("标签1"))->text() + QLatin1Char('|') +
                          box->findChild<QLabel*>(QStringLiteral("标签2"))->text() + QLatin1Char('|') +
                          QString::number(box->property("infoKind").toInt());
            boxes::pressButton(box, QStringLiteral("确定"));
        });
    }
    ~BoxRecorder() { boxes::setBoxShownHook(nullptr); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    QStringList& seen() { return m_seen; }

private:
    QStringList m_seen;
};
