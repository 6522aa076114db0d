#include "markeractions.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "editactionsbuilders.h"
#include "editctrlsizectrl.h"
#include "edititemmarker.h"
#include "zorcolorpalette.h"
#include "zorcombobox.h"
#include "zorcursor.h"

MarkerActions::MarkerActions(QObject *parent)
    : EditActions(parent)
{
}

void MarkerActions::setActionsBar(ActionsBar *bar, int layer)
{
    mPathModeGroup = addPenRectGroup(bar, layer, 5);
    connect(mPathModeGroup, &BtnRadioGroup::sigSelected, this,
            [this](const QVariant &value) { onPathModeSelected(value); });
    mPenSizeCtrl = addPenSizeCtrl(bar, layer);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &MarkerActions::configSetPenWidth);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &MarkerActions::refreshCursor);
    bar->addGapLine(layer, 1, 8, 0.5);
    mBlendModeBox = addMarkBlendModeComboBox(bar, layer);
    connect(mBlendModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MarkerActions::configSetMarkerBlendMode);
    mColorCtrl = addColorCtrl(bar, layer, this, true);
    connect(mColorCtrl, &ZorColorPalette::sigMainColorChanged, this, &MarkerActions::refreshCursor);
    connect(mColorCtrl, &ZorColorPalette::sigMainColorChanged, this, &MarkerActions::configSetColor);
}

void MarkerActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    mPenSizeCtrl->setValue(MarkMarkerConfigApp.penWidth);
    mColorCtrl->setMainColor(MarkMarkerConfigApp.color, false);
    mPathModeGroup->setSelectMode(MarkMarkerConfigApp.pathMode);
    mBlendModeBox->setCurrentIndex(MarkMarkerConfigApp.markerBlendMode);
    refreshCursor();
}

QCursor *MarkerActions::getPreEditCursor() { return mCursor.cursorPointer(); }

void MarkerActions::onPathModeSelected(const QVariant &value)
{
    MarkMarkerConfigApp.setPathMode(value.toInt());
    Q_EMIT sigConfigUpdated();
    refreshCursor();
    mPenSizeCtrl->setEnabled(MarkMarkerConfigApp.pathMode != MarkMarkerConfig::kRectMode);
}

void MarkerActions::configSetPenWidth(double width)
{
    MarkMarkerConfigApp.setPenWidth(width);
    Q_EMIT sigConfigUpdated();
}

void MarkerActions::configSetMarkerBlendMode(int mode)
{
    MarkMarkerConfigApp.setMarkerBlendMode(mode);
    Q_EMIT sigConfigUpdated();
}

void MarkerActions::configSetColor(const QColor &color)
{
    MarkMarkerConfigApp.setColor(color);
    Q_EMIT sigConfigUpdated();
}

void MarkerActions::refreshCursor()
{
    if (MarkMarkerConfigApp.pathMode == MarkMarkerConfig::kRectMode) {
        mCursor.setOtherCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0));
        return;
    }
    if (!mPenSizeCtrl || !mColorCtrl)
        return;
    QColor color = mColorCtrl->getMainColor();
    color.setAlphaF(kCursorAlpha);
    mCursor.refreshCursor(mPenSizeCtrl->value(), color);
}
