#pragma once

class QGraphicsTextItem;
class QPainter;
class QStyleOptionGraphicsItem;
class QWidget;

// Paints a text item's document without the item's focus frame. In a render
// that leaves item boards out (an export) the caret and the selection are
// left out too: they belong to editing, not to the picture.
void paintTextDocument(QGraphicsTextItem *item, QPainter *painter, const QStyleOptionGraphicsItem *option,
                       QWidget *widget);
