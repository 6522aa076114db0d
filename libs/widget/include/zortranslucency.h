#pragma once

// Translucent windows without a compositor: X would show their transparent
// pixels as black, so such windows are cut to their body shape (the cut-away
// parts pass clicks through), draw no shadow band, and hide instead of
// fading to nothing.
//
// Invariant: every window cut here is cut again each time it goes onto
// another screen, so a menu, list or masked window shows whole on every
// monitor, whatever the primary's ratio. Qt shapes the native window in the
// device pixels of the screen it is on when the mask is set: a pop-up shown
// from the primary onto a monitor of twice its ratio would show a quarter.
// Callers: ApplyBodyMask's and CutToPaintedBody's windows below (every
// themed menu and pop-up through PreparePopupWindow).

#include "zorwidget_export.h"

#include <QPainterPath>
#include <QRegion>

class QMenu;
class QWidget;

namespace ZorWidget {

// Asks the display whether a compositor runs; read each time a window shows.
ZORWIDGET_EXPORT bool TranslucencyAvailable();

// The pixels the shape covers fully when painted antialiased: the blended
// rim is left out, so the kept area holds no half-transparent pixel, and no
// fully covered pixel is cut away.
ZORWIDGET_EXPORT QRegion OpaqueBodyRegion(const QPainterPath &shape);

// Composited: removes any mask. Otherwise masks the window to the body, and
// masks it again each time it goes onto another screen (of another ratio):
// its shape stands where its panels are on every monitor. Callers: the
// actions bars, tooltips, drop-down lists and previews, float panels, the
// countdown, the account dialogs, notification sheets, the formula menu.
ZORWIDGET_EXPORT void ApplyBodyMask(QWidget *window, const QPainterPath &body, bool composited);

// Opacity that a window without a compositor can show: 0 hides it, any
// other value shows it fully opaque.
ZORWIDGET_EXPORT void SetWindowOpacitySafe(QWidget *window, double opacity, bool composited);

// Before a translucent pop-up (a list, a menu) first maps: without a
// compositor it becomes an ordinary opaque window, painted with its palette.
// A window that already exists keeps its kind. Either way it is cut to what
// it paints (CutToPaintedBody).
ZORWIDGET_EXPORT void PreparePopupWindow(QWidget *popup);

// A menu in the theme's look: frameless, translucent, of the secondary
// menus' class when asked or when it hangs from another menu, and prepared
// as a pop-up (PreparePopupWindow), so its rounded body shows no black
// corners without a compositor. Every translucent menu is made so here.
ZORWIDGET_EXPORT void PrepareThemedMenu(QMenu *menu, bool secondary = false);

// A window whose shape only its painting knows (a style sheet's rounded
// border): each time it shows or changes size without a compositor, it is
// masked to the pixels its contents paint fully opaque, so its transparent
// or unpainted corners show what is behind it instead of black; cut anew at
// the ratio of each screen it goes onto. Installed once per window.
ZORWIDGET_EXPORT void CutToPaintedBody(QWidget *window);

// The fully opaque points of what the window's contents paint, its own
// background left out: painted at the window's device pixel ratio, a point
// is kept when each of its device pixels is opaque.
ZORWIDGET_EXPORT QRegion PaintedBodyRegion(QWidget *window);

} // namespace ZorWidget
