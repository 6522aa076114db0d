#include "imageeditgraphicsview.h"

#include "trigergraphicscene.h"

#include <QScrollBar>

ImageEditGraphicsView::ImageEditGraphicsView(bool sceneFlag, QWidget *parent, QGraphicsScene *scene)
    : ZorImageView(parent)
{
    // The window zooms and fits by itself.
    wheelZoomEnabled = false;
    fitOnFirstShow = false;
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!scene)
        scene = new TrigerGraphicScene(sceneFlag, this);
    setScene(scene);
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->blockSignals(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::ArrowCursor);
}

bool ImageEditGraphicsView::shouldHandleToggleViewAction(Qt::MouseButton button, const QPointF &pos) const
{
    return mToggleViewPredicate ? mToggleViewPredicate(button, pos)
                                : ZorImageView::shouldHandleToggleViewAction(button, pos);
}

void ImageEditGraphicsView::handleToggleViewAction(const QPointF &pos)
{
    if (mToggleViewHandler)
        mToggleViewHandler(pos);
    else
        ZorImageView::handleToggleViewAction(pos);
}
