#include "zorelidedlabel.h"

#include <QEvent>

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

ZorElidedLabel::ZorElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_fullText(text)
{
}

// The shown text may be cut: ask for the room of the whole text, or a label
// elided once would never be given its width back.
QSize ZorElidedLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    // Rounded up and one pixel more: eliding measures in fractions of a pixel.
    const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_fullText))) + 1;
    hint.setWidth(textWidth + margins.left() + margins.right() + 2 * margin());
    return hint;
}

QSize ZorElidedLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    hint.setWidth(0);
    return hint;
}

void ZorElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ZorElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new style sheet or screen scale changes the font, not the width.
    if (event->type() == QEvent::FontChange)
        elide();
}

void ZorElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(0, width()));
    if (shown != text())
        setText(shown);
}
