#include "textdocumentpaint.h"

#include "sceneexport.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextDocument>

void paintTextDocument(QGraphicsTextItem *item, QPainter *painter, const QStyleOptionGraphicsItem *option,
                       QWidget *widget)
{
    QStyleOptionGraphicsItem plain(*option);
    plain.state = QStyle::State_None;
    if (!(QPainterFlag::getPaintFlags(item->scene()) & QPainterFlag::NoItemBoard)) {
        item->QGraphicsTextItem::paint(painter, &plain, widget);
        return;
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = -1;
    context.palette.setColor(QPalette::Text, item->defaultTextColor());
    context.clip = option->exposedRect;
    painter->save();
    painter->setClipRect(item->boundingRect(), Qt::IntersectClip);
    item->document()->documentLayout()->draw(painter, context);
    painter->restore();
}
