#include "zw2taskcompletion.h"

#include "zorcontrast.h"
#include "zw2buttoninteraction.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTextLayout>
#include <cmath>

namespace ZorWidget2 {

namespace {

constexpr double kRingClosed = 13.0 / 36.0;

bool fuzzyEqual(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

double clamp01(double x)
{
    return qBound(0.0, x, 1.0);
}

double outCubic(double x)
{
    return 1 - std::pow(1 - x, 3);
}

double inOutCubic(double x)
{
    return x < 0.5 ? 4 * x * x * x : 1 - std::pow(2 - 2 * x, 3) / 2;
}

QColor mix(const QColor &a, const QColor &b, double f)
{
    return Internal::ButtonInteraction::blendColor(a, b, f);
}

QColor withAlphaFactor(QColor color, double factor)
{
    color.setAlphaF(clamp01(color.alphaF() * factor));
    return color;
}

double targetOf(TaskCompletion::State state)
{
    return double(int(state));
}

} // namespace

TaskCompletion::TaskCompletion(QWidget *parent)
    : TaskCompletion(QString(), State::Incomplete, parent)
{
}

TaskCompletion::TaskCompletion(const QString &taskName, QWidget *parent)
    : TaskCompletion(taskName, State::Incomplete, parent)
{
}

TaskCompletion::TaskCompletion(const QString &taskName, State state, QWidget *parent)
    : BaseWidget(parent),
      m_transition(new QPropertyAnimation(this, "visualPosition", this)),
      m_taskName(taskName),
      m_state(state),
      m_visualPosition(targetOf(state))
{
    static const int registered = qRegisterMetaType<State>("ZorWidget2::TaskCompletion::State");
    Q_UNUSED(registered);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_transition->setEasingCurve(QEasingCurve::Linear);
    updateAccessibility();
    updateMetrics();
}

void TaskCompletion::setTaskName(const QString &name)
{
    if (name == m_taskName)
        return;
    m_taskName = name;
    updateAccessibility();
    updateMetrics();
    Q_EMIT sigTaskNameChanged(m_taskName);
}

void TaskCompletion::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    updateAccessibility();
    startStateTransition(true);
    Q_EMIT sigStateChanged(m_state);
}

void TaskCompletion::setState(State state, bool animated)
{
    const bool changed = state != m_state;
    if (!changed && animated)
        return;
    m_state = state;
    updateAccessibility();
    startStateTransition(animated);
    if (changed)
        Q_EMIT sigStateChanged(m_state);
}

void TaskCompletion::setTransitionPaused(bool paused)
{
    m_transitionPaused = paused;
    if (paused && m_transition->state() == QAbstractAnimation::Running) {
        m_transition->pause();
    } else if (!paused && m_transition->state() == QAbstractAnimation::Paused) {
        if (AnimationEnable() && isVisible() && isEnabled()) {
            m_transition->resume();
        } else {
            m_transition->stop();
            jumpToTarget();
        }
    }
}

void TaskCompletion::setVisualPosition(double position)
{
    position = std::isnan(position) ? 0.0 : qBound(0.0, position, 2.0);
    if (fuzzyEqual(position, m_visualPosition))
        return;
    m_visualPosition = position;
    update();
}

TaskCompletion::State TaskCompletion::displayedState() const
{
    if (m_visualPosition < kRingClosed)
        return State::Incomplete;
    if (m_visualPosition < 1 || (fuzzyEqual(m_visualPosition, 1) && m_state == State::Celebrating))
        return State::Celebrating;
    return State::Completed;
}

QString TaskCompletion::statusText(State state)
{
    switch (state) {
    case State::Celebrating:
        return tr("Great move");
    case State::Completed:
        return tr("Completed");
    case State::Incomplete:
        break;
    }
    return tr("To do");
}

void TaskCompletion::jumpToTarget()
{
    setVisualPosition(targetOf(m_state));
}

void TaskCompletion::startStateTransition(bool animated)
{
    m_transition->stop();
    const double target = targetOf(m_state);
    if (!(animated && AnimationEnable() && isVisible() && isEnabled())) {
        jumpToTarget();
        return;
    }
    const double position = m_visualPosition;
    if (fuzzyEqual(position, target))
        return;
    m_transition->setKeyValues({});
    m_transition->setStartValue(position);
    if (target == 2 && position < 1) {
        const int t = qRound((1 - position) * 720);
        m_transition->setKeyValueAt(double(t) / (t + 320), 1.0);
        m_transition->setDuration(t + 320);
    } else if (target == 2) {
        m_transition->setDuration(qMax(1, qRound((2 - position) * 320)));
    } else if (target == 1 && position < 1) {
        m_transition->setDuration(qMax(1, qRound((1 - position) * 720)));
    } else {
        m_transition->setDuration(100);
    }
    m_transition->setEndValue(target);
    m_transition->start();
    if (m_transitionPaused)
        m_transition->pause();
}

void TaskCompletion::updateAccessibility()
{
    const QString name = m_taskName;
    const QString description = statusText(m_state);
    const bool nameChanged = accessibleName() != name;
    const bool descriptionChanged = accessibleDescription() != description;
    setAccessibleName(name);
    setAccessibleDescription(description);
    if (QAccessible::isActive()) {
        if (nameChanged) {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (descriptionChanged) {
            QAccessibleEvent event(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

double TaskCompletion::layoutText(const QString &text, bool emphasised, double width, QPainter *painter,
                                  const QPointF &origin) const
{
    const double r = PixelRatio();
    QFont textFont = font();
    textFont.setPixelSize(qMax(1, qRound((emphasised ? 13 : 11) * r)));
    textFont.setWeight(emphasised ? 63 : 50);
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, textFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, origin);
    return qMax(y, QFontMetricsF(textFont).height());
}

double TaskCompletion::statusHeight(double width) const
{
    double height = 0;
    for (State state : {State::Incomplete, State::Celebrating, State::Completed})
        height = qMax(height, layoutText(statusText(state), false, width));
    return height;
}

QSize TaskCompletion::minimumSizeHint() const
{
    const double r = PixelRatio();
    return QSize(qRound(300 * r), qRound(56 * r));
}

int TaskCompletion::heightForWidth(int width) const
{
    const double r = PixelRatio();
    const double t = qMax(1.0, width - 66 * r);
    const double content = 20 * r + layoutText(m_taskName, true, t) + r + statusHeight(t);
    return qMax(qRound(56 * r), int(std::ceil(content)));
}

QSize TaskCompletion::sizeHint() const
{
    const int width = minimumSizeHint().width();
    return QSize(width, heightForWidth(width));
}

void TaskCompletion::updateMetrics()
{
    const QSize hint = sizeHint();
    setMinimumWidth(hint.width());
    if (m_lastAppliedWidth < 0 || width() == m_lastAppliedWidth) {
        setMinimumHeight(hint.height());
        resize(hint);
    } else {
        setMinimumHeight(heightForWidth(width()));
    }
    m_lastAppliedWidth = hint.width();
    updateGeometry();
    update();
}

void TaskCompletion::onPixelRatioChanged()
{
    updateMetrics();
}

void TaskCompletion::resizeEvent(QResizeEvent *event)
{
    BaseWidget::resizeEvent(event);
    setMinimumHeight(heightForWidth(width()));
}

void TaskCompletion::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
        updateAccessibility();
        updateMetrics();
        break;
    case QEvent::FontChange:
        updateMetrics();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            m_transition->stop();
            jumpToTarget();
        }
        update();
        break;
    default:
        break;
    }
}

void TaskCompletion::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const double p = m_visualPosition;

    QColor cardFill, cardOutline, badge, status;
    double haloPen, haloDiameter, haloAlpha, ringDiameter, ringAlpha, closure, dot, dotAlpha;
    double ripple = -1;
    if (p <= 1) {
        const double e = outCubic(clamp01(p / kRingClosed));
        const double g = outCubic(clamp01((p - kRingClosed) / (23.0 / 36.0)));
        cardFill = mix(theme.surface, theme.accentSoft, e);
        cardOutline = mix(theme.divider, theme.accent, e);
        badge = theme.accent;
        status = mix(theme.muted, theme.accent, e);
        haloPen = 2 + e;
        haloDiameter = 34 - e;
        haloAlpha = 0.15 * (0.35 + 0.65 * e);
        ringDiameter = 28 + 4 * e;
        ringAlpha = 0.45 + 0.55 * e;
        closure = e;
        dot = 6 + 10 * e;
        dotAlpha = 0.35 + 0.65 * e;
        ripple = g;
    } else {
        const double f = inOutCubic(clamp01(p - 1));
        cardFill = mix(theme.accentSoft, theme.successSoft, f);
        cardOutline = mix(theme.accent, theme.success, f);
        badge = mix(theme.accent, theme.success, f);
        status = mix(theme.accent, theme.successSoftForeground, f);
        haloPen = 3 - f;
        haloDiameter = 33 + f;
        haloAlpha = 0.15 * (1 - 0.55 * f);
        ringDiameter = 32 - 4 * f;
        ringAlpha = 1;
        closure = 1;
        dot = 16 - 4 * f;
        dotAlpha = 1;
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.setPen(QPen(cardOutline, r));
    painter.setBrush(cardFill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(r / 2, r / 2, -r / 2, -r / 2), 8 * r, 8 * r);

    const QPointF centre(28 * r, height() / 2.0);
    auto circle = [&centre](double diameter) {
        return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlphaFactor(badge, haloAlpha), haloPen * r));
    painter.drawEllipse(circle(haloDiameter * r));
    if (ripple > 0 && ripple < 1) {
        const double radius = (dot / 2 + 2 + (17 - dot / 2 - 2) * ripple) * r;
        painter.setPen(QPen(withAlphaFactor(badge, 0.28 * (1 - ripple)), 2 * r));
        painter.drawEllipse(circle(2 * radius));
    }
    QPen ringPen(withAlphaFactor(badge, ringAlpha), 2 * r);
    ringPen.setCapStyle(Qt::RoundCap);
    painter.setPen(ringPen);
    const QRectF ring = circle(qMax(0.0, ringDiameter * r - 2 * r));
    if (closure >= 0.999) {
        painter.drawEllipse(ring);
    } else {
        const double sweep = 20 + 25 * closure;
        const double offset = (45 - sweep) / 2;
        for (int slot = -2; slot < 6; ++slot)
            painter.drawArc(ring, qRound((offset + slot * 45) * 16), qRound(sweep * 16));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlphaFactor(badge, dotAlpha));
    painter.drawEllipse(circle(dot * r));

    const double t = qMax(0.0, width() - 66 * r);
    const double nameHeight = layoutText(m_taskName, true, t);
    const double top = (height() - (nameHeight + r + statusHeight(t))) / 2;
    painter.setPen(theme.foreground);
    layoutText(m_taskName, true, t, &painter, QPointF(56 * r, top));
    // The status colour (the accent, the success colour) as a shade that
    // reads on the card as it shows over the surface.
    painter.setPen(ZorContrast::readableShade(status, shownOver(cardFill, theme.surface)));
    layoutText(statusText(displayedState()), false, t, &painter, QPointF(56 * r, top + nameHeight + r));
}

} // namespace ZorWidget2
