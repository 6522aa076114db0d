#include "magnifieractions.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "editactionsbuilders.h"
#include "editctrlcheckbox.h"
#include "editctrlsizectrl.h"
#include "floatpanelhosts.h"
#include "linestylepickers.h"
#include "markmagnifierconfig.h"
#include "zorcolorpalette.h"
#include "zorcursor.h"
#include "zorsettings.h"

#include <QCoreApplication>
#include <QSignalBlocker>

namespace {

constexpr int kLinkTypeWidth = 65;

QString trMagnifier(const char *text)
{
    return QCoreApplication::translate("MagnifierActions", text);
}

} // namespace

MagnifierActions::MagnifierActions(QObject *parent)
    : EditActions(parent)
    , mPreEditCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0))
{
}

EditCtrl::CheckBox *MagnifierActions::addCheckBox(ActionsBar *bar, int layer, const QString &text)
{
    auto *box = new EditCtrl::CheckBox(text, bar->getLayer(layer));
    bar->addWidget(box, layer, nullptr, true);
    return box;
}

void MagnifierActions::setShapeGroup(ActionsBar *bar, int layer)
{
    MarkMagnifierConfig &config = markMagnifierConfig();
    mRectButton = createRectButtonWithRoundRadius(
        bar->getLayer(layer),
        [this, &config](double radius) {
            config.setRectRoundRadius(radius);
            Q_EMIT sigConfigUpdated();
        },
        [&config] { return config.rectRoundRadius; });
    bar->addWidget(mRectButton, layer, nullptr, true);
    QAbstractButton *ellipse = bar->addButton(QChar(0xE602), trMagnifier("Ellipse"), layer);
    mShapeGroup = new BtnRadioGroup(bar->getLayer(layer));
    mShapeGroup->keepOneSelected = true;
    mShapeGroup->addButton(mRectButton, 2);
    mShapeGroup->addButton(ellipse, 3);
    connect(mShapeGroup, &BtnRadioGroup::sigSelected, this, [this, &config](QVariant value) {
        config.setPathMode(value.toInt());
        Q_EMIT sigConfigUpdated();
    });
}

void MagnifierActions::setActionsBar(ActionsBar *bar, int layer)
{
    setShapeGroup(bar, layer);
    bar->addGapLine(layer, 2);

    mPenWidthCtrl = addPenSizeCtrl(bar, layer);
    connect(mPenWidthCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &MagnifierActions::configSetPenWidth);
    bar->addGap(12, layer);

    mLinkTypeComboBox = new QLinkTypeComboBox(bar->getLayer(layer));
    mLinkTypeComboBox->setObjectName(QStringLiteral("LinkTypeComboBox"));
    mLinkTypeComboBox->setEditable(false);
    mLinkTypeComboBox->setFocusPolicy(Qt::NoFocus);
    mLinkTypeComboBox->setToolTip(trMagnifier("Link Type"));
    {
        const QSignalBlocker blocker(mLinkTypeComboBox);
        mLinkTypeComboBox->addItem(trMagnifier("Line"), 0);
        mLinkTypeComboBox->addItem(trMagnifier("Dot Line"), 1);
        mLinkTypeComboBox->addItem(trMagnifier("Shape"), 2);
        mLinkTypeComboBox->addItem(trMagnifier("Hide"), 3);
    }
    mLinkTypeComboBox->setFixedWidth(kLinkTypeWidth);
    bar->addWidget(mLinkTypeComboBox, layer, nullptr, true);
    connect(mLinkTypeComboBox, &QLinkTypeComboBox::sigLinkTypeChanged, this, &MagnifierActions::configSetLinkType);
    connect(mLinkTypeComboBox, &QLinkTypeComboBox::sigPopupOpened, this, &MagnifierActions::onLinkTypePopupOpened);
    connect(mLinkTypeComboBox, &QLinkTypeComboBox::sigPopupClosed, this, &MagnifierActions::onLinkTypePopupClosed);
    bar->addGap(12, layer);

    mMagnificationCtrl = addMagnificationSizeCtrl(bar, layer);
    connect(mMagnificationCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this,
            &MagnifierActions::configSetMagnificationValue);
    bar->addGap(2, layer);
    bar->addGapLine(layer);

    mEraseMarkCheckBox = addCheckBox(bar, layer, trMagnifier("Erase Mark"));
    connect(mEraseMarkCheckBox, &EditCtrl::CheckBox::sigClicked, this, &MagnifierActions::configSetEraserMark);
    bar->addGap(12, layer);

    mAntiAliasCheckBox = addCheckBox(bar, layer, trMagnifier("Anti-Alias"));
    connect(mAntiAliasCheckBox, &EditCtrl::CheckBox::sigClicked, this, [this](bool checked) {
        markMagnifierConfig().setZoomType(checked ? 1 : 0);
        Q_EMIT sigConfigUpdated();
    });
    bar->addGap(12, layer);

    mShadowCheckBox = addCheckBox(bar, layer, trMagnifier("Shadow"));
    connect(mShadowCheckBox, &EditCtrl::CheckBox::sigClicked, this, &MagnifierActions::configSetShowShadow);

    bar->addGapLine(layer);
    mColorCtrl = addColorCtrl(bar, layer, this, false);
    connect(mColorCtrl, &ZorColorPalette::sigMainColorChanged, this, &MagnifierActions::configSetStrokeColor);
}

void MagnifierActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    const MarkMagnifierConfig &config = markMagnifierConfig();
    if (mPenWidthCtrl)
        mPenWidthCtrl->setValue(config.penWidth);
    if (mShapeGroup) {
        const QSignalBlocker groupBlocker(mShapeGroup);
        mShapeGroup->setSelectMode(config.pathMode);
    }
    if (mAntiAliasCheckBox) {
        const QSignalBlocker boxBlocker(mAntiAliasCheckBox);
        mAntiAliasCheckBox->setChecked(config.zoomType == 1);
    }
    if (mLinkTypeComboBox) {
        const QSignalBlocker boxBlocker(mLinkTypeComboBox);
        mLinkTypeComboBox->setLinkType(config.linkType);
    }
    if (mMagnificationCtrl)
        mMagnificationCtrl->setValue(config.magnificationValue);
    if (mEraseMarkCheckBox)
        mEraseMarkCheckBox->setChecked(config.eraserMark);
    if (mShadowCheckBox)
        mShadowCheckBox->setChecked(config.showShadow);
    if (mColorCtrl)
        mColorCtrl->setMainColor(config.strokeColor(), false);
}

void MagnifierActions::configSetPenWidth(double width)
{
    markMagnifierConfig().setPenWidth(width);
    Q_EMIT sigConfigUpdated();
}

void MagnifierActions::configSetLinkType(int linkType)
{
    markMagnifierConfig().setLinkType(linkType);
    Q_EMIT sigConfigUpdated();
}

void MagnifierActions::configSetMagnificationValue(double value)
{
    markMagnifierConfig().setMagnificationValue(value);
    Q_EMIT sigConfigUpdated();
}

void MagnifierActions::configSetEraserMark(bool on)
{
    markMagnifierConfig().setEraserMark(on);
    Q_EMIT sigConfigUpdated();
}

void MagnifierActions::configSetShowShadow(bool on)
{
    markMagnifierConfig().setShowShadow(on);
    Q_EMIT sigConfigUpdated();
}

void MagnifierActions::configSetStrokeColor(const QColor &color)
{
    markMagnifierConfig().setStrokeColor(color);
    Q_EMIT sigConfigUpdated();
}

void MagnifierActions::onLinkTypePopupOpened() { Q_EMIT sigHideMagnifierChildren(); }
void MagnifierActions::onLinkTypePopupClosed() { Q_EMIT sigShowMagnifierChildren(); }
