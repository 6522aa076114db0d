#include "mosaicactions.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "editactionsbuilders.h"
#include "editctrlsizectrl.h"
#include "markmosaicconfig.h"
#include "zorcombobox.h"
#include "zorcursor.h"
#include "zorslider.h"

#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kRectangle = 2;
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
    : EditActions(parent)
{
}

void MosaicActions::setActionsBar(ActionsBar *bar, int layer)
{
    QWidget *layerWidget = bar->getLayer(layer);
    mPathModeGroup = addPenRectGroup(bar, layer, 1);
    connect(mPathModeGroup, &BtnRadioGroup::sigSelected, this,
            [this](const QVariant &value) { onPathModeSelected(value.toInt()); });
    mPenSizeCtrl = addPenSizeCtrl(bar, layer);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &MosaicActions::configSetPenWidth);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &MosaicActions::refreshCursor);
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
    mPenSizeCtrl->setValue(MarkMosaicConfigApp.penWidth);
    mPathModeGroup->setSelectMode(MarkMosaicConfigApp.pathMode);
    {
        const QSignalBlocker boxBlocker(mModeBox);
        mModeBox->setCurrentIndex(MarkMosaicConfigApp.mosaicMode);
    }
    refreshSliderCtrl();
    refreshCursor();
}

void MosaicActions::onPathModeSelected(int mode)
{
    MarkMosaicConfigApp.setPathMode(mode);
    Q_EMIT sigConfigUpdated();
    refreshCursor();
    mPenSizeCtrl->setEnabled(MarkMosaicConfigApp.pathMode != kRectangle);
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

void MosaicActions::configSetPenWidth(double width)
{
    MarkMosaicConfigApp.setPenWidth(width);
    Q_EMIT sigConfigUpdated();
}

void MosaicActions::refreshCursor()
{
    if (MarkMosaicConfigApp.pathMode == kRectangle) {
        mCursor.setOtherCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0));
        return;
    }
    if (!mPenSizeCtrl)
        return;
    QColor white(Qt::white);
    white.setAlphaF(kCursorAlpha);
    mCursor.refreshCursor(mPenSizeCtrl->value(), white);
}
