#include "geometryactions.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "editactionsbuilders.h"
#include "editctrlcheckbox.h"
#include "editctrlsizectrl.h"
#include "linestylepickers.h"
#include "markgeometryconfig.h"
#include "zorcolorpalette.h"
#include "zorcursor.h"
#include "zoriconbutton.h"

namespace {
constexpr int kRectangle = 2;
constexpr int kEllipse = 3;
} // namespace

GeometryActions::GeometryActions(QObject *parent)
    : EditActions(parent)
    , mCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0))
{
}

void GeometryActions::setActionsBar(ActionsBar *bar, int layer)
{
    bar->addGap(8, layer);
    setRectEllipseGroup(bar, layer);
    bar->addGap(6, layer);
    bar->addGapLine(layer);
    bar->addGap(6, layer);
    setFillingGroup(bar, layer);
    bar->addGap(8, layer);
    mPenStyleBox = addPenStyleCombobox(bar, layer, false);
    connect(mPenStyleBox, &QPenStyleCombobox::sigPenStyleChanged, this, &GeometryActions::configSetPenStyle);
    bar->addGap(8, layer);
    mPenSizeCtrl = addPenSizeCtrl(bar, layer);
    connect(mPenSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &GeometryActions::configSetPenWidth);
    bar->addGap(8, layer);
    mRadiusCtrl = addRoundedSizeCtrl(bar, layer);
    connect(mRadiusCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &GeometryActions::configSetRectRoundRadius);
    bar->addGap(8, layer);
    bar->addGapLine(layer);
    mColorCtrl = addColorCtrl(bar, layer, this, false);
    connect(mColorCtrl, &ZorColorPalette::sigMainColorChanged, this, &GeometryActions::configSetColor);
}

void GeometryActions::setRectEllipseGroup(ActionsBar *bar, int layer)
{
    mShapeGroup = new BtnRadioGroup(bar->getLayer(layer));
    mShapeGroup->keepOneSelected = true;
    mShapeGroup->addButton(bar->addButton(QChar(0xE613), tr("Rectangle"), layer), kRectangle);
    mShapeGroup->addButton(bar->addButton(QChar(0xE602), tr("Ellipse"), layer), kEllipse);
    connect(mShapeGroup, &BtnRadioGroup::sigSelected, this, [this](const QVariant &value) {
        MarkGeometryConfigApp.setPathMode(value.toInt());
        Q_EMIT sigConfigUpdated();
        refreshEnablement();
    });
}

void GeometryActions::setFillingGroup(ActionsBar *bar, int layer)
{
    mFillingBox = new EditCtrl::CheckBox(tr("Filling"), bar->getLayer(layer));
    bar->addWidget(mFillingBox, layer);
    connect(mFillingBox, &EditCtrl::CheckBox::sigClicked, this, [this](bool checked) {
        MarkGeometryConfigApp.setFilling(checked);
        Q_EMIT sigConfigUpdated();
        refreshEnablement();
    });
}

void GeometryActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    mPenSizeCtrl->setValue(MarkGeometryConfigApp.penWidth);
    mRadiusCtrl->setValue(MarkGeometryConfigApp.rectRoundRadius);
    mPenStyleBox->setPenStyle(MarkGeometryConfigApp.penStyle);
    mFillingBox->setChecked(MarkGeometryConfigApp.filling);
    mShapeGroup->setSelectMode(MarkGeometryConfigApp.pathMode);
    mColorCtrl->setMainColor(MarkGeometryConfigApp.color(), false);
    refreshEnablement();
}

void GeometryActions::refreshEnablement()
{
    const bool outlined = !MarkGeometryConfigApp.filling;
    mPenStyleBox->setEnabled(outlined);
    mPenSizeCtrl->setEnabled(outlined);
    mRadiusCtrl->setEnabled(MarkGeometryConfigApp.pathMode == kRectangle);
}

void GeometryActions::configSetPenStyle(int penStyle)
{
    MarkGeometryConfigApp.setPenStyle(penStyle);
    Q_EMIT sigConfigUpdated();
}

void GeometryActions::configSetPenWidth(double width)
{
    MarkGeometryConfigApp.setPenWidth(width);
    Q_EMIT sigConfigUpdated();
}

void GeometryActions::configSetRectRoundRadius(double radius)
{
    MarkGeometryConfigApp.setRectRoundRadius(radius);
    Q_EMIT sigConfigUpdated();
}

void GeometryActions::configSetColor(const QColor &color)
{
    MarkGeometryConfigApp.setColor(color);
    Q_EMIT sigConfigUpdated();
}
