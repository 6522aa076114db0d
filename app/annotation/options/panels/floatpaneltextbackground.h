#pragma once

// The text tool's background panel: the box's colour, opacity, corner
// rounding and padding.

#include "floatpanelsliderrows.h"

class FloatPanelTextBackground : public FloatPanelSliderRows
{
    Q_OBJECT
public:
    explicit FloatPanelTextBackground(QWidget *parent);

    void setColor(const QColor &color) { showColor(color); }
    void setOpacity(int opacity) { showSliderValue(mOpacitySlider, opacity); }
    void setRounded(int rounded) { showSliderValue(mRoundedSlider, rounded); }
    void setPadding(int padding) { showSliderValue(mPaddingSlider, padding); }

Q_SIGNALS:
    void sigColorChanged(QColor color);
    void sigOpacityChanged(double opacity);
    void sigRoundedChanged(double rounded);
    void sigPaddingChanged(double padding);

private:
    ZorSlider *mOpacitySlider = nullptr;
    ZorSlider *mRoundedSlider = nullptr;
    ZorSlider *mPaddingSlider = nullptr;
};
