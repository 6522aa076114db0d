#include "stepprogress.h"

#include <QAccessible>
#include <QDebug>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTransitionMs = 160;

struct Tint
{
    QColor colour;
    double factor;
};

QColor blend(std::initializer_list<Tint> tints)
{
    double red = 0, green = 0, blue = 0, alpha = 0;
    for (const Tint &tint : tints) {
        red += tint.colour.redF() * tint.factor;
        green += tint.colour.greenF() * tint.factor;
        blue += tint.colour.blueF() * tint.factor;
        alpha += tint.colour.alphaF() * tint.factor;
    }
    return QColor::fromRgbF(std::clamp(red, 0.0, 1.0), std::clamp(green, 0.0, 1.0), std::clamp(blue, 0.0, 1.0),
                            std::clamp(alpha, 0.0, 1.0));
}

int roundAway(double value)
{
    return int(std::lround(value));
}

} // namespace

StepProgress::StepProgress(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , transition(new QPropertyAnimation(this, "transitionProgress", this))
    , labels{QString(), QString(), QString(), QString()}
    , startWeights{1, 0, 0, 0}
{
    transition->setDuration(kTransitionMs);
    QEasingCurve easing(QEasingCurve::BezierSpline);
    easing.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    transition->setEasingCurve(easing);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateMetrics();
    updateAccessibility();
}

StepProgress::~StepProgress() = default;

QStringList StepProgress::stepLabels() const
{
    static const char *const fourSteps[] = {QT_TR_NOOP("Start"), QT_TR_NOOP("Action"), QT_TR_NOOP("Review"),
                                            QT_TR_NOOP("Done")};
    QStringList shown;
    for (int i = 0; i < labels.size(); ++i) {
        if (!labels.at(i).isNull())
            shown << labels.at(i);
        else if (labels.size() == 4)
            shown << tr(fourSteps[i]);
        else
            shown << tr("Step %1").arg(i + 1);
    }
    return shown;
}

QString StepProgress::stepLabel(int number) const
{
    if (number < 1 || number > labels.size())
        return QString();
    return stepLabels().at(number - 1);
}

QVector<double> StepProgress::stepWeights() const
{
    QVector<double> weights(labels.size());
    for (int i = 0; i < weights.size(); ++i)
        weights[i] = startWeights.value(i) * (1 - progress) + (i == current - 1 ? progress : 0);
    return weights;
}

int StepProgress::stepAt(const QPointF &point) const
{
    const QVector<QPointF> centres = displayStepCenters();
    const double reach = haloDiameter() / 2;
    for (int i = 0; i < centres.size(); ++i) {
        if (QLineF(centres.at(i), point).length() <= reach)
            return i + 1;
    }
    return 0;
}

QFont StepProgress::textFont(double size) const
{
    QFont result = font();
    result.setPixelSize(std::max(1, roundAway(size * PixelRatio())));
    result.setWeight(QFont::Medium);
    return result;
}

QFont StepProgress::numberFont() const
{
    QFont result = font();
    result.setPixelSize(std::max(1, roundAway(11 * PixelRatio())));
    result.setWeight(QFont::Bold);
    return result;
}

double StepProgress::textLineHeight() const
{
    return std::max(QFontMetricsF(textFont(10), this).height(), 14 * PixelRatio());
}

double StepProgress::dotDiameter() const
{
    const double r = PixelRatio();
    return std::max(QFontMetricsF(numberFont(), this).horizontalAdvance(QString::number(stepCount())) + 4 * r,
                    14 * r);
}

double StepProgress::haloDiameter() const
{
    return dotDiameter() + 10 * PixelRatio();
}

QVector<double> StepProgress::labelWidths() const
{
    const double r = PixelRatio();
    const QFontMetricsF metrics(textFont(10), this);
    const QStringList shown = stepLabels();
    static const double fourMinimums[] = {60, 72, 86, 58};
    QVector<double> widths;
    for (int i = 0; i < shown.size(); ++i) {
        const double minimum = shown.size() == 4 ? fourMinimums[i] : 60;
        widths << std::max(metrics.horizontalAdvance(shown.at(i)) + 8 * r, minimum * r);
    }
    return widths;
}

QVector<double> StepProgress::stepCenters() const
{
    const double r = PixelRatio();
    const QVector<double> widths = labelWidths();
    QVector<double> centres;
    for (int i = 0; i < widths.size(); ++i) {
        if (i == 0) {
            centres << std::max(widths.at(0) / 2, 30 * r);
            continue;
        }
        const double gap = i == widths.size() - 1 ? 126 : 125;
        centres << centres.last() + std::max((widths.at(i - 1) + widths.at(i)) / 2 + 16 * r, gap * r);
    }
    return centres;
}

QVector<QPointF> StepProgress::displayStepCenters() const
{
    const double y = textLineHeight() + 4 * PixelRatio() + haloDiameter() / 2;
    const QVector<double> natural = stepCenters();
    QVector<QPointF> centres;
    if (natural.size() == 1)
        return {QPointF(width() / 2.0, y)};
    const double extra = std::max(0, width() - sizeHint().width());
    for (int i = 0; i < natural.size(); ++i)
        centres << QPointF(natural.at(i) + i * extra / (natural.size() - 1), y);
    return centres;
}

QSize StepProgress::sizeHint() const
{
    return measuredHint;
}

QSize StepProgress::measureSizeHint() const
{
    const double r = PixelRatio();
    const QVector<double> widths = labelWidths();
    const QVector<double> centres = stepCenters();
    double widest = centres.last() + std::max(widths.last() / 2, 30 * r);
    const QFontMetricsF metrics(textFont(10), this);
    for (int i = 1; i <= stepCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(tr("STEP %1 OF %2").arg(i).arg(stepCount())) + 24 * r);
    return QSize(int(std::ceil(widest)), int(std::ceil(haloDiameter() + 2 * textLineHeight() + 28 * r)));
}

QSize StepProgress::minimumSizeHint() const
{
    return sizeHint();
}

void StepProgress::setStep(int step)
{
    const int clamped = std::clamp(step, 1, stepCount());
    if (clamped == current)
        return;
    startWeights = stepWeights();
    transition->stop();
    current = clamped;
    if (AnimationEnable() && isVisible() && isEnabled()) {
        progress = 0;
        update();
        transition->setStartValue(0.0);
        transition->setEndValue(1.0);
        transition->start();
    } else {
        progress = 1;
        update();
    }
    updateAccessibility();
    Q_EMIT sigStepChanged(current);
}

void StepProgress::setStepCount(int count)
{
    if (count < 1) {
        qWarning() << "[StepProgress::setStepCount] Expected at least one step";
        return;
    }
    if (count == stepCount())
        return;
    QStringList resized = labels.mid(0, count);
    while (resized.size() < count)
        resized << QString();
    setStepLabels(resized);
}

void StepProgress::setStepLabels(const QStringList &newLabels)
{
    if (newLabels.isEmpty()) {
        qWarning() << "[StepProgress::setStepLabels] Expected at least one step label";
        return;
    }
    const QStringList before = stepLabels();
    const int countBefore = stepCount();
    const int stepBefore = current;
    labels = newLabels;
    const QStringList shown = stepLabels();
    if (shown == before)
        return;
    const bool countChanged = stepCount() != countBefore;
    if (countChanged) {
        current = std::min(current, stepCount());
        startWeights = QVector<double>(stepCount(), 0.0);
        startWeights[current - 1] = 1;
        transition->stop();
        progress = 1;
        update();
    }
    updateMetrics();
    updateAccessibility();
    if (countChanged)
        Q_EMIT sigStepCountChanged(stepCount());
    Q_EMIT sigStepLabelsChanged(shown);
    if (current != stepBefore)
        Q_EMIT sigStepChanged(current);
}

void StepProgress::setStepLabel(int number, const QString &text)
{
    if (number < 1 || number > stepCount()) {
        qWarning() << "[StepProgress::setStepLabel] Step is outside the current step range";
        return;
    }
    QStringList changed = labels;
    changed[number - 1] = text;
    setStepLabels(changed);
}

void StepProgress::setTransitionProgress(double value)
{
    if (!AnimationEnable()) {
        transition->stop();
        value = 1;
    }
    progress = std::clamp(value, 0.0, 1.0);
    update();
}

void StepProgress::finishTransition()
{
    transition->stop();
    progress = 1;
    update();
}

void StepProgress::updateMetrics()
{
    pressedStep = 0;
    unsetCursor();
    measuredHint = measureSizeHint();
    const QSize hint = measuredHint;
    setMinimumWidth(hint.width());
    setFixedHeight(hint.height());
    if (lastAutomaticWidth == -1 || width() == lastAutomaticWidth)
        resize(hint);
    lastAutomaticWidth = hint.width();
    updateGeometry();
    update();
}

void StepProgress::updateAccessibility()
{
    setAccessibleName(tr("Tutorial progress"));
    setAccessibleDescription(tr("Step %1 of %2: %3").arg(current).arg(stepCount()).arg(stepLabel(current)));
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString StepProgress::headerText() const
{
    return tr("STEP %1 OF %2").arg(current).arg(stepCount());
}

void StepProgress::resetInteraction()
{
    pressedStep = 0;
    unsetCursor();
}

void StepProgress::mousePressEvent(QMouseEvent *event)
{
    if (isEnabled() && event->button() == Qt::LeftButton) {
        pressedStep = stepAt(event->localPos());
        if (pressedStep > 0) {
            event->accept();
            return;
        }
    }
    ZorWidget2::BaseWidget::mousePressEvent(event);
}

void StepProgress::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int pressed = pressedStep;
        pressedStep = 0;
        if (pressed > 0) {
            event->accept();
            if (isEnabled() && stepAt(event->localPos()) == pressed)
                Q_EMIT sigStepRequested(pressed);
            return;
        }
    }
    ZorWidget2::BaseWidget::mouseReleaseEvent(event);
}

void StepProgress::mouseMoveEvent(QMouseEvent *event)
{
    const bool overStep = isEnabled() && stepAt(event->localPos()) > 0;
    setCursor(overStep ? Qt::PointingHandCursor : Qt::ArrowCursor);
    ZorWidget2::BaseWidget::mouseMoveEvent(event);
}

void StepProgress::leaveEvent(QEvent *event)
{
    unsetCursor();
    ZorWidget2::BaseWidget::leaveEvent(event);
}

void StepProgress::paintEvent(QPaintEvent *)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const QVector<double> weights = stepWeights();
    const QVector<QPointF> centres = displayStepCenters();
    const double lastWeight = weights.last();
    const QPointF first = centres.first();
    const double lastX = centres.last().x();
    // The kit's accent and success are too light for the labels and for
    // the numbers on the dots: each takes its readable shade.
    const QColor accentText = ZorWidget2::readableText(theme, theme.accent);
    const QColor successText = ZorWidget2::readableText(theme, theme.success);
    const QColor accentDot = ZorWidget2::readableFill(theme.accent, theme.accentForeground);
    const QColor successDot = ZorWidget2::readableFill(theme.success, theme.successForeground);
    const QColor progressColour = blend({{accentDot, 1 - lastWeight}, {successDot, lastWeight}});

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(QRectF(rect()), 8 * r, 8 * r);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);

    const QRectF track(first.x(), first.y() - r, lastX - first.x(), 2 * r);
    painter.setBrush(theme.surfaceQuaternary);
    painter.drawRoundedRect(track, r, r);
    double filled = 0;
    if (centres.size() > 1) {
        filled = r * weights.first();
        for (int i = 1; i < centres.size(); ++i)
            filled += weights.at(i) * (centres.at(i).x() - first.x());
    }
    painter.setBrush(progressColour);
    painter.drawRoundedRect(QRectF(track.x(), track.y(), filled, track.height()), r, r);

    const QFont text = textFont(10);
    const double lineHeight = textLineHeight();
    painter.setFont(text);
    painter.setPen(blend({{accentText, 1 - lastWeight}, {successText, lastWeight}}));
    painter.drawText(QRectF(12 * r, 2 * r, width() - 24 * r, lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, headerText());

    const QStringList shown = stepLabels();
    const QVector<double> widths = labelWidths();
    const double dot = dotDiameter();
    const double halo = haloDiameter();
    const QFont number = numberFont();
    const double numberHeight = std::max(QFontMetricsF(number, this).height(), dot);
    double before = 0;
    for (int i = 0; i < centres.size(); ++i) {
        const bool last = i == centres.size() - 1;
        const QColor stepColour = last ? successDot : accentDot;
        const QColor stepText = last ? successText : accentText;
        const double u = before;
        const double w = weights.at(i);
        const double c = std::max(0.0, 1 - u - w);
        before += w;
        const QPointF centre = centres.at(i);
        QColor haloColour = stepColour;
        haloColour.setAlphaF(haloColour.alphaF() * w);
        painter.setPen(Qt::NoPen);
        painter.setBrush(haloColour);
        painter.drawEllipse(centre, halo / 2, halo / 2);
        painter.setBrush(blend({{theme.surfaceQuaternary, u}, {stepColour, w}, {successDot, c}}));
        painter.drawEllipse(centre, dot / 2, dot / 2);
        const double inner = (dot - 4 * r) / 2;
        painter.setBrush(blend({{theme.surface, u}, {stepColour, w}, {successDot, c}}));
        painter.drawEllipse(centre, inner, inner);

        const QColor numberColour = last ? theme.successForeground : theme.accentForeground;
        painter.setFont(number);
        painter.setPen(blend({{theme.muted, u}, {numberColour, w}, {theme.successForeground, c}}));
        painter.drawText(QRectF(centre.x() - dot / 2, centre.y() - numberHeight / 2, dot, numberHeight),
                         Qt::AlignCenter | Qt::TextSingleLine, QString::number(i + 1));
        painter.setFont(text);
        painter.setPen(blend({{theme.muted, u}, {stepText, w}, {successText, c}}));
        painter.drawText(QRectF(centre.x() - widths.at(i) / 2, first.y() + halo / 2 + 6 * r, widths.at(i), lineHeight),
                         Qt::AlignCenter | Qt::TextSingleLine, shown.at(i));
    }
}

void StepProgress::hideEvent(QHideEvent *event)
{
    finishTransition();
    resetInteraction();
    ZorWidget2::BaseWidget::hideEvent(event);
}

void StepProgress::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::FontChange:
        updateMetrics();
        updateAccessibility();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            finishTransition();
            resetInteraction();
        }
        update();
        break;
    default:
        break;
    }
}

void StepProgress::onPixelRatioChanged()
{
    updateMetrics();
}
