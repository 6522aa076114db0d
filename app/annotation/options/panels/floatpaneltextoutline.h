#pragma once

// The text tool's outline panel: the outline's size and colour.

#include "floatpanelsliderrows.h"

class FloatPanelTextOutline : public FloatPanelSliderRows
{
    Q_OBJECT
public:
    explicit FloatPanelTextOutline(QWidget *parent);

    void setColor(const QColor &color) { showColor(color); }
    void setOutlineSize(int size) { showSliderValue(mSizeSlider, size); }
    ZorSlider *sizeSlider() const { return mSizeSlider; }

Q_SIGNALS:
    void sigOutlineSizeChanged(double size);
    void sigColorChanged(QColor color);

private:
    ZorSlider *mSizeSlider = nullptr;
};
