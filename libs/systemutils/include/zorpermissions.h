#pragma once

#include "zorsystemutils_export.h"

#include <QtGlobal>

// The privacy permissions the program asks about. On X11 there is no
// permission system: screen recording means a guarded 1x1 grab works,
// accessibility means AT-SPI is enabled, a microphone means a capture device
// exists, a camera means a video node the user may open (one the user may not
// open is denied).
enum MacPermissionType : qint32 {
    ScreenRecording = 2,
    Accessibility = 3,
    Microphone = 4,
    Camera = 5,
};

// 0 not determined or not checked, 1 restricted, 2 denied, 3 granted.
ZORSYSTEMUTILS_EXPORT int CheckPermissionWithPrompt(MacPermissionType type, bool promptAllowed);

// No system settings pages to open here; kept for callers.
ZORSYSTEMUTILS_EXPORT void OpenScreenCaptureSetting();
ZORSYSTEMUTILS_EXPORT void OpenAccessibilitySetting();
ZORSYSTEMUTILS_EXPORT void OpenAutomationSetting();
ZORSYSTEMUTILS_EXPORT void OpenMicrophoneSetting();
ZORSYSTEMUTILS_EXPORT void OpenCameraPermissionSetting();

// Whether the session has an accessibility (AT-SPI) bus that answers.
ZORSYSTEMUTILS_EXPORT bool zorAccessibilityBusAvailable();
// Whether AT-SPI is switched on for the session (org.a11y.Status IsEnabled).
ZORSYSTEMUTILS_EXPORT bool zorAccessibilityEnabled();
ZORSYSTEMUTILS_EXPORT bool zorSetAccessibilityEnabled(bool enabled);

// Where capture devices are looked for (tests point it at a folder of their own).
ZORSYSTEMUTILS_TESTS_EXPORT void zorSetDeviceFolderForTesting(const char *folder);
