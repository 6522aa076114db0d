#include "pointerprops.h"

#include "captureprops.h"
#include "scenegraphic.h"
#include "zorcursor.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCursorBox = 23;
constexpr double kRippleBox = 64;
constexpr double kRippleMs = 600;

} // namespace

DemoCursor::DemoCursor(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize DemoCursor::sizeHint() const
{
    return sceneSquare(this, kCursorBox);
}

void DemoCursor::setType(Type type)
{
    if (type == cursorType)
        return;
    cursorType = type;
    pixmap = QPixmap();
    update();
}

QPointF DemoCursor::hotSpot(Type type)
{
    return type == Pointer ? QPointF(4.0, 2.8) : QPointF(kCursorBox / 2, kCursorBox / 2);
}

void DemoCursor::setOpacity(double opacity)
{
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    if (clamped == opacityValue)
        return;
    opacityValue = clamped;
    update();
}

QPixmap DemoCursor::buildPixmap() const
{
    if (cursorType == Capture) {
        // A copy at once: the cursor cache drops its entry when the same kind
        // is asked for at another scale.
        return ZorCursor::getZorCursor(ZorCursor::Cross, PixelRatio()).pixmap();
    }
    const QSize hint = sizeHint();
    const double deviceRatio = devicePixelRatioF();
    QPixmap arrow(sceneRound(hint.width() * deviceRatio), sceneRound(hint.height() * deviceRatio));
    arrow.setDevicePixelRatio(deviceRatio);
    arrow.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/ZorbelTutorial/Animation/demo_pointer.svg"));
    if (renderer.isValid()) {
        QPainter painter(&arrow);
        renderer.render(&painter, QRectF(0, 0, hint.width(), hint.height()));
    }
    return arrow;
}

void DemoCursor::paintEvent(QPaintEvent *)
{
    if (opacityValue == 0)
        return;
    if (pixmap.isNull())
        pixmap = buildPixmap();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacityValue * sceneEnabledFactor(this));
    painter.drawPixmap(QRectF(rect()), pixmap, QRectF(pixmap.rect()));
}

void DemoCursor::onPixelRatioChanged()
{
    pixmap = QPixmap();
    updateGeometry();
    update();
}

ClickRipple::ClickRipple(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ClickRipple::sizeHint() const
{
    return sceneSquare(this, kRippleBox);
}

void ClickRipple::setTone(Tone newTone)
{
    tone = newTone;
    update();
}

void ClickRipple::setElapsed(double t)
{
    double diameter = 12;
    double opacity = 0;
    if (t >= 0 && t < kRippleMs) {
        const double rest = 1 - t / kRippleMs;
        diameter = 12 + 44 * (1 - rest * rest * rest);
        opacity = t <= 160 ? 0.9 : 0.9 * (1 - (t - 160) / 440);
    }
    diameter = std::clamp(diameter, 0.0, kRippleBox);
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (diameter == diameterValue && opacity == opacityValue)
        return;
    diameterValue = diameter;
    opacityValue = opacity;
    update();
}

void ClickRipple::setFrame(double diameter, double opacity)
{
    diameter = std::clamp(diameter, 0.0, kRippleBox);
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (diameter == diameterValue && opacity == opacityValue)
        return;
    diameterValue = diameter;
    opacityValue = opacity;
    update();
}

void ClickRipple::paintEvent(QPaintEvent *)
{
    if (opacityValue == 0 || diameterValue <= 3)
        return;
    const double r = PixelRatio();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacityValue * sceneEnabledFactor(this));
    painter.setBrush(Qt::NoBrush);
    const QColor colour = tone == Danger ? ColorTheme().danger : CaptureSelectionOverlay::recognitionColor();
    painter.setPen(QPen(colour, 3 * r, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double radius = (diameterValue - 3) * r / 2;
    painter.drawEllipse(QPointF(width() / 2.0, height() / 2.0), radius, radius);
}
