#pragma once

// One layer of a JSON vector scene. The scene's node table is cloned into
// prepared records (colours resolved for the theme, texts translated, measured
// and laid out again so longer translations push their neighbours aside), and
// every frame paints two of the layer's roots interpolated by a progress.

#include "scenegraphic.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainterPath>
#include <QPair>
#include <QSet>
#include <QTransform>
#include <QVector>

struct MotionGraphicNode
{
    QJsonObject json; // as in the table; the prepared children are in children
    QString name;
    QString type;
    QString text;
    QChar icon;
    QFont font;
    QColor fill; // valid once prepared
    QColor stroke;
    QRectF rect;
    QRectF layout;
    QTransform transform;
    QVector<int> children; // indices of the prepared records
    double opacity = 1.0;
    double radius = 0.0;
    double strokeWidth = 0.0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool clip = false;
    bool multiply = false;
    QPixmap vectorCache;
    QPainterPath textPath;
    QPainterPath arcPath;
    double rotationPeriod = 0.0;
};

class ZORBELTUTORIAL_TESTS_EXPORT MotionGraphic : public SceneGraphic
{
    Q_OBJECT
public:
    // A table that refers back into its own ancestry is cut this deep at most.
    static constexpr int MaxDepth = 64;

    MotionGraphic(const QJsonArray &source, const QVector<int> &frameRoots, QWidget *parent = nullptr,
                  bool wrapText = false);
    ~MotionGraphic() override;

    void setFrame(int fromFrame, int toFrame, double progress);
    void setElapsed(double elapsed);
    void hideNodes(const QStringList &names);
    // Bounds of the first node of that name in the frame, in the frame
    // root's coordinates; empty when not found.
    QRectF nodeBounds(const QString &name, int frame) const;
    void updateMetrics();

    QColor color(const QJsonObject &colour) const;
    // A node's designed "rect", missing entries 0.
    static QRectF nodeRect(const QJsonObject &node);
    static QChar iconForName(const QString &name);
    static QChar iconForText(const QString &text);

    QSizeF logicalSize() const override;

    // The graphic as it is shown, drawn off-screen at the widget's scale;
    // safe to call while another widget paints.
    QPixmap renderPicture();

    const QVector<MotionGraphicNode> &preparedNodes() const { return nodes; }
    int frameNode(int frame) const { return frame >= 0 && frame < frameNodes.size() ? frameNodes.at(frame) : -1; }
    int shownFromNode() const { return fromNode; }
    int shownToNode() const { return toNode; }
    double shownProgress() const { return progress; }

protected:
    // Lets a subclass draw a node itself; the painter is already placed,
    // transformed, faded, with the node's pen and brush.
    virtual bool paintCustomNode(QPainter &painter, const MotionGraphicNode &node, const QRectF &rect);

    void changeEvent(QEvent *event) override;
    void onThemeChanged() override;
    void paintGraphic(QPainter &painter) override;

    QVector<QPair<int, int>> childPairs(int from, int to);
    void paintNode(QPainter &painter, int from, int to, double t, bool root);
    void paintVector(QPainter &painter, MotionGraphicNode &node, const QSizeF &size, double opacity);
    void prepareNode(int index);

private:
    int cloneNode(int sceneIndex, QVector<int> &path);
    void prepareText(MotionGraphicNode &node, const QJsonObject &text);
    void layoutChildren(MotionGraphicNode &node);
    QRectF nodeBounds(int index, const QString &name, bool top) const;
    void warnCycle();

    // Its own record: the base's is consulted for the base's handling.
    MeasuredFont preparedFont;
    // The theme's token colours the records were resolved with.
    QString resolvedColours;
    QVector<MotionGraphicNode> nodes;
    QJsonArray source;
    QVector<int> frameRoots;
    QVector<int> frameNodes;
    QHash<quint64, QVector<QPair<int, int>>> pairCache;
    QSet<QString> hiddenNames;
    QSizeF logicalSizeValue{-1, -1};
    int fromNode = -1;
    int toNode = -1;
    double progress = 0.0;
    double elapsed = 0.0;
    bool hasRotatingNodes = false;
    bool wrapText = false;
    bool cycleReported = false;
};

// The vector paths of a node as an SVG document with the margin the
// renderer rasterises (16 units on every side).
ZORBELTUTORIAL_TESTS_EXPORT QByteArray motionGraphicVectorSvg(const QJsonObject &json, const QSizeF &paddedSize,
                                                              const QColor &fill, const QColor &stroke);
