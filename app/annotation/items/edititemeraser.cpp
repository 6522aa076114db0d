#include "edititemeraser.h"

#include "edititemmeta.h"
#include "edititemsavedkind.h"
#include "markeraserconfig.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorsettings.h"

#include <QPainter>

namespace {

// The scene draws its source picture on first use; that must not happen
// while it paints, so an eraser asks for it when it is made.
void prepareSourcePicture(TrigerGraphicEditManage *session)
{
    if (session && session->trigerScene() && !session->trigerScene()->isTransparentBackground())
        session->trigerScene()->getSourcePixmap();
}

QPen eraserPen(QPen pen, TrigerGraphicScene *scene)
{
    pen.setBrush(eraserBrush(scene));
    return pen;
}

} // namespace

QBrush eraserBrush(TrigerGraphicScene *scene)
{
    if (!scene)
        return QBrush();
    if (scene->isTransparentBackground())
        return QBrush(Qt::transparent);
    const QPixmap source = scene->getSourcePixmap();
    if (source.isNull())
        return QBrush();
    // The picture covers the canvas area; it may hold more pixels than scene units.
    QRectF area = scene->property("SceneRect").toRectF();
    if (area.isEmpty())
        area = scene->sceneRect();
    QBrush brush(source);
    QTransform transform = QTransform::fromTranslate(area.x(), area.y());
    transform.scale(area.width() / source.width(), area.height() / source.height());
    brush.setTransform(transform);
    return brush;
}

void eraserPreparePainter(TrigerGraphicScene *scene, QPainter *painter)
{
    if (scene && scene->isTransparentBackground()) {
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->setRenderHints(QPainter::Antialiasing);
    } else {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    }
}

// ---- rectangle ----

EditItemRectEraser::EditItemRectEraser(const QPointF &scenePos, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(scenePos, MarkEraserConfig::name(), manager)
{
    prepareSourcePicture(manager);
    onConfigUpdate();
}

EditItemRectEraser::EditItemRectEraser(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(params, manager)
{
    prepareSourcePicture(manager);
}

EditItemRectEraser::~EditItemRectEraser() = default;

bool EditItemRectEraser::supportReOperate()
{
    return gSet.markEraserReEditing && getParamsPathMode() == RectMode;
}

void EditItemRectEraser::onConfigUpdate()
{
    const MarkEraserConfig &config = MarkEraserConfigApp;
    if (config.pathMode != RectMode && config.pathMode != EllipseMode) {
        clearFocus();
        return;
    }
    setParamsPathMode(config.pathMode);
    setParamsRoundRadius(config.rectRoundRadius);
    const QPen pen = whiteRoundPen(config.penWidth);
    setParamsPen(pen);
    setSelectionPen(pen);
    setParamsIsFilling(true);
    refreshBoundRect();
    update();
}

void EditItemRectEraser::coverConfig()
{
    MarkEraserConfigApp.setPathMode(getParamsPathMode());
    MarkEraserConfigApp.setRectRoundRadius(getParamsRoundRadius());
}

void EditItemRectEraser::beforePaint(QPainter *painter) { eraserPreparePainter(trigerScene(), painter); }

QPen EditItemRectEraser::getDrawPen() { return eraserPen(getParamsPen(), trigerScene()); }

void EditItemRectEraser::focusOutEvent(QFocusEvent *event)
{
    // A finished eraser becomes part of the picture unless re-editing is on.
    if (!supportReOperate())
        setOperateEnable(false);
    unsetCursor();
    refreshBoundRect();
    QGraphicsItem::focusOutEvent(event);
}

// ---- free stroke ----

EditItemEraserCustom::EditItemEraserCustom(const QPointF &scenePos, TrigerGraphicEditManage *manager)
    : EditItemCustom(scenePos, MarkEraserConfig::name(), manager)
{
    prepareSourcePicture(manager);
    onConfigUpdate();
}

EditItemEraserCustom::EditItemEraserCustom(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemCustom(params, manager)
{
    prepareSourcePicture(manager);
}

EditItemEraserCustom::~EditItemEraserCustom() = default;

void EditItemEraserCustom::onConfigUpdate()
{
    const double width = MarkEraserConfigApp.penWidth;
    setParamsPen(whiteRoundPen(width));
    update(getPath().boundingRect().adjusted(-width, -width, width, width));
}

void EditItemEraserCustom::coverConfig()
{
    MarkEraserConfigApp.setPenWidth(getParamsPen().widthF());
    MarkEraserConfigApp.setPathMode(1);
}

QPen EditItemEraserCustom::getDrawPen() const { return eraserPen(getParamsPen(), trigerScene()); }

void EditItemEraserCustom::beforePaint(QPainter *painter) { eraserPreparePainter(trigerScene(), painter); }

// ---- factories ----

void fillEditItemEraserMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        if (MarkEraserConfigApp.pathMode == EditItemCustomShape::RectMode)
            return new EditItemRectEraser(pos, session);
        return new EditItemEraserCustom(pos, session);
    };
    meta->createInRect = [](TrigerGraphicEditManage *session, const QRectF &rect) -> EditItem * {
        if (MarkEraserConfigApp.pathMode != EditItemCustomShape::RectMode)
            return nullptr;
        auto *item = new EditItemRectEraser(rect.topLeft(), session);
        item->setEndPoint(rect.bottomRight());
        return item;
    };
    // The saved kind decides, not the tool's current shape.
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        if (editItemSavedAsRectangle(params, MarkEraserConfigApp.pathMode))
            return new EditItemRectEraser(params, session);
        return new EditItemEraserCustom(params, session);
    };
}
