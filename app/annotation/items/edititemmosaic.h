#pragma once

// The Mosaic tool: a free stroke or a rectangle that shows what lies below it
// pixelated, blurred, or erased (refilled from its surroundings). While the
// item is drawn its brush covers the whole scene so that it needs no new
// rendering as it grows; once finished, only its own rectangle is rendered.

#include "edititemcustom.h"
#include "edititemcustomshape.h"

#include <QBrush>

class QGraphicsScene;
class QObject;
struct EditItemMeta;

// The place and depth a smart-erase fill was made for.
struct SmartEraseKey
{
    QRectF area;
    QRectF selection;
    double zValue = 0;
    bool valid = false;
    bool matches(const SmartEraseKey &other) const
    {
        return valid && other.valid && area == other.area && selection == other.selection && zValue == other.zValue;
    }
};

struct BrushParams
{
    int mode = 0;
    double mosaicStrength = 0;
    double blurStrength = 0;
    QRectF rect;
    double zValue = 0;
    bool hasFocus = false;
};

// What the item's area shows: blocks (0), blur (1 and unknown modes) or, for
// smart erase (2), a half-transparent red until the fill replaces it.
QBrush EditItemMosaicGetDrawBrush(const BrushParams &params, QGraphicsScene *scene);

int EditItemMosaicGetMode(const EditItemCustomShape *item);
int EditItemMosaicGetMode(const EditItemCustom *item);
double EditItemMosaicGetStrength(const EditItemCustomShape *item);
double EditItemMosaicGetStrength(const EditItemCustom *item);
double EditItemMosaicGetBlurStrength(const EditItemCustomShape *item);
double EditItemMosaicGetBlurStrength(const EditItemCustom *item);
void EditItemMosaicSetMode(EditItemCustomShape *item, int mode);
void EditItemMosaicSetMode(EditItemCustom *item, int mode);
void EditItemMosaicSetStrength(EditItemCustomShape *item, double strength);
void EditItemMosaicSetStrength(EditItemCustom *item, double strength);
void EditItemMosaicSetBlurStrength(EditItemCustomShape *item, double strength);
void EditItemMosaicSetBlurStrength(EditItemCustom *item, double strength);

// A free stroke of mosaic.
class EditItemMosaicCustom : public EditItemCustom
{
public:
    EditItemMosaicCustom(const QPointF &scenePos, TrigerGraphicEditManage *manager);
    EditItemMosaicCustom(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemMosaicCustom() override;

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override;
    void onItemBehindZValueChanged() override;
    void onItemZValueChanged() override;
    void onConfigUpdate() override;
    void coverConfig() override;
    void globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    void refreshBrush();
    void performSmartInpaint();
    QBrush brush() const { return mBrush; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QPen getDrawPen() const override;
    void beforePaint(QPainter *painter) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QBrush mBrush;
    // Set until the first brush: a loaded stroke gets it with its z value.
    bool mBrushStale = true;
    // What the kept fill was made for; a fill for the same is not redone.
    SmartEraseKey mFillKey;
};

// A rectangle (or ellipse) of mosaic.
class EditItemRectMosaic : public EditItemCustomShape
{
public:
    EditItemRectMosaic(const QPointF &scenePos, TrigerGraphicEditManage *manager);
    EditItemRectMosaic(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemRectMosaic() override;

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override;
    void onItemBehindZValueChanged() override;
    void onItemZValueChanged() override;
    void onConfigUpdate() override;
    void coverConfig() override;
    void globalMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    void refreshBrush();
    void performSmartInpaint();
    QBrush brush() const { return mBrush; }
    bool inpainted() const { return mInpainted; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QPen getDrawPen() override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    SmartEraseKey currentFillKey() const;

    QBrush mBrush;
    bool mInpainted = false;
    bool mDragging = false;
    bool mBrushStale = true;
    SmartEraseKey mFillKey;
};

// Fills the tool's registry record with its item functions.
void fillEditItemMosaicMeta(EditItemMeta *meta);
