#include "selectedgraphicsitem.h"

#include "zorbelicon.h"
#include "zorsettings.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

namespace {

const QChar kCheckGlyph(0xE65E);

} // namespace

SelectedGraphicsItem::SelectedGraphicsItem(QGraphicsItem *parent)
    : QGraphicsPolygonItem(parent)
{
    setZValue(kZValue);
    setPen(Qt::NoPen);
    setBrush(QBrush(gSet.appearanceThemeColor));
    setVisible(false);
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
}

void SelectedGraphicsItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setVisible(selected);
}

void SelectedGraphicsItem::followCorner(QGraphicsView *view)
{
    setPos(view->mapToScene(QPoint(view->viewport()->width(), 0)));
}

void SelectedGraphicsItem::updateView(QGraphicsView *view)
{
    if (!view)
        return;
    followCorner(view);
    updateTriangle();
}

void SelectedGraphicsItem::updateTriangle()
{
    setPolygon(QPolygonF({QPointF(0, 0), QPointF(-m_triangleSize, 0), QPointF(0, m_triangleSize)}));
}

void SelectedGraphicsItem::setTriangleSize(double size)
{
    m_triangleSize = size;
    updateTriangle();
}

void SelectedGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_selected)
        return;
    // The view may have zoomed or scrolled since the last paint.
    if (scene() && !scene()->views().isEmpty())
        followCorner(scene()->views().first());
    const double s = m_triangleSize;
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(gSet.appearanceThemeColor));
    painter->drawPolygon(QPolygonF({QPointF(0, 0), QPointF(-s, 0), QPointF(0, s)}));
    const int u = int(s * 0.5);
    painter->drawPixmap(QPoint(-u, 0), ZorbelIcon::Pixmap(kCheckGlyph, Qt::white, u));
}
