#pragma once

// The spotlight's stroke panel: the outline's colour and width.

#include "floatpanelsliderrows.h"

class FloatPanelHighLightStroke : public FloatPanelSliderRows
{
    Q_OBJECT
public:
    explicit FloatPanelHighLightStroke(QWidget *parent);

    void setColor(const QColor &color) { showColor(color); }
    void setStrokeWidth(double width) { showSliderValue(mWidthSlider, width); }
    ZorSlider *widthSlider() const { return mWidthSlider; }

Q_SIGNALS:
    void sigColorChanged(QColor color);
    void sigStrokeWidthChanged(double width);

private:
    ZorSlider *mWidthSlider = nullptr;
};
