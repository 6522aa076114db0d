#include "scenepointerlookup.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>

namespace {

// True when Qt's mapFromGlobal of the event's screen position lands away
// from the view point of its scene position. A miss of a point is Qt's
// mapping reaching every other point of a monitor of twice the window's
// ratio, which the views' own screen position (TrigerGraphicView) already
// keeps next to its point.
bool lookupMisses(const QGraphicsSceneEvent *event, const QPoint &screenPos, const QPointF &scenePos)
{
    const QWidget *viewport = event->widget();
    const auto *view = viewport ? qobject_cast<const QGraphicsView *>(viewport->parentWidget()) : nullptr;
    if (!view)
        return false;
    return (viewport->mapFromGlobal(screenPos) - view->mapFromScene(scenePos)).manhattanLength() > 2;
}

template <typename Event>
void takeItemsAtScenePos(Event *event)
{
    if (lookupMisses(event, event->screenPos(), event->scenePos()))
        event->setWidget(nullptr);
}

} // namespace

ScenePointerLookup::ScenePointerLookup(QObject *scene)
    : QObject(scene)
{
    scene->installEventFilter(this);
}

bool ScenePointerLookup::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMouseDoubleClick:
        takeItemsAtScenePos(static_cast<QGraphicsSceneMouseEvent *>(event));
        break;
    case QEvent::GraphicsSceneHoverEnter:
    case QEvent::GraphicsSceneHoverMove:
    case QEvent::GraphicsSceneHoverLeave:
        takeItemsAtScenePos(static_cast<QGraphicsSceneHoverEvent *>(event));
        break;
    case QEvent::GraphicsSceneWheel:
        takeItemsAtScenePos(static_cast<QGraphicsSceneWheelEvent *>(event));
        break;
    case QEvent::GraphicsSceneContextMenu:
        takeItemsAtScenePos(static_cast<QGraphicsSceneContextMenuEvent *>(event));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
