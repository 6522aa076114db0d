#include "edititemmosaic.h"

#include "edititemmeta.h"
#include "edititemsavedkind.h"
#include "markmosaicconfig.h"
#include "mosaicsmarterase.h"
#include "sceneexport.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zoropencvlibraries.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

namespace {

// The smart erase fills with OpenCV: without it the area keeps its look.
bool smartEraseLoaded()
{
    return ZorOpenCvLibraries::ensureOnce(QCoreApplication::translate("EditItemMosaic", "Smart erase"));
}

const QString kMosaicMode = QStringLiteral("MosaicMode");
const QString kMosaicStrength = QStringLiteral("MosaicStrength");
const QString kBlurStrength = QStringLiteral("BlurStrength");
const QColor kSmartErasePlaceholder(255, 0, 0, 128);

int readInt(const EditItemParams *item, const QString &key)
{
    const QVariant value = item->getParams(key);
    if (value.userType() == QMetaType::Int)
        return value.toInt();
    bool ok = false;
    const int converted = value.toInt(&ok);
    return ok ? converted : 0;
}

double readDouble(const EditItemParams *item, const QString &key)
{
    const QVariant value = item->getParams(key);
    if (value.userType() == QMetaType::Double)
        return value.toDouble();
    bool ok = false;
    const double converted = value.toDouble(&ok);
    return ok ? converted : 0;
}

template <typename Item>
BrushParams brushParamsOf(const Item *item)
{
    BrushParams params;
    params.mode = EditItemMosaicGetMode(item);
    params.mosaicStrength = EditItemMosaicGetStrength(item);
    params.blurStrength = EditItemMosaicGetBlurStrength(item);
    params.rect = item->boundingRect();
    params.zValue = item->zValue();
    params.hasFocus = item->hasFocus();
    return params;
}

// Takes the tool's three look values; true when the item had been set up
// before and one of them changed.
template <typename Item>
bool takeMosaicValues(Item *item)
{
    const double oldStrength = EditItemMosaicGetStrength(item);
    const double oldBlur = EditItemMosaicGetBlurStrength(item);
    const int oldMode = EditItemMosaicGetMode(item);
    const MarkMosaicConfig &config = MarkMosaicConfigApp;
    EditItemMosaicSetStrength(item, config.mosaicStrength);
    EditItemMosaicSetBlurStrength(item, config.blurStrength);
    EditItemMosaicSetMode(item, config.mosaicMode);
    const bool setUp = oldStrength != 0 || oldBlur != 0;
    return setUp
        && (oldStrength != config.mosaicStrength || oldBlur != config.blurStrength || oldMode != config.mosaicMode);
}

void coverMosaicValues(int mode, double strength, double blur)
{
    MarkMosaicConfigApp.setMosaicMode(mode);
    if (mode != MarkMosaicConfig::MosaicMode)
        MarkMosaicConfigApp.setBlurStrength(blur);
    else
        MarkMosaicConfigApp.setMosaicStrength(strength);
}

} // namespace

QBrush EditItemMosaicGetDrawBrush(const BrushParams &params, QGraphicsScene *scene)
{
    auto *triger = qobject_cast<TrigerGraphicScene *>(scene);
    if (!triger)
        return QBrush();
    const double zLimit = params.zValue - 0.01;
    if (params.mode == MarkMosaicConfig::SmartEraseMode)
        return QBrush(kSmartErasePlaceholder);
    const QRectF area = params.hasFocus ? QRectF() : params.rect;
    QBrush brush = params.mode == MarkMosaicConfig::MosaicMode
        ? triger->getMosaicBrush(params.mosaicStrength, zLimit, area)
        : triger->getBlurBrush(params.blurStrength, zLimit, area);
    if (!params.hasFocus && brush.style() != Qt::NoBrush) {
        // The texture starts at the rectangle; the move comes before the
        // brush's own scale (the block size for mosaic).
        QTransform transform = brush.transform();
        transform.translate(params.rect.x() / transform.m11(), params.rect.y() / transform.m22());
        brush.setTransform(transform);
    }
    return brush;
}

int EditItemMosaicGetMode(const EditItemCustomShape *item) { return readInt(item, kMosaicMode); }
int EditItemMosaicGetMode(const EditItemCustom *item) { return readInt(item, kMosaicMode); }
double EditItemMosaicGetStrength(const EditItemCustomShape *item) { return readDouble(item, kMosaicStrength); }
double EditItemMosaicGetStrength(const EditItemCustom *item) { return readDouble(item, kMosaicStrength); }
double EditItemMosaicGetBlurStrength(const EditItemCustomShape *item) { return readDouble(item, kBlurStrength); }
double EditItemMosaicGetBlurStrength(const EditItemCustom *item) { return readDouble(item, kBlurStrength); }
void EditItemMosaicSetMode(EditItemCustomShape *item, int mode) { item->setParams(kMosaicMode, mode); }
void EditItemMosaicSetMode(EditItemCustom *item, int mode) { item->setParams(kMosaicMode, mode); }
void EditItemMosaicSetStrength(EditItemCustomShape *item, double strength)
{
    item->setParams(kMosaicStrength, strength);
}
void EditItemMosaicSetStrength(EditItemCustom *item, double strength) { item->setParams(kMosaicStrength, strength); }
void EditItemMosaicSetBlurStrength(EditItemCustomShape *item, double strength)
{
    item->setParams(kBlurStrength, strength);
}
void EditItemMosaicSetBlurStrength(EditItemCustom *item, double strength) { item->setParams(kBlurStrength, strength); }

// ---- free stroke ----

EditItemMosaicCustom::EditItemMosaicCustom(const QPointF &scenePos, TrigerGraphicEditManage *manager)
    : EditItemCustom(scenePos, MarkMosaicConfig::name(), manager)
{
    onConfigUpdate();
}

EditItemMosaicCustom::EditItemMosaicCustom(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemCustom(params, manager)
{
    // The base placed the stroke at its saved z already.
    refreshBrush();
}

EditItemMosaicCustom::~EditItemMosaicCustom() = default;

void EditItemMosaicCustom::afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values)
{
    EditItemCustom::afterParamsChanged(type, values);
    refreshBrush();
}

void EditItemMosaicCustom::refreshBrush()
{
    if (zValue() <= 0)
        return;
    mBrushStale = false;
    const BrushParams params = brushParamsOf(this);
    // A finished smart-erase stroke shows its fill; only the stroke being
    // drawn shows where the fill will go.
    if (params.mode == MarkMosaicConfig::SmartEraseMode && !isCreating() && !pathIsEmpty()) {
        performSmartInpaint();
        return;
    }
    mBrush = EditItemMosaicGetDrawBrush(params, scene());
}

void EditItemMosaicCustom::performSmartInpaint()
{
    if (EditItemMosaicGetMode(this) != MarkMosaicConfig::SmartEraseMode || !trigerScene() || pathIsEmpty()
        || !smartEraseLoaded())
        return;
    const QRectF area = boundingRect();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const SmartEraseKey key{area, QRectF(), zValue(), true};
    if (key.matches(mFillKey))
        return;
    QImage mask(area.size().toSize(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainterPathStroker stroker;
        stroker.setWidth(getParamsPen().widthF());
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(stroker.createStroke(getPath()).translated(-area.topLeft()));
    }
    const QBrush filled = MosaicSmartErase::fill(this, area, mask, EditItemMosaicGetStrength(this));
    if (filled.style() != Qt::NoBrush) {
        mBrush = filled;
        mFillKey = key;
        update();
    }
}

void EditItemMosaicCustom::onItemBehindZValueChanged()
{
    // What lies below changed: a kept fill would show the old picture.
    mFillKey.valid = false;
    refreshBrush();
    update();
}

void EditItemMosaicCustom::onItemZValueChanged() { onItemBehindZValueChanged(); }

void EditItemMosaicCustom::onConfigUpdate()
{
    const MarkMosaicConfig &config = MarkMosaicConfigApp;
    setParamsPen(whiteRoundPen(config.penWidth));
    if (takeMosaicValues(this))
        refreshBrush();
    const double w = config.penWidth;
    update(getPath().boundingRect().adjusted(-w, -w, w, w));
}

void EditItemMosaicCustom::coverConfig()
{
    MarkMosaicConfigApp.setPenWidth(getParamsPen().widthF());
    coverMosaicValues(EditItemMosaicGetMode(this), EditItemMosaicGetStrength(this), EditItemMosaicGetBlurStrength(this));
}

void EditItemMosaicCustom::globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const bool wasDrawing = isCreating();
    EditItemCustom::globalMouseReleaseEvent(event);
    if (wasDrawing && EditItemMosaicGetMode(this) == MarkMosaicConfig::SmartEraseMode)
        performSmartInpaint();
}

void EditItemMosaicCustom::focusInEvent(QFocusEvent *event)
{
    EditItemCustom::focusInEvent(event);
    refreshBrush();
}

void EditItemMosaicCustom::focusOutEvent(QFocusEvent *event)
{
    EditItemCustom::focusOutEvent(event);
    refreshBrush();
}

QPen EditItemMosaicCustom::getDrawPen() const
{
    QPen pen = getParamsPen();
    pen.setBrush(mBrush);
    return pen;
}

QVariant EditItemMosaicCustom::itemChange(GraphicsItemChange change, const QVariant &value)
{
    const QVariant result = EditItemCustom::itemChange(change, value);
    // A loaded stroke takes its place in the stack after it is built.
    if (change == ItemZValueHasChanged && mBrushStale)
        refreshBrush();
    return result;
}

void EditItemMosaicCustom::beforePaint(QPainter *painter)
{
    EditItemCustom::beforePaint(painter);
    // Blocks stay sharp when the brush scales them up; a blur stays smooth.
    if (EditItemMosaicGetMode(this) == MarkMosaicConfig::MosaicMode)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// ---- rectangle ----

EditItemRectMosaic::EditItemRectMosaic(const QPointF &scenePos, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(scenePos, MarkMosaicConfig::name(), manager)
{
    onConfigUpdate();
}

EditItemRectMosaic::EditItemRectMosaic(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(params, manager)
{
    refreshBrush();
}

EditItemRectMosaic::~EditItemRectMosaic() = default;

void EditItemRectMosaic::afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values)
{
    EditItemCustomShape::afterParamsChanged(type, values);
    // Undo and redo may move the rectangle; a fill for another place is redone.
    refreshBrush();
}

void EditItemRectMosaic::refreshBrush()
{
    if (zValue() <= 0)
        return;
    mBrushStale = false;
    const BrushParams params = brushParamsOf(this);
    if (params.mode == MarkMosaicConfig::SmartEraseMode) {
        if (mInpainted && currentFillKey().matches(mFillKey))
            return;
        if (!mDragging && !isCreating()) {
            performSmartInpaint();
            if (mInpainted)
                return;
        }
    }
    mBrush = EditItemMosaicGetDrawBrush(params, scene());
}

void EditItemRectMosaic::performSmartInpaint()
{
    if (EditItemMosaicGetMode(this) != MarkMosaicConfig::SmartEraseMode || !trigerScene() || !smartEraseLoaded())
        return;
    const QRectF bound = boundingRect();
    const QRectF selection = getSelectionRect();
    if (bound.width() <= 0 || bound.height() <= 0 || selection.width() <= 0 || selection.height() <= 0)
        return;
    const QRectF covered = bound.intersected(selection);
    if (covered.width() <= 0 || covered.height() <= 0)
        return;
    const SmartEraseKey key = currentFillKey();
    if (mInpainted && key.matches(mFillKey))
        return;
    QImage mask(bound.size().toSize(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(covered.translated(-bound.topLeft()), Qt::white);
    }
    const QBrush filled = MosaicSmartErase::fill(this, bound, mask, EditItemMosaicGetStrength(this));
    if (filled.style() != Qt::NoBrush) {
        mBrush = filled;
        mInpainted = true;
        mFillKey = key;
        update();
    }
}

SmartEraseKey EditItemRectMosaic::currentFillKey() const
{
    return SmartEraseKey{boundingRect(), getSelectionRect(), zValue(), true};
}

void EditItemRectMosaic::onItemBehindZValueChanged()
{
    // What lies below changed: a kept fill would show the old picture.
    mInpainted = false;
    refreshBrush();
    update();
}

void EditItemRectMosaic::onItemZValueChanged() { onItemBehindZValueChanged(); }

void EditItemRectMosaic::onConfigUpdate()
{
    const MarkMosaicConfig &config = MarkMosaicConfigApp;
    if (config.pathMode != RectMode && config.pathMode != EllipseMode) {
        clearFocus();
        return;
    }
    setParamsRoundRadius(config.rectRoundRadius);
    const int oldMode = EditItemMosaicGetMode(this);
    const bool changed = takeMosaicValues(this);
    const bool toSmartErase = config.mosaicMode == MarkMosaicConfig::SmartEraseMode
        && oldMode != MarkMosaicConfig::SmartEraseMode;
    if (toSmartErase) {
        mInpainted = false;
        performSmartInpaint();
    }
    if (changed && !(config.mosaicMode == MarkMosaicConfig::SmartEraseMode && mInpainted))
        refreshBrush();
    const QPen pen = whiteRoundPen(config.penWidth);
    setParamsPen(pen);
    setSelectionPen(pen);
    setParamsIsFilling(true);
    setParamsPathMode(config.pathMode);
    refreshBoundRect();
    update();
}

void EditItemRectMosaic::coverConfig()
{
    MarkMosaicConfigApp.setPathMode(getParamsPathMode());
    MarkMosaicConfigApp.setRectRoundRadius(getParamsRoundRadius());
    coverMosaicValues(EditItemMosaicGetMode(this), EditItemMosaicGetStrength(this), EditItemMosaicGetBlurStrength(this));
}

void EditItemRectMosaic::focusInEvent(QFocusEvent *event)
{
    EditItemCustomShape::focusInEvent(event);
    refreshBrush();
}

void EditItemRectMosaic::focusOutEvent(QFocusEvent *event)
{
    EditItemCustomShape::focusOutEvent(event);
    refreshBrush();
}

void EditItemRectMosaic::globalMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        mDragging = true;
        if (EditItemMosaicGetMode(this) == MarkMosaicConfig::SmartEraseMode && mInpainted) {
            mInpainted = false;
            refreshBrush();
            update();
        }
    }
    EditItemCustomShape::globalMouseMoveEvent(event);
}

void EditItemRectMosaic::globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    mDragging = false;
    EditItemCustomShape::globalMouseReleaseEvent(event);
    if (EditItemMosaicGetMode(this) == MarkMosaicConfig::SmartEraseMode && !mInpainted)
        performSmartInpaint();
}

QVariant EditItemRectMosaic::itemChange(GraphicsItemChange change, const QVariant &value)
{
    const QVariant result = EditItemCustomShape::itemChange(change, value);
    if (change == ItemZValueHasChanged && mBrushStale)
        refreshBrush();
    return result;
}

QPen EditItemRectMosaic::getDrawPen()
{
    QPen pen = getParamsPen();
    pen.setBrush(mBrush);
    return pen;
}

// ---- factories ----

void fillEditItemMosaicMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        if (MarkMosaicConfigApp.pathMode == EditItemCustomShape::RectMode)
            return new EditItemRectMosaic(pos, session);
        return new EditItemMosaicCustom(pos, session);
    };
    meta->createInRect = [](TrigerGraphicEditManage *session, const QRectF &rect) -> EditItem * {
        if (MarkMosaicConfigApp.pathMode != EditItemCustomShape::RectMode)
            return nullptr;
        auto *item = new EditItemRectMosaic(rect.topLeft(), session);
        item->setEndPoint(rect.bottomRight());
        return item;
    };
    // The saved kind decides, not the tool's current shape.
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        if (editItemSavedAsRectangle(params, MarkMosaicConfigApp.pathMode))
            return new EditItemRectMosaic(params, session);
        return new EditItemMosaicCustom(params, session);
    };
}
