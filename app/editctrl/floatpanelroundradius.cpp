#include "floatpanelroundradius.h"

#include "zorpixelratio.h"
#include "zorslider.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

FloatPanelRoundRadius::FloatPanelRoundRadius(QWidget *parent, int minimum, int maximum, FloatPanel::QssMode mode)
    : FloatPanel(parent, mode)
    , mMinimum(minimum)
    , mMaximum(maximum)
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    column->addLayout(row);
    mSliderWidgets = setupFloatPanelSlider(central, row, QString());
    setCentralWidget(central);

    mSliderWidgets.title->setText(QCoreApplication::translate("FloatPanelRoundRadius", "Corner radius"));
    ZorSlider *slider = mSliderWidgets.slider;
    const double ratio = getPixelRatio(this);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setTrackHeight(qRound(20 * ratio));
    slider->setHandleHeight(qRound(14 * ratio));
    slider->setHandleWidth(qRound(20 * ratio));
    slider->setValue(minimum);
    setSliderLabelText(mSliderWidgets.value, minimum, 0, QString());
    connect(slider, &ZorSlider::valueChanged, this, &FloatPanelRoundRadius::sigRoundRadiusChanged);
}

void FloatPanelRoundRadius::setRoundRadius(int radius)
{
    mSliderWidgets.slider->setValue(radius);
    setSliderLabelText(mSliderWidgets.value, radius, 0, QString());
}

int FloatPanelRoundRadius::roundRadius() const
{
    return static_cast<int>(mSliderWidgets.slider->value());
}

void FloatPanelRoundRadius::wheelEvent(QWheelEvent *event)
{
    ZorSlider *slider = mSliderWidgets.slider;
    if (!slider) {
        event->ignore();
        return;
    }
    // Anything but a step up lowers the radius, a sideways wheel too.
    const double step = slider->singleStep();
    double next = event->angleDelta().y() > 0 ? slider->value() + step : slider->value() - step;
    next = std::clamp(next, double(mMinimum), double(mMaximum));
    if (next != slider->value()) {
        {
            const QSignalBlocker blocker(slider);
            slider->setValueFloat(next);
        }
        setSliderLabelText(mSliderWidgets.value, next, 0, QString());
        emit sigRoundRadiusChanged(next);
    }
    event->accept();
}

void FloatPanelRoundRadius::beforeVisible(bool visible)
{
    FloatPanel::beforeVisible(visible);
    if (!visible || !mGetCurrentValue)
        return;
    const int radius = static_cast<int>(mGetCurrentValue());
    // Showing the shape's own radius is no change of it.
    const QSignalBlocker blocker(mSliderWidgets.slider);
    mSliderWidgets.slider->setValue(radius);
    setSliderLabelText(mSliderWidgets.value, radius, 0, QString());
}
