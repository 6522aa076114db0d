#include "edititemmarker.h"

#include "confstorage.h"
#include "edititemmeta.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "zorsettings.h"

#include <QGraphicsSceneWheelEvent>
#include <QPainter>

MarkMarkerConfig MarkMarkerConfigApp;

namespace {
const QString kMarker = QStringLiteral("Marker");
const QString kSelectionRect = QStringLiteral("SelectionRect");

QPen markerPen()
{
    return QPen(QBrush(MarkMarkerConfigApp.color), MarkMarkerConfigApp.penWidth, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin);
}
} // namespace

QString MarkMarkerConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkMarkerConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<double>(key("RectRoundRadius"), &rectRoundRadius);
    store->addConf<int>(key("PathMode"), &pathMode);
    store->addConf<double>(key("PenWidth"), &penWidth);
    store->addConf<int>(key("MarkerBlendMode"), &markerBlendMode);
    store->addConf<QColor>(key("Color"), &color);
}

void MarkMarkerConfig::setRectRoundRadius(double value)
{
    markConfigWriteIfChanged(key("RectRoundRadius"), &rectRoundRadius, value);
}
void MarkMarkerConfig::setPenWidth(double value) { markConfigWriteIfChanged(key("PenWidth"), &penWidth, value); }
void MarkMarkerConfig::setPathMode(int value) { markConfigWriteIfChanged(key("PathMode"), &pathMode, value); }
void MarkMarkerConfig::setMarkerBlendMode(int value)
{
    markConfigWriteIfChanged(key("MarkerBlendMode"), &markerBlendMode, value);
}
void MarkMarkerConfig::setColor(const QColor &value) { markConfigWriteIfChanged(key("Color"), &color, value); }

void MarkerBlend::beforePaint(QPainter *painter, int blendMode)
{
    if (blendMode == kMultiply)
        painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    painter->setRenderHint(QPainter::Antialiasing, true);
}

QPen MarkerBlend::drawPen(QPen pen, int blendMode)
{
    if (blendMode == kTranslucent) {
        QColor color = pen.color();
        color.setAlphaF(color.alphaF() * kTranslucency);
        pen.setColor(color);
    }
    return pen;
}

EditItemMarker::EditItemMarker(const QPointF &point, TrigerGraphicEditManage *manager)
    : EditItemLine(point, kMarker, manager)
{
    setCacheAllowed(false);
    setMaxPointCnt(2);
    onConfigUpdate();
}

EditItemMarker::EditItemMarker(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemLine(params, manager)
{
    setMaxPointCnt(2);
    setCacheMode(NoCache);
    setCacheAllowed(false);
}

void EditItemMarker::onConfigUpdate()
{
    if (MarkMarkerConfigApp.pathMode == MarkMarkerConfig::kRectMode) {
        clearFocus();
        return;
    }
    setParams(kMarkBlendMode, MarkMarkerConfigApp.markerBlendMode);
    setParamsPen(markerPen());
    updateEmbedTextPaths();
    updatePath();
}

void EditItemMarker::coverConfig()
{
    const QPen pen = getParamsPen();
    MarkMarkerConfigApp.setPenWidth(pen.widthF());
    MarkMarkerConfigApp.setColor(pen.color());
    MarkMarkerConfigApp.setMarkerBlendMode(blendMode());
}

bool EditItemMarker::shouldSnapAngle(bool shiftHeld) const
{
    return shiftHeld != (gSet.markHighlighterDefaultMode == 1);
}

EditItemRectMarker::EditItemRectMarker(const QPointF &point, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(point, kMarker, manager)
{
    onConfigUpdate();
}

EditItemRectMarker::EditItemRectMarker(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(params, manager)
{
    setCacheMode(NoCache);
}

void EditItemRectMarker::onConfigUpdate()
{
    const int mode = MarkMarkerConfigApp.pathMode;
    if (mode != RectMode && mode != EllipseMode) {
        clearFocus();
        return;
    }
    if (mode == RectMode)
        setParamsRoundRadius(MarkMarkerConfigApp.rectRoundRadius);
    setParams(EditItemLine::kMarkBlendMode, MarkMarkerConfigApp.markerBlendMode);
    const QPen pen = markerPen();
    setSelectionPen(pen);
    setParamsPen(pen);
    setParamsIsFilling(true);
    setParamsPathMode(mode);
    refreshBoundRect();
    update();
}

void EditItemRectMarker::coverConfig()
{
    MarkMarkerConfigApp.setColor(getParamsPen().color());
    MarkMarkerConfigApp.setMarkerBlendMode(blendMode());
    MarkMarkerConfigApp.setRectRoundRadius(getParamsRoundRadius());
}

void EditItemRectMarker::onCtrlWheelEvent(QGraphicsSceneWheelEvent *event)
{
    stepPenOpacityByWheel(event, getParamsPen(), [this](const QPen &pen) {
        setParamsPen(pen);
        setSelectionPen(pen);
    });
}

void EditItemMarker::fillEditItemMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        if (MarkMarkerConfigApp.pathMode == MarkMarkerConfig::kRectMode)
            return new EditItemRectMarker(pos, session);
        return new EditItemMarker(pos, session);
    };
    meta->createInRect = [](TrigerGraphicEditManage *session, const QRectF &rect) -> EditItem * {
        if (MarkMarkerConfigApp.pathMode != MarkMarkerConfig::kRectMode)
            return nullptr;
        auto *item = new EditItemRectMarker(rect.topLeft(), session);
        item->setEndPoint(rect.bottomRight());
        return item;
    };
    // A saved mark comes back in the form it was saved in, whatever the
    // tool makes now: a rectangle keeps its selection rectangle.
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        if (params.contains(kSelectionRect))
            return new EditItemRectMarker(params, session);
        return new EditItemMarker(params, session);
    };
}
