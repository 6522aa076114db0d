#include "floatpanelsliderrows.h"

#include "floatpanelslider.h"
#include "zorcolorpalette.h"
#include "zorpixelratio.h"
#include "zorsettings.h"
#include "zorslider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FloatPanelSliderRows::FloatPanelSliderRows(QWidget *parent)
    : FloatPanel(parent)
{
    auto *central = new QWidget(this);
    mColumn = new QVBoxLayout(central);
    mColumn->setContentsMargins(0, 0, 0, 0);
    mColumn->setSpacing(6);
    setCentralWidget(central);
}

ZorSlider *FloatPanelSliderRows::addSliderRow(const QString &title, double minimum, double maximum,
                                              const QString &suffix)
{
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    mColumn->addLayout(row);
    const FloatPanelSliderWidgets widgets = setupFloatPanelSlider(centralWidget(), row, suffix);
    widgets.title->setText(title);
    mRows.append({widgets.title, widgets.slider, widgets.value, suffix});
    const double ratio = getPixelRatio(this);
    ZorSlider *slider = widgets.slider;
    slider->setMinimumWidth(qRound(140 * ratio));
    slider->setRangeFloat(minimum, maximum);
    slider->setSingleStep(1);
    slider->setTrackHeight(qRound(20 * ratio));
    slider->setHandleHeight(qRound(14 * ratio));
    slider->setHandleWidth(qRound(20 * ratio));
    return slider;
}

ZorColorPalette *FloatPanelSliderRows::addPalette()
{
    ZorColorPalette::Params params;
    params.size = qRound(getPixelRatio(this) * 28);
    params.palette = gSet.markPaletteCommon;
    params.layout = ZorColorPalette::LayoutSingleLine;
    mPalette = new ZorColorPalette(params, centralWidget());
    mColumn->addWidget(mPalette);
    return mPalette;
}

void FloatPanelSliderRows::showSliderValue(ZorSlider *slider, double value)
{
    const QSignalBlocker blocker(slider);
    slider->setValueFloat(value);
    // The value label listens to the slider, which stays quiet here.
    for (const Row &row : qAsConst(mRows)) {
        if (row.slider == slider)
            setSliderLabelText(row.value, slider->value(), 0, row.suffix);
    }
}

void FloatPanelSliderRows::showColor(const QColor &color)
{
    if (mPalette)
        mPalette->setMainColor(color, false);
}

void FloatPanelSliderRows::setSliderRowVisible(ZorSlider *slider, bool visible)
{
    for (const Row &row : qAsConst(mRows)) {
        if (row.slider != slider)
            continue;
        row.title->setVisible(visible);
        row.slider->setVisible(visible);
        row.value->setVisible(visible);
    }
}
