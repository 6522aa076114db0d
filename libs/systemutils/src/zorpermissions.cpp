#include "zorpermissions.h"

#include "screencaptureprotection.h"

#include <QDebug>
#include <QDir>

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

bool deviceExists(const QString &subfolder, const QStringList &patterns)
{
    const QDir dir(deviceFolder() + subfolder);
    return !dir.entryList(patterns, QDir::System | QDir::Files | QDir::NoDotAndDotDot).isEmpty();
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
    qInfo().noquote() << "[PinWindowMacUtils::CheckPermissionWithPrompt] Screen permission status=" << status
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
        bool enabled = zorAccessibilityEnabled();
        if (!enabled && promptAllowed)
            enabled = zorSetAccessibilityEnabled(true) && zorAccessibilityEnabled();
        const int status = enabled ? kGranted : kDenied;
        qInfo("[Linux] Permission for accessibility %s.", word(status));
        return status;
    }
    case Microphone: {
        const int status = deviceExists("/snd", {"pcmC*D*c"}) ? kGranted : kNotDetermined;
        qInfo("[Linux] Permission for microphone %s.", word(status));
        return status;
    }
    case Camera: {
        const int status = cameraStatus();
        qInfo("[Linux] Permission for camera %s.", word(status));
        return status;
    }
    }
    return kNotDetermined;
}

void OpenScreenCaptureSetting() {}
void OpenAccessibilitySetting() {}
void OpenAutomationSetting() {}
void OpenMicrophoneSetting() {}
void OpenCameraPermissionSetting() {}
