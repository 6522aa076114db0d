#include "confwidgetconfigmanage.h"

#include "configurationwindow.h"
#include "confstorage.h"
#include "confsync.h"
#include "zordialogutils.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zorsavefile.h"
#include "zortoastsmessage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KvConf {

namespace {

const QString kProposedName = QStringLiteral("Zorbel.zorconf");
const char kFilter[] = QT_TRANSLATE_NOOP("ConfigManage", "Zorbel Config (*.zorconf)");
const QString kNotBoldKey = QStringLiteral("NonDefaultConfigItemsFontNotBold");

QString formTr(const char *text) { return QCoreApplication::translate("ConfigManage", text); }

void refreshOpenWindowLabels()
{
    if (ConfigurationWindow *window = ConfigurationWindow::instance())
        window->refreshConfigItemLabels();
}

} // namespace

std::function<QString(QWidget *)> ConfWidgetConfigManage::chooseExportPath = [](QWidget *parent) {
    return GetSaveFileNameByDialog(parent, formTr("Export Configuration"), kProposedName, formTr(kFilter));
};
std::function<QString(QWidget *)> ConfWidgetConfigManage::chooseImportPath = [](QWidget *parent) {
    return GetOpenFileNameByDialog(parent, formTr("Import Configuration"), kProposedName, formTr(kFilter));
};

ConfWidgetConfigManage::ConfWidgetConfigManage(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    setObjectName(QStringLiteral("ConfigManage"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(int(8 * getPixelRatio(this)));

    auto *syncFrame = new QFrame(this);
    syncFrame->setObjectName(QStringLiteral("widConfigSync"));
    syncFrame->setFrameShape(QFrame::NoFrame);
    auto *syncLayout = new QVBoxLayout(syncFrame);
    syncLayout->setContentsMargins(0, 0, 0, 0);
    auto *syncRow = new QHBoxLayout;
    mChkSync = new QCheckBox(syncFrame);
    mChkSync->setObjectName(QStringLiteral("chkSync"));
    mBtnSync = new QPushButton(syncFrame);
    mBtnSync->setObjectName(QStringLiteral("btnSync"));
    syncRow->addWidget(mChkSync);
    syncRow->addWidget(mBtnSync);
    syncLayout->addLayout(syncRow);
    mLblState = new QLabel(syncFrame);
    mLblState->setObjectName(QStringLiteral("lblState"));
    mLblState->setAlignment(Qt::AlignCenter);
    mLblState->setWordWrap(true);
    syncLayout->addWidget(mLblState);
    auto *line = new QFrame(syncFrame);
    line->setObjectName(QStringLiteral("SplitLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("class", QStringLiteral("SplitLine"));
    syncLayout->addWidget(line);
    grid->addWidget(syncFrame, 0, 0, 1, 2);

    mBtnExport = new QPushButton(this);
    mBtnExport->setObjectName(QStringLiteral("btnExport"));
    mBtnImport = new QPushButton(this);
    mBtnImport->setObjectName(QStringLiteral("btnImport"));
    for (QPushButton *button : {mBtnExport, mBtnImport})
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(mBtnExport, 1, 0);
    grid->addWidget(mBtnImport, 1, 1);
    mChkNotBold = new QCheckBox(this);
    mChkNotBold->setObjectName(QStringLiteral("chkNonDefaultConfigItemsFontNotBold"));
    grid->addWidget(mChkNotBold, 2, 0, 1, 2);
    retranslateUi();

    connect(mBtnExport, &QPushButton::clicked, this, &ConfWidgetConfigManage::onExportConfig);
    connect(mBtnImport, &QPushButton::clicked, this, &ConfWidgetConfigManage::onImportConfig);
    connect(mBtnSync, &QPushButton::clicked, ConfSync::instance(), &ConfSync::sync);
    onSyncStateChanged();
    connect(ConfSync::instance(), &ConfSync::stateChanged, this, &ConfWidgetConfigManage::onSyncStateChanged);
    mChkSync->setChecked(LocalStorage.get(QStringLiteral("SyncConfig"), true).toBool());
    connect(mChkSync, &QCheckBox::stateChanged, this,
            [](int state) { LocalStorage.set(QStringLiteral("SyncConfig"), state == Qt::Checked); });
    connect(mChkNotBold, &QCheckBox::stateChanged, this,
            &ConfWidgetConfigManage::onNonDefaultConfigItemsFontNotBoldChanged);
    loadConf();
}

ConfigItemWidget *ConfWidgetConfigManage::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetConfigManage(item, parent);
}

void ConfWidgetConfigManage::retranslateUi()
{
    mChkSync->setText(formTr("Automatic Sync Configuration"));
    mBtnExport->setText(formTr("Export Configuration"));
    mBtnImport->setText(formTr("Import Configuration"));
    mChkNotBold->setText(formTr("Do not bold non-default configuration items"));
    onSyncStateChanged();
}

void ConfWidgetConfigManage::loadConf()
{
    const QString key = mItem->key() + QLatin1Char('.') + kNotBoldKey;
    const QSignalBlocker blocker(mChkNotBold);
    mChkNotBold->setChecked(ConfStorage::instance()->get<bool>(key));
}

void ConfWidgetConfigManage::onSyncStateChanged()
{
    const ConfSync *sync = ConfSync::instance();
    const bool idle = sync->state() == ConfSync::Idle;
    mBtnSync->setText(idle ? formTr("Sync") : formTr("Syncing"));
    mBtnSync->setEnabled(idle);
    if (!sync->lastSyncTime().isValid()) {
        mLblState->hide();
        return;
    }
    const QString time = sync->lastSyncTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    mLblState->setText(sync->lastError().isEmpty() ? formTr("Last sync successful at: %1").arg(time)
                                                   : formTr("Last sync failed at: %1, %2").arg(time, sync->lastError()));
    mLblState->show();
}

void ConfWidgetConfigManage::onNonDefaultConfigItemsFontNotBoldChanged(int state)
{
    ConfStorage::instance()->set<bool>(mItem->key() + QLatin1Char('.') + kNotBoldKey, state == Qt::Checked);
    refreshOpenWindowLabels();
}

void ConfWidgetConfigManage::showReminderOnce()
{
    const QString noAsk = QStringLiteral("ExportConfigNoAsk");
    if (LocalStorage.contains(noAsk))
        return;
    ZorMsgBox box(this);
    box.setTitle(formTr("Export Reminder"));
    box.setMessage(formTr("The exported configuration will not include the following sensitive information:\n"
                      "Translation API, Image save path"));
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(formTr("Don't ask again"));
    box.setButton(ZorMsgBox::Confirm, formTr("OK"), ZorMsgBox::Main);
    box.exec();
    if (box.isNotAskAgainChecked()) {
        LocalStorage.set(noAsk, true);
        LocalStorage.save();
    }
}

void ConfWidgetConfigManage::toast(bool success, const QString &text)
{
    ZorToastsMessage::Params params;
    params.type = success ? ZorToastsMessage::Success : ZorToastsMessage::Error;
    params.message = text;
    params.duration = 2000;
    ZorToastsMessage::showMessage(params, this);
}

bool ConfWidgetConfigManage::exportTo(const QString &path)
{
    const QJsonObject dump = ConfStorage::instance()->dumpConf(ConfStorage::DumpExport);
    return ZorWriteFileAtomically(path, QJsonDocument(dump).toJson(QJsonDocument::Compact));
}

void ConfWidgetConfigManage::onExportConfig()
{
    showReminderOnce();
    const QString path = chooseExportPath(this);
    if (path.isEmpty())
        return;
    if (exportTo(path))
        toast(true, formTr("Export configuration successful"));
    else
        toast(false, formTr("Export configuration failed"));
}

bool ConfWidgetConfigManage::importFrom(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxImportBytes)
        return false;
    QByteArray bytes = file.read(kMaxImportBytes + 1);
    file.close();
    if (bytes.size() > kMaxImportBytes)
        return false;
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    ConfStorage *store = ConfStorage::instance();
    if (!store->loadConf(QString::fromUtf8(bytes), ConfStorage::LoadImport))
        return false;
    store->saveInBackground();
    return true;
}

void ConfWidgetConfigManage::onImportConfig()
{
    const QString path = chooseImportPath(this);
    if (path.isEmpty())
        return;
    if (!importFrom(path)) {
        toast(false, formTr("Import configuration failed"));
        return;
    }
    loadConf();
    refreshOpenWindowLabels();
    toast(true, formTr("Import configuration successful"));
}

} // namespace KvConf
