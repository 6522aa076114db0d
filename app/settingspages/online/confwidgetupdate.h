#pragma once

// The "Upgrade Config" row: how updates are handled (automatic, announce,
// never check) and which channel is followed, with the update button at its
// end. The button checks on demand, or opens the update window once a new
// version is known; it also sits on the About page.

#include "configitemwidget.h"
#include "zorupgrade.h"

#include <QPushButton>

class QLabel;
class ZorComboBox;

class UpdateButton : public QPushButton
{
    Q_OBJECT
public:
    explicit UpdateButton(QWidget *parent = nullptr);

    void updateText();
    void onClicked();
    void onCheckUpdate();
    void onCheckUpdateFinished(ZorUpgrade::CheckVersionResult result);

    // -1 and 1 to 5: a new version is known.
    static bool isNewVersionKnown();

private:
    QMetaObject::Connection mResultConnection;
};

namespace KvConf {

class ConfWidgetUpdate : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetUpdate(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    QWidget *getLabelWidget() override { return nullptr; }
    void loadConf() override;
    void retranslateUi() override;

    void onCurrentIndexChanged(int index);
    void onVersionTypeChanged(int index);

    ZorComboBox *modeBox() const { return mModeBox; }
    ZorComboBox *channelBox() const { return mChannelBox; }
    UpdateButton *updateButton() const { return mButton; }

private:
    QString typeKey() const;
    bool hasTypeItem() const;

    ZorComboBox *mModeBox = nullptr;
    ZorComboBox *mChannelBox = nullptr;
    UpdateButton *mButton = nullptr;
};

} // namespace KvConf
