#pragma once

// The application style: the platform style, except for check boxes, radio
// buttons, menu check marks and item-view drop indicators, which are drawn in
// the theme's colours, and the side bar of Qt's own file dialog, which
// elides a long place name instead of scrolling sideways.

#include "zorstyle_export.h"

#include <QProxyStyle>

class ZORSTYLE_EXPORT ZorProxyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    using QProxyStyle::polish;

    void polish(QWidget *widget) override;

    void drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

// Would make a window's system title bar dark; X11 window managers draw their
// own decorations, so there is nothing to do here.
ZORSTYLE_EXPORT void SetWindowDarkTitlebar(QWidget *window, bool dark);
