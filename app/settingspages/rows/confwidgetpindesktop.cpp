#include "confwidgetpindesktop.h"

#include "confstorage.h"
#include "zorcombobox.h"
#include "zordesktops.h"
#include "zormsgbox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace KvConf {

namespace {

// Lists the desktops afresh each time its popup opens.
class DesktopComboBox : public ZorComboBox
{
public:
    DesktopComboBox(std::function<void()> beforePopup, QWidget *parent)
        : ZorComboBox(parent, 1)
        , mBeforePopup(std::move(beforePopup))
    {
    }
    void showPopup() override
    {
        mBeforePopup();
        ZorComboBox::showPopup();
    }

private:
    std::function<void()> mBeforePopup;
};

QString trPin(const char *text) { return QCoreApplication::translate("Pin", text); }

} // namespace

std::function<QList<MacVirtualDesktop>()> ConfWidgetPinDesktopDisplay::desktopLister = &GetMacVirtualDesktops;

ConfWidgetPinDesktopDisplay::ConfWidgetPinDesktopDisplay(ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    mMode = new ZorComboBox(this, 1);
    mMode->addItem(tr("All desktops"), AllDesktops);
    mMode->addItem(tr("Current desktop"), CurrentDesktop);
    mMode->addItem(tr("Specific desktop"), SpecificDesktop);
    mDesktops = new DesktopComboBox([this] { refreshDesktopList(); }, this);
    layout->addWidget(mMode);
    layout->addWidget(mDesktops);
    layout->addStretch();
    connect(mMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConfWidgetPinDesktopDisplay::onDisplayModeChanged);
    connect(mDesktops, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConfWidgetPinDesktopDisplay::onDesktopChanged);
    loadConf();
}

ConfigItemWidget *ConfWidgetPinDesktopDisplay::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetPinDesktopDisplay(item, parent);
}

QComboBox *ConfWidgetPinDesktopDisplay::modeBox() const { return mMode; }

QComboBox *ConfWidgetPinDesktopDisplay::desktopBox() const { return mDesktops; }

QString ConfWidgetPinDesktopDisplay::indexKey() const { return mItem->key() + QStringLiteral(".SpecificDesktopIndex"); }

void ConfWidgetPinDesktopDisplay::loadConf()
{
    {
        const QSignalBlocker quiet(mMode);
        const int index = mMode->findData(ConfStorage::instance()->get<int>(mItem->key()));
        mMode->setCurrentIndex(qMax(index, 0));
    }
    refreshDesktopList();
    mDesktops->setVisible(mMode->currentData().toInt() == SpecificDesktop);
    refreshLabelState();
}

void ConfWidgetPinDesktopDisplay::onDisplayModeChanged(int index)
{
    const int mode = mMode->itemData(index).toInt();
    ConfStorage::instance()->set(mItem->key(), mode);
    mDesktops->setVisible(mode == SpecificDesktop);
    if (mode == SpecificDesktop)
        refreshDesktopList();
    refreshLabelState();
}

// The stored number is the desktop's EWMH index, which the pins read; the
// list's ids count from 1. An ordinary desktop without a name is numbered by
// its place among the ordinary ones, named or not.
void ConfWidgetPinDesktopDisplay::refreshDesktopList()
{
    const QList<MacVirtualDesktop> desktops = desktopLister ? desktopLister() : QList<MacVirtualDesktop>();
    const quint64 stored = quint64(ConfStorage::instance()->get<int>(indexKey())) + 1;
    const QSignalBlocker quiet(mDesktops);
    mDesktops->clear();
    int ordinary = 0;
    int fullScreen = 0;
    int selected = 0;
    for (const MacVirtualDesktop &desktop : desktops) {
        QString text = desktop.name;
        if (desktop.isFullScreen && text.isEmpty())
            text = tr("Full screen desktop %1").arg(++fullScreen);
        else if (!desktop.isFullScreen && text.isEmpty())
            text = tr("Desktop %1").arg(++ordinary);
        else if (!desktop.isFullScreen)
            ++ordinary;
        if (desktop.id == stored)
            selected = mDesktops->count();
        mDesktops->addItem(text, desktop.id);
    }
    mDesktops->setCurrentIndex(desktops.isEmpty() ? -1 : selected);
}

void ConfWidgetPinDesktopDisplay::onDesktopChanged(int index)
{
    if (index < 0)
        return;
    ConfStorage::instance()->set(indexKey(), int(mDesktops->itemData(index).toULongLong()) - 1);
    refreshLabelState();
}

ConfDefWidgetMousePenetrationToolBar::ConfDefWidgetMousePenetrationToolBar(ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mCheckBox = new QCheckBox(labelText(), parent);
    mLabelWidget = mCheckBox;
    connect(mCheckBox, &QCheckBox::clicked, this, &ConfDefWidgetMousePenetrationToolBar::onClicked);
    loadConf();
}

ConfigItemWidget *ConfDefWidgetMousePenetrationToolBar::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfDefWidgetMousePenetrationToolBar(item, parent);
}

void ConfDefWidgetMousePenetrationToolBar::retranslateUi() { mCheckBox->setText(labelText()); }

void ConfDefWidgetMousePenetrationToolBar::loadConf()
{
    {
        const QSignalBlocker quiet(mCheckBox);
        mCheckBox->setChecked(ConfStorage::instance()->get<bool>(mItem->key()));
    }
    refreshLabelState();
}

// Without the toolbar only the shortcut leaves penetration: switching it
// off is confirmed.
void ConfDefWidgetMousePenetrationToolBar::onClicked(bool checked)
{
    if (checked) {
        ConfStorage::instance()->set(mItem->key(), true);
        refreshLabelState();
        return;
    }
    {
        const QSignalBlocker quiet(mCheckBox);
        mCheckBox->setChecked(true);
    }
    ZorMsgBox box;
    box.setTitle(trPin("Disable Mouse Penetration Toolbar"));
    box.setMessage(trPin("After disabling, the toolbar will no longer be shown when mouse penetration is active.\n\n"
                         "You will not be able to adjust opacity or move the pin window via the toolbar during mouse "
                         "penetration.\n\nPlease make sure you have set a shortcut key for \"Open/Close mouse "
                         "Penetration\".\n\nYou can set it in: Settings -> Shortcuts/Actions -> \"Open/Close mouse "
                         "Penetration\""));
    box.setButton(ZorMsgBox::Confirm, trPin("Disable"), ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, trPin("Cancel"), ZorMsgBox::Normal);
    if (box.exec() != 1)
        return;
    {
        const QSignalBlocker quiet(mCheckBox);
        mCheckBox->setChecked(false);
    }
    ConfStorage::instance()->set(mItem->key(), false);
    refreshLabelState();
}

} // namespace KvConf
