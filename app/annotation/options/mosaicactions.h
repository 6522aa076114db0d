#pragma once

// The mosaic tool's options: brush or rectangle, brush width, and the effect
// with its strength, whose range follows the effect ("Smart Erase" has none).

#include "brushactions.h"

class QWheelEvent;
class ZorComboBox;
class ZorSlider;

class MosaicActions : public BrushActions
{
    Q_OBJECT
public:
    explicit MosaicActions(QObject *parent = nullptr);

    void loadConfig() override;
    void setActionsBar(ActionsBar *bar, int layer) override;

private:
    void onModeChanged(int index);
    void onStrengthChanged(double value);
    void refreshSliderCtrl();
    void onWheel(QWheelEvent *event);

    ZorSlider *mStrengthSlider = nullptr;
    ZorComboBox *mModeBox = nullptr;
};
