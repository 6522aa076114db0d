#include "floatpanelhighlightstroke.h"

#include "zorcolorpalette.h"
#include "zorslider.h"

FloatPanelHighLightStroke::FloatPanelHighLightStroke(QWidget *parent)
    : FloatPanelSliderRows(parent)
{
    mWidthSlider = addSliderRow(tr("Stroke Width"), 1, 50);
    connect(mWidthSlider, &ZorSlider::valueChanged, this, &FloatPanelHighLightStroke::sigStrokeWidthChanged);
    connect(addPalette(), &ZorColorPalette::sigMainColorChanged, this, &FloatPanelHighLightStroke::sigColorChanged);
}
