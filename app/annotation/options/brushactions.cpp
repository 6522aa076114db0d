#include "brushactions.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "editactionsbuilders.h"
#include "editctrlsizectrl.h"
#include "zorcursor.h"

BrushActions::BrushActions(QObject *parent, BrushRecord record, double cursorAlpha)
    : EditActions(parent)
    , mRecord(std::move(record))
    , mCursorAlpha(cursorAlpha)
{
}

void BrushActions::addBrushControls(ActionsBar *bar, int layer)
{
    mPathModeGroup = addPenRectGroup(bar, layer, 1);
    connect(mPathModeGroup, &BtnRadioGroup::sigSelected, this,
            [this](const QVariant &value) { onPathModeSelected(value.toInt()); });
    mPenSizeCtrl = addPenSizeCtrl(bar, layer);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &BrushActions::configSetPenWidth);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &BrushActions::refreshCursor);
}

void BrushActions::loadBrushControls()
{
    mPenSizeCtrl->setValue(mRecord.penWidth());
    mPathModeGroup->setSelectMode(pathMode());
}

void BrushActions::onPathModeSelected(int mode)
{
    mRecord.setPathMode(mode);
    Q_EMIT sigConfigUpdated();
    refreshCursor();
    mPenSizeCtrl->setEnabled(pathMode() != kRectangle);
}

void BrushActions::configSetPenWidth(double width)
{
    mRecord.setPenWidth(width);
    Q_EMIT sigConfigUpdated();
}

void BrushActions::refreshCursor()
{
    if (pathMode() == kRectangle) {
        mCursor.setOtherCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0));
        return;
    }
    if (!mPenSizeCtrl)
        return;
    QColor white(Qt::white);
    white.setAlphaF(mCursorAlpha);
    mCursor.refreshCursor(mPenSizeCtrl->value(), white);
}
