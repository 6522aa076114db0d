#include "zw2scrollbar.h"

#include "zw2buttoninteraction.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QWheelEvent>

namespace ZorWidget2 {

namespace {

// A rounded triangle pointing up in a 12 x 8 box.
QPainterPath arrowGlyph()
{
    QPainterPath path;
    path.moveTo(1.45, 8);
    path.cubicTo(0.36, 8, 0, 6.64, 0.72, 5.82);
    path.lineTo(5.05, 0.9);
    path.cubicTo(5.56, 0.32, 6.44, 0.32, 6.95, 0.9);
    path.lineTo(11.28, 5.82);
    path.cubicTo(12, 6.64, 11.64, 8, 10.55, 8);
    path.closeSubpath();
    return path;
}

} // namespace

ScrollBar::ScrollBar(QWidget *parent)
    : ScrollBar(Qt::Vertical, parent)
{
}

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget *parent)
    : BaseWidget(parent), m_animation(new QPropertyAnimation(this, "interactionProgress", this)),
      m_orientation(orientation)
{
    setAccessibleName(QCoreApplication::translate("ZorWidget2::ScrollBar", "Scroll bar"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_animation->setDuration(120);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    updateMetrics();
}

void ScrollBar::setValue(int value)
{
    value = qBound(m_minimum, value, m_maximum);
    if (value == m_value)
        return;
    m_value = value;
    update();
    Q_EMIT sigValueChanged(value);
}

void ScrollBar::reclampValue()
{
    setValue(m_value);
}

void ScrollBar::setMinimum(int minimum)
{
    if (minimum == m_minimum && m_maximum >= minimum)
        return;
    m_minimum = minimum;
    m_maximum = qMax(m_maximum, minimum);
    reclampValue();
    update();
    Q_EMIT sigRangeChanged(m_minimum, m_maximum);
}

void ScrollBar::setMaximum(int maximum)
{
    if (maximum >= m_minimum && maximum == m_maximum)
        return;
    m_minimum = qMin(m_minimum, maximum);
    m_maximum = maximum;
    reclampValue();
    update();
    Q_EMIT sigRangeChanged(m_minimum, m_maximum);
}

void ScrollBar::setRange(int minimum, int maximum)
{
    maximum = qMax(minimum, maximum);
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    reclampValue();
    update();
    Q_EMIT sigRangeChanged(m_minimum, m_maximum);
}

void ScrollBar::setPageStep(int step)
{
    step = qMax(0, step);
    if (step == m_pageStep)
        return;
    m_pageStep = step;
    update();
}

void ScrollBar::setSingleStep(int step)
{
    m_singleStep = qMax(1, step);
}

void ScrollBar::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    m_hovered = false;
    m_sliderDown = false;
    updateInteractionState();
    updateMetrics();
    Q_EMIT sigOrientationChanged(orientation);
}

void ScrollBar::setInteractionProgress(double progress)
{
    progress = qBound(0.0, progress, 2.0);
    if (progress == m_interactionProgress || qFuzzyCompare(progress, m_interactionProgress))
        return;
    m_interactionProgress = progress;
    update();
}

QSize ScrollBar::sizeHint() const
{
    const double r = PixelRatio();
    const QSize vertical(qRound(22 * r), qRound(100 * r));
    return m_orientation == Qt::Vertical ? vertical : vertical.transposed();
}

QSize ScrollBar::minimumSizeHint() const
{
    const double r = PixelRatio();
    const QSize vertical(qRound(22 * r), qRound(56 * r));
    return m_orientation == Qt::Vertical ? vertical : vertical.transposed();
}

void ScrollBar::updateMetrics()
{
    const double r = PixelRatio();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const int thickness = qRound(22 * r);
    const int minLength = qRound(56 * r);
    if (m_orientation == Qt::Vertical) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(thickness);
        setMinimumHeight(minLength);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(minLength);
        setFixedHeight(thickness);
    }
    updateGeometry();
    update();
}

void ScrollBar::onPixelRatioChanged()
{
    updateMetrics();
}

double ScrollBar::axisCoordinate(const QPointF &point) const
{
    return m_orientation == Qt::Vertical ? point.y() : point.x();
}

QRectF ScrollBar::makeAxisRect(double along, double across, double alongLength, double acrossLength) const
{
    return m_orientation == Qt::Vertical ? QRectF(across, along, acrossLength, alongLength)
                                         : QRectF(along, across, alongLength, acrossLength);
}

double ScrollBar::axisLength() const
{
    return m_orientation == Qt::Vertical ? height() : width();
}

double ScrollBar::crossLength() const
{
    return m_orientation == Qt::Vertical ? width() : height();
}

QRectF ScrollBar::thumbRect() const
{
    const double r = PixelRatio();
    const double E = 16 * r;
    const double T = qMax(axisLength() - 2 * E, 0.0);
    if (T <= 0)
        return QRectF(0, 0, 0, 0);
    double length = T;
    double start = E;
    if (isScrollable()) {
        const double D = double(m_maximum) - m_minimum;
        length = m_pageStep * T / (D + m_pageStep);
        length = qMax(qMin(length, T), qMin(24 * r, T));
        const double F = qMax(T - length, 0.0);
        start = E + F * (m_value - m_minimum) / D;
    }
    const double thickness = r * (8 + 2 * qBound(0.0, m_interactionProgress, 1.0));
    return makeAxisRect(start, (crossLength() - thickness) / 2, length, thickness);
}

int ScrollBar::valueFromThumbStart(double start) const
{
    const double r = PixelRatio();
    const double E = 16 * r;
    const QRectF thumb = thumbRect();
    const double thumbLength = m_orientation == Qt::Vertical ? thumb.height() : thumb.width();
    const double F = qMax(axisLength() - 2 * E, 0.0) - thumbLength;
    if (F <= 0 || !isScrollable())
        return m_minimum;
    const double D = double(m_maximum) - m_minimum;
    return qRound(m_minimum + D * qBound(0.0, (start - E) / F, 1.0));
}

QRectF ScrollBar::pageDecrementRect() const
{
    return makeAxisRect(0, 0, 24 * PixelRatio(), crossLength());
}

QRectF ScrollBar::pageIncrementRect() const
{
    const double zone = 24 * PixelRatio();
    return makeAxisRect(axisLength() - zone, 0, zone, crossLength());
}

void ScrollBar::updateInteractionState()
{
    const double target = !isEnabled() ? 0 : m_sliderDown ? 2 : m_hovered ? 1 : 0;
    m_animation->stop();
    if (AnimationEnable() && isVisible()) {
        m_animation->setStartValue(m_interactionProgress);
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        setInteractionProgress(target);
    }
}

void ScrollBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled() || !isScrollable()) {
        BaseWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_hovered = true;
    const double p = axisCoordinate(event->localPos());
    const QRectF thumb = thumbRect();
    const double thumbStart = axisCoordinate(thumb.topLeft());
    if (thumb.contains(event->localPos())) {
        m_sliderDown = true;
        m_dragOffset = p - thumbStart;
        Q_EMIT sigSliderPressed();
    } else if (pageDecrementRect().contains(event->localPos())) {
        setValue(m_value - m_singleStep);
    } else if (pageIncrementRect().contains(event->localPos())) {
        setValue(m_value + m_singleStep);
    } else {
        setValue(thumbStart > p ? m_value - m_pageStep : m_value + m_pageStep);
    }
    updateInteractionState();
    event->accept();
}

void ScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_sliderDown) {
        setValue(valueFromThumbStart(axisCoordinate(event->localPos()) - m_dragOffset));
        event->accept();
        return;
    }
    if (!m_hovered && isEnabled() && isScrollable()) {
        m_hovered = true;
        updateInteractionState();
    }
    BaseWidget::mouseMoveEvent(event);
}

void ScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_sliderDown) {
        BaseWidget::mouseReleaseEvent(event);
        return;
    }
    m_sliderDown = false;
    m_hovered = rect().contains(event->localPos().toPoint());
    updateInteractionState();
    Q_EMIT sigSliderReleased();
    event->accept();
}

void ScrollBar::leaveEvent(QEvent *event)
{
    if (!m_sliderDown) {
        m_hovered = false;
        updateInteractionState();
    }
    BaseWidget::leaveEvent(event);
}

void ScrollBar::keyPressEvent(QKeyEvent *event)
{
    if (!isEnabled() || !isScrollable()) {
        BaseWidget::keyPressEvent(event);
        return;
    }
    const bool vertical = m_orientation == Qt::Vertical;
    switch (event->key()) {
    case Qt::Key_Home:
        setValue(m_minimum);
        break;
    case Qt::Key_End:
        setValue(m_maximum);
        break;
    case Qt::Key_PageUp:
        setValue(m_value - m_pageStep);
        break;
    case Qt::Key_PageDown:
        setValue(m_value + m_pageStep);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!vertical) {
            BaseWidget::keyPressEvent(event);
            return;
        }
        setValue(event->key() == Qt::Key_Up ? m_value - m_singleStep : m_value + m_singleStep);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (vertical) {
            BaseWidget::keyPressEvent(event);
            return;
        }
        setValue(event->key() == Qt::Key_Left ? m_value - m_singleStep : m_value + m_singleStep);
        break;
    default:
        BaseWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool ScrollBar::scrollByWheel(const QWheelEvent &event)
{
    if (!isEnabled() || !isScrollable())
        return false;
    const QPoint pixel = event.pixelDelta();
    const QPoint angle = event.angleDelta();
    int pixelDelta = 0;
    int angleDelta = 0;
    if (m_orientation == Qt::Vertical) {
        if (pixel.y() != 0)
            pixelDelta = pixel.y();
        else
            angleDelta = angle.y();
    } else {
        if (pixel.x() != 0)
            pixelDelta = pixel.x();
        else if (pixel.y() != 0)
            pixelDelta = pixel.y();
        else
            angleDelta = angle.x() != 0 ? angle.x() : angle.y();
    }
    const int d = pixelDelta != 0 ? pixelDelta : qRound(m_singleStep * angleDelta / 120.0);
    if (d == 0)
        return false;
    const int before = m_value;
    setValue(m_value - d);
    return m_value != before;
}

void ScrollBar::wheelEvent(QWheelEvent *event)
{
    if (scrollByWheel(*event))
        event->accept();
    else
        BaseWidget::wheelEvent(event);
}

void ScrollBar::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            const bool wasDown = m_sliderDown;
            m_hovered = false;
            m_sliderDown = false;
            updateInteractionState();
            if (wasDown)
                Q_EMIT sigSliderReleased();
        }
        update();
    }
}

void ScrollBar::paintEvent(QPaintEvent *)
{
    if (!isScrollable())
        return;
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const double P = m_interactionProgress;
    QColor strong = theme.foreground;
    strong.setAlphaF(0.78);
    QColor strongest = theme.foreground;
    strongest.setAlphaF(0.9);
    using Internal::ButtonInteraction::blendColor;
    const QColor thumbColor = P <= 1 ? blendColor(theme.onSurfaceHover, strong, P) : blendColor(strong, strongest, P - 1);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumbColor);
    const QRectF thumb = thumbRect();
    const double radius = qMin(thumb.width(), thumb.height()) / 2;
    painter.drawRoundedRect(thumb, radius, radius);

    static const QPainterPath glyph = arrowGlyph();
    const double X = crossLength(), L = axisLength();
    const bool vertical = m_orientation == Qt::Vertical;
    const QPointF anchors[2] = {vertical ? QPointF(X / 2, 8 * r) : QPointF(8 * r, X / 2),
                                vertical ? QPointF(X / 2, L - 8 * r) : QPointF(L - 8 * r, X / 2)};
    const double rotations[2] = {vertical ? 0.0 : -90.0, vertical ? 180.0 : 90.0};
    for (int i = 0; i < 2; ++i) {
        painter.save();
        painter.translate(anchors[i]);
        painter.rotate(rotations[i]);
        painter.scale(r, r);
        painter.translate(-6, -4);
        painter.fillPath(glyph, theme.surfaceQuaternary);
        painter.restore();
    }
}

} // namespace ZorWidget2
