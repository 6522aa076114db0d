#include "zorwindowlist_p.h"

#include "screencaptureprotection.h"
#include "zorscreenpixels.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QMutex>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {

constexpr qint64 kCacheMs = 200;
constexpr int kCoverSlack = 2;

struct WindowListCache
{
    QMutex mutex;
    QList<WinRect> list;
    qint64 builtAt = 0;
    QSet<quint64> excluded;
    std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
};

WindowListCache &cache()
{
    static WindowListCache c;
    return c;
}

bool covers(const QRect &window, const QRect &screen)
{
    return window.left() <= screen.left() + kCoverSlack && window.top() <= screen.top() + kCoverSlack
           && window.right() >= screen.right() - kCoverSlack && window.bottom() >= screen.bottom() - kCoverSlack;
}

bool isOwnProcess(int pid)
{
    return pid == int(getpid());
}

} // namespace

void zorSetWindowListClock(std::function<qint64()> clock)
{
    QMutexLocker lock(&cache().mutex);
    cache().clock = clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); };
    cache().builtAt = 0;
}

void zorMoveSystemWindowsLast(QList<WinRect> &windows)
{
    std::stable_partition(windows.begin(), windows.end(), [](const WinRect &w) {
        return w.title != QLatin1String("Dock") && w.title != QLatin1String("Notification Center");
    });
}

QList<WinRect> GrapScreenWindows(QVector<quint64> excludedViews)
{
    const QSet<quint64> excluded = ZorWindowsX11::clientWindowsOf(excludedViews);
    WindowListCache &c = cache();
    QMutexLocker lock(&c.mutex);
    const qint64 now = c.clock();
    if (now - c.builtAt < kCacheMs && now >= c.builtAt && excluded == c.excluded)
        return c.list;
    QList<WinRect> list;
    for (const ZorNativeWindow &window : ZorWindowsX11::readStack()) {
        if (excluded.contains(window.id) || window.notRecord || window.info.layer > 1024)
            continue;
        list << window.info;
    }
    zorMoveSystemWindowsLast(list);
    c.list = list;
    c.builtAt = now;
    c.excluded = excluded;
    return c.list;
}

QRect getWindowDeviceRectUnderPoint(const QPoint &globalPos)
{
    const QPoint device = zorDeviceFromLogical(globalPos);
    for (const ZorNativeWindow &window : ZorWindowsX11::readStack()) {
        if (window.info.layer != ZorWindowLayer::Desktop && window.info.rect.contains(device))
            return window.info.rect;
    }
    return QRect();
}

QRect getWindowRectUnderPoint(const QPoint &globalPos)
{
    return zorLogicalFromDevice(getWindowDeviceRectUnderPoint(globalPos));
}

QRect getActiveWindowDeviceRect()
{
    ZorNativeWindow active;
    if (ZorWindowsX11::activeWindow(&active)) {
        if (isOwnProcess(active.info.pid)) {
            QWidget *top = QApplication::activeWindow() ? QApplication::activeWindow()->window() : nullptr;
            if (top && top->property("ZorApplicationWindowManager.TrackedWindow").toBool()
                && top->frameGeometry().isValid())
                return zorDeviceFromLogical(top->frameGeometry());
        } else if (active.info.rect.isValid()) {
            return active.info.rect;
        }
    }
    for (const ZorNativeWindow &window : ZorWindowsX11::readStack()) {
        if (window.info.layer == ZorWindowLayer::Normal && !isOwnProcess(window.info.pid))
            return window.info.rect;
    }
    return QRect();
}

QRect getActiveWindowRect()
{
    return zorLogicalFromDevice(getActiveWindowDeviceRect());
}

bool HasFullScreenWindowOnScreen(const QRect &screenRect, QVector<quint64> ignoredWindowNumbers)
{
    if (screenRect.isEmpty())
        return false;
    const QRect screenDevice = zorDeviceFromLogical(screenRect);
    ZorNativeWindow active;
    if (ZorWindowsX11::activeWindow(&active) && !isOwnProcess(active.info.pid) && active.fullScreen) {
        if (!active.info.rect.isValid() || covers(active.info.rect, screenDevice))
            return true;
    }
    for (const ZorNativeWindow &window : ZorWindowsX11::readStack()) {
        if (window.info.pid <= 0 || isOwnProcess(window.info.pid))
            continue;
        if (ignoredWindowNumbers.contains(window.id) || window.info.layer != ZorWindowLayer::Normal)
            continue;
        if (window.info.rect.isValid() && covers(window.info.rect, screenDevice))
            return true;
    }
    return false;
}

QColor GetScreenDevicePixelColor(const QPoint &device)
{
    ZorCaptureScope scope(ScreenCaptureProtection::Capture, "GetScreenDevicePixelColor");
    if (!scope.granted())
        return QColor();
    // Each screen's device top-left corner is its logical one.
    QScreen *screen = QGuiApplication::screenAt(zorLogicalFromDevice(device));
    if (!screen)
        return QColor();
    const qreal ratio = screen->devicePixelRatio();
    const QPoint local = device - screen->geometry().topLeft();
    // Qt grabs whole logical points, their corner on the device pixel
    // nearest: the two points round the pixel hold it at any ratio, the two
    // last ones at the screen's far edges.
    const QSize size = screen->geometry().size();
    const QPoint points(std::max(0, std::min(int(std::floor(local.x() / ratio)), size.width() - 2)),
                        std::max(0, std::min(int(std::floor(local.y() / ratio)), size.height() - 2)));
    const QImage image = screen->grabWindow(0, points.x(), points.y(), 2, 2).toImage();
    const QPoint inImage = local - QPoint(qRound(points.x() * ratio), qRound(points.y() * ratio));
    if (!image.rect().contains(inImage))
        return QColor();
    scope.setSuccess(true);
    if (!ScreenCaptureProtection::instance()->isAvailable())
        return QColor();
    return image.pixelColor(inImage);
}

namespace {

const char kNotRecordProperty[] = "ZorWindowNotRecord";

} // namespace

void SetWindowNotRecord(QWidget *widget, bool notRecord)
{
    if (!widget || !widget->window())
        return;
    widget->window()->setProperty(kNotRecordProperty, notRecord);
    ZorWindowsX11::setNotRecord(widget->window()->winId(), notRecord);
}

bool IsWindowNotRecord(const QWidget *widget)
{
    return widget && widget->window() && widget->window()->property(kNotRecordProperty).toBool();
}

bool GetWindowIsNotRecord(quint64 handle)
{
    if (handle == 0)
        return false;
    return ZorWindowsX11::isNotRecord(handle);
}

void WindowUtilsInit()
{
    zorFollowScreenPixels();
}

bool HasHDRMonitor()
{
    // X11 has no HDR output path.
    return false;
}

QSet<qint64> GetWindowedProcessIds()
{
    return ZorWindowsX11::windowedPids();
}
