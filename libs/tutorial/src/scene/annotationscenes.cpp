#include "annotationscenes.h"

#include "zorsvgpath.h"

#include <QLineF>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

bool isPathName(const QString &name)
{
    return name.startsWith(QLatin1String("Path /"));
}

double opacityOf(const QJsonObject &node)
{
    const QJsonValue value = node.value(QStringLiteral("opacity"));
    return value.isDouble() ? value.toDouble() : 1.0;
}

// The outline of a node's path objects, in the coordinates of its parent.
QPainterPath outlineOf(const QJsonObject &node, const QString &key)
{
    const QPointF offset = MotionGraphic::nodeRect(node).topLeft();
    QPainterPath outline;
    for (const QJsonValue &value : node.value(key).toArray()) {
        const QString data = value.toObject().value(QStringLiteral("data")).toString();
        QPainterPath part;
        if (!ParsePathDataFast(QStringRef(&data), part))
            continue;
        part.translate(offset);
        outline.connectPath(part);
    }
    return outline;
}

QString clockText(int seconds)
{
    return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("mm:ss"));
}

} // namespace

AnnotationMark::AnnotationMark(const QJsonArray &source, const QVector<int> &frameRoots, QWidget *parent)
    : MotionGraphic(source, frameRoots, parent, false)
{
}

AnnotationDocument::AnnotationDocument(const QJsonArray &source, const QVector<int> &frameRoots, QWidget *parent)
    : MotionGraphic(source, frameRoots, parent, true)
{
}

AnnotationPath::AnnotationPath(const QJsonArray &source, const QVector<int> &frameRoots, QWidget *parent)
    : AnnotationMark(source, frameRoots, parent)
{
    int geometryRoot = -1;
    findPhases(source, frameRoots, geometryRoot);
    if (geometryRoot < 0)
        return;
    buildGeometry(source, geometryRoot);
    strokeColor = color(strokeStyle);
    setDrawProgress(0, false);
}

void AnnotationPath::findPhases(const QJsonArray &source, const QVector<int> &frameRoots, int &geometryRoot)
{
    QStringList names;
    for (int frame = 0; frame < frameRoots.size(); ++frame) {
        const int root = frameRoots.at(frame);
        if (root < 0)
            continue;
        bool anyVisible = false;
        bool centreLinesVisible = true;
        for (const QJsonValue &childIndex : source.at(root).toObject().value(QStringLiteral("children")).toArray()) {
            const QJsonObject child = source.at(childIndex.toInt(-1)).toObject();
            const QString name = child.value(QStringLiteral("name")).toString();
            if (!isPathName(name))
                continue;
            if (!names.contains(name))
                names.append(name);
            const bool visible = opacityOf(child) > 0;
            anyVisible = anyVisible || visible;
            if (child.contains(QStringLiteral("centerPaths")) && !visible)
                centreLinesVisible = false;
        }
        if (!anyVisible)
            continue;
        if (startPhaseValue < 0)
            startPhaseValue = frame;
        if (centreLinesVisible && endPhaseValue < 0) {
            endPhaseValue = frame;
            geometryRoot = root;
        }
    }
    hideNodes(names);
}

void AnnotationPath::buildGeometry(const QJsonArray &source, int geometryRoot)
{
    QPainterPath centreLine;
    for (const QJsonValue &childIndex : source.at(geometryRoot).toObject().value(QStringLiteral("children")).toArray()) {
        const QJsonObject child = source.at(childIndex.toInt(-1)).toObject();
        if (child.contains(QStringLiteral("centerPaths"))) {
            centreLine.connectPath(outlineOf(child, QStringLiteral("centerPaths")));
            const QJsonValue width = child.value(QStringLiteral("strokeWidth"));
            strokeWidthValue = width.isDouble() ? width.toDouble() : 0;
            strokeStyle = child.value(QStringLiteral("stroke")).toObject();
        }
        if (child.value(QStringLiteral("name")).toString() == QLatin1String("Path / Arrow Head"))
            arrowHead = outlineOf(child, QStringLiteral("fillPaths"));
    }
    if (!arrowHead.isEmpty()) {
        const QPointF headTip = arrowHead.elementAt(0);
        centreLine.lineTo(headTip);
        arrowHead.translate(-headTip);
    }
    // No readable centre line: nothing to sample, not a dot at the origin.
    if (centreLine.isEmpty())
        return;
    const int segments = std::max(int(std::ceil(4 * centreLine.length())), 32);
    for (int k = 0; k <= segments; ++k) {
        const QPointF point = centreLine.pointAtPercent(double(k) / segments);
        if (!points.isEmpty() && QLineF(points.last(), point).length() < 0.001)
            continue;
        lengths.append(points.isEmpty() ? 0.0 : lengths.last() + QLineF(points.last(), point).length());
        points.append(point);
    }
    if (points.size() >= 2)
        headAngle = QLineF(points.at(points.size() - 2), points.last()).angle();
}

void AnnotationPath::setDrawProgress(double fraction, bool visible)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == drawProgress && visible == strokeVisible)
        return;
    drawProgress = fraction;
    strokeVisible = visible;
    tipPoint = pathPoint(fraction);
    rebuildDrawnPath();
    invalidateGraphic();
}

int AnnotationPath::pointIndex(double length) const
{
    const int index = int(std::lower_bound(lengths.cbegin(), lengths.cend(), length) - lengths.cbegin());
    return std::clamp(index, 1, std::max(1, int(lengths.size()) - 1));
}

QPointF AnnotationPath::pathPoint(double fraction) const
{
    if (points.size() < 2)
        return QPointF();
    const double target = std::clamp(fraction, 0.0, 1.0) * lengths.last();
    const int j = pointIndex(target);
    const double a = lengths.at(j - 1);
    const double b = lengths.at(j);
    return points.at(j - 1) + (points.at(j) - points.at(j - 1)) * ((target - a) / (b - a));
}

void AnnotationPath::rebuildDrawnPath()
{
    drawnPath = QPainterPath();
    if (points.size() < 2)
        return;
    const double target = drawProgress * lengths.last();
    const int j = std::min(int(std::lower_bound(lengths.cbegin(), lengths.cend(), target) - lengths.cbegin()),
                           int(points.size()) - 1);
    drawnPath.moveTo(points.first());
    for (int i = 1; i < j; ++i)
        drawnPath.lineTo(points.at(i));
    drawnPath.lineTo(tipPoint);
}

void AnnotationPath::paintGraphic(QPainter &painter)
{
    if (strokeVisible && !points.isEmpty()) {
        painter.save();
        painter.setPen(QPen(strokeColor, strokeWidthValue, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        if (drawProgress != 0)
            painter.drawPath(drawnPath);
        else
            painter.drawPoint(tipPoint);
        if (!arrowHead.isEmpty() && drawProgress > 0) {
            const double drawnLength = drawProgress * lengths.last();
            const int j = pointIndex(drawnLength);
            const double segmentAngle = QLineF(points.at(j - 1), points.at(j)).angle();
            const double scale = std::min(1.0, drawnLength / 20);
            painter.translate(tipPoint);
            painter.rotate(headAngle - segmentAngle);
            painter.scale(scale, scale);
            painter.setPen(Qt::NoPen);
            painter.fillPath(arrowHead, strokeColor);
        }
        painter.restore();
    }
    MotionGraphic::paintGraphic(painter);
}

void AnnotationPath::onThemeChanged()
{
    strokeColor = color(strokeStyle);
    AnnotationMark::onThemeChanged();
}

RecordingPlaybackScene::RecordingPlaybackScene(const QJsonArray &source, const QVector<int> &frameRoots,
                                               int duration, QWidget *parent)
    : MotionGraphic(source, frameRoots, parent, false)
    , duration(duration)
    , trimEnd(duration)
{
}

void RecordingPlaybackScene::setTimes(double current, double start, double end)
{
    const int currentSeconds = int(std::lround(current));
    const int startSeconds = int(std::lround(start));
    const int endSeconds = int(std::lround(end));
    if (currentSeconds == currentTime && startSeconds == trimStart && endSeconds == trimEnd)
        return;
    currentTime = currentSeconds;
    trimStart = startSeconds;
    trimEnd = endSeconds;
    invalidateGraphic();
}

QString RecordingPlaybackScene::labelText(const QString &nodeName) const
{
    if (nodeName == QLatin1String("Toolbar / Timer"))
        return clockText(currentTime) + QStringLiteral(" / ") + clockText(duration);
    if (nodeName == QLatin1String("Start / Time"))
        return clockText(trimStart);
    if (nodeName == QLatin1String("End / Time"))
        return clockText(trimEnd);
    return QString();
}

bool RecordingPlaybackScene::paintCustomNode(QPainter &painter, const MotionGraphicNode &node, const QRectF &rect)
{
    const QString label = labelText(node.name);
    if (label.isEmpty())
        return false;
    painter.setFont(node.font);
    painter.setPen(node.fill);
    painter.drawText(rect, Qt::AlignCenter, label);
    return true;
}

AnnotationToolbar::AnnotationToolbar(const QJsonArray &source, const QVector<int> &frameRoots, QWidget *parent)
    : MotionGraphic(centreTexts(source, frameRoots), frameRoots, parent, false)
{
}

QJsonArray AnnotationToolbar::centreTexts(const QJsonArray &source, const QVector<int> &frameRoots)
{
    QJsonArray result = source;
    QVector<int> stack = frameRoots;
    QSet<int> visited;
    while (!stack.isEmpty()) {
        const int parentIndex = stack.takeLast();
        if (parentIndex < 0 || parentIndex >= source.size() || visited.contains(parentIndex))
            continue;
        visited.insert(parentIndex);
        const QJsonObject parent = source.at(parentIndex).toObject();
        const QJsonArray children = parent.value(QStringLiteral("children")).toArray();
        for (const QJsonValue &child : children)
            stack.append(child.toInt(-1));
        const QRectF parentRect = nodeRect(parent);
        for (const QJsonValue &childValue : children) {
            const int childIndex = childValue.toInt(-1);
            QJsonObject child = source.at(childIndex).toObject();
            if (childIndex < 0 || child.value(QStringLiteral("type")).toString() != QLatin1String("TEXT"))
                continue;
            QRectF text = nodeRect(child);
            QRectF band(0, 0, parentRect.width(), parentRect.height());
            for (const QJsonValue &otherValue : children) {
                if (otherValue.toInt(-1) == childIndex)
                    continue;
                const QRectF other = nodeRect(source.at(otherValue.toInt(-1)).toObject());
                if (other.contains(text)) {
                    band = band.intersected(other);
                } else if (other.x() < text.right() && text.x() < other.right()) {
                    if (text.y() >= other.bottom() && other.bottom() > band.top())
                        band.setTop(other.bottom());
                    else if (other.y() >= text.bottom() && other.y() < band.bottom())
                        band.setBottom(other.y());
                }
            }
            QJsonObject textObject = child.value(QStringLiteral("text")).toObject();
            textObject.insert(QStringLiteral("vertical"), QStringLiteral("CENTER"));
            if (iconForText(textObject.value(QStringLiteral("value")).toString()).isNull())
                text.setHeight(band.height());
            text.moveTop(band.y() + (band.height() - text.height()) / 2);
            child.insert(QStringLiteral("rect"), QJsonArray{text.x(), text.y(), text.width(), text.height()});
            child.insert(QStringLiteral("text"), textObject);
            result.replace(childIndex, child);
        }
    }
    return result;
}

AnnotationMagnifier::AnnotationMagnifier(const QJsonArray &source, const QVector<int> &frameRoots,
                                         AnnotationDocument *document, QWidget *parent)
    : AnnotationMark(source, frameRoots, parent)
    , document(document)
{
    hideNodes({QStringLiteral("Lens / Label")});
    if (!document)
        return;
    connect(document, &SceneGraphic::sigArtworkChanged, this, [this] {
        snapshot = QPixmap();
        invalidateGraphic();
    });
}

bool AnnotationMagnifier::paintCustomNode(QPainter &painter, const MotionGraphicNode &node, const QRectF &rect)
{
    if (node.name != QLatin1String("Lens / Surface") || !document)
        return false;
    // Drawn off-screen rather than grabbed: grabbing a widget from inside
    // this paint would paint re-entrantly.
    if (snapshot.isNull())
        snapshot = document->renderPicture();
    // The badge region fills the lens evenly on both axes (a wide badge
    // stretched over a round lens would squash its label), centred, with
    // the document around it filling the rest.
    QRectF badge = document->nodeBounds(QStringLiteral("Status / Badge"), 0).adjusted(-4, -4, 4, 4);
    if (!badge.isEmpty() && !rect.isEmpty()) {
        const double zoom = std::min(rect.width() / badge.width(), rect.height() / badge.height());
        const QPointF centre = badge.center();
        badge.setSize(rect.size() / zoom);
        badge.moveCenter(centre);
    }
    const double scale = document->PixelRatio() * snapshot.devicePixelRatioF();
    const QRectF source(badge.topLeft() * scale, badge.size() * scale);
    painter.save();
    QPainterPath lens;
    lens.addEllipse(rect);
    painter.setClipPath(lens, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect, snapshot, source);
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    const double inset = painter.pen().widthF() / 2;
    painter.drawEllipse(rect.adjusted(inset, inset, -inset, -inset));
    return true;
}
