#pragma once

// The "Global Mouse" page's own rows: the mask switch with a "Clear All"
// button that clears every gesture of the page, and the button that counts
// and chooses the programs in which gestures are ignored.

#include "configitemwidget.h"

class QCheckBox;
class QPushButton;

class ConfWidgetClearGlobalMouse : public KvConf::ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetClearGlobalMouse(KvConf::ConfItem *item, QWidget *parent);
    static KvConf::ConfigItemWidget *creatConfWidget(KvConf::ConfItem *item, QWidget *parent);

    QWidget *getLabelWidget() override { return nullptr; }
    void retranslateUi() override;
    void loadConf() override;

    void onCheck(bool checked);
    void onClearClicked();

    QCheckBox *checkBox() const { return mCheckBox; }
    QPushButton *clearButton() const { return mClearButton; }

private:
    QCheckBox *mCheckBox = nullptr;
    QPushButton *mClearButton = nullptr;
};

class ConfWidgetGlobalMouseIgnoreProcessList : public KvConf::ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetGlobalMouseIgnoreProcessList(KvConf::ConfItem *item, QWidget *parent);
    static KvConf::ConfigItemWidget *creatConfWidget(KvConf::ConfItem *item, QWidget *parent);

    QWidget *getLabelWidget() override { return nullptr; }
    void retranslateUi() override { updateButtonText(); }
    void loadConf() override { updateButtonText(); }

    void updateButtonText();
    void chooseIgnoredPrograms();

    QPushButton *button() const { return mButton; }

private:
    QPushButton *mButton = nullptr;
};
