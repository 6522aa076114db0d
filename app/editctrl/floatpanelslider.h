#pragma once

// One slider row of an option panel: title, slider and the value label that
// follows the slider.

#include <QString>

class QLabel;
class QLayout;
class QWidget;
class ZorSlider;

struct FloatPanelSliderWidgets
{
    QLabel *title = nullptr;
    ZorSlider *slider = nullptr;
    QLabel *value = nullptr;
};

// Integers round half up; otherwise fixed notation. The suffix follows
// without a space.
void setSliderLabelText(QLabel *label, double value, int decimals, const QString &suffix);

// The widgets belong to `parent`; they are added to `layout` when given.
FloatPanelSliderWidgets setupFloatPanelSlider(QWidget *parent, QLayout *layout, const QString &suffix);
