#include "floatpanelwatermarkstyle.h"

#include "watermarkconfig.h"
#include "zorcolorpalette.h"
#include "zorslider.h"

FloatPanelWatermarkStyle::FloatPanelWatermarkStyle(QWidget *parent)
    : FloatPanelSliderRows(parent)
{
    mOpacitySlider = addSliderRow(tr("Opacity"), WatermarkConfig::kMinOpacity, WatermarkConfig::kMaxOpacity,
                                  QStringLiteral("%"));
    mSizeSlider = addSliderRow(tr("Size"), WatermarkConfig::kMinFontSize, WatermarkConfig::kMaxFontSize);
    mGapSlider = addSliderRow(tr("Spacing"), WatermarkConfig::kMinGap, WatermarkConfig::kMaxGap);
    connect(mOpacitySlider, &ZorSlider::valueChanged, this, &FloatPanelWatermarkStyle::sigOpacityChanged);
    connect(mSizeSlider, &ZorSlider::valueChanged, this, &FloatPanelWatermarkStyle::sigSizeChanged);
    connect(mGapSlider, &ZorSlider::valueChanged, this, &FloatPanelWatermarkStyle::sigGapChanged);
    connect(addPalette(), &ZorColorPalette::sigMainColorChanged, this, &FloatPanelWatermarkStyle::sigColorChanged);
}

void FloatPanelWatermarkStyle::beforeVisible(bool visible)
{
    FloatPanelSliderRows::beforeVisible(visible);
    if (visible)
        setSliderRowVisible(mGapSlider, WatermarkConfigApp.position == 0);
}
