#include "zorstartup.h"

#include "threadworker.h"
#include "zorlog.h"
#include "zorshellslots.h"
#include "zorshellsettings.h"
#include "zorshellutils.h"

#include "zorbelicon.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zormemoryutils.h"
#include "zormetadataclass.h"
#include "zornetwork.h"
#include "zorpixelratio.h"
#include "zorprogrammanage.h"
#include "zorservicesettings.h"
#include "zortrack.h"
#include "zortoastsmessage.h"
#include "zorwindowlist.h"
#include "zw2tooltip.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace {

constexpr int kLogFileSize = 524288;
constexpr int kLogFileCopies = 0;

struct EndpointPath
{
    const char *name;
    const char *path;
};

// Requests to these carry the signed-in user's bearer token.
constexpr EndpointPath kEndpoints[] = {
    {"FormulaRec", "/api2/ai/ocr/latexformula"},
    {"TableRecognition", "/api2/tr/table-recognition/image"},
    {"TranslateImage", "/api2/tr/translate/image"},
    {"TranslateText", "/api2/tr/translate/text"},
    {"TranslateImageAI", "/api2/ai/translate/image"},
    {"TranslateTextAI", "/api2/ai/translate/text"},
    {"TTSSynthesize", "/api2/ai/tts/synthesize"},
};

QString desktopBarSetting(qint64 nowMs)
{
    const qint64 closedUntil = LocalStorage.get(QStringLiteral("ZorDesktopBar.CloseUntil"), 0).toLongLong();
    if (closedUntil > nowMs)
        return QStringLiteral("HideToday");
    switch (shellSetting<int>(ShellSettingKeys::DesktopToolBar, 0)) {
    case 0: return QStringLiteral("Ball");
    case 1: return QStringLiteral("Toolbar");
    case 2: return QStringLiteral("Disabled");
    default: return QStringLiteral("Unknown");
    }
}

// A background save that fails is shown to the user, not only logged.
void showSaveFailures()
{
    ThreadWorker::setSaveFailedHandler([](const QString &) {
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::Error;
        params.message = QCoreApplication::translate("ThreadWorker", "The image could not be saved");
        ZorToastsMessage::showMessage(params);
    });
}

// What the local store could not do is told once a run each, as the pin
// store's troubles are.
void showLocalStoreTroubles()
{
    LocalStorage.setTroubleNotice([](ZorLocalStorage::Trouble trouble) {
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::Warning;
        params.duration = 8000;
        switch (trouble) {
        case ZorLocalStorage::Trouble::Refused:
            params.message = QCoreApplication::translate(
                "LocalStorage", "Your choices can't be saved now: the disk refuses them; they are tried again");
            break;
        case ZorLocalStorage::Trouble::SetAside:
            params.message = QCoreApplication::translate(
                "LocalStorage", "The file of your choices could not be read; it was set aside and a new one started");
            break;
        case ZorLocalStorage::Trouble::Unreadable:
            params.message = QCoreApplication::translate(
                "LocalStorage", "The file of your choices could not be read nor set aside; choices made now last until you quit");
            break;
        case ZorLocalStorage::Trouble::NotRead:
            params.message = QCoreApplication::translate(
                "LocalStorage", "Your choices can't be saved now: their file can't be read; it is left as it is and they are tried again");
            break;
        }
        ZorToastsMessage::showMessage(params);
    });
}

} // namespace

void InitializeBeforeQApp(int &, char **)
{
    // While this is the only thread: later threads then share the arenas.
    LimitAllocatorArenas();
    qunsetenv("QT_PLUGIN_PATH");
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    // Widget windows are painted by the raster engine. Without this, the
    // first window made asks the GL driver for a visual, which maps Mesa and
    // its LLVM (about 50 MB) into a program that never draws with GL; a
    // window that does need GL still creates its context when it is made.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    // Icons come as pixmaps of the screen's device pixels, so a scaled screen
    // shows them sharp rather than stretched.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Under factors for single screens, points count as pixels do on every screen.
    countPointsAtScreenFactors();
}

QString apiEndpointForRegion(const QString &region)
{
    return ZorServiceSettings::value(region == QLatin1String("cn") ? QLatin1String(ZorServiceSettings::ApiCn)
                                                                   : QLatin1String(ZorServiceSettings::ApiIntl));
}

void InitializeAfterQApp()
{
    // Under Qt's scale the fonts' points count at the designed size, as the
    // interface's sizes do: Qt's scale is the screen's one ratio.
    countPointsAtDesignedSize();
    if (shellSlots().initAccount)
        shellSlots().initAccount();

    ZorNetwork *network = ZorNetwork::instance();
    // Read at every resolution, so a region change applies to the next request.
    network->registerVariableCallback(
        QStringLiteral("API_ENDPOINT"),
        [](const QString &) { return apiEndpointForRegion(ZorMetaDataClass::instance()->region); },
        ZorNetwork::VariableKind::BaseAddress);
    for (const EndpointPath &endpoint : kEndpoints) {
        ZorNetwork::EndpointInfo info;
        info.url = QStringLiteral("{API_ENDPOINT}") + QLatin1String(endpoint.path);
        info.needJwtAuth = true;
        network->registerEndpoint(QLatin1String(endpoint.name), info);
    }

    // The window list converts the server's pixels by the screens seen here.
    WindowUtilsInit();
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    QCoreApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton, true);

    InitUtils();
    showSaveFailures();

    ZorWidget2::ZorTooltip::registerApplicationTooltip();
}

void InitUtils()
{
    const QString logPath = getAppRootPath(QStringLiteral("zorbel.log"));
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    set_rotating_log(logPath, kLogFileSize, kLogFileCopies);
    qInstallMessageHandler(QtLogOutputMessage);

    fileUtilsInit();

    showLocalStoreTroubles();
    LocalStorage.init(pathAppend(getAppDataPath(AppDataDir), QStringLiteral("LocalStorage.data")));
    const QString obsoleteKey = QStringLiteral("Ocr.RemoveSpaces");
    if (LocalStorage.contains(obsoleteKey)) {
        LocalStorage.remove(obsoleteKey);
        LocalStorage.saveSoon();
    }
}

void InitProgramFonts()
{
    ZorbelIcon::Init();
    FontUtilsInit();
}

QJsonObject trackIdentity(bool firstRun, qint64 nowMs)
{
    QJsonObject identity;
    identity.insert(QStringLiteral("version"), QCoreApplication::applicationVersion());
    identity.insert(QStringLiteral("lang"), qApp->property("AppLanguage").toString());
    identity.insert(QStringLiteral("system"), QSysInfo::prettyProductName());
    identity.insert(QStringLiteral("osVersion"), QSysInfo::productVersion());
    identity.insert(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
    identity.insert(QStringLiteral("runAfterBoot"), shellSetting<bool>(ShellSettingKeys::RunAfterBoot, false));
    ZorProgramManage *lifecycle = ZorProgramManage::instance();
    identity.insert(QStringLiteral("runAsAdmin"), lifecycle ? lifecycle->params().runAsAdmin : false);
    identity.insert(QStringLiteral("buildType"), QStringLiteral(ZORBEL_BUILD_TYPE));
    identity.insert(QStringLiteral("screenCount"), QGuiApplication::screens().size());
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QSize size = primary ? primary->size() : QSize();
    identity.insert(QStringLiteral("primaryScreenSize"),
                    QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    if (!firstRun)
        identity.insert(QStringLiteral("desktopBarSetting"), desktopBarSetting(nowMs));
    return identity;
}

void InitZorTrackIdentifierAndEvent()
{
    const bool firstRun = shellSlots().isFirstRun && shellSlots().isFirstRun();
    ZorTrack *track = ZorTrack::instance();
    track->identifier(trackIdentity(firstRun, QDateTime::currentMSecsSinceEpoch()));
    if (firstRun)
        track->trackEvent(QStringLiteral("FirstRun"), {});
    track->trackEvent(QStringLiteral("AppStart"), {});
}

void InitializeDelayed1s()
{
    // The statistics client reads the switch each time it sends.
    static bool sendStatistics = true;
    sendStatistics = shellSetting<bool>(ShellSettingKeys::ShareAnalytics, true);
    ZorTrack::instance()->init({&sendStatistics});
    InitZorTrackIdentifierAndEvent();
}
