#include "zorscreenmanager.h"

#include "zorcursor_x11_p.h"
#include "zorcursorpixmap.h"
#include "zorscreenchanges.h"
#include "zorscreen_x11_p.h"
#include "zorscreenfixed_p.h"
#include "zorscreenpick.h"
#include "zorscreenqt_p.h"
#include "zorscreenstreamer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QThread>
#include <QMutex>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdlib>

namespace {

ZorScreenManager *g_manager = nullptr;
QMetaObject::Connection g_appConnection;

QMutex &screenMutex()
{
    static QMutex mutex;
    return mutex;
}

std::atomic<bool> g_refreshActive{false};

int g_defaultFirst = 0;
int g_defaultSecond = 2;

// ZORBEL_SCREEN_BACKEND=qt skips the native enumeration (for tests).
bool nativeEnumerationWanted()
{
    return qEnvironmentVariable("ZORBEL_SCREEN_BACKEND") != QLatin1String("qt");
}

} // namespace

class ZorScreenManagerPrivate
{
public:
    QList<ZorScreen> screens;
    ZorScreen primary;
    QRect whole;
    QRect covering;
    QRectF exact;
    ZorScreenManager::ScreenshotConfig config;
};

ZorScreenManager::ZorScreenManager(ScreenshotConfig config) : d(std::make_unique<ZorScreenManagerPrivate>())
{
    d->config = config;
}

ZorScreenManager::~ZorScreenManager() = default;

ZorScreenManager *ZorScreenManager::create(ScreenshotConfig config)
{
    g_manager = new ZorScreenManager(config);
    g_manager->refresh();
    // The manager goes with the application object if nobody released it.
    if (QCoreApplication *app = QCoreApplication::instance())
        g_appConnection = QObject::connect(app, &QObject::destroyed, app, [] { ZorScreenManager::release(); });
    // The list follows the displays from now on.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread())
        ZorScreenChanges::instance();
    return g_manager;
}

void ZorScreenManager::init(ScreenshotConfig config)
{
    if (g_manager) {
        qCritical() << "ZorScreenManager::init() called more than once!";
        return;
    }
    create(config);
}

ZorScreenManager *ZorScreenManager::instance()
{
    if (g_manager)
        return g_manager;
    create(ScreenshotConfig(&g_defaultFirst, &g_defaultSecond));
    qCritical() << "ZorScreenManager instance call before init!!!!!!!!!!!";
    return g_manager;
}

bool ZorScreenManager::isInited()
{
    return g_manager != nullptr;
}

void ZorScreenManager::release()
{
    ZorScreenManager *manager = g_manager;
    g_manager = nullptr;
    QObject::disconnect(g_appConnection);
    if (!manager)
        return;
    {
        // A grab running on another thread finishes first.
        QMutexLocker lock(&screenMutex());
        manager->clear();
    }
    delete manager;
}

void ZorScreenManager::refresh()
{
    qDebug() << "[ZorScreenManager::refresh] Screen refresh requested";
    if (g_refreshActive.exchange(true)) {
        qInfo() << "[ZorScreenManager::refresh] Screen refresh skipped because another refresh is active";
        return;
    }
    qDebug() << "[ZorScreenManager::refresh] Waiting for screen mutex";
    {
        QMutexLocker lock(&screenMutex());
        qDebug() << "[ZorScreenManager::refresh] Screen mutex acquired";
        clear();
        QList<std::shared_ptr<ZorScreenBackend>> backends = ZorScreenFixed::enumScreens();
        if (backends.isEmpty() && nativeEnumerationWanted())
            backends = ZorScreenX11::enumScreens();
        if (backends.isEmpty()) {
            qInfo() << "ZorScreenX11::enumScreens failed, use ZorScreenQt::enumScreens";
            qInfo() << "[ZorScreenManager::refresh] Qt screen enumeration started";
            backends = ZorScreenQt::enumScreens();
            qInfo().noquote() << "[ZorScreenManager::refresh] Qt screen enumeration finished screenCount="
                              << backends.size();
        }
        for (const auto &backend : backends) {
            ZorScreen screen(backend);
            d->screens << screen;
            if (screen.isPrimary())
                d->primary = screen;
            d->whole = d->whole.united(screen.geometry());
            d->covering = d->covering.united(screen.coveringGeometry());
            d->exact = d->exact.united(screen.exactGeometry());
        }
        // Every capture refreshes the list: the log keeps it when it changed.
        QString list;
        QDebug(&list).noquote() << "ScreenList" << *this;
        static QString lastLogged;
        if (list != lastLogged) {
            lastLogged = list;
            qInfo().noquote() << list;
        }
        qDebug().noquote() << "[ZorScreenManager::refresh] Screen refresh finished screenCount=" << d->screens.size()
                            << "wholeRect=" << zorRectText(d->whole);
    }
    g_refreshActive = false;
}

void ZorScreenManager::clear()
{
    d->screens.clear();
    d->primary = ZorScreen();
    d->whole = QRect();
    d->covering = QRect();
    d->exact = QRectF();
}

QList<ZorScreen> ZorScreenManager::screenList() const
{
    return d->screens;
}

int ZorScreenManager::size() const
{
    return d->screens.size();
}

QRect ZorScreenManager::wholeRect() const
{
    return d->whole;
}

QRectF ZorScreenManager::exactRect() const
{
    return d->exact;
}

QRect ZorScreenManager::coveringRect() const
{
    return d->whole.isNull() ? QRect() : QRect(d->whole.topLeft(), d->covering.bottomRight());
}

ZorScreen ZorScreenManager::primaryScreen() const
{
    return d->primary;
}

ZorScreen ZorScreenManager::screenAt(const QPoint &point, bool findNearest, bool nullIfNotFound) const
{
    for (const ZorScreen &screen : d->screens) {
        if (screen.geometry().contains(point))
            return screen;
    }
    if (!findNearest)
        return nullIfNotFound ? ZorScreen() : d->primary;
    ZorScreen best;
    int bestDistance = 0;
    for (const ZorScreen &screen : d->screens) {
        const QRect g = screen.geometry();
        const int x = qBound(g.left(), point.x(), g.right());
        const int y = qBound(g.top(), point.y(), g.bottom());
        const int distance = std::abs(x - point.x()) + std::abs(y - point.y());
        if (best.isNull() || distance < bestDistance) {
            best = screen;
            bestDistance = distance;
        }
    }
    return best;
}

ZorScreen ZorScreenManager::screenHoldingMost(const QRect &rect) const
{
    QList<QRect> areas;
    for (const ZorScreen &screen : d->screens)
        areas << screen.geometry();
    const int index = ZorAreaHoldingMost(areas, rect);
    return index >= 0 ? d->screens.at(index) : ZorScreen();
}

ZorScreen ZorScreenManager::widgetScreen(const QWidget *widget) const
{
    if (!widget)
        return d->primary;
    return screenAt(widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2)), true, false);
}

QPixmap ZorScreenManager::grabScreen(const QRect &rect, bool withCursor)
{
    QImage image = grabScreenImage(rect, withCursor, nullptr);
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(std::move(image)); // keeps the device pixel ratio
}

QImage ZorScreenManager::grabScreenImage(const QRect &rect, bool withCursor)
{
    return grabScreenImage(rect, withCursor, nullptr);
}

QImage ZorScreenManager::grabScreenDeviceImage(const QRect &deviceRect, bool withCursor)
{
    return grabScreenDeviceImage(deviceRect, withCursor, nullptr);
}

std::unique_ptr<ZorScreenGrabChannel> ZorScreenManager::openGrabChannel() const
{
    QMutexLocker lock(&screenMutex());
    return d->screens.isEmpty() ? nullptr : d->screens.first().openChannel();
}

QImage ZorScreenManager::grabScreenImage(const QRect &rect, bool withCursor, ZorScreenGrabChannel *channel)
{
    return grabImage(rect, false, withCursor, channel);
}

QImage ZorScreenManager::grabScreenDeviceImage(const QRect &deviceRect, bool withCursor, ZorScreenGrabChannel *channel)
{
    return grabImage(deviceRect, true, withCursor, channel);
}

QImage ZorScreenManager::grabImage(const QRect &rect, bool devicePixels, bool withCursor, ZorScreenGrabChannel *channel)
{
    // Never waits: a refresh or another grab holding the list means no image.
    std::unique_lock<QMutex> lock(screenMutex(), std::try_to_lock);
    if (!lock.owns_lock())
        return QImage();

    const auto area = [devicePixels](const ZorScreen &s) { return devicePixels ? s.deviceGeometry() : s.geometry(); };
    // A part of one screen, relative to its area's top-left corner.
    const auto grab = [devicePixels, channel](const ZorScreen &s, const QRect &part) {
        return devicePixels ? s.grabDeviceImage(part, channel)
                            : s.grabWindowImage(part.x(), part.y(), part.width(), part.height(), channel);
    };
    QRect whole;
    for (const ZorScreen &screen : d->screens)
        whole = whole.united(area(screen));
    const QRect r = rect.isValid() ? rect : whole;
    if (d->screens.isEmpty() || !r.intersects(whole))
        return QImage();

    QImage result;
    auto single = std::find_if(d->screens.cbegin(), d->screens.cend(),
                               [&](const ZorScreen &s) { return area(s).contains(r); });
    if (single != d->screens.cend()) {
        result = grab(*single, r.translated(-area(*single).topLeft()));
        if (result.isNull())
            return QImage();
    } else {
        result = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
        result.setDevicePixelRatio(1.0);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        for (const ZorScreen &screen : d->screens) {
            const QRect part = area(screen).intersected(r);
            if (part.isEmpty())
                continue;
            QImage piece = grab(screen, part.translated(-area(screen).topLeft()));
            if (piece.isNull())
                return QImage();
            if (devicePixels)
                piece.setDevicePixelRatio(1.0); // pixel for pixel
            painter.drawImage(part.topLeft() - r.topLeft(), piece);
        }
    }

    if (withCursor) {
        const ZorCursorShot shot = ZorXFixesCursor::readOn(channel);
        const QImage &cursor = shot.image;
        const QPoint topLeft = shot.topLeft;
        if (!cursor.isNull() && r.intersects(QRect(topLeft, cursor.size()))) {
            if (result.format() != QImage::Format_ARGB32_Premultiplied && result.format() != QImage::Format_RGB32)
                result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // The pointer's picture and place are device pixels.
            const qreal ratio = result.devicePixelRatio();
            if (devicePixels)
                result.setDevicePixelRatio(1.0);
            {
                QPainter painter(&result);
                painter.drawImage(topLeft - r.topLeft(), cursor);
            }
            result.setDevicePixelRatio(ratio);
        }
    }
    return result;
}

ZorScreenStreamer *ZorScreenManager::createScreenStreamer(const QRect &deviceRect, bool withCursor)
{
    const int mode = d->config.first ? *d->config.first : 2;
    return new ZorScreenStreamer(mode, deviceRect, withCursor);
}

ZorScreenManager::ScreenshotConfig ZorScreenManager::screenshotConfig() const
{
    return d->config;
}

QString ZorScreenManager::toString() const
{
    QString text = QStringLiteral("Screen Count: %1").arg(d->screens.size());
    for (const ZorScreen &screen : d->screens)
        text += QLatin1Char('\n') + screen.toString();
    text += QStringLiteral("\nAll Rect: ") + zorRectText(d->whole);
    return text;
}

QDebug operator<<(QDebug debug, const ZorScreenManager &manager)
{
    debug.nospace() << "ZorScreenManager";
    for (const ZorScreen &screen : manager.screenList())
        debug << "\n" << screen;
    debug.space();
    return debug;
}
