#include "btnactiongroup.h"

#include "actionsbar.h"
#include "actionsbaritems.h"
#include "btnactioninfo.h"
#include "floatpanelbtnactiongroup.h"
#include "floatpanelhosts.h"
#include "zoriconbutton.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace {

const char kGroupValue[] = "BtnActionGroupValue";
const char kRadioMode[] = "BtnRadioGroupMode";
const char kArea[] = "BtnActionArea";
const char kTarget[] = "TargetBtn";

QString shownText(const BtnActionInfo *info)
{
    QString text = QCoreApplication::translate("QObject", info->text);
    const QKeySequence key = info->getKeySequence();
    if (!key.isEmpty())
        text += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
    return text;
}

} // namespace

BtnSelectionRules::BtnSelectionRules(const char *valueProperty, QObject *parent)
    : QObject(parent)
    , mValueProperty(valueProperty)
{
}

QAbstractButton *BtnSelectionRules::getSelectedBtn() const
{
    for (QAbstractButton *button : btnList) {
        if (button->isChecked())
            return button;
    }
    return nullptr;
}

QVariant BtnSelectionRules::getSelectedMode() const
{
    QAbstractButton *selected = getSelectedBtn();
    return selected ? valueOf(selected) : QVariant();
}

QVariant BtnSelectionRules::valueOf(const QAbstractButton *button) const
{
    return button ? button->property(mValueProperty) : QVariant();
}

void BtnSelectionRules::appendButton(QAbstractButton *button, const QVariant &value, bool checkable)
{
    button->setCheckable(checkable);
    button->setProperty(mValueProperty, value);
    connect(button, &QAbstractButton::clicked, this, [this, button](bool checked) { applyClick(button, checked); });
    button->setEnabled(btnEnabled);
    btnList.append(button);
}

void BtnSelectionRules::enableButtons(bool enable)
{
    btnEnabled = enable;
    if (QAbstractButton *selected = getSelectedBtn()) {
        selected->setChecked(false);
        Q_EMIT sigUnSelected(valueOf(selected), selected, nullptr);
    }
    for (QAbstractButton *button : btnList)
        button->setEnabled(enable);
}

void BtnSelectionRules::selectOnly(QAbstractButton *button)
{
    for (QAbstractButton *other : btnList) {
        if (other != button && other->isChecked()) {
            Q_EMIT sigUnSelected(valueOf(other), other, button);
            other->setChecked(false);
        }
    }
    Q_EMIT sigSelected(valueOf(button), button, nullptr);
}

void BtnSelectionRules::applyClick(QAbstractButton *button, bool checked)
{
    if (checked) {
        selectOnly(button);
        return;
    }
    if (swapPairOnUncheck && keepOneSelected && btnList.size() == 2) {
        Q_EMIT sigUnSelected(valueOf(button), button, nullptr);
        QAbstractButton *other = btnList.at(btnList.at(0) == button ? 1 : 0);
        other->setChecked(true);
        selectOnly(other);
    } else if (keepOneSelected) {
        button->setChecked(true);
    } else {
        Q_EMIT sigUnSelected(valueOf(button), button, nullptr);
    }
}

BtnRadioGroup::BtnRadioGroup(QObject *parent)
    : BtnSelectionRules(kRadioMode, parent)
{
    swapPairOnUncheck = true;
}

void BtnRadioGroup::addButton(QAbstractButton *button, const QVariant &mode) { appendButton(button, mode, true); }

void BtnRadioGroup::clearSelectedButton()
{
    if (QAbstractButton *selected = getSelectedBtn())
        selected->click();
}

void BtnRadioGroup::setEnable(bool enable) { enableButtons(enable); }

void BtnRadioGroup::setSelectMode(const QVariant &mode)
{
    QAbstractButton *next = nullptr;
    QAbstractButton *last = nullptr;
    for (QAbstractButton *button : btnList) {
        if (valueOf(button) == mode) {
            button->setChecked(true);
            next = button;
        } else if (button->isChecked()) {
            button->setChecked(false);
            last = button;
        }
    }
    if (last)
        Q_EMIT sigUnSelected(valueOf(last), last, next);
    if (next)
        Q_EMIT sigSelected(valueOf(next), next, last);
}

BtnActionGroup::BtnActionGroup(QList<BtnActionInfo *> *list, ActionsBar *bar, SelectType type, bool hasMoreArea)
    : BtnSelectionRules(kGroupValue, bar)
    , hasMoreArea(hasMoreArea)
    , selectType(type)
    , actionsBar(bar)
    , infoList(list)
{
    initButtons();
}

void BtnActionGroup::applyClick(QAbstractButton *button, bool checked)
{
    if (selectType == NoSelect) {
        Q_EMIT sigTriggered(getBtnValue(button), button);
        return;
    }
    BtnSelectionRules::applyClick(button, checked);
}

void BtnActionGroup::addButton(QAbstractButton *button, const QVariant &value)
{
    appendButton(button, value, selectType != NoSelect);
}

QVariant BtnActionGroup::getBtnValue(const QAbstractButton *button)
{
    return button ? button->property(kGroupValue) : QVariant();
}

void BtnActionGroup::setSelectMode(const QVariant &value)
{
    for (QAbstractButton *button : btnList) {
        if (getBtnValue(button) != value)
            continue;
        if (!button->isChecked() && button->isEnabled())
            button->click();
        return;
    }
}

void BtnActionGroup::clearSelectedButton()
{
    if (selectType == NoSelect)
        return;
    if (QAbstractButton *selected = getSelectedBtn())
        selected->click();
}

void BtnActionGroup::setEnable(bool enable)
{
    enableButtons(enable);
    if (shadowBtn)
        shadowBtn->setEnabled(enable);
    if (dotPanel)
        dotPanel->setEnabled(enable);
}

BtnActionInfo *BtnActionGroup::getSecondAreaShadowInfo() const
{
    if (!infoList)
        return nullptr;
    for (BtnActionInfo *info : *infoList) {
        if ((info->flags & 0x1ff00) == (BtnActionInfo::ShadowFlag | BtnActionInfo::SecondArea))
            return info;
    }
    return nullptr;
}

void BtnActionGroup::initButtons()
{
    if (!actionsBar || !infoList)
        return;
    const QList<BtnActionInfo *> first = getBtnActionInfoRangeList(infoList, BtnActionInfo::FirstArea);
    const QList<BtnActionInfo *> second = getBtnActionInfoRangeList(infoList, BtnActionInfo::SecondArea);
    for (BtnActionInfo *info : first) {
        ZorIconButton *button = actionsBar->addButton(info->iconChar, shownText(info), 0, insertBefore);
        button->setProperty(kArea, int(BtnActionInfo::FirstArea));
        button->setObjectName(QStringLiteral("ActionButton"));
        addButton(button, info->value);
    }
    if (!dotPanel) {
        if (!hasMoreArea)
            return;
        if (selectType == SingleSelect) {
            gapLine = actionsBar->addGapLine(0);
            shadowBtn = actionsBar->addButton(QChar(kShadowGlyph), QString(), 0);
            shadowBtn->setCheckable(true);
            connect(shadowBtn, &QAbstractButton::clicked, this, &BtnActionGroup::onShadowBtnClicked);
        }
        dotPanel = new DotLabelWidthFloatPanel(actionsBar);
        mMorePanel = new FloatPanelBtnActionGroup(infoList, dotPanel);
        connect(mMorePanel, &FloatPanelBtnActionGroup::sigRefreshActionBar, this, &BtnActionGroup::onRefreshActionBar);
        dotPanel->setPanel(mMorePanel);
        actionsBar->addWidget(dotPanel, 0, nullptr, true);
        insertBefore = gapLine ? gapLine : static_cast<QWidget *>(dotPanel);
    }
    QAbstractButton *target = nullptr;
    for (BtnActionInfo *info : second) {
        ZorIconButton *button = mMorePanel->addButton(info->iconChar, shownText(info));
        button->setProperty(kArea, int(BtnActionInfo::SecondArea));
        connect(button, &QAbstractButton::clicked, this, [this, button] { setShadowBtn(button); });
        connect(button, &QAbstractButton::toggled, this, [this, button](bool checked) {
            if (shadowBtn && shadowBtn->property(kTarget).value<QObject *>() == button
                && shadowBtn->isChecked() != checked)
                shadowBtn->setChecked(checked);
        });
        addButton(button, info->value);
        if (!target || (info->flags & BtnActionInfo::ShadowFlag))
            target = button;
    }
    if (selectType == SingleSelect) {
        if (shadowBtn)
            shadowBtn->setVisible(!second.isEmpty());
        if (gapLine)
            gapLine->setVisible(!second.isEmpty());
        if (target)
            setShadowBtn(target);
    }
}

void BtnActionGroup::setShadowBtn(QAbstractButton *target)
{
    if (selectType != SingleSelect || !shadowBtn || !target)
        return;
    shadowBtn->setChecked(target->isChecked());
    if (shadowBtn->property(kTarget).value<QObject *>() == target)
        return;
    shadowBtn->setText(target->text());
    shadowBtn->setToolTip(target->toolTip());
    shadowBtn->setProperty(kTarget, QVariant::fromValue<QObject *>(target));
    const QVariant value = getBtnValue(target);
    for (BtnActionInfo *info : *infoList)
        info->setFlag(BtnActionInfo::ShadowFlag, info->value == value);
}

void BtnActionGroup::onShadowBtnClicked(bool checked)
{
    auto *target = qobject_cast<QAbstractButton *>(shadowBtn->property(kTarget).value<QObject *>());
    if (target && target->isChecked() != checked)
        target->click();
}

void BtnActionGroup::onRefreshActionBar()
{
    if (selectType != NoSelect) {
        if (QAbstractButton *selected = getSelectedBtn())
            selected->click();
    }
    for (QAbstractButton *button : btnList) {
        if (button->property(kArea).toInt() == BtnActionInfo::FirstArea)
            actionsBar->removeWidget(button, 0);
        else if (mMorePanel)
            mMorePanel->removeButton(button);
    }
    btnList.clear();
    initButtons();
    actionsBar->prepareReAdjustSize(false);
}
