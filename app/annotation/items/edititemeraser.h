#pragma once

// The Eraser tool: a free stroke or a rectangle painted with the picture as
// it was captured, so that it hides every annotation below it and none made
// after it; on a transparent canvas it clears the pixels instead.

#include "edititemcustom.h"
#include "edititemcustomshape.h"

struct EditItemMeta;

// The brush of an eraser: the unannotated picture lying over the scene, or
// transparent on a transparent canvas.
QBrush eraserBrush(TrigerGraphicScene *scene);
// Clear composition on a transparent canvas, plain drawing otherwise.
void eraserPreparePainter(TrigerGraphicScene *scene, QPainter *painter);

class EditItemRectEraser : public EditItemCustomShape
{
public:
    EditItemRectEraser(const QPointF &scenePos, TrigerGraphicEditManage *manager);
    EditItemRectEraser(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemRectEraser() override;

    // Only rectangles, and only while the user allows editing erasers again.
    bool supportReOperate() override;
    void onConfigUpdate() override;
    void coverConfig() override;

protected:
    void beforePaint(QPainter *painter) override;
    QPen getDrawPen() override;
    void focusOutEvent(QFocusEvent *event) override;
};

class EditItemEraserCustom : public EditItemCustom
{
public:
    EditItemEraserCustom(const QPointF &scenePos, TrigerGraphicEditManage *manager);
    EditItemEraserCustom(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemEraserCustom() override;

    void onConfigUpdate() override;
    void coverConfig() override;

protected:
    QPen getDrawPen() const override;
    void beforePaint(QPainter *painter) override;
};

void fillEditItemEraserMeta(EditItemMeta *meta);
