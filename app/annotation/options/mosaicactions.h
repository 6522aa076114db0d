#pragma once

// The mosaic tool's options: brush or rectangle, brush width, and the effect
// with its strength, whose range follows the effect ("Smart Erase" has none).

#include "editactions.h"
#include "edititempencil.h"

class BtnRadioGroup;
class QWheelEvent;
class ZorComboBox;
class ZorSlider;

namespace EditCtrl {
class PenSizeCtrl;
}

class MosaicActions : public EditActions
{
    Q_OBJECT
public:
    explicit MosaicActions(QObject *parent = nullptr);

    void loadConfig() override;
    QCursor *getPreEditCursor() override { return mCursor.cursorPointer(); }
    void setActionsBar(ActionsBar *bar, int layer) override;

public Q_SLOTS:
    void configSetPenWidth(double width);
    void refreshCursor();

private:
    void onPathModeSelected(int mode);
    void onModeChanged(int index);
    void onStrengthChanged(double value);
    void refreshSliderCtrl();
    void onWheel(QWheelEvent *event);

    EditCtrl::PenSizeCtrl *mPenSizeCtrl = nullptr;
    ZorSlider *mStrengthSlider = nullptr;
    BtnRadioGroup *mPathModeGroup = nullptr;
    ZorComboBox *mModeBox = nullptr;
    PencilCursor mCursor;
};
