#include "mosaicactions.h"

#include "actionsbar.h"
#include "markmosaicconfig.h"
#include "zorcombobox.h"
#include "zorslider.h"

#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr double kCursorAlpha = 0.6;

struct StrengthRange
{
    double minimum;
    double maximum;
};

StrengthRange strengthRange(int mode)
{
    return mode == MarkMosaicConfig::BlurMode ? StrengthRange{3, 50} : StrengthRange{2, 28};
}

} // namespace

MosaicActions::MosaicActions(QObject *parent)
    : BrushActions(parent, brushRecordOf(MarkMosaicConfigApp), kCursorAlpha)
{
}


void MosaicActions::setActionsBar(ActionsBar *bar, int layer)
{
    QWidget *layerWidget = bar->getLayer(layer);
    addBrushControls(bar, layer);
    bar->addGapLine(layer);
    mModeBox = new ZorComboBox(layerWidget, 1, false);
    ComboBoxWheelSwitcher::Install(mModeBox, 40);
    mModeBox->setObjectName(QStringLiteral("MosaicModeComboBox"));
    mModeBox->setEditable(false);
    mModeBox->setFocusPolicy(Qt::NoFocus);
    mModeBox->setToolTip(tr("Mosaic mode"));
    mModeBox->addItem(tr("Mosaic"), int(MarkMosaicConfig::MosaicMode));
    mModeBox->addItem(tr("Blur"), int(MarkMosaicConfig::BlurMode));
    mModeBox->addItem(tr("Smart Erase"), int(MarkMosaicConfig::SmartEraseMode));
    bar->addWidget(mModeBox, layer);
    mStrengthSlider = new ZorSlider(layerWidget);
    mStrengthSlider->setMouseTracking(false);
    mStrengthSlider->setTicksVisible(false);
    mStrengthSlider->setMinimumWidth(120);
    mStrengthSlider->setFixedHeight(32);
    connect(mStrengthSlider, &ZorSlider::valueChanged, this, &MosaicActions::onStrengthChanged);
    bar->addWidget(mStrengthSlider, layer);
    connect(bar, &ActionsBar::sigWheelEvent, this, &MosaicActions::onWheel);
    connect(mModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MosaicActions::onModeChanged);
}

void MosaicActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    loadBrushControls();
    {
        const QSignalBlocker boxBlocker(mModeBox);
        mModeBox->setCurrentIndex(MarkMosaicConfigApp.mosaicMode);
    }
    refreshSliderCtrl();
    refreshCursor();
}

void MosaicActions::onModeChanged(int index)
{
    MarkMosaicConfigApp.setMosaicMode(mModeBox->itemData(index).toInt());
    Q_EMIT sigConfigUpdated();
    refreshSliderCtrl();
}

void MosaicActions::onStrengthChanged(double value)
{
    if (MarkMosaicConfigApp.mosaicMode == MarkMosaicConfig::MosaicMode)
        MarkMosaicConfigApp.setMosaicStrength(value);
    else if (MarkMosaicConfigApp.mosaicMode == MarkMosaicConfig::BlurMode)
        MarkMosaicConfigApp.setBlurStrength(value);
    Q_EMIT sigConfigUpdated();
}

void MosaicActions::refreshSliderCtrl()
{
    const int mode = MarkMosaicConfigApp.mosaicMode;
    if (mode == MarkMosaicConfig::SmartEraseMode) {
        mStrengthSlider->hide();
        return;
    }
    if (mode != MarkMosaicConfig::MosaicMode && mode != MarkMosaicConfig::BlurMode)
        return;
    const QSignalBlocker sliderBlocker(mStrengthSlider);
    const StrengthRange range = strengthRange(mode);
    mStrengthSlider->setRangeFloat(range.minimum, range.maximum);
    mStrengthSlider->setValueFloat(mode == MarkMosaicConfig::MosaicMode ? MarkMosaicConfigApp.mosaicStrength
                                                                        : MarkMosaicConfigApp.blurStrength);
    mStrengthSlider->show();
}

// The brush width takes the wheel while drawing free-hand.
void MosaicActions::onWheel(QWheelEvent *event)
{
    const int mode = MarkMosaicConfigApp.mosaicMode;
    if (MarkMosaicConfigApp.pathMode == 1 || mode == MarkMosaicConfig::SmartEraseMode)
        return;
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    const StrengthRange range = strengthRange(mode);
    const double next = std::clamp(mStrengthSlider->value() + (delta > 0 ? 1 : -1), range.minimum, range.maximum);
    if (next != mStrengthSlider->value())
        mStrengthSlider->setValueFloat(next);
}
