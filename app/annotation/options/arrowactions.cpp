#include "arrowactions.h"

#include "actionsbar.h"
#include "editactionsbuilders.h"
#include "editctrlsizectrl.h"
#include "linestylepickers.h"
#include "marklineconfigs.h"
#include "zorcolorpalette.h"
#include "zorcursor.h"

ArrowActions::ArrowActions(QObject *parent)
    : EditActions(parent)
    , mCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0))
{
}

void ArrowActions::setActionsBar(ActionsBar *bar, int layer)
{
    bar->addGap(8, layer);
    mLineShapeBox = addLineShapeComboBox(bar, layer);
    connect(mLineShapeBox, &QLineShapeComboBox::sigLineShapeChanged, this, &ArrowActions::configSetLineShape);
    bar->addGap(8, layer);
    mPenStyleBox = addPenStyleCombobox(bar, layer, false);
    connect(mPenStyleBox, &QPenStyleCombobox::sigPenStyleChanged, this, &ArrowActions::configSetPenStyle);
    bar->addGapLine(layer, 1, 8, 0.5);
    mPenSizeCtrl = addPenSizeCtrl(bar, layer);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &ArrowActions::configSetPenWidth);
    mColorCtrl = addColorCtrl(bar, layer, this, false);
    connect(mColorCtrl, &ZorColorPalette::sigMainColorChanged, this, &ArrowActions::configSetColor);
}

void ArrowActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    mLineShapeBox->setLineShape(MarkArrowConfigApp.lineShape);
    mPenStyleBox->setPenStyle(MarkArrowConfigApp.penStyle);
    mPenSizeCtrl->setValue(MarkArrowConfigApp.penWidth);
    mColorCtrl->setMainColor(MarkArrowConfigApp.color(), false);
}

void ArrowActions::configSetLineShape(int lineShape)
{
    MarkArrowConfigApp.setLineShape(lineShape);
    Q_EMIT sigConfigUpdated();
}

void ArrowActions::configSetPenStyle(int penStyle)
{
    MarkArrowConfigApp.setPenStyle(penStyle);
    Q_EMIT sigConfigUpdated();
}

void ArrowActions::configSetPenWidth(double width)
{
    MarkArrowConfigApp.setPenWidth(width);
    Q_EMIT sigConfigUpdated();
}

void ArrowActions::configSetColor(const QColor &color)
{
    MarkArrowConfigApp.setColor(color);
    Q_EMIT sigConfigUpdated();
}
