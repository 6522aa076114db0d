#pragma once

// One mosaicked rectangle or outline of the automatic mosaic: a child of the
// automatic mosaic item that fills its shape with the mosaic or blur brush
// of what lies behind it, in the automatic mosaic's settings. The user never
// touches it; it is neither saved nor recorded, only regenerated.

#include <QBrush>
#include <QGraphicsItem>
#include <QPainterPath>

class AutoMosaicGeneratedItem : public QGraphicsItem
{
public:
    // A path item follows an object's outline; a rectangle item its box.
    AutoMosaicGeneratedItem(const QPainterPath &scenePath, bool isPath, QGraphicsItem *parent);

    bool isPath() const { return mIsPath; }
    QPainterPath path() const { return mPath; }
    void setRect(const QRectF &sceneRect);
    // Takes the tool's settings and renders the brush again for what now
    // lies behind; keeps the old brush at a z value of 0 or below.
    void refreshBrush();
    QBrush brush() const { return mBrush; }

    QRectF boundingRect() const override { return mPath.boundingRect(); }
    QPainterPath shape() const override { return mPath; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPainterPath mPath;
    bool mIsPath = false;
    QBrush mBrush;
};
