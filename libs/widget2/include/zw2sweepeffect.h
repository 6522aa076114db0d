#pragma once

// Graphics effects that move a soft band of light across a widget's opaque
// pixels (Sweep), or let it withdraw (Reveal) or come in (Cover); the edge
// variant keeps the light to a glow around the edges found in the widget.

#include "zorwidget2_export.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QImage>
#include <QPixmap>

class QVariantAnimation;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT SweepEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    enum class Mode { Sweep = 0, Reveal = 1, Cover = 2 };
    Q_ENUM(Mode)

private:
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY sigParametersChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY sigParametersChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY sigParametersChanged)
    Q_PROPERTY(double angle READ angle WRITE setAngle NOTIFY sigParametersChanged)
    Q_PROPERTY(double widthRatio READ widthRatio WRITE setWidthRatio NOTIFY sigParametersChanged)
    Q_PROPERTY(double softness READ softness WRITE setSoftness NOTIFY sigParametersChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY sigProgressChanged)
    Q_PROPERTY(double startProgress READ startProgress WRITE setStartProgress NOTIFY sigParametersChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY sigParametersChanged)
    Q_PROPERTY(int loopCount READ loopCount WRITE setLoopCount NOTIFY sigParametersChanged)
    Q_PROPERTY(QEasingCurve easingCurve READ easingCurve WRITE setEasingCurve NOTIFY sigParametersChanged)
    Q_PROPERTY(QAbstractAnimation::State state READ state NOTIFY sigStateChanged)

public:
    explicit SweepEffect(QObject *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    double angle() const { return m_angle; }
    void setAngle(double angle);
    double widthRatio() const { return m_widthRatio; }
    void setWidthRatio(double ratio);
    double softness() const { return m_softness; }
    void setSoftness(double softness);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    double startProgress() const { return m_startProgress; }
    void setStartProgress(double progress);
    int duration() const;
    void setDuration(int duration);
    int loopCount() const;
    void setLoopCount(int count);
    QEasingCurve easingCurve() const;
    void setEasingCurve(const QEasingCurve &curve);
    QAbstractAnimation::State state() const;

    void start(bool animated = true);
    void pause();
    void resume();
    void stop();
    void finishImmediately();

Q_SIGNALS:
    void sigParametersChanged();
    void sigProgressChanged(double progress);
    void sigStateChanged(QAbstractAnimation::State state);
    void sigFinished();

protected:
    void draw(QPainter *painter) override;
    void sourceChanged(QGraphicsEffect::ChangeFlags flags) override;
    virtual void drawLight(QPainter *painter, const QPixmap &source);
    bool setBoundedValue(double &field, double value, double minimum, double maximum);

private:
    void stopQuietly();
    void dropCaches();
    void prepareTemplate(const QSize &size, double ratio);
    bool setParameter(double &field, double value, double minimum, double maximum, bool templateDirty);

    QVariantAnimation *m_animation;
    QPixmap m_canvas;
    QPixmap m_template;
    QSize m_templateSize{-1, -1};
    double m_templateRatio = 0;
    QPointF m_travel;
    bool m_templateDirty = true;
    Mode m_mode = Mode::Sweep;
    QColor m_color = Qt::white;
    double m_opacity = 0.65;
    double m_angle = 30;
    double m_widthRatio = 0.65;
    double m_softness = 1.0;
    double m_progress = 0;
    double m_startProgress = 0.1;
    bool m_finishingQuietly = false;
};

class ZORWIDGET2_EXPORT EdgeSweepEffect : public SweepEffect
{
    Q_OBJECT
    Q_PROPERTY(double edgeThreshold READ edgeThreshold WRITE setEdgeThreshold NOTIFY sigEdgeParametersChanged)
    Q_PROPERTY(double edgeStrength READ edgeStrength WRITE setEdgeStrength NOTIFY sigEdgeParametersChanged)
    Q_PROPERTY(double glowRadius READ glowRadius WRITE setGlowRadius NOTIFY sigEdgeParametersChanged)
public:
    explicit EdgeSweepEffect(QObject *parent = nullptr);

    double edgeThreshold() const { return m_edgeThreshold; }
    void setEdgeThreshold(double threshold);
    double edgeStrength() const { return m_edgeStrength; }
    void setEdgeStrength(double strength);
    double glowRadius() const { return m_glowRadius; }
    void setGlowRadius(double radius);
    void clearCache();
    QPixmap glowMask() const { return m_glowMask; }

Q_SIGNALS:
    void sigEdgeParametersChanged();

protected:
    void sourceChanged(QGraphicsEffect::ChangeFlags flags) override;
    void drawLight(QPainter *painter, const QPixmap &source) override;

private:
    void prepareEdges(const QPixmap &source);

    QImage m_analysedImage;
    QImage m_edgeImage;
    QPixmap m_glowMask;
    QPixmap m_lightLayer;
    qint64 m_sourceKey = 0;
    QSize m_sourceSize{-1, -1};
    double m_sourceRatio = 0;
    double m_edgeThreshold = 0.08;
    double m_edgeStrength = 3.0;
    double m_glowRadius = 3.0;
    bool m_glowDirty = true;
};

} // namespace ZorWidget2
