#include "confwidgetupdate.h"

#include "confstorage.h"
#include "zorcombobox.h"
#include "zorlocalstorage.h"
#include "zormetadataclass.h"
#include "zormsgbox.h"
#include "zorstyletheme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

const char *const kModeTexts[] = {QT_TRANSLATE_NOOP("QObject", "Auto Upgrade"),
                                  QT_TRANSLATE_NOOP("QObject", "Update Popups"),
                                  QT_TRANSLATE_NOOP("QObject", "No Check")};
const int kModeValues[] = {1, 2, 0};
const char *const kChannelTexts[] = {QT_TRANSLATE_NOOP("KvConf::ConfWidgetUpdate", "Official version"),
                                     QT_TRANSLATE_NOOP("KvConf::ConfWidgetUpdate", "Beta version"),
                                     QT_TRANSLATE_NOOP("KvConf::ConfWidgetUpdate", "Develop version")};

QString channelText(int index) { return QCoreApplication::translate("KvConf::ConfWidgetUpdate", kChannelTexts[index]); }

bool confirmBeta()
{
    const QString address = ZorMetaDataClass::instance()->feedbackEmail;
    const QString mail = QStringLiteral("<div style=\"text-align: center;\"><a style=\"color: %2; "
                                        "text-decoration: none; font-weight: bold; font-size: 16pt;\" "
                                        "href=\"mailto:%1\">%1</a></div>")
                             .arg(address, ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorMainText).name());
    const QString hint = QStringLiteral("<br/><div style=\"text-align: center;\"><i>%1</i></div>")
                             .arg(QCoreApplication::translate(
                                 "KvConf::ConfWidgetUpdate",
                                 "If you encounter software issues, you can record the operation process with your "
                                 "phone, which will help us troubleshoot the problem faster"));
    ZorMsgBox box;
    box.setTitle(QCoreApplication::translate("KvConf::ConfWidgetUpdate", "Beta Updates"));
    box.setRichMessage(QCoreApplication::translate(
                           "KvConf::ConfWidgetUpdate",
                           "Turn on the beta update to get a version with the latest features, but the beta version "
                           "may have more problems, if you encounter problems, please contact the email  \n%1\n\n%2")
                           .arg(mail, hint));
    box.setNotAskAgainVisible(false);
    box.setButton(ZorMsgBox::Confirm, QCoreApplication::translate("KvConf::ConfWidgetUpdate", "Confirm"),
                  ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, QCoreApplication::translate("KvConf::ConfWidgetUpdate", "Cancel"),
                  ZorMsgBox::Normal);
    return box.exec() == ZorMsgBox::Confirm;
}

} // namespace

UpdateButton::UpdateButton(QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("btnUpdate"));
    setProperty("MainButton", QStringLiteral("1"));
    updateText();
    connect(this, &QPushButton::clicked, this, &UpdateButton::onClicked);
    ZorUpgrade *upgrade = ZorUpgrade::getInstance();
    connect(upgrade, &ZorUpgrade::sigUpgradePlanCanceled, this, [this] {
        if (isEnabled())
            QTimer::singleShot(0, this, &UpdateButton::updateText);
    });
    const auto refresh = [this] {
        if (isEnabled())
            updateText();
    };
    connect(upgrade, &ZorUpgrade::sigCheckVersionResult, this, refresh);
    connect(upgrade, &ZorUpgrade::sigUpgradeFileReady, this, refresh);
}

bool UpdateButton::isNewVersionKnown()
{
    const int state = ZorUpgrade::getInstance()->state();
    return state == -1 || (state >= 1 && state <= 5);
}

void UpdateButton::updateText() { setText(isNewVersionKnown() ? tr("New version available") : tr("Check for updates")); }

void UpdateButton::onClicked()
{
    if (isNewVersionKnown())
        ZorUpgrade::getInstance()->popupUpgradeDialog();
    else
        onCheckUpdate();
}

void UpdateButton::onCheckUpdate()
{
    setText(tr("Checking..."));
    setEnabled(false);
    LocalStorage.remove(QStringLiteral("SkipUpgradeVersion"));
    disconnect(mResultConnection);
    mResultConnection = connect(ZorUpgrade::getInstance(), &ZorUpgrade::sigCheckVersionResult, this,
                                &UpdateButton::onCheckUpdateFinished, Qt::UniqueConnection);
    ZorUpgrade::getInstance()->checkNewVersion(true);
}

void UpdateButton::onCheckUpdateFinished(ZorUpgrade::CheckVersionResult result)
{
    disconnect(mResultConnection);
    switch (result) {
    case ZorUpgrade::NoNewVersion:
        setText(tr("Already the latest version"));
        break;
    case ZorUpgrade::NewVersion:
        setText(tr("New version available"));
        break;
    case ZorUpgrade::CheckFailed: {
        ZorMsgBox box(this);
        box.setTitle(tr("Check for updates"));
        box.setMessage(tr("Zorbel could not reach its update service, so it cannot tell whether a newer version "
                          "exists (%1). This copy goes on as it is; try again later.")
                           .arg(ZorUpgrade::getInstance()->lastError()));
        box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Normal);
        box.exec();
        setText(tr("Check for updates"));
        break;
    }
    }
    setEnabled(true);
}

namespace KvConf {

ConfWidgetUpdate::ConfWidgetUpdate(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    // Wheel events scroll the page; the kit's own popup.
    mModeBox = new ZorComboBox(this, 1);
    for (int i = 0; i < 3; ++i)
        mModeBox->addItem(QCoreApplication::translate("QObject", kModeTexts[i]), kModeValues[i]);
    auto *label = new QLabel(labelText(), this);
    label->setProperty("ConfigItemWidgetLabel", QStringLiteral("1"));
    mLabelWidget = label;
    mButton = new UpdateButton(this);
    mChannelBox = new ZorComboBox(this, 1);
    const int channels = LocalStorage.get(QStringLiteral("DevMode"), false).toBool() ? 3 : 2;
    for (int i = 0; i < channels; ++i)
        mChannelBox->addItem(channelText(i), i);
    for (QWidget *widget : {static_cast<QWidget *>(mModeBox), static_cast<QWidget *>(mChannelBox),
                            static_cast<QWidget *>(mButton)})
        widget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Two lines, so that the row fits the window at its default size also
    // when the button's text grows after a check: the mode beside the
    // label, the channel and the check below them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *modeLine = new QHBoxLayout;
    modeLine->setSpacing(12);
    modeLine->addWidget(label);
    modeLine->addStretch(1);
    modeLine->addWidget(mModeBox);
    auto *checkLine = new QHBoxLayout;
    checkLine->setSpacing(12);
    checkLine->addStretch(1);
    checkLine->addWidget(mChannelBox);
    checkLine->addWidget(mButton);
    layout->addLayout(modeLine);
    layout->addLayout(checkLine);
    connect(mModeBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &ConfWidgetUpdate::onCurrentIndexChanged);
    connect(mChannelBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ConfWidgetUpdate::onVersionTypeChanged);
    loadConf();
}

ConfigItemWidget *ConfWidgetUpdate::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetUpdate(item, parent);
}

QString ConfWidgetUpdate::typeKey() const { return mItem->key() + QStringLiteral(".UpgradeType"); }

bool ConfWidgetUpdate::hasTypeItem() const { return mItem->subConf.contains(QStringLiteral("UpgradeType")); }

void ConfWidgetUpdate::loadConf()
{
    ConfStorage *store = ConfStorage::instance();
    mModeBox->setCurrentIndex(mModeBox->findData(store->get<int>(mItem->key())));
    if (hasTypeItem())
        mChannelBox->setCurrentIndex(mChannelBox->findData(store->get<int>(typeKey())));
    refreshLabelState();
}

void ConfWidgetUpdate::retranslateUi()
{
    ConfigItemWidget::retranslateUi();
    for (int i = 0; i < 3; ++i)
        mModeBox->setItemText(i, QCoreApplication::translate("QObject", kModeTexts[i]));
    for (int i = 0; i < mChannelBox->count(); ++i)
        mChannelBox->setItemText(i, channelText(i));
}

void ConfWidgetUpdate::onCurrentIndexChanged(int)
{
    const int mode = mModeBox->currentData().toInt();
    ConfStorage *store = ConfStorage::instance();
    if (mode == store->get<int>(mItem->key()))
        return;
    store->set<int>(mItem->key(), mode);
    refreshLabelState();
}

void ConfWidgetUpdate::onVersionTypeChanged(int)
{
    const int type = mChannelBox->currentData().toInt();
    ConfStorage *store = ConfStorage::instance();
    const int stored = hasTypeItem() ? store->get<int>(typeKey()) : 0;
    if (type == stored)
        return;
    if (type == 1 && !confirmBeta()) {
        const QSignalBlocker blocker(mChannelBox);
        mChannelBox->setCurrentIndex(mChannelBox->findData(stored));
        return;
    }
    if (hasTypeItem())
        store->set<int>(typeKey(), type);
    refreshLabelState();
}

} // namespace KvConf
