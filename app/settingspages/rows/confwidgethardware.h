#pragma once

// The recording switch "Enable hardware acceleration": switching it on first
// offers the hardware encoder's self test, which runs off the GUI thread
// with a time limit; the setting is on only when the test passed or the
// user insists. Switching it off is immediate.

#include "configitemwidget.h"

#include <functional>

class QCheckBox;

class ConfWidgetHardwareAcceleration : public KvConf::ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetHardwareAcceleration(KvConf::ConfItem *item, QWidget *parent);
    static KvConf::ConfigItemWidget *createConfWidget(KvConf::ConfItem *item, QWidget *parent);

    void retranslateUi() override;
    void loadConf() override;

    void onCheck(bool checked);
    bool showTestResult(bool ok);
    bool confirmEnableWithoutSuccessfulTest();

    QCheckBox *checkBox() const { return mCheckBox; }

    // The self test and how long it may take; tests give their own.
    static std::function<bool()> selfTest;
    static int testLimitMs;

private:
    QCheckBox *mCheckBox = nullptr;
};
