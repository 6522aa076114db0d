#include "floatpanelslider.h"

#include "zorpixelratio.h"
#include "zorslider.h"

#include <QLabel>
#include <QLayout>

#include <cmath>

void setSliderLabelText(QLabel *label, double value, int decimals, const QString &suffix)
{
    if (!label)
        return;
    const QString number = decimals < 1 ? QString::number(static_cast<long long>(std::floor(value + 0.5)))
                                         : QString::number(value, 'f', decimals);
    label->setText(number + suffix);
}

FloatPanelSliderWidgets setupFloatPanelSlider(QWidget *parent, QLayout *layout, const QString &suffix)
{
    FloatPanelSliderWidgets widgets;
    widgets.title = new QLabel(parent);
    widgets.title->setObjectName(QStringLiteral("FloatPanelSliderTitle"));
    widgets.title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    widgets.slider = new ZorSlider(parent);
    widgets.slider->setObjectName(QStringLiteral("FloatPanelSlider"));
    widgets.slider->setTicksVisible(false);

    widgets.value = new QLabel(parent);
    widgets.value->setObjectName(QStringLiteral("FloatPanelSliderValue"));
    widgets.value->setMinimumWidth(static_cast<int>(getPixelRatio(parent) * 36));
    widgets.value->setAlignment(Qt::AlignCenter);
    widgets.value->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    if (layout) {
        layout->addWidget(widgets.title);
        layout->addWidget(widgets.slider);
        layout->addWidget(widgets.value);
    }

    ZorSlider *slider = widgets.slider;
    QLabel *valueLabel = widgets.value;
    auto showValue = [slider, valueLabel, suffix](double value) {
        setSliderLabelText(valueLabel, value, slider->singleStep() < 1 ? 1 : 0, suffix);
    };
    QObject::connect(slider, &ZorSlider::valueChanged, valueLabel, showValue);
    showValue(slider->value());
    return widgets;
}
