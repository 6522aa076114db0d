#include "annotationanimation.h"

#include "annotationscenes.h"
#include "artwork.h"
#include "captureprops.h"
#include "pointerprops.h"
#include "scenefile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

// The standard capture band of the design canvas.
constexpr double kCaptureTop = 58;
constexpr double kCaptureBottom = 280;
constexpr double kCaptureHeight = 222;
constexpr double kCanvasCentre = SceneAnimation::kCanvasWidth / 2;
// How long a serial marker takes to fade in.
constexpr double kSerialFadeMs = 160;

const QStringList &documentNames()
{
    static const QStringList names{QStringLiteral("Reading Snippet"),   QStringLiteral("Action Card"),
                                   QStringLiteral("Trend Card"),        QStringLiteral("Approval Detail"),
                                   QStringLiteral("Release Checklist"), QStringLiteral("Release Steps"),
                                   QStringLiteral("Sensitive Data Skeleton")};
    return names;
}

int easingOf(const QString &name)
{
    if (name == QLatin1String("LINEAR"))
        return 0;
    return name == QLatin1String("EASE_OUT") ? 1 : 2;
}

QRectF lerp(const QRectF &a, const QRectF &b, double p)
{
    return QRectF(a.x() + (b.x() - a.x()) * p, a.y() + (b.y() - a.y()) * p, a.width() + (b.width() - a.width()) * p,
                  a.height() + (b.height() - a.height()) * p);
}

double distance(const QPointF &a, const QPointF &b)
{
    return QLineF(a, b).length();
}

} // namespace

AnnotationAnimation::AnnotationAnimation(const QString &resource, const QVector<int> &stepFrames,
                                         const QStringList &stepNames, QWidget *parent)
    : SceneAnimation(parent)
    , sequence({})
    , appWindow(new SvgArtwork(QStringLiteral(":/ZorbelTutorial/Animation/app_window.svg"), QSizeF(292, 220), this))
    , maskOverlay(new CaptureSelectionOverlay(this))
{
    const SceneFileContent file = readSceneFile(resource);
    if (file.status == SceneFileContent::Unreadable) {
        qWarning().noquote() << "[AnnotationAnimation::AnnotationAnimation] Cannot read scene" << resource;
        return;
    }
    if (file.status == SceneFileContent::Invalid) {
        qWarning().noquote() << "[AnnotationAnimation::AnnotationAnimation] Invalid scene data" << file.error;
        return;
    }
    const QJsonObject scene = file.document.object();
    nodes = scene.value(QStringLiteral("nodes")).toArray();
    const QJsonArray frames = scene.value(QStringLiteral("frames")).toArray();
    QVector<MotionSequence::Phase> phases;
    for (const QJsonValue &value : frames) {
        const QJsonObject frame = value.toObject();
        MotionSequence::Phase phase;
        phase.hold = frame.value(QStringLiteral("hold")).toInt();
        phase.transition = frame.value(QStringLiteral("transition")).toInt();
        phase.easing = easingOf(frame.value(QStringLiteral("easing")).toString());
        phases.append(phase);
    }
    sequence = MotionSequence(phases);

    createLayers(frames);
    createDrawings();
    createClicks();

    maskOverlay->setDimensionsVisible(false);
    borderOverlay = new CaptureSelectionOverlay(this);
    borderOverlay->setDimensionsVisible(false);
    borderOverlay->setSelectionStyle(3, true);

    QVector<int> starts;
    for (int frame : stepFrames)
        starts.append(sequence.phaseStart(frame));
    setTimeline(sequence.duration(), starts, stepNames);
    refreshScene();
}

int AnnotationAnimation::layerIndex(const QString &name) const
{
    for (int i = 0; i < layers.size(); ++i) {
        if (layers.at(i).name == name)
            return i;
    }
    return -1;
}

void AnnotationAnimation::createLayers(const QJsonArray &frames)
{
    QStringList names;
    for (const QJsonValue &frame : frames) {
        for (const QJsonValue &index : frame.toObject().value(QStringLiteral("layers")).toArray()) {
            const QString name = nodes.at(index.toInt(-1)).toObject().value(QStringLiteral("name")).toString();
            if (!names.contains(name))
                names.append(name);
        }
    }

    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("Capture Region Border")))
            continue;
        Layer layer;
        layer.name = name;
        for (const QJsonValue &frame : frames) {
            int found = -1;
            for (const QJsonValue &index : frame.toObject().value(QStringLiteral("layers")).toArray()) {
                if (nodes.at(index.toInt(-1)).toObject().value(QStringLiteral("name")).toString() == name) {
                    found = index.toInt(-1);
                    break;
                }
            }
            layer.nodes.append(found);
        }

        if (name == QLatin1String("Primary Toolbar")) {
            auto *toolbar = new SelectionToolbar(toolIcon(layer.nodes.value(0, -1)), this);
            toolbar->setCompact(true);
            layer.widget = toolbar;
        } else if (name.startsWith(QLatin1String("Ripple /"))) {
            layer.widget = new ClickRipple(this);
        } else if (name == QLatin1String("Pointer Cursor")) {
            auto *cursor = new DemoCursor(this);
            cursor->setType(DemoCursor::Pointer);
            layer.widget = cursor;
        } else if (name == QLatin1String("Secondary Toolbar")) {
            layer.widget = new AnnotationToolbar(nodes, layer.nodes, this);
        } else if (name == QLatin1String("Pencil Stroke") || name == QLatin1String("Annotation Arrow")) {
            layer.widget = new AnnotationPath(nodes, layer.nodes, this);
        } else if (name == QLatin1String("Annotation Magnifier")) {
            layer.widget = new AnnotationMagnifier(nodes, layer.nodes, document, this);
        } else if (documentNames().contains(name)) {
            document = new AnnotationDocument(nodes, layer.nodes, this);
            tightCapture = name == QLatin1String("Sensitive Data Skeleton");
            layer.widget = document;
        } else {
            layer.widget = new AnnotationMark(nodes, layer.nodes, this);
        }

        if (name.startsWith(QLatin1String("Serial Marker /"))) {
            for (int frame = 0; frame < layer.nodes.size(); ++frame) {
                if (layerOpacity(layer, frame) > 0) {
                    layer.serialFrame = frame;
                    break;
                }
            }
        }
        layer.widget->setObjectName(name);
        if (auto *graphic = qobject_cast<SceneGraphic *>(layer.widget))
            connect(graphic, &SceneGraphic::sigSizeHintChanged, this, &SceneAnimation::refreshScene);
        layers.append(layer);
    }
    appWindow->setVisible(!document);
}

QChar AnnotationAnimation::toolIcon(int node) const
{
    QSet<int> path;
    return toolIcon(node, path);
}

QChar AnnotationAnimation::toolIcon(int node, QSet<int> &path) const
{
    // A table that lists a node among its own descendants is searched once
    // along each branch, never in circles.
    if (node < 0 || node >= nodes.size() || path.contains(node) || path.size() >= MotionGraphic::MaxDepth)
        return QChar();
    const QJsonObject json = nodes.at(node).toObject();
    const QChar own = MotionGraphic::iconForName(json.value(QStringLiteral("icon")).toString());
    if (!own.isNull())
        return own;
    path.insert(node);
    QChar found;
    for (const QJsonValue &child : json.value(QStringLiteral("children")).toArray()) {
        found = toolIcon(child.toInt(-1), path);
        if (!found.isNull())
            break;
    }
    path.remove(node);
    return found;
}

void AnnotationAnimation::createDrawings()
{
    for (int i = 0; i < layers.size(); ++i) {
        if (!qobject_cast<AnnotationPath *>(layers.at(i).widget))
            continue;
        const QString cursorName = layers.at(i).name == QLatin1String("Pencil Stroke") ? QStringLiteral("Pencil Cursor")
                                                                                        : QStringLiteral("Demo Cursor");
        const int cursor = layerIndex(cursorName);
        if (cursor >= 0)
            drawings.append(qMakePair(i, cursor));
    }
}

void AnnotationAnimation::createClicks()
{
    extraHeight = std::max(0.0, captureBounds().height() - kCaptureHeight);
    for (int i = 0; i < layers.size(); ++i) {
        const Layer &layer = layers.at(i);
        auto *ownRipple = qobject_cast<ClickRipple *>(layer.widget);
        if (!ownRipple || layer.nodes.size() < 2)
            continue;
        bool first = true;
        for (int frame = 1; frame < layer.nodes.size(); ++frame) {
            const double now = layerOpacity(layer, frame);
            const double before = layerOpacity(layer, frame - 1);
            const double moved = distance(layerBounds(layer, frame).center(), layerBounds(layer, frame - 1).center());
            if (!(now > 0 && (now > before || moved > 0.5)))
                continue;
            Click click;
            click.layer = i;
            click.frame = frame;
            const QPointF centre = clickCenter(click);
            double nearest = 0;
            for (int c = 0; c < layers.size(); ++c) {
                if (!layers.at(c).name.endsWith(QLatin1String("Cursor")) || layerOpacity(layers.at(c), frame) <= 0)
                    continue;
                const double d = distance(frameBounds(c, frame).topLeft() + cursorHotSpot(c, frame), centre);
                if (click.cursor < 0 || d < nearest) {
                    click.cursor = c;
                    nearest = d;
                }
            }
            // Each further click gets its own ring, so an overlapping second
            // click does not cut the first one short.
            click.ripple = first ? ownRipple : new ClickRipple(this);
            first = false;
            if (click.cursor >= 0)
                click.ripple->stackUnder(layers.at(click.cursor).widget);
            clicks.append(click);
        }
    }
}

QJsonObject AnnotationAnimation::nodeAt(const Layer &layer, int frame) const
{
    if (frame < 0 || frame >= layer.nodes.size() || layer.nodes.at(frame) < 0)
        return QJsonObject();
    return nodes.at(layer.nodes.at(frame)).toObject();
}

double AnnotationAnimation::layerOpacity(const Layer &layer, int frame) const
{
    if (frame < 0 || frame >= layer.nodes.size() || layer.nodes.at(frame) < 0)
        return 0;
    const QJsonValue opacity = nodeAt(layer, frame).value(QStringLiteral("opacity"));
    return opacity.isDouble() ? opacity.toDouble() : 1.0;
}

QRectF AnnotationAnimation::layerBounds(const Layer &layer, int frame) const
{
    if (frame < 0 || frame >= layer.nodes.size() || layer.nodes.at(frame) < 0)
        return QRectF();
    return MotionGraphic::nodeRect(nodeAt(layer, frame));
}

double AnnotationAnimation::startPhaseTransition(const AnnotationPath *path) const
{
    return sequence.transitionStart(path->startPhase());
}

double AnnotationAnimation::drawingSpan(const AnnotationPath *path) const
{
    const double span = sequence.phaseStart(path->endPhase()) - startPhaseTransition(path);
    return span < 2 ? 1 : span;
}

double AnnotationAnimation::drawingProgress(const AnnotationPath *path, double t) const
{
    return std::clamp((t - startPhaseTransition(path)) / drawingSpan(path), 0.0, 1.0);
}

QRectF AnnotationAnimation::frameBounds(int index, int frame) const
{
    if (index < 0 || index >= layers.size())
        return QRectF();
    const Layer &layer = layers.at(index);
    QRectF r = layerBounds(layer, frame);
    if (r.y() >= kCaptureBottom)
        r.moveTop(r.y() + extraHeight);
    if (auto *graphic = qobject_cast<SceneGraphic *>(layer.widget)) {
        const QSizeF s = graphic->logicalSize();
        if (layer.widget == document || qobject_cast<AnnotationToolbar *>(layer.widget)
            || qobject_cast<SelectionToolbar *>(layer.widget)) {
            r.moveLeft((kCanvasWidth - s.width()) / 2);
        } else {
            const double designed = layerBounds(layer, 0).width();
            if (s.width() > designed)
                r.moveLeft(r.x() - (s.width() - designed) / 2);
        }
        r.setSize(s);
    }
    if (!layer.name.endsWith(QLatin1String("Cursor")))
        return r;
    for (const auto &drawing : drawings) {
        const auto *path = static_cast<AnnotationPath *>(layers.at(drawing.first).widget);
        if (drawing.second != index || frame < path->startPhase() || frame > path->endPhase() + 1)
            continue;
        const double q = std::clamp((sequence.phaseStart(frame) - startPhaseTransition(path)) / drawingSpan(path),
                                    0.0, 1.0);
        r.moveTopLeft(path->pathPoint(q) + frameBounds(drawing.first, frame).topLeft() - cursorHotSpot(index, frame));
    }
    for (const Click &click : clicks) {
        if (click.cursor == index && click.frame == frame)
            r.moveTopLeft(clickCenter(click) - cursorHotSpot(index, frame));
    }
    return r;
}

QPointF AnnotationAnimation::cursorHotSpot(int index, int frame) const
{
    const Layer &layer = layers.at(index);
    if (auto *cursor = qobject_cast<DemoCursor *>(layer.widget))
        return cursor->hotSpot();
    const QJsonObject node = nodeAt(layer, frame);
    const QRectF rect = MotionGraphic::nodeRect(node);
    const QPointF centre(rect.width() / 2, rect.height() / 2);
    const QJsonArray children = node.value(QStringLiteral("children")).toArray();
    if (children.isEmpty())
        return centre;
    const QPointF origin = MotionGraphic::nodeRect(nodes.at(children.first().toInt(-1)).toObject()).topLeft();
    const QPointF pointer = DemoCursor::hotSpot(DemoCursor::Pointer);
    // An arrow drawn at the pointer's usual offset clicks with its tip; any
    // other cursor (a crosshair) with its centre.
    return distance(origin, pointer) <= 0.1 ? pointer : centre;
}

QPointF AnnotationAnimation::clickCenter(const Click &click) const
{
    const Layer &ripple = layers.at(click.layer);
    if (ripple.name == QLatin1String("Ripple / Draw Start")) {
        for (const auto &drawing : drawings) {
            const auto *path = static_cast<AnnotationPath *>(layers.at(drawing.first).widget);
            if (path->startPhase() == click.frame)
                return path->pathPoint(0) + frameBounds(drawing.first, click.frame).topLeft();
        }
    }
    const QPointF c = layerBounds(ripple, click.frame).center();
    for (int i = 0; i < layers.size(); ++i) {
        QWidget *widget = layers.at(i).widget;
        if (auto *toolbar = qobject_cast<SelectionToolbar *>(widget)) {
            if (ripple.name.contains(QLatin1String("Tool")) && !ripple.name.contains(QLatin1String("Circle")))
                return frameBounds(i, click.frame).topLeft() + toolbar->actionCenter();
        } else if (auto *toolbar = qobject_cast<AnnotationToolbar *>(widget)) {
            const QRectF placed = frameBounds(i, click.frame);
            if (ripple.name == QLatin1String("Ripple / Circle Tool")) {
                const QRectF button = toolbar->nodeBounds(QStringLiteral("Secondary / Circle Button"), click.frame);
                if (!button.isEmpty())
                    return button.center() + placed.topLeft();
            }
            const QRectF designed = layerBounds(layers.at(i), click.frame);
            if (designed.contains(c))
                return c + placed.topLeft() - designed.topLeft();
        }
    }
    return c;
}

QRectF AnnotationAnimation::captureBounds() const
{
    double w = 368;
    double h = 220;
    if (document) {
        const QSizeF size = document->logicalSize();
        w = size.width() + (tightCapture ? 0 : 76);
        h = size.height();
    }
    h = std::max(h, kCaptureHeight);
    for (int i = 0; i < layers.size(); ++i) {
        auto *mark = qobject_cast<AnnotationMark *>(layers.at(i).widget);
        if (!mark)
            continue;
        const QRectF r = layerBounds(layers.at(i), 0);
        const QSizeF s = mark->logicalSize();
        if (s.width() > r.width() + 0.1 && r.y() >= kCaptureTop && r.bottom() <= kCaptureBottom) {
            const double dx = std::abs(r.center().x() - kCanvasCentre);
            w = std::max(w, 2 * (dx + s.width() / 2));
            h = std::max(h, r.y() + s.height() - kCaptureTop);
        }
    }
    return QRectF((kCanvasWidth - w) / 2, kCaptureTop, w, h);
}

QSizeF AnnotationAnimation::sceneSize() const
{
    const QRectF capture = captureBounds();
    QSizeF size(capture.width() + 68, capture.bottom() + 116);
    const double extra = document ? std::max(0.0, document->logicalSize().height() - 220) : 0.0;
    size = size.expandedTo(QSizeF(kCanvasWidth, 396));
    for (const Layer &layer : layers) {
        auto *graphic = qobject_cast<SceneGraphic *>(layer.widget);
        if (!graphic)
            continue;
        const QRectF r = layerBounds(layer, 0);
        const QSizeF s = graphic->logicalSize();
        const double width = s.width() > r.width() ? kCanvasWidth + (s.width() - r.width()) : kCanvasWidth;
        size = size.expandedTo(QSizeF(width, r.y() + s.height() + 12 + extra));
    }
    return size;
}

void AnnotationAnimation::applySceneFrame(double t)
{
    if (layers.isEmpty() || layers.first().nodes.isEmpty())
        return;
    const int frameCount = layers.first().nodes.size();
    sequence.sample(t);
    const int a = sequence.phase();
    const int b = (a + 1) % frameCount;
    const double p = sequence.progress();

    placeWidget(appWindow, QRectF(72, 58, 292, 220));
    const QRectF capture = captureBounds();
    extraHeight = std::max(0.0, capture.height() - kCaptureHeight);
    const QRectF shown = capture.translated((width() / PixelRatio() - kCanvasWidth) / 2, 0);
    maskOverlay->setGeometry(rect());
    maskOverlay->setFrame(shown, 1, 0);
    borderOverlay->setGeometry(rect());
    borderOverlay->setFrame(shown, 0, 1);

    for (const auto &drawing : drawings) {
        auto *path = static_cast<AnnotationPath *>(layers.at(drawing.first).widget);
        path->setDrawProgress(drawingProgress(path, t), t >= sequence.phaseStart(path->startPhase()));
    }

    for (int i = 0; i < layers.size(); ++i) {
        const Layer &layer = layers.at(i);
        if (qobject_cast<ClickRipple *>(layer.widget))
            continue;
        QRectF r = lerp(frameBounds(i, a), frameBounds(i, b), p);
        for (const auto &drawing : drawings) {
            const auto *path = static_cast<AnnotationPath *>(layers.at(drawing.first).widget);
            if (drawing.second == i && path->startPhase() <= a && a <= path->endPhase())
                r.moveTopLeft(path->tip() + frameBounds(drawing.first, a).topLeft() - cursorHotSpot(i, a));
        }
        const double o = layerOpacity(layer, a) + (layerOpacity(layer, b) - layerOpacity(layer, a)) * p;
        if (auto *cursor = qobject_cast<DemoCursor *>(layer.widget)) {
            placeWidget(cursor, r);
            cursor->setOpacity(o);
        } else if (auto *toolbar = qobject_cast<SelectionToolbar *>(layer.widget)) {
            placeWidget(toolbar, r);
            toolbar->setOpacity(o);
        } else if (auto *graphic = qobject_cast<MotionGraphic *>(layer.widget)) {
            placeWidget(graphic, r);
            graphic->setFrame(a, b, p);
            graphic->setElapsed(t);
            if (layer.serialFrame >= 0)
                graphic->setOpacity(std::clamp((t - sequence.phaseStart(layer.serialFrame)) / kSerialFadeMs, 0.0, 1.0));
        }
    }

    for (const Click &click : clicks) {
        const QPointF centre = clickCenter(click);
        placeWidget(click.ripple, QRectF(centre.x() - 32, centre.y() - 32, 64, 64));
        click.ripple->setElapsed(t - sequence.phaseStart(click.frame));
    }
}
