#include "edititemgeometry.h"

#include "edititemmeta.h"
#include "markgeometryconfig.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"

#include <QGraphicsSceneWheelEvent>

namespace {

const QString kGeometry = QStringLiteral("Geometry");

// Tab toggles the tool between rectangles and ellipses.
bool toggleGeometryPathMode(TrigerGraphicEditManage *session)
{
    MarkGeometryConfig &config = markGeometryConfig();
    config.setPathMode(config.pathMode == EditItemCustomShape::EllipseMode ? EditItemCustomShape::RectMode
                                                                          : EditItemCustomShape::EllipseMode);
    session->refreshActionsUI();
    EditItem *focus = session->getFocusEditItem();
    if (focus && focus->getParamsEditTypeName() == kGeometry) {
        focus->onConfigUpdate();
        session->unredo()->commitEditChange(focus);
    }
    return true;
}

} // namespace

EditItemGeometry::EditItemGeometry(const QPointF &scenePos, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(scenePos, kGeometry, manager)
{
    mOptions = DrawingBoard;
    onConfigUpdate();
}

EditItemGeometry::EditItemGeometry(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(params, manager)
{
    mOptions = DrawingBoard;
}

EditItemGeometry::~EditItemGeometry() = default;

void EditItemGeometry::onConfigUpdate()
{
    const MarkGeometryConfig &config = markGeometryConfig();
    if (config.pathMode != RectMode && config.pathMode != EllipseMode) {
        clearFocus();
        return;
    }
    if (config.pathMode == RectMode)
        setParamsRoundRadius(config.rectRoundRadius);
    QPen pen(QBrush(config.color()), config.penWidth, Qt::PenStyle(config.penStyle), Qt::RoundCap, Qt::RoundJoin);
    setParamsPen(pen);
    setSelectionPen(pen);
    setParamsIsFilling(config.filling);
    setParamsPathMode(config.pathMode);
    refreshBoundRect();
    update();
}

void EditItemGeometry::coverConfig()
{
    MarkGeometryConfig &config = markGeometryConfig();
    const QPen pen = getParamsPen();
    config.setPenWidth(pen.widthF());
    config.setColor(pen.color());
    config.setFilling(getParamsIsFilling());
    if (config.filling)
        config.setPenStyle(int(pen.style()));
    config.setPathMode(getParamsPathMode());
    if (config.pathMode == RectMode)
        config.setRectRoundRadius(getParamsRoundRadius());
}

void EditItemGeometry::onCtrlWheelEvent(QGraphicsSceneWheelEvent *event)
{
    stepPenOpacityByWheel(event, getParamsPen(), [this](const QPen &pen) {
        setParamsPen(pen);
        setSelectionPen(pen);
    });
}

void EditItemGeometry::fillEditItemMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        return new EditItemGeometry(pos, session);
    };
    meta->createInRect = [](TrigerGraphicEditManage *session, const QRectF &rect) -> EditItem * {
        auto *item = new EditItemGeometry(rect.topLeft(), session);
        item->setEndPoint(rect.bottomRight());
        return item;
    };
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        return new EditItemGeometry(params, session);
    };
    meta->tabKey = toggleGeometryPathMode;
}
