#pragma once

#include "zorsystemutils_export.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The privacy permissions the program asks about. On X11 there is no
// permission system: screen recording means a guarded 1x1 grab works,
// accessibility means AT-SPI is enabled, a microphone means the sound server
// (PulseAudio, or PipeWire's pulse server) has a source, a camera means a
// video node the user may open (one the user may not open is denied).
enum MacPermissionType : qint32 {
    ScreenRecording = 2,
    Accessibility = 3,
    Microphone = 4,
    Camera = 5,
};

// 0 not determined or not checked, 1 restricted, 2 denied, 3 granted.
ZORSYSTEMUTILS_EXPORT int CheckPermissionWithPrompt(MacPermissionType type, bool promptAllowed);

// Open the desktop's own settings for the permission (GNOME's
// gnome-control-center, KDE's systemsettings, found on PATH); false when
// none is installed, so the caller can say where to look instead.
ZORSYSTEMUTILS_EXPORT bool OpenScreenCaptureSetting();
ZORSYSTEMUTILS_EXPORT bool OpenAccessibilitySetting();
ZORSYSTEMUTILS_EXPORT bool OpenAutomationSetting();
ZORSYSTEMUTILS_EXPORT bool OpenMicrophoneSetting();
ZORSYSTEMUTILS_EXPORT bool OpenCameraPermissionSetting();

// The settings program and its arguments for a permission, the current
// desktop's first; nothing when none is on PATH.
struct ZorSettingsPanel
{
    QString program;
    QStringList arguments;
};
ZORSYSTEMUTILS_TESTS_EXPORT std::optional<ZorSettingsPanel> zorSettingsPanelFor(MacPermissionType type);

// Whether the session has an accessibility (AT-SPI) bus that answers.
ZORSYSTEMUTILS_EXPORT bool zorAccessibilityBusAvailable();
// Whether AT-SPI is switched on for the session (org.a11y.Status IsEnabled).
ZORSYSTEMUTILS_EXPORT bool zorAccessibilityEnabled();
ZORSYSTEMUTILS_EXPORT bool zorSetAccessibilityEnabled(bool enabled);

// Where capture devices are looked for (tests point it at a folder of their own).
ZORSYSTEMUTILS_TESTS_EXPORT void zorSetDeviceFolderForTesting(const char *folder);
