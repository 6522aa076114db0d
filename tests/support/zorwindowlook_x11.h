#pragma once

// What one of the program's windows shows on the real display, judged as a
// user sees it: a frame the window manager put round it, parts cut off at
// the right, text too faint to read, icon buttons that say nothing, black
// left around a shaped body and icons the icon font has no glyph for. Each
// check returns one line per fault; an empty list means the window passed.

#include <QImage>
#include <QRect>
#include <QStringList>
#include <QVector>

#include <xcb/xcb.h>

class QScreen;
class QWidget;

// The window manager's view of a window.
struct ZorFrameSeen
{
    bool overrideRedirect = false;
    QStringList types;
    QVector<uint32_t> extents;
    // Unmanaged, typed as a pop-up, or managed with a frame of no width.
    bool frameless() const;
    QString describe() const;
};
ZorFrameSeen zorFrameSeen(xcb_connection_t *c, xcb_window_t window);

// Where the X server has the window's top-left corner, on the root.
QRect zorServerGeometry(xcb_connection_t *c, xcb_window_t root, QWidget *window);

// The window (its native geometry, a shaped one's transparent margin too)
// with the window manager's frame round it, in the server's device pixels,
// when it reaches beyond the root: logical places and sizes rounded at a
// fractional ratio can end a pixel past a screen their logical size fits.
QStringList zorBeyondRootFaults(xcb_connection_t *c, xcb_window_t root, xcb_window_t window);

// Horizontal scroll bars, children that end beyond the window's visible area
// (or their scroll area's viewport), texts wider than their box and labels
// whose text needs more height than they have.
QStringList zorOverflowFaults(QWidget *window);

// Every enabled visible text of the window against the pixels around it in
// `shown` (the window's area as the server shows it): the text's colour is
// its palette's when the rendered box holds that colour, else the rendered
// pixel that stands out most from the box's commonest colour. A box cut by
// a scroll area's viewport is measured once its middle line is in view.
QStringList zorContrastFaults(QWidget *window, const QImage &shown, double minimum = 4.5);
double zorContrastRatio(QRgb a, QRgb b);

// Texts whose font is given in points and drawn at another size than the
// window's sizes in pixels: N points are N * 96 / 72 logical pixels at the
// screen's interface scale (getPixelRatio), on every monitor, as a style
// sheet's sizes are. Under factors for single screens Qt would count them at
// the screen's resolution divided by its factor.
QStringList zorPointSizeFaults(QWidget *window);

// Visible buttons that show only an icon and lack a tooltip or an
// accessible name.
QStringList zorSilentIconButtons(QWidget *window);

// Pictures the window's labels show with fewer pixels than the screen
// gives them (made at points on a scaled screen, so drawn blurred): a
// label's pixmap or a turning picture whose pixels per point fall short of
// the screen's device pixel ratio while it is drawn at its size or larger.
QStringList zorBlurredPictures(QWidget *window);

// Icon-font code points the window's labels and buttons show that the icon
// font has no glyph for, and words drawn in the icon font.
QStringList zorMissingGlyphs(QWidget *window);

// A shaped window's area as shown, as it was before the window opened, and
// as the window paints it alone on transparency: pixels it leaves
// transparent that show black (or paints light that show black), and points of its body (centre and the
// middle of each side, three pixels in) that show what is behind.
struct ZorBodyCut
{
    int black = 0;
    int cut = 0;
};
ZorBodyCut zorBodyCut(const QImage &shown, const QImage &behind, const QImage &painted);

// What the screen shows in `area` with the window taken out of it, while
// every other window stays as it is now: the window's bounding shape is
// emptied for the grab and then put back as it was. What is behind a window
// includes the program's other windows (a frame under its bar, a magnifier
// above a capture view), which the screen before the window opened lacks.
QImage zorScreenWithout(xcb_connection_t *c, xcb_window_t window, QScreen *screen, const QRect &area);
