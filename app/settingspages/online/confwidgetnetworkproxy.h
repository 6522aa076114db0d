#pragma once

// The "Network Proxy" row: the system proxy or none take effect at once;
// SOCKS5 and HTTP need a host and port and take effect only after a test
// connection through them succeeds, until then the previous proxy stays.

#include "configitemwidget.h"
#include "networkproxyutils.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class ZorComboBox;

namespace KvConf {

class ConfWidgetNetworkProxy : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetNetworkProxy(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    QWidget *getLabelWidget() override { return nullptr; }
    void retranslateUi() override;
    void loadConf() override;

    void onTypeChanged(int index);
    void showVerifyTips();
    NetworkProxyParams getParams() const;
    void onVerify();
    void onVerifyFinish(bool ok, const QString &message);
    void setManualProxyControlsEnabled(bool enabled);

    // Where the test connection goes; an empty host keeps the verifier's own.
    static void setVerifyTarget(const QString &host, quint16 port);

    ZorComboBox *typeBox() const { return mCmbType; }
    QLineEdit *hostEdit() const { return mEdtHost; }
    QLineEdit *portEdit() const { return mEdtPort; }
    QPushButton *verifyButton() const { return mBtnVerify; }
    QLabel *verifyHint() const { return mLblVerify; }

private:
    void store();

    ZorComboBox *mCmbType = nullptr;
    QLineEdit *mEdtHost = nullptr;
    QLineEdit *mEdtPort = nullptr;
    QPushButton *mBtnVerify = nullptr;
    QLabel *mLblType = nullptr;
    QLabel *mLblHost = nullptr;
    QLabel *mLblPort = nullptr;
    QLabel *mLblVerify = nullptr;
    QPointer<NetworkProxyVerifier> mVerifier;
};

} // namespace KvConf
