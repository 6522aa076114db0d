#include "edititemhighlight.h"

#include "confstorage.h"
#include "edititemmeta.h"
#include "marklineconfigs.h"
#include "trigergraphiceditmanage.h"

#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>

MarkHighLightConfig MarkHighLightConfigApp;

namespace {
const QString kHighLight = QStringLiteral("HighLight");
const QString kOpacity = QStringLiteral("Opacity");
const QString kStroke = QStringLiteral("Stroke");
const QString kStrokeWidth = QStringLiteral("StrokeWidth");
const QString kStrokeColor = QStringLiteral("StrokeColor");
constexpr double kThinnestStroke = 1;
constexpr double kThickestStroke = 50;
} // namespace

QString MarkHighLightConfig::key(const char *field) { return MarkConfigBase::key(name(), QLatin1String(field)); }

void MarkHighLightConfig::initConf()
{
    auto *store = ConfStorage::instance();
    store->addConf<int>(key("PathMode"), &pathMode);
    store->addConf<double>(key("RectRoundRadius"), &rectRoundRadius);
    store->addConf<double>(key("Opacity"), &opacity);
    store->addConf<bool>(key("Stroke"), &stroke);
    store->addConf<double>(key("StrokeWidth"), &strokeWidth);
    store->addConf<QColor>(key("StrokeColor"), &ownStrokeColor);
}

QColor MarkHighLightConfig::strokeColor() const { return markToolColor(ownStrokeColor); }
void MarkHighLightConfig::setPathMode(int value) { markConfigWriteIfChanged(key("PathMode"), &pathMode, value); }
void MarkHighLightConfig::setRectRoundRadius(double value)
{
    markConfigWriteIfChanged(key("RectRoundRadius"), &rectRoundRadius, value);
}
void MarkHighLightConfig::setOpacity(double value) { markConfigWriteIfChanged(key("Opacity"), &opacity, value); }
void MarkHighLightConfig::setStroke(bool value) { markConfigWriteIfChanged(key("Stroke"), &stroke, value); }
void MarkHighLightConfig::setStrokeWidth(double value)
{
    markConfigWriteIfChanged(key("StrokeWidth"), &strokeWidth, value);
}
void MarkHighLightConfig::setStrokeColor(const QColor &value)
{
    markToolSetColor(key("StrokeColor"), &ownStrokeColor, value);
}

EditItemHighLightTypeParams::EditItemHighLightTypeParams()
    : EditItemTypeParams(kHighLight)
{
}

double EditItemHighLightTypeParams::opacity() const { return getParams(kOpacity, 70.0).toDouble(); }
bool EditItemHighLightTypeParams::stroke() const { return getParams(kStroke, false).toBool(); }
double EditItemHighLightTypeParams::strokeWidth() const { return getParams(kStrokeWidth, 12.0).toDouble(); }
QColor EditItemHighLightTypeParams::strokeColor() const
{
    return getParams(kStrokeColor, QColor(255, 15, 0)).value<QColor>();
}

void EditItemHighLightTypeParams::setOpacity(double value) { setParams(kOpacity, value); }
void EditItemHighLightTypeParams::setStroke(bool value) { setParams(kStroke, value); }
void EditItemHighLightTypeParams::setStrokeWidth(double value) { setParams(kStrokeWidth, value); }
void EditItemHighLightTypeParams::setStrokeColor(const QColor &value) { setParams(kStrokeColor, value); }

HighLightMaskItem::HighLightMaskItem(TrigerGraphicEditManage *session)
    : QGraphicsObject(session)
    , mSession(session)
{
    setZValue(kZValue);
    connect(session, &TrigerGraphicEditManage::sigEditLimitRectChange, this, &HighLightMaskItem::onEidtLimitRectChange);
    bool created = false;
    mTypeParams = dynamic_cast<EditItemHighLightTypeParams *>(session->getEditTypeParams(kHighLight, true, &created));
    if (mTypeParams && created) {
        const MarkHighLightConfig &config = MarkHighLightConfigApp;
        mTypeParams->setParams(kOpacity, config.opacity);
        mTypeParams->setParams(kStroke, config.stroke);
        mTypeParams->setParams(kStrokeWidth, config.strokeWidth);
        mTypeParams->setParams(kStrokeColor, config.strokeColor());
    }
}

HighLightMaskItem *HighLightMaskItem::getRelateItem(TrigerGraphicEditManage *session)
{
    if (!session)
        return nullptr;
    for (QGraphicsItem *child : session->childItems()) {
        if (auto *mask = dynamic_cast<HighLightMaskItem *>(child))
            return mask;
    }
    return nullptr;
}

HighLightMaskItem *HighLightMaskItem::getRelateItem(TrigerGraphicEditManage *session,
                                                    QList<EditItemHighLight *> &items)
{
    HighLightMaskItem *mask = nullptr;
    if (!session)
        return mask;
    for (QGraphicsItem *child : session->childItems()) {
        if (auto *spot = dynamic_cast<EditItemHighLight *>(child)) {
            if (!spot->isDeleted())
                items.append(spot);
        } else if (auto *found = dynamic_cast<HighLightMaskItem *>(child)) {
            mask = found;
        }
    }
    return mask;
}

void HighLightMaskItem::refreshHightLightMask(TrigerGraphicEditManage *session)
{
    if (!session)
        return;
    QList<EditItemHighLight *> items;
    HighLightMaskItem *mask = getRelateItem(session, items);
    if (items.isEmpty()) {
        if (mask) {
            if (mask->scene())
                mask->scene()->removeItem(mask);
            session->removeEditTypeGlobalParams(kHighLight);
            delete mask;
        }
        return;
    }
    if (!mask)
        mask = new HighLightMaskItem(session);
    QPainterPath lit;
    for (EditItemHighLight *item : items)
        lit = lit.united(item->getDrawPath(true));
    mask->setPaths(lit);
    session->notifyAllItemBehindZValueChanged();
}

void HighLightMaskItem::setPaths(const QPainterPath &lit)
{
    prepareGeometryChange();
    QPainterPath whole;
    whole.addRect(boundingRect());
    mMaskPath = whole.subtracted(lit);
    mStrokePath = lit;
    update();
}

void HighLightMaskItem::onEidtLimitRectChange() { refreshHightLightMask(mSession); }

QRectF HighLightMaskItem::boundingRect() const
{
    return mSession ? mSession->contentLimitRect() : QRectF();
}

void HighLightMaskItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!mTypeParams)
        return;
    QColor color(Qt::black);
    color.setAlphaF(qBound(0.0, mTypeParams->opacity() / 100, 1.0));
    const bool smooth = MarkHighLightConfigApp.pathMode != 2 || MarkHighLightConfigApp.rectRoundRadius != 0;
    painter->setRenderHint(QPainter::Antialiasing, smooth);
    painter->fillPath(mMaskPath, color);
    if (!mTypeParams->stroke())
        return;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(mTypeParams->strokeColor()), mTypeParams->strokeWidth(), Qt::SolidLine,
                         smooth ? Qt::RoundCap : Qt::FlatCap, smooth ? Qt::RoundJoin : Qt::MiterJoin));
    painter->drawPath(mStrokePath);
}

EditItemHighLight::EditItemHighLight(const QPointF &point, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(point, kHighLight, manager)
{
    setParamsIsFilling(true);
    mOptions = DrawingBoard;
    mItemFlags = CtrlBoxOnly;
    refreshMask();
    onConfigUpdate();
}

EditItemHighLight::EditItemHighLight(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(params, manager)
{
    mOptions = DrawingBoard;
    mItemFlags = CtrlBoxOnly;
    refreshMask();
}

EditItemHighLight::~EditItemHighLight() = default;

void EditItemHighLight::refreshMask() { HighLightMaskItem::refreshHightLightMask(manager()); }

void EditItemHighLight::onConfigUpdate()
{
    const MarkHighLightConfig &config = MarkHighLightConfigApp;
    if (config.pathMode != RectMode && config.pathMode != EllipseMode) {
        clearFocus();
        return;
    }
    if (config.pathMode == RectMode)
        setParamsRoundRadius(config.rectRoundRadius);
    setParamsPathMode(config.pathMode);
    refreshBoundRect();
    update();
    refreshMask();
}

void EditItemHighLight::coverConfig()
{
    MarkHighLightConfigApp.setPathMode(getParamsPathMode());
    if (MarkHighLightConfigApp.pathMode == RectMode)
        MarkHighLightConfigApp.setRectRoundRadius(getParamsRoundRadius());
}

void EditItemHighLight::afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values)
{
    EditItemCustomShape::afterParamsChanged(type, values);
    refreshMask();
}

void EditItemHighLight::afterUnredo() { refreshMask(); }

bool EditItemHighLight::adjustPos(const QPoint &delta, bool resize)
{
    const bool moved = EditItemCustomShape::adjustPos(delta, resize);
    refreshMask();
    return moved;
}

void EditItemHighLight::globalMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    EditItemCustomShape::globalMouseMoveEvent(event);
    refreshMask();
}

void EditItemHighLight::onShiftWheelEvent(QGraphicsSceneWheelEvent *event)
{
    EditItemCustomShape::onShiftWheelEvent(event);
    refreshMask();
}

void EditItemHighLight::onAltWheelEvent(QGraphicsSceneWheelEvent *event)
{
    EditItemCustomShape::onAltWheelEvent(event);
    refreshMask();
}

void EditItemHighLight::beforeDeleteByUser() { refreshMask(); }

QVariant EditItemHighLight::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The scene's first paint of a new item reports it turning visible too.
    // The mask was made with the item; refreshing it there would render the
    // scene for the mosaics inside that paint, over and over.
    if (change == ItemVisibleChange)
        mVisibilityChanging = value.toBool() != isVisible();
    const QVariant result = EditItemCustomShape::itemChange(change, value);
    if (change == ItemVisibleHasChanged && mVisibilityChanging)
        refreshMask();
    return result;
}

void EditItemHighLight::onCtrlWheelEvent(QGraphicsSceneWheelEvent *event)
{
    HighLightMaskItem *mask = HighLightMaskItem::getRelateItem(manager());
    EditItemHighLightTypeParams *params = mask ? mask->typeParams() : nullptr;
    if (!params || !params->stroke()) {
        event->ignore();
        return;
    }
    const double width =
        qBound(kThinnestStroke, params->strokeWidth() + (event->delta() > 0 ? 1 : -1), kThickestStroke);
    MarkHighLightConfigApp.setStrokeWidth(width);
    params->setParams(kStrokeWidth, width);
    mask->onParamsUpdate();
    manager()->refreshActionsUI();
    event->accept();
}

void EditItemHighLight::fillEditItemMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        return new EditItemHighLight(pos, session);
    };
    meta->createInRect = [](TrigerGraphicEditManage *session, const QRectF &rect) -> EditItem * {
        auto *item = new EditItemHighLight(rect.topLeft(), session);
        item->setEndPoint(rect.bottomRight());
        return item;
    };
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        return new EditItemHighLight(params, session);
    };
    meta->createTypeParams = []() -> EditItemTypeParams * { return new EditItemHighLightTypeParams; };
}
