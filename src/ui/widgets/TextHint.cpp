/*
 * Shows a hint as a line edit's own text and records in m_shown whether the box holds it. The
 * owner's focus handling must call focusIn and focusOut.
 */
#include "ui/widgets/TextHint.h"

#include <QLineEdit>

TextHint::TextHint(QLineEdit* box, const QString& hint) : QObject(box), m_box(box), m_hint(hint)
{
    // Any text set from elsewhere (a paste, automation) is the user's, not the hint.
    connect(m_box, &QLineEdit::textChanged, this, [this] {
        if (!m_changing)
            m_shown = false;
    });
    show(true);
}

void TextHint::focusIn()
{
    if (m_shown)
        show(false);
}

void TextHint::focusOut()
{
    if (!m_shown && m_box->text().isEmpty())
        show(true);
}

QString TextHint::typedText() const
{
    return m_shown ? QString() : m_box->text();
}

void TextHint::show(bool shown)
{
    // This flag stays set across setText and clear, so the textChanged handler does not treat the
    // hint as typed text.
    m_changing = true;
    if (shown)
        m_box->setText(m_hint);
    else
        m_box->clear();
    m_changing = false;
    m_shown = shown;
}
