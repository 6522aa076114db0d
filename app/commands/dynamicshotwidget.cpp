#include "dynamicshotwidget.h"

#include "zorsettings.h"

#include "actionsbar.h"
#include "zordevicepointer.h"
#include "zorinputshape.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorwindowlevel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kColumnLeft = 16;
constexpr int kColumnMiddle = 32;
constexpr int kColumnRight = 48;
constexpr int kRowTop = 1;
constexpr int kRowMiddle = 2;
constexpr int kRowBottom = 3;
constexpr int kMinCaptureSize = 16;


QRect desktopRect()
{
    if (ZorScreenManager::isInited())
        return ZorScreenManager::instance()->wholeRect();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

} // namespace

DynamicShotWidget::DynamicShotWidget(const QRect &rect, bool) : QMainWindow(nullptr)
{
    setShotRect(rect);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    SetWindowTopmost(this, true, ZorWindowType::Default);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    borderWidth = int(getPixelRatio(QPoint((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2)) * 4);
}

void DynamicShotWidget::setShotRect(const QRect &rect)
{
    placeShotRect(rect, QRect());
}

QRect DynamicShotWidget::frameRectFor(const QRect &device)
{
    // Qt places a window by the screen holding its logical centre and maps
    // the whole window by that screen's ratio: the rectangle is mapped by
    // the screen its centre then lies on, so that the window stands round
    // the device pixels on monitors of other ratios too. The device
    // centre's screen first; one pixel from the seam rounding may move the
    // centre over it.
    const QRect aligned = zorExactLogicalFromDevice(device).toAlignedRect();
    QList<QScreen *> screens = QGuiApplication::screens();
    if (QScreen *centre = QGuiApplication::screenAt(zorLogicalFromDevice(device.center())))
        screens.prepend(centre);
    for (const QScreen *screen : qAsConst(screens)) {
        const QRect on = zorDeviceFromLogical(screen->geometry());
        const QRect rect = zorExactLogicalFromDeviceOn(device, on.center()).toAlignedRect();
        if (screen->geometry().adjusted(1, 1, -1, -1).contains(rect.center()))
            return rect;
    }
    return aligned;
}

QRect DynamicShotWidget::barFollowShotRect() const
{
    const QRect device = getShotDeviceRect();
    QRect most;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect part = device.intersected(zorDeviceFromLogical(screen->geometry()));
        if (qint64(part.width()) * part.height() > qint64(most.width()) * most.height())
            most = part;
    }
    if (most.isEmpty() || most == device)
        return shotRect;
    return zorExactLogicalFromDeviceOn(most, most.topLeft()).toAlignedRect();
}

void DynamicShotWidget::setShotDeviceRect(const QRect &device)
{
    placeShotRect(frameRectFor(device), device);
}

QRect DynamicShotWidget::getShotDeviceRect() const
{
    return shotDeviceRect.isNull() ? zorDeviceFromLogical(shotRect) : shotDeviceRect;
}

void DynamicShotWidget::placeShotRect(const QRect &rect, const QRect &device)
{
    const bool changed = shotRect.isValid() && (rect != shotRect || device != shotDeviceRect);
    shotRect = rect;
    shotDeviceRect = device;
    if (changed)
        onShotRectChanged();
    const int b = borderWidth;
    margins = QMargins(b, b, b, b);
    innerRect = QRect(QPoint(b, b), QPoint(b + rect.right() - rect.left(), b + rect.bottom() - rect.top()));
    const int width = rect.right() - rect.left() + 1;
    const int height = rect.bottom() - rect.top() + 1;
    QPainterPath outer;
    outer.addRect(0, 0, width + 2 * b, height + 2 * b);
    QPainterPath inner;
    inner.addRect(b, b, width, height);
    framePath = outer.subtracted(inner);
    setGeometry(rect.marginsAdded(margins));
    if (mainWidget)
        mainWidget->setGeometry(innerRect);
    updateShape();
}

QRegion DynamicShotWidget::ringRegion() const
{
    return QRegion(QRect(QPoint(0, 0), geometry().size())).subtracted(QRegion(innerRect));
}

QRegion DynamicShotWidget::shapeRegion() const
{
    if (transStatus == TransAlmostClear || (mainWidget && !drawnRegionKnown))
        return QRegion();
    return ringRegion() + (drawnRegion & QRegion(innerRect));
}

QRegion DynamicShotWidget::inputRegion() const
{
    switch (transStatus) {
    case TransAlmostClear:
        return QRegion(QRect(QPoint(0, 0), geometry().size()));
    case TransIgnoreMouse:
        return QRegion();
    case TransParent:
        break;
    }
    return ringRegion();
}

void DynamicShotWidget::setDrawnRegion(const QRegion &region)
{
    if (drawnRegionKnown && region == drawnRegion)
        return;
    drawnRegion = region;
    drawnRegionKnown = true;
    updateShape();
}

// Without a compositor the translucent inside would show black on the
// screen and in every grab of it: the window is cut to its ring and what
// the inside draws, and takes the mouse only where its state says, so
// clicks on the rest reach the windows below.
void DynamicShotWidget::updateShape()
{
    const QRegion region = shapeRegion();
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
    // A native window made later gets its input shape when shown.
    if (windowHandle())
        SetWindowInputShape(this, inputRegion());
}

void DynamicShotWidget::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt gives a window its shape in device pixels by its screen's ratio: a
    // frame moved onto a monitor of another ratio is shaped again there,
    // once Qt has moved it to that screen.
    if (QWindow *window = windowHandle(); window && !screenFollowed) {
        screenFollowed = true;
        connect(window, &QWindow::screenChanged, this, [this] {
            // The same region again would be taken for no change.
            clearMask();
            updateShape();
            update();
        });
    }
    updateShape();
}

void DynamicShotWidget::setTransStatus(TransStatus status)
{
    transStatus = status;
    updateShape();
    update();
}

void DynamicShotWidget::setMainWidget(QWidget *widget)
{
    mainWidget = widget;
    if (mainWidget)
        mainWidget->setGeometry(innerRect);
    updateShape();
}

void DynamicShotWidget::changeBoardColor(const QColor &color)
{
    boardColor = color;
    update();
}

int DynamicShotWidget::calcBroadFlag(const QPoint &pos) const
{
    const int column = pos.x() < innerRect.left() ? kColumnLeft
                       : pos.x() > innerRect.right() ? kColumnRight
                                                     : kColumnMiddle;
    const int row = pos.y() < innerRect.top() ? kRowTop : pos.y() > innerRect.bottom() ? kRowBottom : kRowMiddle;
    if (column == kColumnMiddle && row == kRowMiddle)
        return kHitInside;
    return column + row;
}

void DynamicShotWidget::setCursorType(int code)
{
    switch (code) {
    case kColumnLeft + kRowTop:
    case kColumnRight + kRowBottom:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case kColumnLeft + kRowMiddle:
    case kColumnRight + kRowMiddle:
        setCursor(Qt::SizeHorCursor);
        break;
    case kColumnLeft + kRowBottom:
    case kColumnRight + kRowTop:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case kColumnMiddle + kRowTop:
    case kColumnMiddle + kRowBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void DynamicShotWidget::adjustNegRect(QRect &rect)
{
    int column = hitCode & ~15;
    int row = hitCode & 15;
    if (rect.right() - rect.left() + 1 < 0) {
        const int left = rect.left();
        const int right = rect.right();
        if (column == kColumnRight) {
            column = kColumnLeft;
            rect.setLeft(right + 1);
            rect.setRight(left - 1);
        } else if (column == kColumnLeft) {
            column = kColumnRight;
            rect.setLeft(right);
            rect.setRight(left - 2);
        }
    }
    if (rect.bottom() - rect.top() + 1 < 0) {
        const int top = rect.top();
        const int bottom = rect.bottom();
        if (row == kRowBottom) {
            row = kRowTop;
            rect.setTop(bottom + 1);
            rect.setBottom(top - 1);
        } else if (row == kRowTop) {
            row = kRowBottom;
            rect.setTop(bottom);
            rect.setBottom(top - 2);
        }
    }
    hitCode = column + row;
}

void DynamicShotWidget::move(const QPoint &pos)
{
    const QRect desktop = desktopRect();
    const int b = borderWidth;
    int x = qMax(pos.x(), desktop.left() - b);
    int y = qMax(pos.y(), desktop.top() - b);
    if (pos.x() + width() > desktop.right() + b)
        x = desktop.right() + b - width();
    if (pos.y() + height() > desktop.bottom() + b)
        y = desktop.bottom() + b - height();
    const QPoint oldTopLeft = shotRect.topLeft();
    const bool wasValid = shotRect.isValid();
    QWidget::move(x, y);
    shotRect.moveTopLeft(QPoint(x + b, y + b));
    const QPoint offset = shotRect.topLeft() - oldTopLeft;
    if (offset.isNull())
        return;
    shotDeviceRect = QRect(); // the frame's own pixels from now on
    if (wasValid)
        onShotRectChanged();
    if (actionsBar)
        actionsBar->setPosGlobal(actionsBar->getPosGlobal() + offset);
}

QString DynamicShotWidget::getPathVar(const QString &name, bool *found) const
{
    QString value;
    bool known = true;
    if (name == QLatin1String("width"))
        value = QString::number(shotRect.right() - shotRect.left() + 1);
    else if (name == QLatin1String("height"))
        value = QString::number(shotRect.bottom() - shotRect.top() + 1);
    else if (pathVars.contains(name))
        value = pathVars.value(name);
    else
        known = false;
    if (found)
        *found = known;
    return value;
}

void DynamicShotWidget::mousePressEvent(QMouseEvent *event)
{
    pressed = true;
    lastDevicePos = zorDevicePointerOf(event);
}

void DynamicShotWidget::moveShotDeviceRect(const QRect &device)
{
    const QPoint offset = device.topLeft() - getShotDeviceRect().topLeft();
    placeShotRect(frameRectFor(device), device);
    // A bar placed by the user goes along by the same device pixels (logical
    // points of two monitors of other ratios do not add up); one placed by
    // the frame follows it when the frame says it changed.
    if (actionsBar && actionsBar->posMode() == ActionsBar::PosModeManual && !offset.isNull()) {
        const QPoint bar = zorDevicePointerFromGlobal(QPointF(actionsBar->getPosGlobal()));
        actionsBar->setPosGlobal(zorGlobalOfDevicePointer(bar + offset).toPoint());
    }
}

void DynamicShotWidget::mouseReleaseEvent(QMouseEvent *)
{
    pressed = false;
    if (moving) {
        moving = false;
        update();
    }
}

void DynamicShotWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (geometryLocked) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (!pressed) {
        hitCode = (event->modifiers() & Qt::ControlModifier) ? kHitMove : calcBroadFlag(event->pos());
        setCursorType(hitCode);
        return;
    }
    if (hitCode == kHitInside)
        return;
    // By the pointer's device pixels: the frame follows it across monitors
    // of other ratios, onto odd device pixels too, and grabs what it then
    // stands round.
    const QPoint devicePos = zorDevicePointerOf(event);
    const QPoint d = devicePos - lastDevicePos;
    const QRect shotDevice = getShotDeviceRect();
    if (hitCode == kHitMove) {
        if (!moving) {
            moving = true;
            update();
        }
        QRect moved = shotDevice.translated(d);
        const QRect desk = zorDeskDeviceRect();
        moved.moveLeft(std::max(desk.left(), std::min(moved.left(), desk.right() + 1 - moved.width())));
        moved.moveTop(std::max(desk.top(), std::min(moved.top(), desk.bottom() + 1 - moved.height())));
        if (moved != shotDevice)
            moveShotDeviceRect(moved);
        lastDevicePos = devicePos;
        return;
    }
    const int b = borderWidth;
    QRect rect = shotDevice.marginsAdded(QMargins(b, b, b, b));
    const int column = hitCode & ~15;
    const int row = hitCode & 15;
    if (column == kColumnLeft)
        rect.setLeft(rect.left() + d.x());
    else if (column == kColumnRight)
        rect.setRight(rect.right() + d.x());
    if (row == kRowTop)
        rect.setTop(rect.top() + d.y());
    else if (row == kRowBottom)
        rect.setBottom(rect.bottom() + d.y());
    const int minimum = 2 * borderWidth + kMinCaptureSize;
    if (qAbs(rect.right() - rect.left() + 1) < minimum || qAbs(rect.bottom() - rect.top() + 1) < minimum)
        return; // the edge catches up once the size allows it
    adjustNegRect(rect);
    const QRect resized = rect.marginsRemoved(QMargins(b, b, b, b));
    placeShotRect(frameRectFor(resized), resized);
    lastDevicePos = devicePos;
}

void DynamicShotWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (transStatus == TransAlmostClear)
        painter.fillRect(innerRect, QColor(255, 255, 255, 1));
    const QColor color = boardColor.isValid() ? boardColor : gSet.appearanceThemeColor;
    if (moving) {
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
        return;
    }
    painter.fillPath(framePath, color);
}
