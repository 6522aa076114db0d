#pragma once

// The "Translate service" row: the user's own application id and secret for
// Youdao or Baidu, whether to use them, and a test translation. The record
// is stored as one string with the service, id and secret encrypted for
// this device; the plain values are never logged.

#include "configitemwidget.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ZorComboBox;
class ZorTranslate;

namespace KvConf {

class ConfWidgetTranslateKey : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetTranslateKey(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    QWidget *getLabelWidget() override { return nullptr; }
    void loadConf() override;
    void retranslateUi() override;

    void onConfChanged();
    void showCustomApiKeyScopeTip();
    void onVerify();
    void onVerifyFinish();

    ZorComboBox *serviceBox() const { return mCmbService; }
    QCheckBox *useCheckBox() const { return mChkCustomApiKey; }
    QLineEdit *idEdit() const { return mEdtId; }
    QLineEdit *keyEdit() const { return mEdtKey; }
    QPushButton *verifyButton() const { return mBtnVerify; }
    QLabel *docLabel() const { return mLblDoc; }

private:
    void refreshVerifyEnabled();

    ZorComboBox *mCmbService = nullptr;
    QCheckBox *mChkCustomApiKey = nullptr;
    QLineEdit *mEdtId = nullptr;
    QLineEdit *mEdtKey = nullptr;
    QPushButton *mBtnVerify = nullptr;
    QLabel *mLblService = nullptr;
    QLabel *mLblId = nullptr;
    QLabel *mLblKey = nullptr;
    QLabel *mLblDoc = nullptr;
    QPointer<ZorTranslate> mTranslator;
};

} // namespace KvConf
