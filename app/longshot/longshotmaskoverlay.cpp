#include "longshotmaskoverlay.h"

#include "zorsettings.h"

#include "zorcompositor.h"
#include "zorscreenmanager.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

QRect desktopRect()
{
    if (ZorScreenManager::isInited())
        return ZorScreenManager::instance()->wholeRect();
    QRect whole;
    for (QScreen *screen : QGuiApplication::screens())
        whole = whole.united(screen->geometry());
    return whole;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

LongShotMaskOverlay::LongShotMaskOverlay(const QRect &rect, int width)
    : QWidget(nullptr)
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
    setGeometry(desktopRect());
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

QRegion LongShotMaskOverlay::shapeRegion() const
{
    const QRect w(0, 0, width(), height());
    const QRect c = captureRect.translated(-geometry().topLeft());
    if (!w.intersects(c)) {
        qWarning().noquote() << "[LongShotMaskOverlay::updateMask] Capture rect not in widget, window rect:"
                             << rectText(w) << "capture rect:" << rectText(c);
        return QRegion(w);
    }
    if (dims)
        return QRegion(w).subtracted(QRegion(c));
    const int b = std::max(0, borderWidth);
    return QRegion(c.adjusted(-b, -b, b, b)).subtracted(QRegion(c)).intersected(QRegion(w));
}

void LongShotMaskOverlay::updateMask()
{
    if (geometry().isEmpty()) {
        qWarning() << "[LongShotMaskOverlay::updateMask] Geometry is empty, skipping mask update";
        return;
    }
    const QRegion region = shapeRegion();
    // An empty region would unshape the window; a 3-px ring is never empty
    // unless the border is 0, when nothing of the overlay may show.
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
    const QRect c = captureRect.translated(-geometry().topLeft());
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
