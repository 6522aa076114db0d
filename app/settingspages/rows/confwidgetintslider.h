#pragma once

// An integer row drawn as a slider with the value beside it, within the
// item's "MinValue" and "MaxValue" (0 and 100 when absent). Each new whole
// value is stored once as the slider moves.

#include "configitemwidget.h"

class QLabel;
class ZorSlider;

class ConfWidgetIntSlider : public KvConf::ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetIntSlider(KvConf::ConfItem *item, QWidget *parent);
    static KvConf::ConfigItemWidget *CreatConfWidget(KvConf::ConfItem *item, QWidget *parent);

    void loadConf() override;

    ZorSlider *slider() const { return mSlider; }
    QLabel *valueLabel() const { return mValueLabel; }

public Q_SLOTS:
    void onValueChanged(double value);

private:
    ZorSlider *mSlider = nullptr;
    QLabel *mValueLabel = nullptr;
};
