#pragma once

#include "zorwidget_export.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// Round handles on the corners and edge midpoints of a selection rectangle.
namespace ZorBorderCorner {
ZORWIDGET_EXPORT void drawRectCornerMarkers(QPainter *painter, const QRectF &rect, double radius, const QColor &fill,
                                            const QColor &ring);
ZORWIDGET_EXPORT void drawCornerMarker(QPainter *painter, const QPointF &centre, double radius, const QColor &fill,
                                       const QColor &ring);
ZORWIDGET_EXPORT void drawRectEdgeMarkers(QPainter *painter, const QRectF &rect, double radius, const QColor &fill,
                                          const QColor &ring);
ZORWIDGET_EXPORT void drawEdgeMarker(QPainter *painter, const QPointF &centre, double radius, const QColor &fill,
                                     const QColor &ring);
} // namespace ZorBorderCorner
