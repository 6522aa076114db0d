#include "floatpaneltextbackground.h"

#include "zorcolorpalette.h"
#include "zorslider.h"

FloatPanelTextBackground::FloatPanelTextBackground(QWidget *parent)
    : FloatPanelSliderRows(parent)
{
    mOpacitySlider = addSliderRow(tr("Opacity"), 0, 100, QStringLiteral("%"));
    mRoundedSlider = addSliderRow(tr("Rounded"), 0, 30);
    mPaddingSlider = addSliderRow(tr("Padding"), 0, 50);
    connect(mOpacitySlider, &ZorSlider::valueChanged, this, &FloatPanelTextBackground::sigOpacityChanged);
    connect(mRoundedSlider, &ZorSlider::valueChanged, this, &FloatPanelTextBackground::sigRoundedChanged);
    connect(mPaddingSlider, &ZorSlider::valueChanged, this, &FloatPanelTextBackground::sigPaddingChanged);
    connect(addPalette(), &ZorColorPalette::sigMainColorChanged, this, &FloatPanelTextBackground::sigColorChanged);
}
