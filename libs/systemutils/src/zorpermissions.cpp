#include "zorpermissions.h"

#include "screencaptureprotection.h"
#include "zorsoundsources.h"
#include "zorstartedprogram.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QVector>

#include <atomic>

#include <unistd.h>

bool zorScreenGrabWorks(); // zorpermissions_x11.cpp

namespace {

constexpr int kGranted = 3;
constexpr int kDenied = 2;
constexpr int kNotDetermined = 0;

std::atomic<bool> g_screenRequested{false};
std::atomic<int> g_lastScreenStatus{kNotDetermined};

QString &deviceFolder()
{
    static QString folder = QStringLiteral("/dev");
    return folder;
}

// A camera whose video nodes the user may not open (typically outside the
// "video" group) is a denied camera.
int cameraStatus()
{
    const QDir dir(deviceFolder());
    const QStringList nodes = dir.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    if (nodes.isEmpty())
        return kNotDetermined;
    for (const QString &node : nodes) {
        if (::access(QFile::encodeName(dir.filePath(node)).constData(), R_OK | W_OK) == 0)
            return kGranted;
    }
    return kDenied;
}

int screenStatus(bool promptAllowed)
{
    ZorCaptureScope scope(ScreenCaptureProtection::PermissionCheck, "CheckPermissionWithPrompt");
    if (!scope.granted()) {
        // Another screen call in flight (a recording's frame, say) says
        // nothing new: the last answer stands. A suspended screen has none.
        return ScreenCaptureProtection::instance()->isAvailable() ? g_lastScreenStatus.load() : kNotDetermined;
    }
    // The check reports success to the guard however it ends.
    scope.setSuccess(true);
    int status = zorScreenGrabWorks() ? kGranted : kDenied;
    if (status == kDenied && promptAllowed && !g_screenRequested.exchange(true)) {
        qInfo() << "[PinWindowMacUtils::CheckPermissionWithPrompt] Requesting screen permission after explicit action";
        status = zorScreenGrabWorks() ? kGranted : kDenied;
    }
    g_lastScreenStatus = status;
    qDebug().noquote() << "[PinWindowMacUtils::CheckPermissionWithPrompt] Screen permission status=" << status
                       << "promptAllowed=" << (promptAllowed ? "true" : "false");
    return status;
}

const char *word(int status)
{
    return status == kGranted ? "granted" : "denied";
}

} // namespace

void zorSetDeviceFolderForTesting(const char *folder)
{
    deviceFolder() = QString::fromLocal8Bit(folder ? folder : "/dev");
}

int CheckPermissionWithPrompt(MacPermissionType type, bool promptAllowed)
{
    switch (type) {
    case ScreenRecording:
        return screenStatus(promptAllowed);
    case Accessibility: {
        // Asked every time: AT-SPI switched off since the bus last told would
        // let the capture run without it, and without the question.
        bool enabled = zorAccessibilityEnabled();
        if (!enabled && promptAllowed)
            enabled = zorSetAccessibilityEnabled(true) && zorAccessibilityEnabled();
        const int status = enabled ? kGranted : kDenied;
        qDebug("[Permissions] Permission for accessibility %s.", word(status));
        return status;
    }
    case Microphone: {
        // Recording goes through the sound server: the microphone is its
        // default source, whatever the device behind it, unless that source
        // is a sink's monitor.
        const int status = zorSoundServerMicrophone().source.isEmpty() ? kNotDetermined : kGranted;
        qInfo("[Permissions] Permission for microphone %s.", word(status));
        return status;
    }
    case Camera: {
        const int status = cameraStatus();
        qInfo("[Permissions] Permission for camera %s.", word(status));
        return status;
    }
    }
    return kNotDetermined;
}

std::optional<ZorSettingsPanel> zorSettingsPanelFor(MacPermissionType type)
{
    // GNOME's panel names, then KDE's modules; the desktop in use first.
    QVector<ZorSettingsPanel> gnome;
    QVector<ZorSettingsPanel> kde;
    switch (type) {
    case ScreenRecording:
        gnome = {{QStringLiteral("gnome-control-center"), {QStringLiteral("privacy")}}};
        kde = {{QStringLiteral("systemsettings"), {}}};
        break;
    case Accessibility:
        gnome = {{QStringLiteral("gnome-control-center"), {QStringLiteral("universal-access")}}};
        kde = {{QStringLiteral("systemsettings"), {QStringLiteral("kcm_access")}}};
        break;
    case Microphone:
        gnome = {{QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}}};
        kde = {{QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
               {QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}}};
        break;
    case Camera:
        gnome = {{QStringLiteral("gnome-control-center"), {QStringLiteral("camera")}}};
        kde = {{QStringLiteral("systemsettings"), {}}};
        break;
    }
    const bool kdeFirst = qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"), Qt::CaseInsensitive);
    const QVector<ZorSettingsPanel> candidates = kdeFirst ? kde + gnome : gnome + kde;
    for (const ZorSettingsPanel &candidate : candidates) {
        const QString path = QStandardPaths::findExecutable(candidate.program);
        if (!path.isEmpty())
            return ZorSettingsPanel{path, candidate.arguments};
    }
    return std::nullopt;
}

namespace {

bool openSettingsPanel(MacPermissionType type)
{
    const std::optional<ZorSettingsPanel> panel = zorSettingsPanelFor(type);
    if (!panel) {
        qInfo("[Permissions] No desktop settings program found for permission %d", int(type));
        return false;
    }
    const bool started = ZorStartedProgram::startDetached(panel->program, panel->arguments);
    if (!started)
        qWarning().noquote() << "[Permissions] Could not start" << panel->program;
    return started;
}

} // namespace

bool OpenScreenCaptureSetting()
{
    return openSettingsPanel(ScreenRecording);
}

bool OpenAccessibilitySetting()
{
    return openSettingsPanel(Accessibility);
}

// No desktop has a page for one program steering another.
bool OpenAutomationSetting()
{
    return false;
}

bool OpenMicrophoneSetting()
{
    return openSettingsPanel(Microphone);
}

bool OpenCameraPermissionSetting()
{
    return openSettingsPanel(Camera);
}
