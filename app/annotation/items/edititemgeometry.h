#pragma once

// The Geometry tool's rectangles, rounded rectangles and ellipses: a shape
// item in drawing-board mode that takes its look from the tool's settings
// and writes the user's changes back, so the next shape looks the same.

#include "edititemcustomshape.h"

struct EditItemMeta;

class EditItemGeometry : public EditItemCustomShape
{
public:
    EditItemGeometry(const QPointF &scenePos, TrigerGraphicEditManage *manager);
    // A loaded shape keeps its stored look.
    EditItemGeometry(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemGeometry() override;

    void onConfigUpdate() override;
    void coverConfig() override;
    void onCtrlWheelEvent(QGraphicsSceneWheelEvent *event) override;

    // Fills the tool's registry record with its item functions.
    static void fillEditItemMeta(EditItemMeta *meta);
};
