#pragma once

// A known desktop for tests above the screen manager: fixed screens whose
// pictures are a pattern of desktop coordinates, so a test can compute the
// exact pixels any grab or capture must return.
//
// The standard layout is two screens: 200x100 at (-200,0) (primary) and
// 300x200 at (0,0). In capture scene coordinates (origin at the top-left of
// the whole desktop) they sit at (0,0) and (200,0).

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

class QThread;

namespace ZorTestScreens {

QRect leftScreen();  // (-200, 0, 200, 100)
QRect rightScreen(); // (0, 0, 300, 200)

// Sets the fixed screens and (re)builds ZorScreenManager's list from them;
// the first screen is primary. Needs a QGuiApplication.
void install(const QList<QRect> &geometries);
void installStandard(); // leftScreen() and rightScreen()
// Back to the real displays (the manager keeps its list until refreshed).
void uninstall();

// The colour of the installed screen at a desktop point (black off every
// screen), and the picture of a desktop rectangle, at pixel ratio 1.
QRgb pixelAt(const QPoint &desktopPoint);
QImage expectedImage(const QRect &desktopRect);

// The same rectangle given in capture scene coordinates.
QImage expectedSceneImage(const QRect &sceneRect);

// From now on every grab of the installed screens notes the thread it ran
// on; grabThreads() lists them, one entry per grab, and stops the noting.
void noteGrabThreads();
QList<QThread *> grabThreads();
// The device pixels of each grab noted since noteGrabThreads(), in desktop
// device coordinates (a screen's device top-left corner is its logical one).
QList<QRect> grabRects();

// One screen at (0, 0) of that logical size whose picture has the pixel
// ratio: its device pixels are size * ratio.
void installScaled(const QSize &logicalSize, qreal ratio);
// One screen of 800x600 device pixels at the ratio of Qt's primary screen,
// for a table row of that ratio; false, with nothing installed, when Qt's
// ratio is another.
bool installDevicePixelsAt(qreal ratio);
// The same with a picture of the test's own as the screen's device pixels.
bool installDevicePictureAt(qreal ratio, const QImage &devicePicture);

} // namespace ZorTestScreens
