#pragma once

// Painting shared by the icon button and the icon label.

#include "zorbelicon.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace ZorIconGlyphPaint {

// Stores a changed value and schedules a repaint; true when it changed.
template <class T>
bool assign(QWidget *widget, T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    widget->update();
    return true;
}

// Rebuilds the outline when the icon size changed since it was cached.
inline void refreshOutline(QChar ch, int iconSize, QPainterPath &outline, int &cachedSize)
{
    if (cachedSize == iconSize)
        return;
    outline = getZorbelIconFontPath(ch, iconSize);
    cachedSize = iconSize;
}

// The style-sheet background, then the outline centred in the widget.
inline void paint(QWidget *widget, QStyleOption &option, const QPainterPath &outline, int iconSize, const QColor &color)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
    if (outline.isEmpty())
        return;
    painter.translate((widget->width() - iconSize) / 2.0, (widget->height() - iconSize) / 2.0);
    painter.fillPath(outline, color);
}

} // namespace ZorIconGlyphPaint
