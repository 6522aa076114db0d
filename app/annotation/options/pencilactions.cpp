#include "pencilactions.h"

#include "actionsbar.h"
#include "editactionsbuilders.h"
#include "editctrlsizectrl.h"
#include "linestylepickers.h"
#include "marklineconfigs.h"
#include "zorcolorpalette.h"

PencilActions::PencilActions(QObject *parent)
    : EditActions(parent)
{
}

void PencilActions::setActionsBar(ActionsBar *bar, int layer)
{
    bar->addGap(8, layer);
    mPenStyleBox = addPenStyleCombobox(bar, layer, false);
    connect(mPenStyleBox, &QPenStyleCombobox::sigPenStyleChanged, this, &PencilActions::configSetPenStyle);
    bar->addGap(8, layer);
    mPenSizeCtrl = addPenSizeCtrl(bar, layer);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &PencilActions::refreshCursor);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &PencilActions::configSetPenWidth);
    bar->addGap(8, layer);
    mColorCtrl = addColorCtrl(bar, layer, this, false);
    connect(mColorCtrl, &ZorColorPalette::sigMainColorChanged, this, &PencilActions::refreshCursor);
    connect(mColorCtrl, &ZorColorPalette::sigMainColorChanged, this, &PencilActions::configSetColor);
}

void PencilActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    mPenStyleBox->setPenStyle(MarkPencilConfigApp.penStyle);
    mPenSizeCtrl->setValue(MarkPencilConfigApp.penWidth);
    mColorCtrl->setMainColor(MarkPencilConfigApp.color(), false);
    refreshCursor();
}

QCursor *PencilActions::getPreEditCursor() { return mCursor.cursorPointer(); }

void PencilActions::configSetPenStyle(int penStyle)
{
    MarkPencilConfigApp.setPenStyle(penStyle);
    Q_EMIT sigConfigUpdated();
}

void PencilActions::configSetPenWidth(double width)
{
    MarkPencilConfigApp.setPenWidth(width);
    Q_EMIT sigConfigUpdated();
}

void PencilActions::configSetColor(const QColor &color)
{
    MarkPencilConfigApp.setColor(color);
    Q_EMIT sigConfigUpdated();
}

void PencilActions::refreshCursor()
{
    if (mPenSizeCtrl && mColorCtrl)
        mCursor.refreshCursor(mPenSizeCtrl->value(), mColorCtrl->getMainColor());
}
