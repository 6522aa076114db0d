#pragma once

// The look of the widget pictures that tests and benchmarks read: Qt's Fusion
// style with its own palette, or a dark one.

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace ZorOcrTestWidgetStyle {

inline void styleAsFusion(QWidget &window, bool dark)
{
    QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"));
    window.setStyle(style);
    QPalette palette = style->standardPalette();
    if (dark) {
        palette.setColor(QPalette::Window, QColor(45, 45, 48));
        palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
        palette.setColor(QPalette::Base, QColor(30, 30, 32));
        palette.setColor(QPalette::Text, QColor(235, 235, 235));
        palette.setColor(QPalette::Button, QColor(60, 60, 64));
        palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    }
    window.setPalette(palette);
}

} // namespace ZorOcrTestWidgetStyle
