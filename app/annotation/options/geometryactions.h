#pragma once

// The shape tool's options: rectangle or ellipse, filling, line style, pen
// width, corner radius and colour. Filling turns the outline controls off;
// only rectangles have a corner radius.

#include "editactions.h"

#include <QCursor>

class BtnRadioGroup;
class QPenStyleCombobox;

namespace EditCtrl {
class CheckBox;
class PenSizeCtrl;
class RoundedSizeCtrl;
} // namespace EditCtrl

class GeometryActions : public EditActions
{
    Q_OBJECT
public:
    explicit GeometryActions(QObject *parent = nullptr);

    void loadConfig() override;
    QCursor *getPreEditCursor() override { return &mCursor; }
    void setActionsBar(ActionsBar *bar, int layer) override;

public Q_SLOTS:
    void configSetPenStyle(int penStyle);
    void configSetPenWidth(double width);
    void configSetRectRoundRadius(double radius);
    void configSetColor(const QColor &color);

private:
    void setRectEllipseGroup(ActionsBar *bar, int layer);
    void setFillingGroup(ActionsBar *bar, int layer);
    void refreshEnablement();

    ZorColorPalette *mColorCtrl = nullptr;
    EditCtrl::CheckBox *mFillingBox = nullptr;
    BtnRadioGroup *mShapeGroup = nullptr;
    QPenStyleCombobox *mPenStyleBox = nullptr;
    QCursor mCursor;
    EditCtrl::PenSizeCtrl *mPenSizeCtrl = nullptr;
    EditCtrl::RoundedSizeCtrl *mRadiusCtrl = nullptr;
};
