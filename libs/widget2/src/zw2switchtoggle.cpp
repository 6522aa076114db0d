#include "zw2switchtoggle.h"

#include "zw2buttoninteraction.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace ZorWidget2 {

SwitchToggle::SwitchToggle(QWidget *parent)
    : BaseWidget(parent),
      m_knobAnimation(new QPropertyAnimation(this, "knobPosition", this)),
      m_pressAnimation(new QPropertyAnimation(this, "pressProgress", this))
{
    setAccessibleName(QCoreApplication::translate("ZorWidget2::SwitchToggle", "Toggle"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_knobAnimation->setDuration(200);
    m_knobAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    updateMetrics();
}

void SwitchToggle::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    m_knobAnimation->stop();
    const double target = checked ? 1.0 : 0.0;
    if (AnimationEnable() && isVisible()) {
        m_knobAnimation->setStartValue(m_knobPosition);
        m_knobAnimation->setEndValue(target);
        m_knobAnimation->start();
    } else {
        setKnobPosition(target);
    }
    Q_EMIT sigToggled(checked);
}

void SwitchToggle::setKnobPosition(double position)
{
    position = qBound(0.0, position, 1.0);
    if (position == m_knobPosition || qFuzzyCompare(position, m_knobPosition))
        return;
    m_knobPosition = position;
    update();
}

void SwitchToggle::setPressProgress(double progress)
{
    progress = qBound(0.0, progress, 1.0);
    if (progress == m_pressProgress || qFuzzyCompare(progress, m_pressProgress))
        return;
    m_pressProgress = progress;
    update();
}

void SwitchToggle::setPressedState(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_pressAnimation->stop();
    const double target = pressed ? 1.0 : 0.0;
    if (AnimationEnable() && isVisible()) {
        m_pressAnimation->setDuration(pressed ? 80 : 100);
        m_pressAnimation->setEasingCurve(QEasingCurve::OutCubic);
        m_pressAnimation->setStartValue(m_pressProgress);
        m_pressAnimation->setEndValue(target);
        m_pressAnimation->start();
    } else {
        setPressProgress(target);
    }
}

void SwitchToggle::updateMetrics()
{
    const double r = PixelRatio();
    setFixedSize(qRound(32 * r), qRound(24 * r));
}

void SwitchToggle::onPixelRatioChanged()
{
    updateMetrics();
}

QRectF SwitchToggle::trackRect() const
{
    const double r = PixelRatio();
    return QRectF(0, (height() - 18 * r) / 2, width(), 18 * r);
}

QRectF SwitchToggle::knobRect() const
{
    const double r = PixelRatio();
    const double k = 14 * r, m = 2 * r, e = m_pressProgress * 2 * r, t = m_knobPosition;
    const double x = (width() - 2 * m - k) * t + m - t * e;
    const double y = trackRect().top() + 9 * r - 7 * r;
    return QRectF(x, y, k + e, k);
}

void SwitchToggle::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (!isEnabled())
            setPressedState(false);
        update();
    }
}

void SwitchToggle::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    m_focusVisible = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
    BaseWidget::focusInEvent(event);
}

void SwitchToggle::focusOutEvent(QFocusEvent *event)
{
    m_focusVisible = false;
    setPressedState(false);
    update();
    BaseWidget::focusOutEvent(event);
}

void SwitchToggle::keyPressEvent(QKeyEvent *event)
{
    if (Internal::ButtonInteraction::isActivationKey(event->key()) && !event->isAutoRepeat()) {
        setPressedState(true);
        event->accept();
        return;
    }
    BaseWidget::keyPressEvent(event);
}

void SwitchToggle::keyReleaseEvent(QKeyEvent *event)
{
    if (Internal::ButtonInteraction::isActivationKey(event->key()) && !event->isAutoRepeat() && m_pressed) {
        setPressedState(false);
        setChecked(!m_checked);
        event->accept();
        return;
    }
    BaseWidget::keyReleaseEvent(event);
}

void SwitchToggle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        BaseWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    setPressedState(true);
    event->accept();
}

void SwitchToggle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        BaseWidget::mouseReleaseEvent(event);
        return;
    }
    const bool inside = rect().contains(event->localPos().toPoint());
    setPressedState(false);
    if (inside)
        setChecked(!m_checked);
    event->accept();
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const bool enabled = isEnabled();
    const QRectF track = trackRect();
    const QRectF knob = knobRect();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(enabled ? 1.0 : 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Internal::ButtonInteraction::blendColor(enabled ? theme.surfaceQuaternary : theme.defaultFill,
                                                             theme.accent, m_knobPosition));
    painter.drawRoundedRect(track, 9 * r, 9 * r);

    const double f = 1 - 0.35 * m_pressProgress;
    const double radius = 7 * r;
    painter.setBrush(QColor(0, 0, 0, qRound(5 * f)));
    painter.drawRoundedRect(QRectF(knob.x() - 2 * r, knob.y() - r, knob.width() + 4 * r, knob.height() + 4 * r),
                            radius, radius);
    painter.setBrush(QColor(0, 0, 0, qRound(15 * f)));
    painter.drawRoundedRect(
        QRectF(knob.x() - r, knob.y() - 0.5 * r, knob.width() + 2 * r, knob.height() + 2.5 * r), radius, radius);
    painter.setPen(QPen(QColor(0, 0, 0, qRound(77 * f)), qMax(0.5 * r, 0.5)));
    painter.setBrush(theme.accentForeground);
    painter.drawRoundedRect(knob, radius, radius);

    if (m_focusVisible && enabled) {
        const double pw = qMax(2 * r, 2.0);
        const QRectF ring = track.adjusted(pw / 2, pw / 2, -pw / 2, -pw / 2);
        painter.setPen(QPen(m_checked ? theme.accentForeground : theme.focus, pw));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

} // namespace ZorWidget2
