#pragma once

// An annotation lesson played from a vector scene: every layer of the scene
// becomes a live prop (document, marks, strokes, toolbars, cursors, click
// ripples), the key frames tell where the cursor clicks and what it draws,
// and every tick interpolates each prop between two key frames.

#include "sceneanimation.h"

#include <QJsonArray>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QSet>

class AnnotationDocument;
class AnnotationPath;
class CaptureSelectionOverlay;
class ClickRipple;
class SvgArtwork;

class ZORBELTUTORIAL_TESTS_EXPORT AnnotationAnimation : public SceneAnimation
{
    Q_OBJECT
public:
    struct Layer
    {
        QWidget *widget = nullptr;
        QString name;
        QVector<int> nodes; // per frame: index in the scene's nodes, or -1
        int serialFrame = -1;
    };

    struct Click
    {
        int layer = -1;
        int frame = -1;
        int cursor = -1;
        ClickRipple *ripple = nullptr;
    };

    AnnotationAnimation(const QString &resource, const QVector<int> &stepFrames, const QStringList &stepNames,
                        QWidget *parent = nullptr);

    const QVector<Layer> &sceneLayers() const { return layers; }
    const QVector<Click> &sceneClicks() const { return clicks; }
    const QVector<QPair<int, int>> &sceneDrawings() const { return drawings; }
    AnnotationDocument *documentLayer() const { return document; }
    bool isTightCapture() const { return tightCapture; }
    double captureExtraHeight() const { return extraHeight; }
    int layerIndex(const QString &name) const;

    QChar toolIcon(int node) const;
    double layerOpacity(const Layer &layer, int frame) const;
    QRectF layerBounds(const Layer &layer, int frame) const;
    QRectF frameBounds(int layer, int frame) const;
    QPointF cursorHotSpot(int layer, int frame) const;
    QPointF clickCenter(const Click &click) const;
    QRectF captureBounds() const;
    double drawingProgress(const AnnotationPath *path, double milliseconds) const;

    QSizeF sceneSize() const override;

protected:
    void applySceneFrame(double milliseconds) override;

    void createLayers(const QJsonArray &frames);
    void createDrawings();
    void createClicks();

private:
    QChar toolIcon(int node, QSet<int> &path) const;
    QJsonObject nodeAt(const Layer &layer, int frame) const;
    double startPhaseTransition(const AnnotationPath *path) const;
    double drawingSpan(const AnnotationPath *path) const;

    QJsonArray nodes;
    QVector<Layer> layers;
    QVector<Click> clicks;
    QVector<QPair<int, int>> drawings; // (path layer, cursor layer)
    MotionSequence sequence;
    SvgArtwork *appWindow;
    CaptureSelectionOverlay *maskOverlay;
    CaptureSelectionOverlay *borderOverlay = nullptr;
    AnnotationDocument *document = nullptr;
    bool tightCapture = false;
    double extraHeight = 0;
};
