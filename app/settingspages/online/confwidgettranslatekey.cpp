#include "confwidgettranslatekey.h"

#include "confstorage.h"
#include "zorcombobox.h"
#include "zorlocalstorage.h"
#include "zormetadataclass.h"
#include "zormsgbox.h"
#include "zorresourcepicture.h"
#include "zorstyletheme.h"
#include "zortranslate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

namespace KvConf {

namespace {

const QString kScopeTipFlag = QStringLiteral("Translate.CustomApiKeyScopeTip.DontAskAgain");

QString formTr(const char *text) { return QCoreApplication::translate("TranslateKeyConfig", text); }

// A stored value the decoder reads as a record: exactly four "|" parts.
bool isWellFormed(const QString &stored) { return stored.split(QLatin1Char('|')).size() == 4; }

} // namespace

ConfWidgetTranslateKey::ConfWidgetTranslateKey(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    setObjectName(QStringLiteral("TranslateKeyConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    mLblService = new QLabel(this);
    mLblService->setObjectName(QStringLiteral("label"));
    // The first line holds four controls side by side: its label takes a
    // second line rather than widening the page past the window.
    mLblService->setWordWrap(true);
    grid->addWidget(mLblService, 0, 1);
    auto *serviceRow = new QHBoxLayout;
    mCmbService = new ZorComboBox(this, 1);
    mCmbService->setObjectName(QStringLiteral("cmbService"));
    mCmbService->addItem(tr("Youdao"), QStringLiteral("youdao"));
    mCmbService->addItem(tr("Baidu"), QStringLiteral("baidu"));
    mChkCustomApiKey = new QCheckBox(this);
    mChkCustomApiKey->setObjectName(QStringLiteral("chkCustomApiKey"));
    // Both keep their height when the label beside them takes two lines.
    serviceRow->addWidget(mCmbService, 0, Qt::AlignVCenter);
    serviceRow->addWidget(mChkCustomApiKey, 0, Qt::AlignVCenter);
    serviceRow->addStretch();
    grid->addLayout(serviceRow, 0, 2);
    mLblDoc = new QLabel(this);
    mLblDoc->setObjectName(QStringLiteral("lblDoc"));
    mLblDoc->setOpenExternalLinks(true);
    // The row's last item: where the row is tight (larger fonts) the link
    // wraps rather than widening the page.
    mLblDoc->setWordWrap(true);
    grid->addWidget(mLblDoc, 0, 3);
    mLblId = new QLabel(this);
    mLblId->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(mLblId, 1, 1);
    mEdtId = new QLineEdit(this);
    mEdtId->setObjectName(QStringLiteral("edtID"));
    mEdtId->setClearButtonEnabled(true);
    grid->addWidget(mEdtId, 1, 2, 1, 2);
    mLblKey = new QLabel(this);
    mLblKey->setObjectName(QStringLiteral("label_3"));
    grid->addWidget(mLblKey, 2, 1);
    mEdtKey = new QLineEdit(this);
    mEdtKey->setObjectName(QStringLiteral("edtKey"));
    mEdtKey->setClearButtonEnabled(true);
    mEdtKey->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    grid->addWidget(mEdtKey, 2, 2, 1, 2);
    grid->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 1, 1, 2);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    mBtnVerify = new QPushButton(this);
    mBtnVerify->setObjectName(QStringLiteral("btnVerify"));
    buttonRow->addWidget(mBtnVerify);
    grid->addLayout(buttonRow, 4, 0, 1, 4);

    const QString docUrl = QStringLiteral("https://%1/docs/configuration/translate-key.html")
                               .arg(ZorMetaDataClass::instance()->website);
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    theme->followTheme(mLblDoc, [this, theme, docUrl] {
        mLblDoc->setText(QStringLiteral("<a style=\"color: %3;text-decoration: none;\" href=\"%1\">%2</a>")
                             .arg(docUrl, tr("Setup Tutorial"), theme->color(theme->ColorMainText).name()));
    });
    retranslateUi();

    for (QWidget *field : {static_cast<QWidget *>(mCmbService), static_cast<QWidget *>(mEdtId),
                           static_cast<QWidget *>(mEdtKey)})
        connect(mChkCustomApiKey, &QCheckBox::toggled, field, &QWidget::setEnabled);
    loadConf();
    for (QWidget *field : {static_cast<QWidget *>(mCmbService), static_cast<QWidget *>(mEdtId),
                           static_cast<QWidget *>(mEdtKey)})
        field->setEnabled(mChkCustomApiKey->isChecked());

    connect(mCmbService, &QComboBox::currentTextChanged, this, &ConfWidgetTranslateKey::onConfChanged);
    connect(mEdtId, &QLineEdit::textChanged, this, &ConfWidgetTranslateKey::onConfChanged);
    connect(mEdtKey, &QLineEdit::textChanged, this, &ConfWidgetTranslateKey::onConfChanged);
    connect(mChkCustomApiKey, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            showCustomApiKeyScopeTip();
        onConfChanged();
    });
    connect(mBtnVerify, &QPushButton::clicked, this, &ConfWidgetTranslateKey::onVerify);
}

ConfigItemWidget *ConfWidgetTranslateKey::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetTranslateKey(item, parent);
}

void ConfWidgetTranslateKey::retranslateUi()
{
    mLblService->setText(formTr("Translation service:"));
    mChkCustomApiKey->setText(formTr("Using custom API Key"));
    mLblId->setText(formTr("APP ID:"));
    mLblKey->setText(formTr("Secret key:"));
    mBtnVerify->setText(formTr("Verify"));
    mCmbService->setItemText(0, formTr("YouDao"));
}

void ConfWidgetTranslateKey::refreshVerifyEnabled()
{
    mBtnVerify->setEnabled(!mEdtId->text().isEmpty() && !mEdtKey->text().isEmpty());
}

void ConfWidgetTranslateKey::loadConf()
{
    const QString stored = ConfStorage::instance()->get<QString>(mItem->key());
    const ZorTranslate::TranslateApiKey key = ZorTranslate::DecodeTranslateApiKey(stored);
    {
        const QSignalBlocker blockService(mCmbService);
        const QSignalBlocker blockId(mEdtId);
        const QSignalBlocker blockKey(mEdtKey);
        if (isWellFormed(stored)) {
            mCmbService->setCurrentIndex(qMax(0, mCmbService->findData(key.engineName)));
            mEdtId->setText(key.appId);
            mEdtKey->setText(key.appSecret);
            mChkCustomApiKey->setChecked(key.selected != 0);
        } else {
            mCmbService->setCurrentIndex(0);
            mEdtId->clear();
            mEdtKey->clear();
            mChkCustomApiKey->setChecked(false);
        }
    }
    refreshVerifyEnabled();
}

void ConfWidgetTranslateKey::onConfChanged()
{
    ZorTranslate::TranslateApiKey key;
    key.engineName = mCmbService->currentData().toString();
    key.appId = mEdtId->text();
    key.appSecret = mEdtKey->text();
    key.selected = mChkCustomApiKey->isChecked() ? 1 : 0;
    ConfStorage::instance()->set<QString>(mItem->key(), ZorTranslate::EncodeTranslateApiKey(key));
    refreshVerifyEnabled();
    refreshLabelState();
}

void ConfWidgetTranslateKey::showCustomApiKeyScopeTip()
{
    if (LocalStorage.get(kScopeTipFlag, false).toBool())
        return;
    ZorMsgBox box(this);
    box.setTitle(tr("Tip"));
    box.setMessage(tr("Only image-to-image translation uses the custom API key. Image-to-text translation still "
                      "uses the cloud service provided by Zorbel."));
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(tr("Don't ask again"));
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    box.exec();
    if (box.isNotAskAgainChecked()) {
        LocalStorage.set(kScopeTipFlag, true);
        LocalStorage.save();
    }
}

void ConfWidgetTranslateKey::onVerify()
{
    mBtnVerify->setEnabled(false);
    mBtnVerify->setText(tr("Verifying..."));
    if (mTranslator)
        mTranslator->deleteLater();
    mTranslator = new ZorTranslate(this, true);
    connect(mTranslator, &ZorTranslate::sigTranslateFinished, this, &ConfWidgetTranslateKey::onVerifyFinish);
    mTranslator->translate(ZorResourcePicture::pixmap(QStringLiteral(":/testdata/helloImage")),
                           QStringLiteral("zh-cn"), QStringLiteral("auto"));
}

void ConfWidgetTranslateKey::onVerifyFinish()
{
    mBtnVerify->setEnabled(true);
    mBtnVerify->setText(tr("Verify"));
    const QString error = mTranslator ? mTranslator->errorMsg : QString();
    ZorMsgBox box(this);
    box.setTitle(tr("Verify"));
    if (!error.isEmpty()) {
        box.setMessage(tr("Verify failed: \n%1").arg(error));
        box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Normal);
    } else {
        box.setMessage(tr("Verify success!"));
        box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    }
    if (mTranslator)
        mTranslator->deleteLater();
    mTranslator = nullptr;
    box.exec();
}

} // namespace KvConf
