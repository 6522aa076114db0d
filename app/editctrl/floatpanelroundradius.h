#pragma once

// The corner radius slider panel of the rectangle shape buttons. Its wheel
// steps without a rate limit.

#include "floatpanel.h"
#include "floatpanelslider.h"

#include <functional>

class FloatPanelRoundRadius : public FloatPanel
{
    Q_OBJECT
public:
    FloatPanelRoundRadius(QWidget *parent, int minimum, int maximum, FloatPanel::QssMode mode = FloatPanel::Normal);

    void setRoundRadius(int radius);
    int roundRadius() const;
    int minimum() const { return mMinimum; }
    int maximum() const { return mMaximum; }
    // Read each time the panel opens, so it shows the focused shape's radius.
    void setGetCurrentValueCallback(std::function<double()> callback) { mGetCurrentValue = std::move(callback); }
    const FloatPanelSliderWidgets &sliderWidgets() const { return mSliderWidgets; }

    void beforeVisible(bool visible) override;

Q_SIGNALS:
    void sigRoundRadiusChanged(double radius);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    int mMinimum;
    int mMaximum;
    std::function<double()> mGetCurrentValue;
    FloatPanelSliderWidgets mSliderWidgets;
};
