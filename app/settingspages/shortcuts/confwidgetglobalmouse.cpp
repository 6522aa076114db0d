#include "confwidgetglobalmouse.h"

#include "confstorage.h"
#include "ignoredprograms.h"
#include "kvconfmanage.h"
#include "settingsowners.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

ConfWidgetClearGlobalMouse::ConfWidgetClearGlobalMouse(KvConf::ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mCheckBox = new QCheckBox(this);
    mClearButton = new QPushButton(this);
    layout->addWidget(mCheckBox);
    layout->addStretch();
    layout->addWidget(mClearButton);
    connect(mCheckBox, &QCheckBox::clicked, this, &ConfWidgetClearGlobalMouse::onCheck);
    connect(mClearButton, &QPushButton::clicked, this, &ConfWidgetClearGlobalMouse::onClearClicked);
    retranslateUi();
    loadConf();
}

KvConf::ConfigItemWidget *ConfWidgetClearGlobalMouse::creatConfWidget(KvConf::ConfItem *item, QWidget *parent)
{
    return new ConfWidgetClearGlobalMouse(item, parent);
}

void ConfWidgetClearGlobalMouse::retranslateUi()
{
    mCheckBox->setText(labelText());
    mClearButton->setText(tr("Clear All"));
}

void ConfWidgetClearGlobalMouse::loadConf()
{
    mCheckBox->setChecked(ConfStorage::instance()->get<bool>(mItem->key()));
    refreshLabelState();
}

void ConfWidgetClearGlobalMouse::onCheck(bool checked)
{
    if (checked != ConfStorage::instance()->get<bool>(mItem->key()))
        ConfStorage::instance()->set(mItem->key(), checked);
    refreshLabelState();
}

// Clears without asking: the gestures are one click each to set again.
void ConfWidgetClearGlobalMouse::onClearClicked()
{
    KvConf::KvConfManage *registry = KvConf::KvConfManage::instance();
    for (KvConf::ConfItem *gesture : registry->getConfItemList(mItem->className)) {
        if (gesture->type != TypeInt32)
            continue;
        ConfStorage::instance()->set(gesture->key(), 0);
        if (gesture->widget)
            gesture->widget->loadConf();
    }
    registry->saveSoon();
    callOwner(settingsOwners().refreshGlobalMouse);
}

ConfWidgetGlobalMouseIgnoreProcessList::ConfWidgetGlobalMouseIgnoreProcessList(KvConf::ConfItem *item,
                                                                               QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mButton = new QPushButton(this);
    mButton->setObjectName(QStringLiteral("AddAction"));
    layout->addWidget(mButton);
    layout->addStretch();
    connect(mButton, &QPushButton::clicked, this, &ConfWidgetGlobalMouseIgnoreProcessList::chooseIgnoredPrograms);
    loadConf();
}

KvConf::ConfigItemWidget *ConfWidgetGlobalMouseIgnoreProcessList::creatConfWidget(KvConf::ConfItem *item,
                                                                                  QWidget *parent)
{
    return new ConfWidgetGlobalMouseIgnoreProcessList(item, parent);
}

void ConfWidgetGlobalMouseIgnoreProcessList::updateButtonText()
{
    const QString list = ConfStorage::instance()->get<QString>(mItem->key());
    IgnoredPrograms::showCount(mButton, IgnoredPrograms::count(list));
    mButton->setToolTip(list);
}

void ConfWidgetGlobalMouseIgnoreProcessList::chooseIgnoredPrograms()
{
    QString chosen;
    if (!IgnoredPrograms::choose(ConfStorage::instance()->get<QString>(mItem->key()), this, &chosen))
        return;
    ConfStorage::instance()->set(mItem->key(), chosen);
    updateButtonText();
    callOwner(settingsOwners().refreshGlobalMouse);
}
