#pragma once

// Two rows of the "Pin" page: on which virtual desktops pins show (all, the
// current one, or one chosen desktop), and the switch of the toolbar pins
// show during mouse penetration, whose switching off is confirmed first.

#include "configitemwidget.h"

#include <QList>

#include <functional>

struct MacVirtualDesktop;
class QCheckBox;
class QComboBox;
class ZorComboBox;

namespace KvConf {

class ConfWidgetPinDesktopDisplay : public ConfigItemWidget
{
    Q_OBJECT
public:
    enum Mode { AllDesktops = 0, CurrentDesktop = 1, SpecificDesktop = 2 };

    ConfWidgetPinDesktopDisplay(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    void loadConf() override;
    void onDisplayModeChanged(int index);
    void onDesktopChanged(int index);
    void refreshDesktopList();

    QComboBox *modeBox() const;
    QComboBox *desktopBox() const;

    // The desktops of the window manager; tests give their own.
    static std::function<QList<MacVirtualDesktop>()> desktopLister;

private:
    QString indexKey() const;

    ZorComboBox *mMode = nullptr;
    ZorComboBox *mDesktops = nullptr;
};

class ConfDefWidgetMousePenetrationToolBar : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfDefWidgetMousePenetrationToolBar(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    void retranslateUi() override;
    void loadConf() override;
    void onClicked(bool checked);

    QCheckBox *checkBox() const { return mCheckBox; }

private:
    QCheckBox *mCheckBox = nullptr;
};

} // namespace KvConf
