#pragma once

// The watermark's style panel: opacity, size, spacing and colour.

#include "floatpanelsliderrows.h"

class FloatPanelWatermarkStyle : public FloatPanelSliderRows
{
    Q_OBJECT
public:
    explicit FloatPanelWatermarkStyle(QWidget *parent);

    void setOpacity(double opacity) { showSliderValue(mOpacitySlider, opacity); }
    void setSize(double size) { showSliderValue(mSizeSlider, size); }
    void setGap(double gap) { showSliderValue(mGapSlider, gap); }
    void setColor(const QColor &color) { showColor(color); }
    ZorSlider *opacitySlider() const { return mOpacitySlider; }
    ZorSlider *sizeSlider() const { return mSizeSlider; }
    ZorSlider *gapSlider() const { return mGapSlider; }

protected:
    // Spacing only matters between tiles.
    void beforeVisible(bool visible) override;

Q_SIGNALS:
    void sigOpacityChanged(double opacity);
    void sigSizeChanged(double size);
    void sigGapChanged(double gap);
    void sigColorChanged(const QColor &color);

private:
    ZorSlider *mOpacitySlider = nullptr;
    ZorSlider *mSizeSlider = nullptr;
    ZorSlider *mGapSlider = nullptr;
};
