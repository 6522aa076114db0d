#include "longshotmaskoverlay.h"

#include "zorsettings.h"

#include "zorcompositor.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

LongShotMaskOverlay::LongShotMaskOverlay(const QRect &rect, int width, QScreen *onScreen)
    : QWidget(nullptr)
    , screen(onScreen ? onScreen : QGuiApplication::primaryScreen())
    , captureRect(rect)
    , borderWidth(width)
    , maskColor(gSet.appearanceMaskColor)
    , borderColor(gSet.appearanceThemeColor)
    , dims(ZorHasCompositor())
{
    if (gSet.appearanceSelectionBorderColorMode == QLatin1String("color"))
        borderColor = gSet.appearanceSelectionBorderColor;
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                   | Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint);
    setWindowTitle(QStringLiteral("Zorbel long screenshot mask"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    SetWindowTopmost(this, true, ZorWindowType::Default);
    SetWindowIgnoreMouse(this, true);
    if (screen) {
        // The window takes the monitor's own ratio: it lies on that monitor alone.
        winId();
        if (windowHandle())
            windowHandle()->setScreen(screen);
        setGeometry(screen->geometry());
    }
    updateMask();
}

void LongShotMaskOverlay::updateCaptureRect(const QRect &rect)
{
    if (rect == captureRect)
        return;
    captureRect = rect;
    updateMask();
    update();
}

void LongShotMaskOverlay::setBorderWidth(int width)
{
    if (width == borderWidth)
        return;
    borderWidth = width;
    updateMask();
    update();
}

QRect LongShotMaskOverlay::localCaptureRect() const
{
    if (!screen)
        return captureRect.translated(-geometry().topLeft());
    // A monitor's device top-left corner is its logical one; distances from
    // it are divided by its ratio.
    const QRect monitor = screen->geometry();
    const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    const QRectF exact((captureRect.x() - monitor.x()) / ratio, (captureRect.y() - monitor.y()) / ratio,
                       captureRect.width() / ratio, captureRect.height() / ratio);
    return exact.toAlignedRect().translated(monitor.topLeft() - geometry().topLeft());
}

QRegion LongShotMaskOverlay::shapeRegion() const
{
    const QRect w(0, 0, width(), height());
    const QRect c = localCaptureRect();
    const int b = std::max(0, borderWidth);
    if (!w.intersects(c.adjusted(-b, -b, b, b)))
        return dims ? QRegion(w) : QRegion();
    if (dims)
        return QRegion(w).subtracted(QRegion(c));
    return QRegion(c.adjusted(-b, -b, b, b)).subtracted(QRegion(c)).intersected(QRegion(w));
}

void LongShotMaskOverlay::updateMask()
{
    if (geometry().isEmpty()) {
        qWarning() << "[LongShotMaskOverlay::updateMask] Geometry is empty, skipping mask update";
        return;
    }
    const QRegion region = shapeRegion();
    // An empty region would unshape the window; nothing of the overlay may
    // show then (no border, or the rectangle on another monitor).
    if (region.isEmpty())
        setMask(QRegion(-1, -1, 1, 1));
    else
        setMask(region);
}

void LongShotMaskOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect w(0, 0, width(), height());
    const QRect c = localCaptureRect();
    painter.fillRect(w, dims ? maskColor : QColor(Qt::transparent));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(c, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (borderWidth > 0) {
        const double b = borderWidth;
        painter.setPen(QPen(borderColor, b, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(c.x() - b / 2, c.y() - b / 2, c.width() + b, c.height() + b));
    }
}
