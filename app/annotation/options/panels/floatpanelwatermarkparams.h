#pragma once

// A plainer panel of the watermark's three sliders (opacity, size, spacing)
// without a palette; the bar uses the style panel, this one stays for
// owners that want only the numbers.

#include "floatpanel.h"

class QLabel;
class ZorSlider;

class FloatPanelWatermarkParams : public FloatPanel
{
    Q_OBJECT
public:
    explicit FloatPanelWatermarkParams(QWidget *parent);

    void setOpacity(int opacity) { showValue(mOpacity, opacity); }
    void setSize(int size) { showValue(mSize, size); }
    void setGap(int gap) { showValue(mGap, gap); }
    ZorSlider *opacitySlider() const { return mOpacity; }
    ZorSlider *sizeSlider() const { return mSize; }
    ZorSlider *gapSlider() const { return mGap; }

    void updateQSS() override;

Q_SIGNALS:
    void sigOpacityChanged(double opacity);
    void sigSizeChanged(double size);
    void sigGapChanged(double gap);

protected:
    void beforeVisible(bool visible) override;

private:
    static void showValue(ZorSlider *slider, int value);
    ZorSlider *addRow(int row, const char *objectName, QLabel *label, double minimum, double maximum, double value);

    ZorSlider *mOpacity = nullptr;
    ZorSlider *mSize = nullptr;
    ZorSlider *mGap = nullptr;
};
