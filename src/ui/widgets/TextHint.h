#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// A hint that a line edit shows as its own text while it is empty and has no focus (the text stays
// readable there, for automation and tests). Whether the box holds the hint or something typed is
// kept here, never decided by comparing the text: a user may type the hint's very words.
class TextHint : public QObject {
    Q_OBJECT

public:
    // The box shows `hint` from now on.
    TextHint(QLineEdit* box, const QString& hint);

    // The box gained the focus: the hint goes.
    void focusIn();
    // The box lost the focus: an empty box shows the hint again.
    void focusOut();

    bool isShown() const { return m_shown; }
    // What the user typed: empty while the hint shows.
    QString typedText() const;

private:
    void show(bool shown);

    QLineEdit* m_box;
    QString m_hint;
    bool m_shown = false;
    bool m_changing = false;
};
