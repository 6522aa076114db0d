#pragma once

// Small helpers the kit's text inputs share.

#include <QColor>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "zorbelicon.h"

namespace ZorWidget2 {
namespace Internal {

inline QColor halfAlpha(QColor color)
{
    color.setAlphaF(color.alphaF() / 2);
    return color;
}

// A line edit that draws only its text inside a kit-painted box; filter, when
// given, watches its events.
inline void makeFramelessEditor(QLineEdit *editor, QObject *filter = nullptr)
{
    editor->setAutoFillBackground(false);
    editor->setAttribute(Qt::WA_TranslucentBackground);
    editor->setFrame(false);
    if (filter)
        editor->installEventFilter(filter);
    editor->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    editor->setTextMargins(0, 0, 0, 0);
}

// The editor's text and placeholder colours, at half alpha when disabled,
// over a transparent base.
inline void setEditorTextColors(QLineEdit *editor, const QColor &text, const QColor &placeholder)
{
    QPalette palette = editor->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, halfAlpha(text));
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, halfAlpha(placeholder));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, Qt::transparent);
    editor->setPalette(palette);
}

// Fills an icon-font glyph of the given size centred on a point, turned
// clockwise by an angle in degrees about that point.
inline void fillGlyph(QPainter &painter, QChar glyph, double size, const QPointF &centre, const QColor &color,
                      double angle = 0)
{
    const QPainterPath path = getZorbelIconFontPath(glyph, size);
    painter.save();
    painter.translate(centre);
    painter.rotate(angle);
    painter.translate(-path.boundingRect().center());
    painter.fillPath(path, color);
    painter.restore();
}

} // namespace Internal
} // namespace ZorWidget2
