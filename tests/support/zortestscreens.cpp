#include "zortestscreens.h"

#include "zorscreenmanager.h"
#include "zorscreentesting.h"

#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QThread>

namespace {

int g_streamerMode = 2;
int g_spare = 0;

QMutex g_grabThreadsMutex;
QList<QThread *> g_grabThreads;
QList<QRect> g_grabRects;

QList<QRect> &installed()
{
    static QList<QRect> geometries;
    return geometries;
}

// Per screen a base colour, a gradient over the screen and a 10-pixel
// checker, so neighbouring pixels and both screens differ.
QRgb patternPixel(int screenIndex, const QRect &screen, const QPoint &desktopPoint)
{
    static const int blues[] = {0x40, 0xc0, 0x80, 0x20};
    const int lx = desktopPoint.x() - screen.left();
    const int ly = desktopPoint.y() - screen.top();
    const int r = lx * 255 / qMax(1, screen.width() - 1);
    const int g = ly * 255 / qMax(1, screen.height() - 1);
    int b = blues[screenIndex % 4];
    if (((lx / 10) + (ly / 10)) % 2)
        b += 0x20;
    return qRgb(r, g, b);
}

QImage screenPicture(int index, const QRect &geometry)
{
    QImage image(geometry.size(), QImage::Format_RGB32);
    for (int y = 0; y < geometry.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < geometry.width(); ++x)
            line[x] = patternPixel(index, geometry, geometry.topLeft() + QPoint(x, y));
    }
    return image;
}

void apply(const QList<ZorFixedScreen> &screens)
{
    installed().clear();
    for (const ZorFixedScreen &screen : screens)
        installed() << screen.geometry;
    zorSetFixedScreens(screens);
    if (ZorScreenManager::isInited())
        ZorScreenManager::instance()->refresh();
    else
        ZorScreenManager::init(ZorScreenManager::ScreenshotConfig(&g_streamerMode, &g_spare));
}

} // namespace

namespace ZorTestScreens {

QRect leftScreen() { return QRect(-200, 0, 200, 100); }
QRect rightScreen() { return QRect(0, 0, 300, 200); }

void install(const QList<QRect> &geometries)
{
    QList<ZorFixedScreen> screens;
    for (int i = 0; i < geometries.size(); ++i) {
        ZorFixedScreen screen;
        screen.name = QStringLiteral("TEST-%1").arg(i + 1);
        screen.geometry = geometries.at(i);
        screen.picture = screenPicture(i, geometries.at(i));
        screen.isPrimary = i == 0;
        screens << screen;
    }
    apply(screens);
}

void installStandard() { install({leftScreen(), rightScreen()}); }

void uninstall()
{
    installed().clear();
    zorSetFixedScreens({});
}

QRgb pixelAt(const QPoint &desktopPoint)
{
    for (int i = 0; i < installed().size(); ++i) {
        if (installed().at(i).contains(desktopPoint))
            return patternPixel(i, installed().at(i), desktopPoint);
    }
    return qRgb(0, 0, 0);
}

QImage expectedImage(const QRect &desktopRect)
{
    QImage image(desktopRect.size(), QImage::Format_RGB32);
    for (int y = 0; y < desktopRect.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < desktopRect.width(); ++x)
            line[x] = pixelAt(desktopRect.topLeft() + QPoint(x, y));
    }
    return image;
}

QImage expectedSceneImage(const QRect &sceneRect)
{
    QRect whole;
    for (const QRect &g : installed())
        whole = whole.united(g);
    return expectedImage(sceneRect.translated(whole.topLeft()));
}

void noteGrabThreads()
{
    {
        QMutexLocker lock(&g_grabThreadsMutex);
        g_grabThreads.clear();
        g_grabRects.clear();
    }
    zorSetFixedScreenGrabObserver([](const QRect &pixels) {
        QMutexLocker lock(&g_grabThreadsMutex);
        g_grabThreads << QThread::currentThread();
        g_grabRects << pixels;
    });
}

QList<QThread *> grabThreads()
{
    zorSetFixedScreenGrabObserver({});
    QMutexLocker lock(&g_grabThreadsMutex);
    return g_grabThreads;
}

QList<QRect> grabRects()
{
    QMutexLocker lock(&g_grabThreadsMutex);
    return g_grabRects;
}

static void installScaledPicture(const QSize &logicalSize, const QImage &devicePicture, qreal ratio)
{
    ZorFixedScreen screen;
    screen.name = QStringLiteral("TEST-1");
    screen.geometry = QRect(QPoint(0, 0), logicalSize);
    screen.picture = devicePicture;
    screen.picture.setDevicePixelRatio(ratio);
    screen.isPrimary = true;
    apply({screen});
}

void installScaled(const QSize &logicalSize, qreal ratio)
{
    installScaledPicture(logicalSize, screenPicture(0, QRect(QPoint(0, 0), logicalSize * ratio)), ratio);
}

bool installDevicePixelsAt(qreal ratio)
{
    if (!qFuzzyCompare(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio))
        return false;
    installScaled(QSize(qRound(800 / ratio), qRound(600 / ratio)), ratio);
    return true;
}

bool installDevicePictureAt(qreal ratio, const QImage &devicePicture)
{
    if (!qFuzzyCompare(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio))
        return false;
    const QSize pixels = devicePicture.size();
    installScaledPicture(QSize(qRound(pixels.width() / ratio), qRound(pixels.height() / ratio)), devicePicture,
                         ratio);
    return true;
}

} // namespace ZorTestScreens
