#pragma once

// Declared menu, menu item and help-tip classes for hosts that derive their
// own: the kit gives them its base widget and the item's two signals, and no
// behaviour of their own.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QVariant>

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT Menu : public BaseWidget
{
    Q_OBJECT
public:
    explicit Menu(QWidget *parent = nullptr);
};

class ZORWIDGET2_EXPORT CommonItem : public BaseWidget
{
    Q_OBJECT
public:
    // Construction record of an item; the kit reads none of it.
    struct Params
    {
    };

    CommonItem(const Params &params, Menu *menu);

Q_SIGNALS:
    void sigTriggered(QVariant userData);
    void sigCheckedChanged(bool checked, QVariant userData);
};

class ZORWIDGET2_EXPORT FloatHelpTips : public BaseWidget
{
    Q_OBJECT
public:
    explicit FloatHelpTips(QWidget *parent = nullptr);
};

} // namespace ZorWidget2
