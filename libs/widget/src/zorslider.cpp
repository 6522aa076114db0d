#include "zorslider.h"

#include "zorshadow.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"
#include "zorwheellimit_p.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEpsilon = 1e-9;

// Nearest integer with halves going up.
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

// ---- ValueTooltip ----

ValueTooltip::ValueTooltip(QWidget *)
    : QMainWindow(nullptr)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(calculateSize());
    // Without a compositor it shows only the bubble its shadow paints.
    ZorWidget::CutToPaintedBody(this);
    m_cacheStale = true;
    update();
}

ValueTooltip::~ValueTooltip()
{
    delete m_shadowCache;
}

QString ValueTooltip::text() const
{
    return m_showDecimal ? QString::number(m_value, 'f', 1) : QString::number(roundHalfUp(m_value));
}

QFont ValueTooltip::textFont() const
{
    QFont f = font();
    f.setPixelSize(m_fontSize);
    return f;
}

QSize ValueTooltip::calculateSize() const
{
    const QFontMetrics metrics(textFont());
    return QSize(metrics.horizontalAdvance(text()) + 42, metrics.height() + 38);
}

QPainterPath ValueTooltip::bubbleShape() const
{
    const QFontMetrics metrics(textFont());
    const int w = metrics.horizontalAdvance(text());
    const int h = metrics.height();
    QPainterPath bubble;
    const QRectF body(0, 0, w + 26, h + 16);
    if (m_borderRadius >= 1)
        bubble.addRoundedRect(body, m_borderRadius, m_borderRadius);
    else
        bubble.addRect(body);
    const int b = (w + 26) / 2;
    QPainterPath pointer;
    pointer.moveTo(b - 6, h + 16);
    pointer.lineTo(b + 6, h + 16);
    pointer.lineTo(b, h + 22);
    pointer.closeSubpath();
    return bubble.united(pointer);
}

void ValueTooltip::markStale()
{
    m_cacheStale = true;
    update();
}

void ValueTooltip::setValue(double value, bool showDecimal)
{
    if (std::abs(value - m_value) <= kEpsilon && showDecimal == m_showDecimal)
        return;
    m_value = value;
    m_showDecimal = showDecimal;
    setFixedSize(calculateSize());
    markStale();
}

void ValueTooltip::setBackgroundColor(const QColor &color)
{
    if (m_backgroundColor == color)
        return;
    m_backgroundColor = color;
    markStale();
}

void ValueTooltip::setTextColor(const QColor &color)
{
    if (m_textColor == color)
        return;
    m_textColor = color;
    update();
}

void ValueTooltip::setBorderRadius(int radius)
{
    radius = std::max(radius, 0);
    if (m_borderRadius == radius)
        return;
    m_borderRadius = radius;
    markStale();
}

void ValueTooltip::setFontSize(int size)
{
    if (size < 9)
        size = 8;
    if (m_fontSize == size)
        return;
    m_fontSize = size;
    setFixedSize(calculateSize());
    markStale();
}

void ValueTooltip::updateContent()
{
    setFixedSize(calculateSize());
    markStale();
}

void ValueTooltip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(8, 8);
    const QFontMetrics metrics(textFont());
    const QRect body(0, 0, metrics.horizontalAdvance(text()) + 26, metrics.height() + 16);
    if (m_cacheStale || !m_shadowCache) {
        if (!m_shadowCache)
            m_shadowCache = new ZorShadowCache;
        m_shadowCache->generateShadowCache(bubbleShape(), 8, m_backgroundColor);
        m_cacheStale = false;
    }
    m_shadowCache->paintTo(&painter);
    painter.setPen(m_textColor);
    painter.setFont(textFont());
    painter.drawText(body, Qt::AlignCenter, text());
}

// ---- ZorSlider ----

ZorSlider::ZorSlider(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(false);
    m_tooltip = new ValueTooltip(this);
    m_tooltip->hide();
}

ZorSlider::~ZorSlider()
{
    delete m_tooltip;
}

#define ZOR_SLIDER_SETTER(Name, member, Type)                                                                          \
    void ZorSlider::set##Name(Type value)                                                                              \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        update();                                                                                                      \
    }

ZOR_SLIDER_SETTER(ActiveTrackColor, m_activeTrackColor, const QColor &)
ZOR_SLIDER_SETTER(InactiveTrackColor, m_inactiveTrackColor, const QColor &)
ZOR_SLIDER_SETTER(TicksColor, m_ticksColor, const QColor &)
ZOR_SLIDER_SETTER(TicksVisible, m_ticksVisible, bool)
ZOR_SLIDER_SETTER(TickPosition, m_tickPosition, TickPosition)
ZOR_SLIDER_SETTER(PaddingTop, m_paddingTop, int)
ZOR_SLIDER_SETTER(PaddingBottom, m_paddingBottom, int)
ZOR_SLIDER_SETTER(PaddingLeft, m_paddingLeft, int)
ZOR_SLIDER_SETTER(PaddingRight, m_paddingRight, int)
ZOR_SLIDER_SETTER(HandleColor, m_handleColor, const QColor &)
ZOR_SLIDER_SETTER(HandleWidth, m_handleWidth, int)
ZOR_SLIDER_SETTER(HandlePadding, m_handlePadding, int)
#undef ZOR_SLIDER_SETTER

void ZorSlider::setTicksSize(int size)
{
    if (size < 2)
        size = 1;
    if (m_ticksSize == size)
        return;
    m_ticksSize = size;
    update();
}

void ZorSlider::setTrackHeight(int height)
{
    height += height & 1;
    if (m_trackHeight == height)
        return;
    m_trackHeight = height;
    update();
}

void ZorSlider::setHandleHeight(int height)
{
    height += height & 1;
    if (m_handleHeight == height)
        return;
    m_handleHeight = height;
    update();
}

void ZorSlider::setValueTooltipBackgroundColor(const QColor &color)
{
    if (m_tooltipBackgroundColor == color)
        return;
    m_tooltipBackgroundColor = color;
    m_tooltip->setBackgroundColor(color);
}

void ZorSlider::setValueTooltipTextColor(const QColor &color)
{
    if (m_tooltipTextColor == color)
        return;
    m_tooltipTextColor = color;
    m_tooltip->setTextColor(color);
}

void ZorSlider::setValueTooltipBorderRadius(int radius)
{
    if (m_tooltipBorderRadius == radius)
        return;
    m_tooltipBorderRadius = std::max(radius, 0);
    m_tooltip->setBorderRadius(m_tooltipBorderRadius);
}

void ZorSlider::setValueTooltipSpacing(int spacing)
{
    if (m_tooltipSpacing == spacing)
        return;
    m_tooltipSpacing = std::max(spacing, 0);
    if (m_hovered)
        updateTooltipPosition();
}

void ZorSlider::setValueTooltipFontSize(int size)
{
    if (m_tooltipFontSize == size)
        return;
    m_tooltipFontSize = size < 9 ? 8 : size;
    m_tooltip->setFontSize(m_tooltipFontSize);
}

void ZorSlider::storeValue(double value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    if (std::abs(value - m_value) <= kEpsilon)
        return;
    m_value = value;
    update();
    updateTooltipValue();
    emit valueChanged(m_value);
}

void ZorSlider::setValue(int value)
{
    storeValue(value);
}

void ZorSlider::setValueFloat(double value)
{
    if (value == m_value)
        return;
    storeValue(value);
}

void ZorSlider::clampValueToRange()
{
    const double clamped = std::clamp(m_value, m_minimum, m_maximum);
    if (clamped == m_value) {
        update();
        return;
    }
    m_value = clamped;
    update();
    updateTooltipValue();
    emit valueChanged(m_value);
}

void ZorSlider::setMinimumFloat(double minimum)
{
    m_singleStep = 0.1;
    if (std::abs(m_minimum - minimum) <= kEpsilon)
        return;
    m_minimum = minimum;
    m_maximum = std::max(m_maximum, minimum);
    clampValueToRange();
}

void ZorSlider::setMaximumFloat(double maximum)
{
    m_singleStep = 0.1;
    if (std::abs(m_maximum - maximum) <= kEpsilon)
        return;
    m_maximum = maximum;
    m_minimum = std::min(m_minimum, maximum);
    clampValueToRange();
}

void ZorSlider::setMinimum(int minimum)
{
    const double step = m_singleStep;
    setMinimumFloat(minimum);
    m_singleStep = step;
}

void ZorSlider::setMaximum(int maximum)
{
    const double step = m_singleStep;
    setMaximumFloat(maximum);
    m_singleStep = step;
}

void ZorSlider::setRangeFloat(double minimum, double maximum)
{
    m_singleStep = 0.1;
    m_minimum = minimum;
    m_maximum = std::max(maximum, minimum);
    clampValueToRange();
}

void ZorSlider::setRange(int minimum, int maximum)
{
    const double step = m_singleStep;
    setRangeFloat(minimum, maximum);
    m_singleStep = step;
}

void ZorSlider::setTickInterval(double interval)
{
    if (std::abs(m_tickInterval - interval) <= kEpsilon)
        return;
    m_tickInterval = std::max(interval, 0.0);
    update();
}

void ZorSlider::setSingleStep(double step)
{
    if (std::abs(m_singleStep - step) <= kEpsilon)
        return;
    m_singleStep = std::max(step, 0.01);
    update();
}

QSize ZorSlider::sizeHint() const
{
    return QSize(200, std::max(m_handleHeight, m_trackHeight + m_paddingTop + m_paddingBottom + 4));
}

QSize ZorSlider::minimumSizeHint() const
{
    return sizeHint();
}

double ZorSlider::ratioOf(double value) const
{
    const double range = m_maximum - m_minimum;
    return std::abs(range) >= kEpsilon ? (value - m_minimum) / range : 0.0;
}

QRectF ZorSlider::handleRect() const
{
    const double trackLeft = m_paddingLeft;
    const double trackWidth = width() - m_paddingRight - m_paddingLeft;
    const double centreY = m_paddingTop + (height() - m_paddingBottom - m_paddingTop) / 2.0;
    const double m = (m_trackHeight - m_handleHeight) / 2.0;
    const double start = trackLeft + m_handleWidth / 2.0 + m;
    const double travel = trackWidth - m_handleWidth - 2 * m;
    const double cx = start + ratioOf(m_value) * travel;
    return QRectF(cx - m_handleWidth / 2.0, centreY - m_handleHeight / 2.0, m_handleWidth, m_handleHeight);
}

QColor ZorSlider::colorOr(const QColor &color, const char *token) const
{
    return color.isValid() ? color : ZorStyleTheme::instance()->color(QLatin1String(token));
}

void ZorSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double trackLeft = m_paddingLeft;
    const double trackWidth = width() - m_paddingRight - m_paddingLeft;
    const double centreY = m_paddingTop + (height() - m_paddingBottom - m_paddingTop) / 2.0;
    const double trackTop = centreY - m_trackHeight / 2.0;
    const double m = (m_trackHeight - m_handleHeight) / 2.0;
    const double start = trackLeft + m_handleWidth / 2.0 + m;
    const double travel = trackWidth - m_handleWidth - 2 * m;
    const double radius = m_trackHeight / 2.0;
    const QRectF handle = handleRect();

    painter.setBrush(colorOr(m_inactiveTrackColor, "ColorBg2"));
    painter.drawRoundedRect(QRectF(trackLeft, trackTop, trackWidth, m_trackHeight), radius, radius);

    const double activeWidth = ratioOf(m_value) > 0.99 ? trackWidth : (handle.right() + m) - trackLeft;
    if (activeWidth > 0) {
        painter.setBrush(colorOr(m_activeTrackColor, "ColorMain"));
        painter.drawRoundedRect(QRectF(trackLeft, trackTop, activeWidth, m_trackHeight), radius, radius);
    }

    if (m_ticksVisible && m_tickPosition != NoTicks && m_tickInterval > kEpsilon) {
        painter.setBrush(colorOr(m_ticksColor, "ColorBg3"));
        for (double t = m_minimum; t <= m_maximum + kEpsilon; t += m_tickInterval)
            painter.drawEllipse(QPointF(start + ratioOf(t) * travel, trackTop + m_trackHeight / 2.0), m_ticksSize,
                                m_ticksSize);
    }

    painter.setBrush(colorOr(m_handleColor, "ColorMain"));
    painter.drawRoundedRect(handle, m_handleHeight / 2.0, m_handleHeight / 2.0);
}

void ZorSlider::setValueFromPointer(const QPointF &pos)
{
    const int k = m_handleWidth / 2 + (m_trackHeight - m_handleHeight) / 2;
    const int left = m_paddingLeft + k;
    const int right = (width() - 1) - m_paddingRight - k;
    const int span = right - left;
    double snapped = m_minimum;
    // Too narrow for the handle and paddings: every position means the minimum.
    if (span > 0) {
        const int x = roundHalfUp(pos.x());
        const int offset = std::max(0, std::min(right, x) - left);
        const double raw = m_minimum + (m_maximum - m_minimum) * offset / span;
        snapped = std::round(raw / m_singleStep) * m_singleStep;
    }
    if (m_singleStep < 1)
        setValueFloat(snapped);
    else
        setValue(int(std::round(snapped)));
}

void ZorSlider::updateTooltipValue()
{
    m_tooltip->setBackgroundColor(colorOr(m_tooltipBackgroundColor, "ColorMainFill"));
    m_tooltip->setTextColor(m_tooltipTextColor.isValid() ? m_tooltipTextColor : QColor(Qt::white));
    m_tooltip->setBorderRadius(m_tooltipBorderRadius);
    m_tooltip->setFontSize(m_tooltipFontSize);
    m_tooltip->setValue(m_value, m_singleStep < 1);
}

void ZorSlider::updateTooltipPosition()
{
    const QSize size = m_tooltip->calculateSize();
    const QRectF handle = handleRect();
    const int x = roundHalfUp(handle.center().x() - size.width() / 2.0);
    const int y = roundHalfUp(handle.top() - m_tooltipSpacing - size.height() + 14);
    m_tooltip->move(mapToGlobal(QPoint(x, y)));
}

void ZorSlider::showTooltip()
{
    m_tooltip->show();
    m_tooltip->raise();
}

void ZorSlider::enterEvent(QEvent *event)
{
    m_hovered = true;
    updateTooltipValue();
    m_tooltip->updateContent();
    QCoreApplication::processEvents();
    updateTooltipPosition();
    showTooltip();
    updateTooltipPosition();
    QWidget::enterEvent(event);
}

void ZorSlider::leaveEvent(QEvent *event)
{
    m_hovered = false;
    if (!m_pressed)
        m_tooltip->hide();
    QWidget::leaveEvent(event);
}

void ZorSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_hovered = true;
    m_pressed = true;
    setValueFromPointer(event->localPos());
    emit valueChanged(m_value);
    updateTooltipValue();
    showTooltip();
    updateTooltipPosition();
    emit sliderPressed();
    emit sliderMoved(m_value);
    event->accept();
}

void ZorSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed) {
        setValueFromPointer(event->localPos());
        emit sliderMoved(m_value);
        emit valueChanged(m_value);
    }
    if (m_hovered || m_pressed) {
        updateTooltipValue();
        updateTooltipPosition();
    }
    event->accept();
}

void ZorSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    const QPoint p(roundHalfUp(event->localPos().x()), roundHalfUp(event->localPos().y()));
    if (!QRect(0, 0, width(), height()).contains(p)) {
        m_hovered = false;
        m_tooltip->hide();
    }
    emit sliderReleased();
    event->accept();
}

void ZorSlider::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    const double candidate =
        std::clamp(delta > 0 ? m_value + m_singleStep : m_value - m_singleStep, m_minimum, m_maximum);
    if (m_singleStep < 1)
        setValueFloat(candidate);
    else
        setValue(int(std::round(candidate)));
    updateTooltipValue();
    m_tooltip->updateContent();
    updateTooltipPosition();
    showTooltip();
    event->accept();
}

void ZorSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_hovered)
        updateTooltipPosition();
}

// ---- SliderWithLabel ----

SliderWithLabel::SliderWithLabel(QWidget *parent)
    : ZorSlider(parent)
{
}

void SliderWithLabel::bindLabelValue(QLabel *label)
{
    m_label = label;
    if (!label)
        return;
    connect(this, &ZorSlider::valueChanged, this, [this](double value) { setLabelValue(int(value)); });
    label->installEventFilter(this);
    QFont font = ZorStyleTheme::instance()->mainFont();
    font.setPointSize(14);
    const QRect bounds = QFontMetrics(font).boundingRect(QString::number(int(maximum())));
    label->setFixedWidth(int(bounds.width() + bounds.height() * 0.5));
    label->setAlignment(Qt::AlignCenter);
    label->setText(QString::number(int(value())));
}

void SliderWithLabel::setLabelValue(int value)
{
    if (m_label)
        m_label->setText(QString::number(value));
}

void SliderWithLabel::bindCtrlButton(QPushButton *increase, QPushButton *decrease)
{
    if (increase) {
        connect(increase, &QPushButton::clicked, this, [this] { setValue(int(value() + 1)); });
        increase->installEventFilter(this);
    }
    if (decrease) {
        connect(decrease, &QPushButton::clicked, this, [this] { setValue(int(value() - 1)); });
        decrease->installEventFilter(this);
    }
}

void SliderWithLabel::bindQWidgetForWheel(QWidget *widget)
{
    if (widget)
        widget->installEventFilter(this);
}

bool SliderWithLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this && event->type() == QEvent::Wheel)
        return QCoreApplication::sendEvent(this, event);
    return ZorSlider::eventFilter(watched, event);
}

void SliderWithLabel::wheelEvent(QWheelEvent *event)
{
    if (ZorWidget::WheelEventLimit(event, 50, false))
        return;
    ZorSlider::wheelEvent(event);
}
