#pragma once

// The broken line tool: a polyline of any number of points, straight or
// smoothed, optionally closed and filled, with a head at either end. Its
// drawing path is a ready outline that is filled, not stroked.

#include "edititemline.h"

struct EditItemMeta;

class EditItemBrokenLine : public EditItemLine
{
public:
    EditItemBrokenLine(const QPointF &point, TrigerGraphicEditManage *manager);
    EditItemBrokenLine(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);

    void onConfigUpdate() override;
    void coverConfig() override;

    bool getParamsFillPath() const;
    void setParamsFillPath(bool fill);
    int getParamsStartArrowType() const;
    void setParamsStartArrowType(int type);
    int getParamsEndArrowType() const;
    void setParamsEndArrowType(int type);
    void setParamsStraightCurveMode(int mode);

    // How long the head of that type is for a pen width.
    static double headLength(int type, double penWidth);
    static void fillEditItemMeta(EditItemMeta *meta);

protected:
    void generatePath(const QVector<QPointF> &points) override;
};
