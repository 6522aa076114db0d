#include "confwidgetnetworkproxy.h"

#include "confstorage.h"
#include "zorcombobox.h"
#include "zormsgbox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>

namespace KvConf {

namespace {

struct ProxyType {
    const char *text;
    int type;
};
const ProxyType kTypes[] = {
    {QT_TRANSLATE_NOOP("ConfWidgetNetworkProxy", "Use system proxy"), QNetworkProxy::DefaultProxy},
    {QT_TRANSLATE_NOOP("ConfWidgetNetworkProxy", "No proxy"), QNetworkProxy::NoProxy},
    {QT_TRANSLATE_NOOP("ConfWidgetNetworkProxy", "Socks5"), QNetworkProxy::Socks5Proxy},
    {QT_TRANSLATE_NOOP("ConfWidgetNetworkProxy", "HTTP"), QNetworkProxy::HttpProxy},
};

QString pageTr(const char *text) { return QCoreApplication::translate("ConfWidgetNetworkProxy", text); }
QString formTr(const char *text) { return QCoreApplication::translate("NetworkProxyConfig", text); }

// SOCKS5 and HTTP need a host and port and a passed test.
bool isManual(int type) { return (type & ~2) != 0; }

QString gVerifyHost;
quint16 gVerifyPort = 0;

} // namespace

ConfWidgetNetworkProxy::ConfWidgetNetworkProxy(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    setObjectName(QStringLiteral("NetworkProxyConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    mLblType = new QLabel(this);
    mLblType->setObjectName(QStringLiteral("label"));
    grid->addWidget(mLblType, 0, 0);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    mCmbType = new ZorComboBox(this, 1);
    mCmbType->setObjectName(QStringLiteral("cmbType"));
    mCmbType->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    for (const ProxyType &type : kTypes)
        mCmbType->addItem(pageTr(type.text), type.type);
    mLblHost = new QLabel(this);
    mLblHost->setObjectName(QStringLiteral("label_5"));
    mEdtHost = new QLineEdit(this);
    mEdtHost->setObjectName(QStringLiteral("edtHost"));
    mLblPort = new QLabel(this);
    mLblPort->setObjectName(QStringLiteral("label_4"));
    mEdtPort = new QLineEdit(this);
    mEdtPort->setObjectName(QStringLiteral("edtPort"));
    mEdtPort->setMaximumWidth(80);
    mEdtPort->setMaxLength(5);
    mBtnVerify = new QPushButton(this);
    mBtnVerify->setObjectName(QStringLiteral("btnVerify"));
    row->addWidget(mCmbType);
    row->addWidget(mLblHost);
    row->addWidget(mEdtHost);
    row->addWidget(mLblPort);
    row->addWidget(mEdtPort);
    row->addWidget(mBtnVerify);
    grid->addLayout(row, 0, 1);
    mLblVerify = new QLabel(this);
    mLblVerify->setObjectName(QStringLiteral("lblVerify"));
    mLblVerify->setWordWrap(true);
    mLblVerify->setStyleSheet(QStringLiteral("color:red;"));
    grid->addWidget(mLblVerify, 1, 0, 1, 2);
    retranslateUi();
    loadConf();
    connect(mCmbType, qOverload<int>(&QComboBox::currentIndexChanged), this, &ConfWidgetNetworkProxy::onTypeChanged);
    connect(mEdtHost, &QLineEdit::textChanged, this, &ConfWidgetNetworkProxy::showVerifyTips);
    connect(mEdtPort, &QLineEdit::textChanged, this, &ConfWidgetNetworkProxy::showVerifyTips);
    connect(mBtnVerify, &QPushButton::clicked, this, &ConfWidgetNetworkProxy::onVerify);
}

ConfigItemWidget *ConfWidgetNetworkProxy::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetNetworkProxy(item, parent);
}

void ConfWidgetNetworkProxy::setVerifyTarget(const QString &host, quint16 port)
{
    gVerifyHost = host;
    gVerifyPort = port;
}

void ConfWidgetNetworkProxy::retranslateUi()
{
    mLblType->setText(formTr("Proxy type:"));
    mLblHost->setText(formTr("Host:"));
    mLblPort->setText(formTr("Port:"));
    mBtnVerify->setText(formTr("Verify"));
    mLblVerify->setText(
        formTr("Please click the verification button, it will take effect only after verification is passed"));
    for (const ProxyType &type : kTypes)
        mCmbType->setItemText(mCmbType->findData(type.type), pageTr(type.text));
}

void ConfWidgetNetworkProxy::loadConf()
{
    const NetworkProxyParams params =
        NetworkProxyParams::fromJson(ConfStorage::instance()->get<QString>(mItem->key()));
    const QSignalBlocker blockType(mCmbType);
    const QSignalBlocker blockHost(mEdtHost);
    const QSignalBlocker blockPort(mEdtPort);
    mCmbType->setCurrentIndex(qMax(0, mCmbType->findData(params.type)));
    mEdtHost->setText(params.host);
    mEdtPort->setText(params.port == 0 ? QString() : QString::number(params.port));
    setManualProxyControlsEnabled(isManual(mCmbType->currentData().toInt()));
    mLblVerify->hide();
}

void ConfWidgetNetworkProxy::setManualProxyControlsEnabled(bool enabled)
{
    mEdtHost->setEnabled(enabled);
    mEdtPort->setEnabled(enabled);
    mBtnVerify->setEnabled(enabled);
}

void ConfWidgetNetworkProxy::showVerifyTips() { mLblVerify->show(); }

NetworkProxyParams ConfWidgetNetworkProxy::getParams() const
{
    NetworkProxyParams params;
    params.type = mCmbType->currentData().toInt();
    params.host = mEdtHost->text();
    bool ok = false;
    const int port = mEdtPort->text().toInt(&ok, 10);
    params.port = ok ? port : 0;
    return params;
}

void ConfWidgetNetworkProxy::store()
{
    ConfStorage::instance()->set<QString>(mItem->key(), getParams().toJson());
    refreshLabelState();
}

void ConfWidgetNetworkProxy::onTypeChanged(int)
{
    const bool manual = isManual(mCmbType->currentData().toInt());
    setManualProxyControlsEnabled(manual);
    if (manual) {
        mLblVerify->show();
        return;
    }
    store();
    mLblVerify->hide();
}

void ConfWidgetNetworkProxy::onVerify()
{
    mBtnVerify->setEnabled(false);
    mBtnVerify->setText(pageTr("Verifying..."));
    delete mVerifier;
    mVerifier = new NetworkProxyVerifier(getParams(), this);
    if (!gVerifyHost.isEmpty())
        mVerifier->setTarget(gVerifyHost, gVerifyPort);
    connect(mVerifier, &NetworkProxyVerifier::sigVerified, this, &ConfWidgetNetworkProxy::onVerifyFinish);
    mVerifier->verify();
}

void ConfWidgetNetworkProxy::onVerifyFinish(bool ok, const QString &message)
{
    mBtnVerify->setEnabled(true);
    mBtnVerify->setText(pageTr("Verify"));
    ZorMsgBox box(this);
    box.setTitle(pageTr("Verification"));
    if (ok) {
        mLblVerify->hide();
        store();
        box.setMessage(pageTr("Verification passed"));
        box.setButton(ZorMsgBox::Confirm, pageTr("OK"), ZorMsgBox::Main);
    } else {
        box.setMessage(pageTr("Verification failed:\n%1").arg(message));
        box.setButton(ZorMsgBox::Confirm, pageTr("OK"), ZorMsgBox::Normal);
    }
    box.exec();
}

} // namespace KvConf
