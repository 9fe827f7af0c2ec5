/*
 * Paints a flat, rounded button with its own text and background colour for each of three states,
 * plus an optional picture and a second picture for hover. The setters fill the per-state colour
 * arrays or the pictures and ask for a repaint. currentState derives the state from hover (kept by
 * enterEvent and leaveEvent), press and focus. paintEvent uses that state to pick the colours and
 * the picture, and sizeHint sizes the button for the same picture-and-caption layout.
 */
#include "ui/widgets/FlatButton.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// One visible character, such as the title bar's "×" and "—". A picture on such a button is the
// drawn form of that glyph, so it takes the glyph's place instead of standing beside it: drawn
// beside it, the pair is wider than the 34-pixel button and the glyph was pushed out and clipped.
bool isGlyph(const QString& text)
{
    // A character outside the Basic Multilingual Plane is stored as two UTF-16 units, a high
    // surrogate first, so it also counts as one glyph.
    return text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate());
}

} // namespace

FlatButton::FlatButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Each state starts with dark grey text and a transparent background, so nothing is painted
    // behind the caption until a colour is set.
    for (int s = 0; s < StateCount; ++s) {
        m_text[s] = QColor(47, 47, 47);
        m_background[s] = Qt::transparent;
    }
}

void FlatButton::setTextColor(const QColor& color)
{
    for (auto& c : m_text)
        c = color;
    update();
}

void FlatButton::setTextColor(State state, const QColor& color)
{
    m_text[state] = color;
    update();
}

void FlatButton::setBackgroundColor(const QColor& color)
{
    for (auto& c : m_background)
        c = color;
    update();
}

void FlatButton::setBackgroundColor(State state, const QColor& color)
{
    m_background[state] = color;
    update();
}

void FlatButton::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void FlatButton::setHoverPicture(const QPixmap& picture)
{
    m_hoverPicture = picture;
    update();
}

QSize FlatButton::sizeHint() const
{
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    const int pictureWidth =
        m_picture.isNull() || isGlyph(text()) ? 0 : m_picture.width() / m_picture.devicePixelRatio() + 6;
    // This adds 20 pixels of horizontal padding, and the height is at least 30: a 16-pixel-high
    // caption gives 28, which is raised to 30.
    return {textSize.width() + pictureWidth + 20, qMax(textSize.height() + 12, 30)};
}

FlatButton::State FlatButton::currentState() const
{
    // Hover outranks focus, and a pressed button counts as hovered, so it keeps the hover colours
    // while held down.
    if (m_hovered || isDown())
        return Hover;
    if (hasFocus())
        return Focus;
    return Normal;
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const State state = currentState();
    // The half-pixel inset keeps the antialiased rounded edge inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor background = m_background[state];
    // A disabled button halves whatever alpha its background has; a fully transparent one still
    // draws no path.
    if (!isEnabled())
        background.setAlphaF(background.alphaF() * 0.5);
    if (background.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(area, CornerRadius, CornerRadius);
        painter.fillPath(path, background);
        // While pressed, about 10% black (25 of 255) is laid over the background to darken it.
        if (isDown())
            painter.fillPath(path, QColor(0, 0, 0, 25));
    }

    const bool showHoverPicture =
        !m_hoverPicture.isNull() && (state == Hover || (isCheckable() && isChecked()));
    const QPixmap& picture = showHoverPicture ? m_hoverPicture : m_picture;
    QColor textColor = m_text[state];
    // Unlike the background, disabled text gets a fixed alpha rather than a scaled one.
    if (!isEnabled())
        textColor.setAlphaF(0.45);
    painter.setPen(textColor);
    painter.setFont(font());

    if (picture.isNull()) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
        return;
    }
    // Positions use the logical size, so high-DPI pixmaps are centred correctly.
    const QSizeF pictureSize = picture.deviceIndependentSize();
    if (text().isEmpty() || isGlyph(text())) {
        const QPointF topLeft((width() - pictureSize.width()) / 2, (height() - pictureSize.height()) / 2);
        painter.drawPixmap(topLeft, picture);
        return;
    }
    // Picture on the left, text beside it, the pair centred as a group.
    const int gap = 8;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const qreal groupWidth = pictureSize.width() + gap + textWidth;
    // With width 100 and a group 60 wide, left is 20. A group wider than the button starts 6
    // pixels in, and the text runs off the right edge.
    const qreal left = qMax<qreal>(6, (width() - groupWidth) / 2);
    painter.drawPixmap(QPointF(left, (height() - pictureSize.height()) / 2), picture);
    const QRectF textRect(left + pictureSize.width() + gap, 0, width() - left - pictureSize.width() - gap,
                          height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}

void FlatButton::enterEvent(QEnterEvent* event)
{
    // m_hovered feeds currentState; update repaints with the hover colours.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FlatButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
