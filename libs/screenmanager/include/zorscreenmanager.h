#pragma once

#include "zorscreen.h"
#include "zorscreenmanager_export.h"

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <memory>

class QWidget;
class ZorScreenStreamer;
class ZorScreenGrabChannel;
class ZorScreenManagerPrivate;

// The process-wide model of the displays: the screen list, the whole desktop
// rectangle, screen lookup and desktop grabs.
class ZORSCREENMANAGER_EXPORT ZorScreenManager
{
public:
    // first: the setting handed to new streamers (null: 2); second: kept
    // for the caller. Both must outlive the manager.
    using ScreenshotConfig = QPair<int *, int *>;

    static void init(ScreenshotConfig config);
    static ZorScreenManager *instance();
    static bool isInited();
    static void release();

    void refresh();
    void clear();
    QList<ZorScreen> screenList() const;
    int size() const;
    QRect wholeRect() const;
    // wholeRect() grown to every device pixel of the desktop: from its
    // top-left corner (the capture scene's origin) to the far edges of the
    // screens' covering geometries (ZorScreen::coveringGeometry). Callers:
    // the capture's windows, view and selection, which show and dim every
    // device pixel.
    QRect coveringRect() const;
    // The union of the screens' exact geometries: the desktop's device
    // pixels' edges in logical coordinates, what a selection may reach.
    QRectF exactRect() const;
    ZorScreen primaryScreen() const;
    ZorScreen screenAt(const QPoint &point, bool findNearest, bool nullIfNotFound) const;
    // The screen sharing the most area with a global rectangle (the first of
    // equals); for a rectangle on no screen, the one nearest its centre.
    // Null without screens.
    ZorScreen screenHoldingMost(const QRect &rect) const;
    ZorScreen widgetScreen(const QWidget *widget) const;
    // An invalid rect grabs the whole desktop; a null pixmap when refused.
    QPixmap grabScreen(const QRect &rect, bool withCursor);
    // The same as an image; safe on any thread.
    QImage grabScreenImage(const QRect &rect, bool withCursor);
    // A rectangle of device pixels (zorDeviceFromLogical's coordinates: each
    // screen's device top-left corner is its logical one), also one on
    // device pixels no logical rectangle holds; the image has the pixel
    // ratio of the screen holding it. Safe on any thread.
    QImage grabScreenDeviceImage(const QRect &deviceRect, bool withCursor);
    // Frames of a rectangle of device pixels, as grabScreenDeviceImage.
    ZorScreenStreamer *createScreenStreamer(const QRect &deviceRect, bool withCursor);
    ScreenshotConfig screenshotConfig() const;
    QString toString() const;

private:
    friend class ZorScreenStreamer;
    QImage grabScreenImage(const QRect &rect, bool withCursor, ZorScreenGrabChannel *channel);
    QImage grabScreenDeviceImage(const QRect &deviceRect, bool withCursor, ZorScreenGrabChannel *channel);
    QImage grabImage(const QRect &rect, bool devicePixels, bool withCursor, ZorScreenGrabChannel *channel);
    // Null where the screens' back end has no connections of its own.
    std::unique_ptr<ZorScreenGrabChannel> openGrabChannel() const;

    explicit ZorScreenManager(ScreenshotConfig config);
    ~ZorScreenManager();
    static ZorScreenManager *create(ScreenshotConfig config);

    std::unique_ptr<ZorScreenManagerPrivate> d;
};

ZORSCREENMANAGER_EXPORT QDebug operator<<(QDebug debug, const ZorScreenManager &manager);
