#include "floatpanelwatermarkparams.h"

#include "watermarkconfig.h"
#include "zorpixelratio.h"
#include "zorslider.h"

#include <QGridLayout>
#include <QLabel>

FloatPanelWatermarkParams::FloatPanelWatermarkParams(QWidget *parent)
    : FloatPanel(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FloatPanelWatermarkParams"));
    resize(328, 120);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *grid = new QGridLayout(central);
    grid->setObjectName(QStringLiteral("gridLayout"));
    setCentralWidget(central);
    const WatermarkConfig &config = WatermarkConfigApp;
    auto label = [central](const char *name, const QString &text) {
        auto *title = new QLabel(text, central);
        title->setObjectName(QLatin1String(name));
        return title;
    };
    mOpacity = addRow(0, "slidOpacity", label("lblOpacity", tr("Opacity:")), 10, 100, int(config.opacity));
    mSize = addRow(1, "slidSize", label("lblSize", tr("Size:")), 8, 80, int(config.fontSize));
    mGap = addRow(2, "slidGap", label("lblGap", tr("Spacing:")), 0, 100, int(config.gap));
    connect(mOpacity, &ZorSlider::valueChanged, this, &FloatPanelWatermarkParams::sigOpacityChanged);
    connect(mSize, &ZorSlider::valueChanged, this, &FloatPanelWatermarkParams::sigSizeChanged);
    connect(mGap, &ZorSlider::valueChanged, this, &FloatPanelWatermarkParams::sigGapChanged);
}

ZorSlider *FloatPanelWatermarkParams::addRow(int row, const char *objectName, QLabel *label, double minimum,
                                             double maximum, double value)
{
    auto *grid = static_cast<QGridLayout *>(centralWidget()->layout());
    auto *slider = new ZorSlider(centralWidget());
    slider->setObjectName(QLatin1String(objectName));
    slider->setRangeFloat(minimum, maximum);
    slider->setValueFloat(value);
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1);
    return slider;
}

void FloatPanelWatermarkParams::showValue(ZorSlider *slider, int value)
{
    const QSignalBlocker blocker(slider);
    slider->setValueFloat(value);
}

void FloatPanelWatermarkParams::updateQSS()
{
    FloatPanel::updateQSS();
    mOpacity->setMinimumWidth(int(getPixelRatio(this) * 256));
}

void FloatPanelWatermarkParams::beforeVisible(bool visible)
{
    if (visible)
        mGap->setVisible(WatermarkConfigApp.position == 0);
}
