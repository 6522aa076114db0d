#pragma once

// The application style: the platform style, except for check boxes, radio
// buttons, menu check marks and item-view drop indicators, which are drawn in
// the theme's colours, and the side bar of Qt's own file dialog, which
// elides a long place name instead of scrolling sideways. It also names the
// buttons that show only an icon: each takes its tooltip as its accessible
// name, and Qt's own icon buttons (a line edit's clear button, a tab bar's
// scroll arrows) get a tooltip. Every menu of the program, the pins', the
// tray's, the desk bar's, submenus and Qt's own context menus, is kept
// inside its monitor's available area (ZorMonitor's `available`) as it shows:
// a menu taller than that area is laid out in columns that fit it, also
// where Qt's screen is taller than the monitor (a display split into RandR
// monitors), and then moved onto it.

#include "zorstyle_export.h"

#include <QProxyStyle>

class ZORSTYLE_EXPORT ZorProxyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    int pixelMetric(QStyle::PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Would make a window's system title bar dark; X11 window managers draw their
// own decorations, so there is nothing to do here.
ZORSTYLE_EXPORT void SetWindowDarkTitlebar(QWidget *window, bool dark);
