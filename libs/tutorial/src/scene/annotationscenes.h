#pragma once

// The scene layers of the annotation and recording demonstrations: plain
// marks, documents whose texts wrap, a stroke that draws itself as if
// dragged, and a playback window whose time labels follow the animation.

#include "motiongraphic.h"

#include <QPointer>

// An ordinary layer; texts are measured line by line.
class ZORBELTUTORIAL_TESTS_EXPORT AnnotationMark : public MotionGraphic
{
    Q_OBJECT
public:
    AnnotationMark(const QJsonArray &source, const QVector<int> &frameRoots, QWidget *parent = nullptr);
};

// A layer showing a document: long translations wrap inside the designed
// width instead of widening it.
class ZORBELTUTORIAL_TESTS_EXPORT AnnotationDocument : public MotionGraphic
{
    Q_OBJECT
public:
    AnnotationDocument(const QJsonArray &source, const QVector<int> &frameRoots, QWidget *parent = nullptr);
};

// A pencil line or an arrow drawn progressively along the centre line of its
// "Path /" nodes, with the arrow head following the tip.
class ZORBELTUTORIAL_TESTS_EXPORT AnnotationPath : public AnnotationMark
{
    Q_OBJECT
public:
    AnnotationPath(const QJsonArray &source, const QVector<int> &frameRoots, QWidget *parent = nullptr);

    void setDrawProgress(double fraction, bool visible);
    QPointF pathPoint(double fraction) const;
    int pointIndex(double length) const;
    QPointF tip() const { return tipPoint; }
    int startPhase() const { return startPhaseValue; }
    int endPhase() const { return endPhaseValue; }
    int sampleCount() const { return points.size(); }
    double drawnFraction() const { return drawProgress; }

protected:
    void onThemeChanged() override;
    void paintGraphic(QPainter &painter) override;

private:
    void findPhases(const QJsonArray &source, const QVector<int> &frameRoots, int &geometryRoot);
    void buildGeometry(const QJsonArray &source, int geometryRoot);
    void rebuildDrawnPath();

    QVector<QPointF> points;
    QVector<double> lengths;
    QPainterPath drawnPath;
    QPainterPath arrowHead;
    QJsonObject strokeStyle;
    QColor strokeColor;
    QPointF tipPoint;
    double strokeWidthValue = 1;
    double drawProgress = -1;
    double headAngle = 0;
    int startPhaseValue = -1;
    int endPhaseValue = -1;
    bool strokeVisible = false;
};

// A recording's playback window: the timer and the trim handles' labels show
// the times the animation sets, in whole seconds.
class ZORBELTUTORIAL_TESTS_EXPORT RecordingPlaybackScene : public MotionGraphic
{
    Q_OBJECT
public:
    RecordingPlaybackScene(const QJsonArray &source, const QVector<int> &frameRoots, int duration,
                           QWidget *parent = nullptr);

    void setTimes(double current, double start, double end);
    // The text shown in place of a time label's designed text; empty for
    // any other node.
    QString labelText(const QString &nodeName) const;

protected:
    bool paintCustomNode(QPainter &painter, const MotionGraphicNode &node, const QRectF &rect) override;

private:
    int duration;
    int currentTime = 0;
    int trimStart = 0;
    int trimEnd;
};

// The annotation tool's option bar: every label is centred vertically in the
// free band of its control before the scene is prepared.
class ZORBELTUTORIAL_TESTS_EXPORT AnnotationToolbar : public MotionGraphic
{
    Q_OBJECT
public:
    AnnotationToolbar(const QJsonArray &source, const QVector<int> &frameRoots, QWidget *parent = nullptr);

    // The node table with the bar's text nodes moved into their bands.
    static QJsonArray centreTexts(const QJsonArray &source, const QVector<int> &frameRoots);
};

// A round lens showing the document's status badge magnified, wherever the
// lens is placed.
class ZORBELTUTORIAL_TESTS_EXPORT AnnotationMagnifier : public AnnotationMark
{
    Q_OBJECT
public:
    AnnotationMagnifier(const QJsonArray &source, const QVector<int> &frameRoots, AnnotationDocument *document,
                        QWidget *parent = nullptr);

    bool hasSnapshot() const { return !snapshot.isNull(); }

protected:
    bool paintCustomNode(QPainter &painter, const MotionGraphicNode &node, const QRectF &rect) override;

private:
    QPointer<AnnotationDocument> document;
    QPixmap snapshot;
};
