#include "highlightactions.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "editactionsbuilders.h"
#include "editctrlcheckbox.h"
#include "editctrlsizectrl.h"
#include "edititemhighlight.h"
#include "floatpanelhighlightstroke.h"
#include "floatpanelhosts.h"
#include "trigergraphiceditmanage.h"
#include "zorcursor.h"
#include "zorslider.h"
#include "zorstyletheme.h"

#include <QLabel>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kRectangle = 2;
constexpr int kEllipse = 3;
constexpr double kOpacityStep = 5;

QString percentText(double opacity) { return QString::number(int(opacity)) + QLatin1Char('%'); }

} // namespace

HighLightActions::HighLightActions(QObject *parent)
    : EditActions(parent)
    , mCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0))
    , mSession(qobject_cast<TrigerGraphicEditManage *>(parent))
{
}

void HighLightActions::saveTypeParamsToConfig()
{
    HighLightMaskItem *mask = HighLightMaskItem::getRelateItem(mSession);
    EditItemHighLightTypeParams *params = mask ? mask->typeParams() : nullptr;
    if (!params)
        return;
    MarkHighLightConfigApp.setOpacity(params->opacity());
    MarkHighLightConfigApp.setStroke(params->stroke());
    MarkHighLightConfigApp.setStrokeWidth(params->strokeWidth());
    MarkHighLightConfigApp.setStrokeColor(params->strokeColor());
}

void HighLightActions::setActionsBar(ActionsBar *bar, int layer)
{
    QWidget *layerWidget = bar->getLayer(layer);
    saveTypeParamsToConfig();
    setRectEllipseGroup(bar, layer);
    bar->addGapLine(layer);
    ZorStyleTheme::instance()->setTextColorFromTheme(bar->addLabel(tr("Opacity"), -1, layer),
                                                     ZorStyleTheme::instance()->ColorFgMuted,
                                                     QStringLiteral("font-weight: 100;"));
    mOpacitySlider = new ZorSlider(layerWidget);
    mOpacitySlider->setMouseTracking(false);
    mOpacitySlider->setTicksVisible(false);
    mOpacitySlider->setMinimumWidth(120);
    mOpacitySlider->setFixedHeight(32);
    mOpacitySlider->setRangeFloat(1, 100);
    mOpacitySlider->setSingleStep(1);
    mOpacitySlider->setValueFloat(MarkHighLightConfigApp.opacity);
    connect(mOpacitySlider, &ZorSlider::valueChanged, this, [this](double opacity) {
        configSetOpacity(opacity);
        mPercentLabel->setText(percentText(opacity));
    });
    bar->addWidget(mOpacitySlider, layer);
    connect(bar, &ActionsBar::sigWheelEvent, this, &HighLightActions::onWheel);
    mPercentLabel = new QLabel(percentText(MarkHighLightConfigApp.opacity), layerWidget);
    mPercentLabel->setObjectName(QStringLiteral("OpacityPercentLabel"));
    bar->addWidget(mPercentLabel, layer);
    bar->addGapLine(layer);

    mStrokeBox = new EditCtrl::CheckBox(tr("Stroke"), layerWidget);
    mStrokeBox->setToolTip(tr("Hold Ctrl and scroll to adjust stroke width"));
    bar->addWidget(mStrokeBox, layer);
    connect(mStrokeBox, &EditCtrl::CheckBox::sigClicked, this, [this](bool checked) {
        configSetStroke(checked);
        mStrokeWidthCtrl->setEnabled(checked);
    });
    bar->addGap(12, layer);
    mStrokeWidthCtrl = new EditCtrl::SizeCtrl(layerWidget);
    EditCtrl::SizeCtrl::Params params;
    params.minimum = 1;
    params.maximum = 50;
    params.singleStep = 1;
    params.value = MarkHighLightConfigApp.strokeWidth;
    params.icon = QChar(0xE631);
    params.title = tr("Stroke Width");
    params.hasFloatPanel = false;
    mStrokeWidthCtrl->setParams(params);
    bar->addWidget(mStrokeWidthCtrl, layer);
    mStrokePanel = new FloatPanelHighLightStroke(mStrokeWidthCtrl);
    mStrokeWidthCtrl->setPanel(mStrokePanel);
    connect(mStrokePanel, &FloatPanelHighLightStroke::sigStrokeWidthChanged, this, [this](double width) {
        mStrokeWidthCtrl->setValue(width);
        configSetStrokeWidth(width);
    });
    connect(mStrokePanel, &FloatPanelHighLightStroke::sigColorChanged, this, &HighLightActions::configSetStrokeColor);
    connect(mStrokeWidthCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, [this](double width) {
        mStrokePanel->setStrokeWidth(width);
        configSetStrokeWidth(width);
    });
    mStrokeWidthCtrl->setEnabled(MarkHighLightConfigApp.stroke);
}

void HighLightActions::setRectEllipseGroup(ActionsBar *bar, int layer)
{
    QWidget *layerWidget = bar->getLayer(layer);
    mRectButton = createRectButtonWithRoundRadius(
        layerWidget,
        [this](double radius) {
            MarkHighLightConfigApp.setRectRoundRadius(radius);
            Q_EMIT sigConfigUpdated();
        },
        [] { return MarkHighLightConfigApp.rectRoundRadius; });
    bar->addWidget(mRectButton, layer);
    mShapeGroup = new BtnRadioGroup(layerWidget);
    mShapeGroup->keepOneSelected = true;
    mShapeGroup->addButton(mRectButton, kRectangle);
    mShapeGroup->addButton(bar->addButton(QChar(0xE602), tr("Ellipse"), layer), kEllipse);
    connect(mShapeGroup, &BtnRadioGroup::sigSelected, this, [this](const QVariant &value) {
        MarkHighLightConfigApp.setPathMode(value.toInt());
        Q_EMIT sigConfigUpdated();
    });
}

void HighLightActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    const MarkHighLightConfig &config = MarkHighLightConfigApp;
    if (mShapeGroup)
        mShapeGroup->setSelectMode(config.pathMode);
    if (mStrokeWidthCtrl)
        mStrokeWidthCtrl->setValue(config.strokeWidth);
    if (mStrokePanel) {
        mStrokePanel->setStrokeWidth(config.strokeWidth);
        mStrokePanel->setColor(config.strokeColor());
    }
    if (mStrokeBox) {
        mStrokeBox->setChecked(config.stroke);
        mStrokeWidthCtrl->setEnabled(config.stroke);
    }
}

bool HighLightActions::applyPickedColor(const QColor &color)
{
    if (!mStrokePanel)
        return false;
    mStrokePanel->setColor(color);
    configSetStrokeColor(color);
    return true;
}

// Over the stroke width the wheel steps the width; anywhere else the opacity.
void HighLightActions::onWheel(QWheelEvent *event)
{
    if (mStrokeWidthCtrl && mStrokeWidthCtrl->testAttribute(Qt::WA_UnderMouse)) {
        mStrokeWidthCtrl->applyWheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta == 0 || !mOpacitySlider)
        return;
    const double next = std::clamp(mOpacitySlider->value() + (delta > 0 ? kOpacityStep : -kOpacityStep), 1.0, 100.0);
    if (next != mOpacitySlider->value())
        mOpacitySlider->setValueFloat(next);
}

void HighLightActions::updateMask(const std::function<void(EditItemHighLightTypeParams *)> &change)
{
    HighLightMaskItem *mask = HighLightMaskItem::getRelateItem(mSession);
    if (!mask || !mask->typeParams())
        return;
    change(mask->typeParams());
    mask->onParamsUpdate();
}

void HighLightActions::configSetOpacity(double opacity)
{
    MarkHighLightConfigApp.setOpacity(opacity);
    updateMask([opacity](EditItemHighLightTypeParams *params) { params->setOpacity(opacity); });
}

void HighLightActions::configSetStroke(bool stroke)
{
    MarkHighLightConfigApp.setStroke(stroke);
    updateMask([stroke](EditItemHighLightTypeParams *params) { params->setStroke(stroke); });
}

void HighLightActions::configSetStrokeWidth(double width)
{
    MarkHighLightConfigApp.setStrokeWidth(width);
    updateMask([width](EditItemHighLightTypeParams *params) { params->setStrokeWidth(width); });
}

void HighLightActions::configSetStrokeColor(const QColor &color)
{
    MarkHighLightConfigApp.setStrokeColor(color);
    updateMask([color](EditItemHighLightTypeParams *params) { params->setStrokeColor(color); });
}
