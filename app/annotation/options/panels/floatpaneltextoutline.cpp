#include "floatpaneltextoutline.h"

#include "zorcolorpalette.h"
#include "zorslider.h"

FloatPanelTextOutline::FloatPanelTextOutline(QWidget *parent)
    : FloatPanelSliderRows(parent)
{
    mSizeSlider = addSliderRow(tr("Outline Size"), 1, 50);
    connect(mSizeSlider, &ZorSlider::valueChanged, this, &FloatPanelTextOutline::sigOutlineSizeChanged);
    connect(addPalette(), &ZorColorPalette::sigMainColorChanged, this, &FloatPanelTextOutline::sigColorChanged);
}
