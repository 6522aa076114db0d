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

// What the accessibility bus last told: no bus, AT-SPI on or off. A capture
// goes by it without waiting for the bus, whose first call starts the bus
// service (tens of milliseconds); zorRefreshAccessibilityStatus asks the bus
// again without waiting, its answer remembered when it comes (at idle
// ahead of the first capture and after each one). Every answer the
// functions above get from the bus is remembered too.
// Invariant: a remembered answer only ever spares a call whose answer could
// not let a capture run without what it needs: with AT-SPI on remembered,
// zorAccessibilityBusAvailable is true (the bus is up; the costly first call
// that starts it is spared); with no bus remembered, the bus is not available
// (a capture goes ahead with window rectangles only). The capture's own
// accessibility check always asks the bus whether AT-SPI is on: a remembered
// "on" may be old (AT-SPI switched off since), and would let the capture run
// with it off and without the question that switches it on. Remembered off,
// or nothing yet, they ask the bus as before, so an old answer never refuses
// a capture nor leaves AT-SPI off where the check would switch it on. GUI thread for the refresh; the remembered answer is
// read from any thread.
// Callers: ScreenShotCapturePort (the refresh while no capture runs), the
// capture's accessibility check (Zorbel::runScreenShot through
// CheckPermissionWithPrompt), the selection's detection type, ZorAtspiAccess.
enum class ZorAccessibilityStatus : int { Unknown, NoBus, Enabled, Disabled };
ZORSYSTEMUTILS_EXPORT ZorAccessibilityStatus zorRememberedAccessibilityStatus();
ZORSYSTEMUTILS_EXPORT void zorRefreshAccessibilityStatus();
ZORSYSTEMUTILS_TESTS_EXPORT void zorSetRememberedAccessibilityStatusForTesting(ZorAccessibilityStatus status);
// The calls to the accessibility bus the program has waited for.
ZORSYSTEMUTILS_TESTS_EXPORT quint64 zorAccessibilityCallsWaitedForForTesting();

// Where capture devices are looked for (tests point it at a folder of their own).
ZORSYSTEMUTILS_TESTS_EXPORT void zorSetDeviceFolderForTesting(const char *folder);
