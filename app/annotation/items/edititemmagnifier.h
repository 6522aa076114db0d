#pragma once

// The magnifier: the user drags out a source area as with the shape tool;
// on release a lens of the same shape, magnification times as large, shows
// the enlarged source and can be dragged anywhere, joined to the source by
// a link line. The wheel over the lens changes the magnification.

#include "edititemcustomshape.h"

#include <QPixmap>

#include <memory>

class MagnifierImageItem;
class MagnifierLinkLineItem;
class MagnifierSourceBorderItem;
struct EditItemMeta;

class EditItemMagnifier : public EditItemCustomShape
{
public:
    static constexpr double kMinMagnification = 1.0;
    static constexpr double kMaxMagnification = 8.0;
    static constexpr double kWheelStep = 0.1;
    // A press inside the lens becomes a drag beyond this Manhattan distance.
    static constexpr double kDragThreshold = 3.0;

    EditItemMagnifier(const QPointF &scenePos, TrigerGraphicEditManage *manager);
    // A rebuilt magnifier keeps its saved look, whatever the tool settings are now.
    EditItemMagnifier(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemMagnifier() override;

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override;
    void onConfigUpdate() override;
    void coverConfig() override;
    void globalMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void onShiftWheelEvent(QGraphicsSceneWheelEvent *event) override;
    void onAltWheelEvent(QGraphicsSceneWheelEvent *event) override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Takes a new snapshot after the canvas image changed.
    void refreshSourcePixmap();
    // Draws the lens above (true) or below the link line and source border.
    void setMagnifierChildrenVisible(bool visible);
    // Hides or shows the children of every magnifier of the scene.
    static void setAllChildrenVisible(QGraphicsScene *scene, bool visible);
    // The image the lens shows; null outside a canvas scene.
    QPixmap getCurrentSourcePixmap() const;

    bool isCreated() const { return mCreated; }
    QRectF lensRect() const { return mLensRect; }
    double magnification() const { return mMagnification; }
    int linkType() const { return mLinkType; }
    bool eraseMarks() const { return mEraseMarks; }
    bool showShadow() const { return mShowShadow; }
    int zoomType() const { return mZoomType; }
    QPixmap cachedLensImage() const { return mCachedLens; }
    MagnifierImageItem *imageItem() const { return mImageItem; }
    MagnifierLinkLineItem *linkItem() const { return mLinkItem; }
    MagnifierSourceBorderItem *borderItem() const { return mBorderItem; }

    static void fillEditItemMeta(EditItemMeta *meta);

protected:
    void paintCtrlBox(QPainter *painter, const QPainterPath &path, bool dashed) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void init();
    void createChildren();
    void takeSnapshot();
    void resizeLensAroundCentre();
    void placeLensAtOffset();
    void saveMagnifierParams();
    void cacheMagnifierPixmap();
    void refreshImageCache();
    void updateImageItemParams();
    void updateLinkLineItemParams();
    void updateSourceBorderItemParams();
    void refreshChildren();
    QPainterPath areaShape(const QRectF &rect) const;
    QSizeF lensSize() const;

    QRectF mLensRect;
    QPointF mLensOffset;
    QPixmap mSnapshot;
    QPixmap mCachedLens;
    MagnifierImageItem *mImageItem = nullptr;
    MagnifierLinkLineItem *mLinkItem = nullptr;
    MagnifierSourceBorderItem *mBorderItem = nullptr;
    double mMagnification = 1.5;
    int mZoomType = 1;
    int mLinkType = 0;
    bool mEraseMarks = false;
    bool mShowShadow = true;
    bool mLensDrag = false;
    bool mCreated = false;
    bool mPressInLens = false;
    QPointF mPressPos;
    // Expires with the item, for work queued on the event loop.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
