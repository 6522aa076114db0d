#include "desktopbarsetup.h"

#include "toolball.h"
#include "toolballmenu.h"
#include "toolballmorepanel.h"
#include "zordesktopbarcloseconfirmdialog.h"

#include "confstorage.h"
#include "pinwindowroute.h"
#include "settingsowners.h"
#include "zorlocalstorage.h"
#include "zorpixelratio.h"
#include "zorprocessselectdialog.h"
#include "zorsettings.h"
#include "zortoastsmessage.h"
#include "zorwindowmapping.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QCursor>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace {

const QString kModeKey = QStringLiteral("System.DesktopToolBar");
const QString kAlwaysShowKey = QStringLiteral("DesktopToolBall.AlwaysShow");
const QString kMorePanelKey = QStringLiteral("DesktopToolBall.MorePanel");
const QString kAlwaysHideKey = QStringLiteral("DesktopToolBall.AlwaysHide");
const QString kHideProcessKey = QStringLiteral("DesktopToolBall.HideProcessList");
const QString kHideFullscreenKey = QStringLiteral("DesktopToolBall.HideOnFullscreen");
const QString kHideScreenshotKey = QStringLiteral("DesktopToolBall.HideOnScreenshot");
const QString kCloseUntil = QStringLiteral("ZorDesktopBar.CloseUntil");
const QString kUpgradePromptShown = QStringLiteral("ZorDesktopBar.UpgradePromptShown");
constexpr int kDisabled = 2;

QPointer<ZorDesktopBarCloseConfirmDialog> &upgradePrompt()
{
    static QPointer<ZorDesktopBarCloseConfirmDialog> dialog;
    return dialog;
}

qint64 nowMs()
{
    const DesktopBarHost &host = desktopBarHost();
    return host.now ? host.now() : QDateTime::currentMSecsSinceEpoch();
}

void reportFloatingBall()
{
    if (desktopBarHost().reportFeature)
        desktopBarHost().reportFeature(kFloatingBallFeature);
}

bool modeDeclared() { return ConfStorage::instance()->mConfValues.contains(kModeKey); }

void editHideProcessList()
{
    ZorDesktopBar *bar = ZorDesktopBar::getInstance();
    if (!bar)
        return;
    auto *dialog = new ZorProcessSelectDialog(desktopBarSettings().hideProcessList);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &ZorProcessSelectDialog::sigRefreshSucceeded, dialog, [dialog] {
        ZorToastsMessage::Params params;
        params.message = QCoreApplication::translate("DesktopBarHandle", "Refresh successful");
        params.duration = 2000;
        ZorToastsMessage::showMessage(params, dialog);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        if (!dialog->isChanged())
            return;
        desktopBarSettings().hideProcessList = dialog->processList();
        ConfStorage::instance()->set<QString>(kHideProcessKey, desktopBarSettings().hideProcessList);
        if (ZorDesktopBar *current = ZorDesktopBar::getInstance())
            current->setHideProcessList(desktopBarSettings().hideProcessList);
    });
    dialog->show();
}

} // namespace

DesktopBarSettings &desktopBarSettings()
{
    static DesktopBarSettings settings;
    return settings;
}

DesktopBarHost &desktopBarHost()
{
    static DesktopBarHost host;
    return host;
}

void setDesktopBarHost(DesktopBarHost host) { desktopBarHost() = std::move(host); }

void initDesktopBarConfig()
{
    ConfStorage *store = ConfStorage::instance();
    DesktopBarSettings &s = desktopBarSettings();
    s.alwaysShow = QStringLiteral("screenshot,pin,delayScreenshot");
    s.morePanel = QStringLiteral("ocr,longScreenshot,gif,translate,tableRecognition,formulaRecognition");
    s.alwaysHide.clear();
    s.hideProcessList.clear();
    s.hideOnFullscreen = false;
    s.hideOnScreenshot = true;
    store->addConf(kAlwaysShowKey, &s.alwaysShow);
    store->addConf(kMorePanelKey, &s.morePanel);
    store->addConf(kAlwaysHideKey, &s.alwaysHide);
    store->addConf(kHideProcessKey, &s.hideProcessList);
    store->mConfMetas[kHideProcessKey].flags |= ConfStorage::PlatformFlag;
    store->addConf(kHideFullscreenKey, &s.hideOnFullscreen);
    store->addConf(kHideScreenshotKey, &s.hideOnScreenshot);
}

QList<ZorDesktopBar::ActionInfo> getDesktopBarActions()
{
    auto tr = [](const char *text) { return QCoreApplication::translate("DesktopBarHandle", text); };
    auto glyph = [](ushort code) { return QString(QChar(code)); };
    return {
        {QStringLiteral("screenshot"), tr("Screenshot"), QStringLiteral("zorbel.screenShotAndEdit()"), glyph(0xE69C),
         tr("Take a screenshot")},
        {QStringLiteral("pin"), tr("Pin"), QStringLiteral("zorbel.pinFromClipBoard()"), glyph(0xE617),
         tr("Pin from clipboard")},
        {QStringLiteral("delayScreenshot"), tr("Delayed Screenshot"),
         QStringLiteral("zorbel.delayScreenShot(3, false, 0, 0, 0, 0, 0, 0, 0)"), glyph(0xE69E),
         tr("Take a delayed screenshot")},
        {QStringLiteral("ocr"), tr("OCR"), QStringLiteral("zorbel.screenShot(ShotAction.CopyOcrText)"), glyph(0xE9CE),
         tr("Text recognition")},
        {QStringLiteral("longScreenshot"), tr("Long Screenshot"),
         QStringLiteral("zorbel.screenShot(ShotAction.LongShot)"), glyph(0xE61A), tr("Scrolling screenshot")},
        {QStringLiteral("gif"), tr("Record Screen"), QStringLiteral("zorbel.screenShot(ShotAction.GifShot)"),
         glyph(0xE7A6), tr("Record screen")},
        {QStringLiteral("translate"), tr("Translate"), QStringLiteral("zorbel.screenShot(ShotAction.Translate)"),
         glyph(0xE67A), tr("Translate text")},
        {QStringLiteral("tableRecognition"), tr("Table Recognition"),
         QStringLiteral("zorbel.screenShot(ShotAction.OcrTable)"), glyph(0xE674), tr("Recognize table")},
        {QStringLiteral("formulaRecognition"), tr("Formula Recognition"),
         QStringLiteral("zorbel.screenShot(ShotAction.LatexRecognition)"), glyph(0xE683), tr("Recognize formula")},
    };
}

void closeDesktopBarToday()
{
    LocalStorage.set(kCloseUntil, DeskBarRules::nextLocalMidnightMs(nowMs()));
    LocalStorage.save();
    QTimer::singleShot(0, qApp, &refreshDesktopBarEnabled);
}

void closeDesktopBarPermanently()
{
    LocalStorage.remove(kCloseUntil);
    gSet.systemDesktopToolBar = kDisabled;
    // The write's change hook ends the desk bar; it runs once the menus and
    // dialogs that asked have returned, since their code is on the stack.
    QTimer::singleShot(0, qApp, [] {
        if (modeDeclared())
            ConfStorage::instance()->set<int>(kModeKey, kDisabled);
        else
            refreshDesktopBarEnabled();
    });
}

void createDesktopBar()
{
    const DesktopBarSettings &s = desktopBarSettings();
    ZorDesktopBar::Params params;
    params.actions = getDesktopBarActions();
    params.alwaysShowActions = s.alwaysShow;
    params.morePanelActions = s.morePanel;
    params.alwaysHideActions = s.alwaysHide;
    params.hideProcessList = s.hideProcessList;
    params.hideOnFullscreen = s.hideOnFullscreen;
    params.hideOnScreenshot = s.hideOnScreenshot;
    ZorDesktopBar::create(params);
    ZorDesktopBar *bar = ZorDesktopBar::getInstance();
    QObject::connect(bar, &ZorDesktopBar::sigActionTriggered, bar, [](const QString &, const QString &script) {
        reportFloatingBall();
        if (desktopBarHost().runScript)
            desktopBarHost().runScript(script);
    });
    QObject::connect(bar, &ZorDesktopBar::sigDelayedScreenshot, bar, [bar](int seconds, QRect) {
        reportFloatingBall();
        if (desktopBarHost().delayedScreenshot)
            desktopBarHost().delayedScreenshot(seconds, bar->ballVisualGlobalRect());
    });
    QObject::connect(bar, &ZorDesktopBar::sigOpenConfig, bar, [] {
        if (desktopBarHost().openConfigurationWindow)
            desktopBarHost().openConfigurationWindow();
    });
    QObject::connect(bar, &ZorDesktopBar::sigCloseToday, bar, &closeDesktopBarToday);
    QObject::connect(bar, &ZorDesktopBar::sigClosePermanent, bar, &closeDesktopBarPermanently);
    QObject::connect(
        bar, &ZorDesktopBar::sigDropReceived, bar,
        [](const QMimeData *data) {
            // The pin manager is created when it does not exist yet.
            callOwner(settingsOwners().createPinManager);
            PinWindowRoute::instance()->LoadPinWindowFromMimeData(data);
        },
        Qt::DirectConnection);
    QObject::connect(bar, &ZorDesktopBar::sigRequestHideOnFullscreen, bar, [bar](bool hide) {
        ConfStorage::instance()->set<bool>(kHideFullscreenKey, hide);
        bar->setHiddenWhenFullScreenApp(hide);
    });
    QObject::connect(bar, &ZorDesktopBar::sigRequestHideOnScreenshot, bar, [bar](bool hide) {
        ConfStorage::instance()->set<bool>(kHideScreenshotKey, hide);
        bar->setHiddenWhenScreenshot(hide);
    });
    QObject::connect(bar, &ZorDesktopBar::sigEditHideProcessListRequested, bar, &editHideProcessList);
    QObject::connect(bar, &ZorDesktopBar::sigActionsChanged, bar,
                     [](const QString &shown, const QString &more, const QString &hidden) {
                         ConfStorage::instance()->set<QString>(kAlwaysShowKey, shown);
                         ConfStorage::instance()->set<QString>(kMorePanelKey, more);
                         ConfStorage::instance()->set<QString>(kAlwaysHideKey, hidden);
                     });
    QObject::connect(bar, &ZorDesktopBar::sigRestoreDefaultsRequested, bar, [bar] {
        resetDesktopBarConfiguration();
        const DesktopBarSettings &now = desktopBarSettings();
        bar->setActionLayout(now.alwaysShow, now.morePanel, now.alwaysHide);
    });
}

void refreshDesktopBarEnabled()
{
    if (gSet.systemDesktopToolBar == kDisabled) {
        ZorDesktopBar::destroy();
        return;
    }
    const qint64 closeUntil = LocalStorage.get(kCloseUntil, 0).toLongLong();
    if (closeUntil > 0) {
        if (nowMs() < closeUntil) {
            ZorDesktopBar::destroy();
            return;
        }
        LocalStorage.remove(kCloseUntil);
    }
    if (ZorDesktopBar *bar = ZorDesktopBar::getInstance())
        bar->setToolBallDisplayMode(ZorDesktopBar::ToolBallDisplayMode(gSet.systemDesktopToolBar));
    else
        createDesktopBar();
    handleUpgradeForDesktopBar();
}

void clearDesktopBarCloseRecord() { LocalStorage.remove(kCloseUntil); }

void resetDesktopBarConfiguration()
{
    ConfStorage *store = ConfStorage::instance();
    for (const QString &key : {kAlwaysShowKey, kMorePanelKey, kAlwaysHideKey})
        store->setToDefault(key, true);
}

void handleUpgradeForDesktopBar()
{
    // A store that could not be read may hold the mark: a read error is no
    // first sight of the bar.
    if (!LocalStorage.wasRead() || LocalStorage.get(kUpgradePromptShown, false).toBool())
        return;
    LocalStorage.set(kUpgradePromptShown, true);
    if (desktopBarHost().isFirstRun && desktopBarHost().isFirstRun())
        return;
    const bool modeIsDefault = !modeDeclared() || ConfStorage::instance()->isDefault(kModeKey);
    if (!modeIsDefault || !ZorDesktopBar::getInstance())
        return;
    auto *dialog = new ZorDesktopBarCloseConfirmDialog(getPixelRatio(QCursor::pos()),
                                                       ZorDesktopBarCloseConfirmDialog::UpgradePrompt, nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog, &closeDesktopBarPermanently);
    upgradePrompt() = dialog;
    dialog->showDialog(QRect());
}

QWidget *desktopBarUpgradePrompt() { return upgradePrompt(); }

void retranslateDesktopBar()
{
    if (ZorDesktopBar *bar = ZorDesktopBar::getInstance())
        bar->setActions(getDesktopBarActions());
}

void desktopBarScreenshotToggled(bool started)
{
    if (ZorDesktopBar *bar = ZorDesktopBar::getInstance())
        bar->onScreenshotToggled(started);
}

void desktopBarLastingGrabToggled(const QString &grab, bool running)
{
    ZorDesktopBar *bar = ZorDesktopBar::getInstance();
    if (!bar)
        return;
    const QString reason = ZorDesktopBar::lastingGrabReason(grab);
    if (running)
        bar->addHiddenReason(reason);
    else
        bar->removeHiddenReason(reason);
}

void waitForDesktopBarUnmapped(int timeoutMs)
{
    ZorDesktopBar *bar = ZorDesktopBar::getInstance();
    if (!bar)
        return;
    bar->waitUntilOffScreen(timeoutMs);
}
