#include "sceneanimation.h"

#include "scenecrossfade.h"
#include "scenegraphic.h"
#include "skeletons.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QEasingCurve bezier(const QPointF &c1, const QPointF &c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

// Restores the flag on every way out of a frame.
class ApplyingGuard
{
public:
    explicit ApplyingGuard(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~ApplyingGuard() { m_flag = false; }
    ApplyingGuard(const ApplyingGuard &) = delete;
    ApplyingGuard &operator=(const ApplyingGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

const QEasingCurve &sceneEaseOut()
{
    static const QEasingCurve curve = bezier(QPointF(0, 0), QPointF(0.58, 1));
    return curve;
}

const QEasingCurve &sceneEaseInOut()
{
    static const QEasingCurve curve = bezier(QPointF(0.42, 0), QPointF(0.58, 1));
    return curve;
}

SceneAnimation::SceneAnimation(QWidget *parent)
    : AnimationWidget(parent)
    , backdrop(new DesktopSkeleton(this))
    , crossfade(new SceneCrossfade(this))
    , measuredFont(font())
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

SceneAnimation::~SceneAnimation() = default;

QSizeF SceneAnimation::sceneSize() const
{
    return QSizeF(kCanvasWidth, 396);
}

int SceneAnimation::resetDuration() const
{
    return 180;
}

QSize SceneAnimation::sizeHint() const
{
    if (!hintMeasured) {
        const QSizeF size = sceneSize() * PixelRatio();
        measuredHint = QSize(sceneRound(size.width()), sceneRound(size.height()));
        hintMeasured = true;
    }
    return measuredHint;
}

QSize SceneAnimation::minimumSizeHint() const
{
    return sizeHint();
}

double SceneAnimation::canvasLeft() const
{
    return (width() - PixelRatio() * kCanvasWidth) / 2;
}

QPoint SceneAnimation::scenePosition(const QPointF &point) const
{
    const double k = PixelRatio();
    return QPoint(sceneRound(k * point.x() + canvasLeft()), sceneRound(k * point.y()));
}

void SceneAnimation::placeWidget(QWidget *widget, const QRectF &rect)
{
    const double k = PixelRatio();
    widget->setGeometry(sceneRound(k * rect.x() + canvasLeft()), sceneRound(k * rect.y()),
                        sceneRound(k * rect.width()), sceneRound(k * rect.height()));
}

void SceneAnimation::refreshScene()
{
    // Every change of a prop's size, the font, the language or the scale
    // comes here.
    hintMeasured = false;
    setMinimumSize(minimumSizeHint());
    updateGeometry();
    backdrop->setGeometry(rect());
    crossfade->clear();
    if (duration() > 0 && !applying)
        applyFrame(currentTime());
    Q_EMIT sigSizeHintChanged();
}

void SceneAnimation::applyFrame(double t)
{
    if (applying)
        return;
    ApplyingGuard guard(applying);
    const int blend = std::max(1, resetDuration());
    const int blendStart = duration() - blend;
    if (blendStart < 0 || blendStart > t) {
        crossfade->hide();
        applySceneFrame(t);
        return;
    }
    if (!crossfade->hasFrames()) {
        crossfade->hide();
        applySceneFrame(0);
        const QPixmap first = snapshot();
        applySceneFrame(blendStart);
        crossfade->setFrames(snapshot(), first);
    }
    crossfade->setGeometry(rect());
    const double progress = std::clamp((t - blendStart) / blend, 0.0, 1.0);
    crossfade->setProgress(sceneEaseInOut().valueForProgress(progress));
    crossfade->raise();
    crossfade->show();
}

QPixmap SceneAnimation::snapshot() const
{
    const double deviceRatio = devicePixelRatioF();
    QPixmap frame(sceneRound(width() * deviceRatio), sceneRound(height() * deviceRatio));
    frame.setDevicePixelRatio(deviceRatio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child == crossfade || child->isHidden())
            continue;
        QPixmap layer(sceneRound(child->width() * deviceRatio), sceneRound(child->height() * deviceRatio));
        layer.setDevicePixelRatio(deviceRatio);
        layer.fill(Qt::transparent);
        child->render(&layer, QPoint(), QRegion(), QWidget::DrawChildren);
        auto *graphic = qobject_cast<SceneGraphic *>(child);
        painter.setCompositionMode(graphic ? graphic->compositionMode() : QPainter::CompositionMode_SourceOver);
        painter.drawPixmap(child->pos(), layer);
    }
    return frame;
}

void SceneAnimation::queueRefresh()
{
    QMetaObject::invokeMethod(this, &SceneAnimation::refreshScene, Qt::QueuedConnection);
}

void SceneAnimation::onPixelRatioChanged()
{
    refreshScene();
}

void SceneAnimation::onThemeChanged()
{
    // Props repaint with the new theme before the scene is applied again.
    crossfade->clear();
    queueRefresh();
}

void SceneAnimation::resizeEvent(QResizeEvent *event)
{
    AnimationWidget::resizeEvent(event);
    crossfade->clear();
    if (duration() > 0 && !applying) {
        backdrop->setGeometry(rect());
        applyFrame(currentTime());
    }
}

void SceneAnimation::changeEvent(QEvent *event)
{
    AnimationWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        if (measuredFont.changedTo(font()))
            refreshScene();
        break;
    case QEvent::LanguageChange:
        refreshScene();
        break;
    case QEvent::EnabledChange:
        crossfade->clear();
        queueRefresh();
        break;
    default:
        break;
    }
}

MotionSequence::MotionSequence(const QVector<Phase> &list)
    : phases(list)
{
    for (const Phase &phase : list) {
        phaseStarts.append(totalMs);
        totalMs += phase.hold + phase.transition;
    }
}

int MotionSequence::phaseStart(int i) const
{
    return i >= 0 && i < phaseStarts.size() ? phaseStarts.at(i) : 0;
}

int MotionSequence::transitionStart(int i) const
{
    return i >= 0 && i < phases.size() ? phaseStarts.at(i) + phases.at(i).hold : 0;
}

void MotionSequence::sample(double t)
{
    currentPhase = 0;
    currentProgress = 0;
    for (int i = 0; i < phases.size(); ++i) {
        const Phase &phase = phases.at(i);
        const double start = phaseStarts.at(i);
        currentPhase = i;
        if (t < start + phase.hold)
            return;
        if (t < start + phase.hold + phase.transition) {
            currentProgress = (t - start - phase.hold) / phase.transition;
            if (phase.easing == 1)
                currentProgress = sceneEaseOut().valueForProgress(currentProgress);
            else if (phase.easing != 0)
                currentProgress = sceneEaseInOut().valueForProgress(currentProgress);
            return;
        }
    }
    currentProgress = 1;
}

double MotionSequence::value(int i) const
{
    if (phases.isEmpty())
        return 0;
    const auto at = [i](const Phase &phase) { return i >= 0 && i < phase.values.size() ? phase.values.at(i) : 0.0; };
    const double a = at(phases.at(currentPhase));
    const double b = at(phases.at((currentPhase + 1) % phases.size()));
    return a + (b - a) * currentProgress;
}

void MotionSequence::setPoint(int phase, int xIndex, int yIndex, const QPointF &point)
{
    if (phase < 0 || phase >= phases.size() || xIndex < 0 || yIndex < 0)
        return;
    QVector<double> &values = phases[phase].values;
    if (xIndex >= values.size() || yIndex >= values.size())
        return;
    values[xIndex] = point.x();
    values[yIndex] = point.y();
}
