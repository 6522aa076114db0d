#pragma once

// Rectangle arithmetic shared by the capture view, pins, annotation items
// and the recorder, and rendering one graphics item on its own.

#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

class QGraphicsItem;

QRectF RectFFromCenter(QPointF center, double width, double height);
QRect RectFromCenter(QPoint center, QSize size);
// Where a rectangle of the size sits centred in the area, counting the
// area's right and bottom edges as inside.
QPoint TopLeftCentredIn(const QRect &area, QSize size);
QRectF RectFFromCenterWidth(QPointF center, double side);
QRect RectFromCenterWidth(QPoint center, int side);
QRectF RectFFromLTRB(double left, double top, double right, double bottom);
// One unit larger than the span in each direction, as pixel rectangles are.
QRectF RectFFromTwoPoint(QPointF a, QPointF b);
QRectF Abs(const QRectF &rect);
// The length of the transform's first row: its scale when it is uniform.
double CalcTransformScale(const QTransform &transform);
QRect TransformMapRect(const QTransform &transform, const QRect &rect);
QRectF TransformMapRect(const QTransform &transform, const QRectF &rect);

QPixmap GraphicItemToPixmap(QGraphicsItem *item);
