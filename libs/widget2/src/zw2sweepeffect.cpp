#include "zw2sweepeffect.h"

#include "zw2edgeglow_p.h"
#include "zw2themecontrol.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>
#include <cmath>

namespace ZorWidget2 {

namespace {

constexpr double kMaxTemplatePixels = 4194304;
constexpr double kMaxAnalysedPixels = 1048576;
constexpr int kProfileSteps = 4096;

bool animationSwitchOn()
{
    return ThemeControl::instance()->animationEnable();
}

} // namespace

SweepEffect::SweepEffect(QObject *parent)
    : QGraphicsEffect(parent),
      m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(4000);
    m_animation->setLoopCount(-1);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_animation->state() == QAbstractAnimation::Running && !animationSwitchOn()) {
            finishImmediately();
            return;
        }
        setProgress(m_startProgress + value.toDouble() * (1 - m_startProgress));
    });
    connect(m_animation, &QVariantAnimation::stateChanged, this,
            [this](QAbstractAnimation::State state) { Q_EMIT sigStateChanged(state); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_finishingQuietly)
            Q_EMIT sigFinished();
    });
    connect(this, &QGraphicsEffect::enabledChanged, this, [this](bool enabled) {
        if (!enabled) {
            stopQuietly();
            dropCaches();
        }
    });
}

void SweepEffect::dropCaches()
{
    m_canvas = QPixmap();
    m_template = QPixmap();
    m_templateDirty = true;
}

bool SweepEffect::setBoundedValue(double &field, double value, double minimum, double maximum)
{
    if (!std::isfinite(value))
        return false;
    value = qBound(minimum, value, maximum);
    if (value == field)
        return false;
    field = value;
    update();
    return true;
}

bool SweepEffect::setParameter(double &field, double value, double minimum, double maximum, bool templateDirty)
{
    if (!setBoundedValue(field, value, minimum, maximum))
        return false;
    if (templateDirty)
        m_templateDirty = true;
    Q_EMIT sigParametersChanged();
    return true;
}

void SweepEffect::setMode(Mode mode)
{
    if (int(mode) < 0 || int(mode) > 2 || mode == m_mode)
        return;
    m_mode = mode;
    m_templateDirty = true;
    update();
    Q_EMIT sigParametersChanged();
}

void SweepEffect::setColor(const QColor &color)
{
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    m_templateDirty = true;
    update();
    Q_EMIT sigParametersChanged();
}

void SweepEffect::setOpacity(double opacity)
{
    setParameter(m_opacity, opacity, 0, 1, false);
}

void SweepEffect::setAngle(double angle)
{
    if (!std::isfinite(angle))
        return;
    angle = std::fmod(angle, 360.0);
    if (angle < 0)
        angle += 360;
    setParameter(m_angle, angle, 0, 360, true);
}

void SweepEffect::setWidthRatio(double ratio)
{
    setParameter(m_widthRatio, ratio, 0.01, 2, true);
}

void SweepEffect::setSoftness(double softness)
{
    setParameter(m_softness, softness, 0, 1, true);
}

void SweepEffect::setProgress(double progress)
{
    if (setBoundedValue(m_progress, progress, 0, 1))
        Q_EMIT sigProgressChanged(m_progress);
}

void SweepEffect::setStartProgress(double progress)
{
    setParameter(m_startProgress, progress, 0, 1, false);
}

int SweepEffect::duration() const
{
    return m_animation->duration();
}

void SweepEffect::setDuration(int duration)
{
    duration = qMax(0, duration);
    if (duration == m_animation->duration())
        return;
    if (duration == 0 && m_animation->state() != QAbstractAnimation::Stopped) {
        stopQuietly();
        m_animation->setDuration(0);
        Q_EMIT sigParametersChanged();
        finishImmediately();
        return;
    }
    m_animation->setDuration(duration);
    Q_EMIT sigParametersChanged();
}

int SweepEffect::loopCount() const
{
    return m_animation->loopCount();
}

void SweepEffect::setLoopCount(int count)
{
    if (count != -1 && count < 1)
        count = 1;
    if (count == m_animation->loopCount())
        return;
    m_animation->setLoopCount(count);
    Q_EMIT sigParametersChanged();
}

QEasingCurve SweepEffect::easingCurve() const
{
    return m_animation->easingCurve();
}

void SweepEffect::setEasingCurve(const QEasingCurve &curve)
{
    if (curve == m_animation->easingCurve())
        return;
    m_animation->setEasingCurve(curve);
    Q_EMIT sigParametersChanged();
}

QAbstractAnimation::State SweepEffect::state() const
{
    return m_animation->state();
}

void SweepEffect::stopQuietly()
{
    m_finishingQuietly = true;
    m_animation->stop();
    m_finishingQuietly = false;
}

void SweepEffect::start(bool animated)
{
    stopQuietly();
    if (animated && isEnabled() && m_animation->duration() != 0 && animationSwitchOn()) {
        setProgress(m_startProgress);
        m_animation->start();
        return;
    }
    finishImmediately();
}

void SweepEffect::pause()
{
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->pause();
}

void SweepEffect::resume()
{
    if (m_animation->state() != QAbstractAnimation::Paused)
        return;
    if (animationSwitchOn())
        m_animation->resume();
    else
        finishImmediately();
}

void SweepEffect::stop()
{
    stopQuietly();
}

void SweepEffect::finishImmediately()
{
    stopQuietly();
    setProgress(1);
    Q_EMIT sigFinished();
}

void SweepEffect::prepareTemplate(const QSize &size, double ratio)
{
    if (!m_templateDirty && !m_template.isNull() && size == m_templateSize && ratio == m_templateRatio)
        return;
    const double theta = qDegreesToRadians(m_angle);
    const double c = std::cos(theta), n = std::sin(theta);
    const double length = std::abs(c) * size.width() + std::abs(n) * size.height();
    const double band = m_widthRatio * length;
    const double sigma = m_softness * band / 6;
    const double core = m_mode == Mode::Sweep ? (1 - m_softness) * band / 2 : 0;
    const double extent = qMax(4 * sigma + core, 0.5);
    const double travel = length + 2 * extent;
    double w, h;
    if (std::abs(c) >= std::abs(n)) {
        m_travel = QPointF(travel / c / ratio, 0);
        w = m_mode == Mode::Sweep ? (std::abs(n) * size.height() + 2 * extent) / std::abs(c) + 4
                                  : std::abs(travel / c) + size.width() + 4;
        h = size.height();
    } else {
        m_travel = QPointF(0, travel / n / ratio);
        w = size.width();
        h = m_mode == Mode::Sweep ? (std::abs(c) * size.width() + 2 * extent) / std::abs(n) + 4
                                  : std::abs(travel / n) + size.height() + 4;
    }
    const double k = qMin(1.0, std::sqrt(kMaxTemplatePixels / qMax(1.0, w * h)));
    QImage image(qMax(1, int(std::ceil(w * k))), qMax(1, int(std::ceil(h * k))),
                 QImage::Format_ARGB32_Premultiplied);

    // The light profile across the band, sampled once; pixels look it up by distance.
    QVector<QRgb> table(kProfileSteps + 1);
    const double root2 = std::sqrt(2.0);
    const double norm = sigma > 0 ? std::erf(core / (sigma * root2)) : 0;
    for (int i = 0; i <= kProfileSteps; ++i) {
        const double t = (2.0 * i / kProfileSteps - 1) * extent;
        double p;
        if (m_mode == Mode::Sweep) {
            if (sigma <= 0)
                p = std::abs(t) < core ? 1 : 0;
            else if (norm < 0.0001)
                p = std::exp(-(t / sigma) * (t / sigma) / 2);
            else
                p = (std::erf((core + t) / (sigma * root2)) - std::erf((t - core) / (sigma * root2))) / (2 * norm);
        } else {
            p = sigma > 0 ? (std::erf(t / (sigma * root2)) + 1) / 2 : (t >= 0 ? 1 : 0);
            if (m_mode == Mode::Cover)
                p = 1 - p;
        }
        const int alpha = qRound(qBound(0.0, p, 1.0) * m_color.alpha());
        table[i] = qPremultiply(qRgba(m_color.red(), m_color.green(), m_color.blue(), alpha));
    }
    const double scale = kProfileSteps / (2 * extent * k);
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double dy = (y + 0.5 - cy) * n;
        for (int x = 0; x < image.width(); ++x) {
            const double d = (x + 0.5 - cx) * c + dy;
            line[x] = table[qBound(0, qRound(d * scale + kProfileSteps / 2), kProfileSteps)];
        }
    }
    image.setDevicePixelRatio(k * ratio);
    m_template = QPixmap::fromImage(image);
    m_templateSize = size;
    m_templateRatio = ratio;
    m_templateDirty = false;
}

void SweepEffect::draw(QPainter *painter)
{
    const bool invisible = m_opacity == 0 || m_color.alpha() == 0
                           || (m_mode == Mode::Sweep && (m_progress == 0 || m_progress == 1))
                           || (m_mode == Mode::Reveal && m_progress == 1) || (m_mode == Mode::Cover && m_progress == 0);
    if (invisible) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    prepareTemplate(source.size(), source.devicePixelRatio());
    if (m_canvas.size() != source.size() || m_canvas.devicePixelRatio() != source.devicePixelRatio()) {
        m_canvas = QPixmap(source.size());
        m_canvas.setDevicePixelRatio(source.devicePixelRatio());
        m_canvas.fill(Qt::transparent);
    }
    {
        QPainter canvas(&m_canvas);
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.drawPixmap(0, 0, source);
        canvas.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        canvas.setOpacity(m_opacity);
        drawLight(&canvas, source);
    }
    painter->drawPixmap(offset, m_canvas);
}

void SweepEffect::drawLight(QPainter *painter, const QPixmap &source)
{
    const QSizeF sourceSize = QSizeF(source.size()) / source.devicePixelRatio();
    const QSizeF templateSize = QSizeF(m_template.size()) / m_template.devicePixelRatio();
    const QPointF topLeft = (m_progress - 0.5) * m_travel
                            + QPointF((sourceSize.width() - templateSize.width()) / 2,
                                      (sourceSize.height() - templateSize.height()) / 2);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(QRectF(topLeft, templateSize), m_template, QRectF(m_template.rect()));
}

void SweepEffect::sourceChanged(QGraphicsEffect::ChangeFlags flags)
{
    if (flags & QGraphicsEffect::SourceDetached) {
        stopQuietly();
        dropCaches();
    }
    QGraphicsEffect::sourceChanged(flags);
}

EdgeSweepEffect::EdgeSweepEffect(QObject *parent)
    : SweepEffect(parent)
{
    connect(this, &QGraphicsEffect::enabledChanged, this, [this](bool enabled) {
        if (!enabled)
            clearCache();
    });
}

void EdgeSweepEffect::setEdgeThreshold(double threshold)
{
    if (setBoundedValue(m_edgeThreshold, threshold, 0, 1)) {
        m_glowDirty = true;
        Q_EMIT sigEdgeParametersChanged();
    }
}

void EdgeSweepEffect::setEdgeStrength(double strength)
{
    if (setBoundedValue(m_edgeStrength, strength, 0, 8)) {
        m_glowDirty = true;
        Q_EMIT sigEdgeParametersChanged();
    }
}

void EdgeSweepEffect::setGlowRadius(double radius)
{
    if (setBoundedValue(m_glowRadius, radius, 0, 32)) {
        m_glowDirty = true;
        Q_EMIT sigEdgeParametersChanged();
    }
}

void EdgeSweepEffect::clearCache()
{
    m_sourceKey = 0;
    m_sourceSize = QSize(-1, -1);
    m_sourceRatio = 0;
    m_analysedImage = QImage();
    m_edgeImage = QImage();
    m_glowMask = QPixmap();
    m_lightLayer = QPixmap();
    m_glowDirty = true;
}

void EdgeSweepEffect::sourceChanged(QGraphicsEffect::ChangeFlags flags)
{
    if (flags & QGraphicsEffect::SourceDetached)
        clearCache();
    if (flags & (QGraphicsEffect::SourceBoundingRectChanged | QGraphicsEffect::SourceInvalidated))
        m_sourceKey = 0;
    SweepEffect::sourceChanged(flags);
}

void EdgeSweepEffect::prepareEdges(const QPixmap &source)
{
    if (source.cacheKey() != m_sourceKey || source.devicePixelRatio() != m_sourceRatio) {
        QImage image = source.toImage();
        const double f = qMin(1.0, std::sqrt(kMaxAnalysedPixels / qMax(1.0, double(image.width()) * image.height())));
        if (f < 1)
            image = image.scaled(qMax(1, int(std::floor(f * image.width()))),
                                 qMax(1, int(std::floor(f * image.height()))), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        if (image != m_analysedImage) {
            m_edgeImage = Internal::DetectImageEdges(image);
            m_analysedImage = image;
            m_glowDirty = true;
        }
        if (source.size() != m_sourceSize || source.devicePixelRatio() != m_sourceRatio)
            m_glowDirty = true;
        m_sourceKey = source.cacheKey();
        m_sourceSize = source.size();
        m_sourceRatio = source.devicePixelRatio();
    }
    if (!m_glowDirty)
        return;
    const double radius = m_glowRadius * m_sourceRatio * m_edgeImage.width() / qMax(1, m_sourceSize.width());
    QImage mask = Internal::CreateEdgeGlowMask(m_edgeImage, m_edgeThreshold, m_edgeStrength, radius);
    if (mask.isNull()) {
        m_glowMask = QPixmap();
        return;
    }
    const double g = qMin(1.0, std::sqrt(kMaxTemplatePixels / qMax(1.0, double(m_sourceSize.width()) * m_sourceSize.height())));
    mask = mask.scaled(qMax(1, int(std::floor(g * m_sourceSize.width()))),
                       qMax(1, int(std::floor(g * m_sourceSize.height()))), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
    m_glowMask = QPixmap::fromImage(mask.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    m_glowMask.setDevicePixelRatio(1);
    if (m_lightLayer.size() != m_glowMask.size())
        m_lightLayer = QPixmap(m_glowMask.size());
    m_glowDirty = false;
}

void EdgeSweepEffect::drawLight(QPainter *painter, const QPixmap &source)
{
    if (m_edgeStrength == 0 || m_edgeThreshold == 1)
        return;
    prepareEdges(source);
    if (m_glowMask.isNull())
        return;
    const QSizeF logical = QSizeF(source.size()) / source.devicePixelRatio();
    m_lightLayer.fill(Qt::transparent);
    {
        QPainter layer(&m_lightLayer);
        layer.scale(m_lightLayer.width() / logical.width(), m_lightLayer.height() / logical.height());
        SweepEffect::drawLight(&layer, source);
        layer.resetTransform();
        layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layer.drawPixmap(0, 0, m_glowMask);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(QRectF(QPointF(0, 0), logical), m_lightLayer, QRectF(m_lightLayer.rect()));
}

} // namespace ZorWidget2
