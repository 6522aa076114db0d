#include "clearrecorddialog.h"

#include "historyshot.h"
#include "historyshotareas.h"
#include "pinwindowroute.h"
#include "zormsgbox.h"
#include "zorstyletheme.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

ClearRecordDialog *gDialog = nullptr;

QString formText(const char *text)
{
    return QCoreApplication::translate("DigClearRecord", text);
}

QString messageText(const char *text)
{
    return QCoreApplication::translate("ClearRecordDialog", text);
}

QCheckBox *addCheckBox(QVBoxLayout *layout, const char *objectName, bool checked)
{
    auto *box = new QCheckBox;
    box->setObjectName(QLatin1String(objectName));
    box->setChecked(checked);
    layout->addWidget(box);
    return box;
}

} // namespace

void ClearRecordDialog::showDialog(QWidget *parent)
{
    if (!gDialog)
        gDialog = new ClearRecordDialog(parent);
    gDialog->show();
    gDialog->activateWindow();
    gDialog->raise();
}

ClearRecordDialog *ClearRecordDialog::current()
{
    return gDialog;
}

ClearRecordDialog::ClearRecordDialog(QWidget *parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DigClearRecord"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(368, 337);

    auto *layout = new QVBoxLayout(this);
    mShotHistory = addCheckBox(layout, "cboxClearShotHistory", true);
    mAreaHistory = addCheckBox(layout, "cboxClearShotRangeHistory", true);
    mPinHistory = addCheckBox(layout, "cboxClearPinHistory", true);
    mPinOnScreen = addCheckBox(layout, "cboxClearPinOnScreen", false);

    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mClear = new QPushButton;
    mClear->setObjectName(QStringLiteral("btnClear"));
    mClear->setProperty("DangerButton", QStringLiteral("1"));
    buttons->addWidget(mClear);
    mCancel = new QPushButton;
    mCancel->setObjectName(QStringLiteral("pushButton_2"));
    buttons->addWidget(mCancel);
    layout->addLayout(buttons);

    connect(mClear, &QPushButton::clicked, this, &ClearRecordDialog::onBtnClear);
    connect(mCancel, &QPushButton::clicked, this, &QDialog::reject);
    retranslateUi();
    updateQSS();
}

ClearRecordDialog::~ClearRecordDialog()
{
    if (gDialog == this)
        gDialog = nullptr;
}

void ClearRecordDialog::retranslateUi()
{
    setWindowTitle(formText("Clear record data"));
    mShotHistory->setText(formText("Clear screenshot history"));
    mAreaHistory->setText(formText("Clear screenshot range history"));
    mPinHistory->setText(formText("Clear Pin history"));
    mPinOnScreen->setText(formText("Clear Pin on screen"));
    mClear->setText(formText("Clear"));
    mCancel->setText(formText("Cancel"));
}

void ClearRecordDialog::updateQSS()
{
    ZorStyleTheme::instance()->appleStyleTo(this, AppleStyleParams());
}

void ClearRecordDialog::tellUser(const QString &message)
{
    ZorMsgBox box(this);
    box.setTitle(messageText("Clear record"));
    box.setMessage(message);
    box.setButton(ZorMsgBox::Confirm, messageText("OK"), ZorMsgBox::Main);
    box.exec();
}

void ClearRecordDialog::onBtnClear()
{
    if (!mShotHistory->isChecked() && !mAreaHistory->isChecked() && !mPinHistory->isChecked()
        && !mPinOnScreen->isChecked()) {
        tellUser(messageText("Please select the record to be deleted"));
        return;
    }
    if (mShotHistory->isChecked())
        HistoryShot::instance()->clear();
    if (mAreaHistory->isChecked())
        HistoryShotAreas::instance()->clear();
    if (mPinHistory->isChecked())
        PinWindowRoute::instance()->removeAllHistoryPinWindowRecord();
    if (mPinOnScreen->isChecked())
        PinWindowRoute::instance()->removeAllPinWindowOnScreen();
    tellUser(messageText("Clear record success"));
    accept();
}
