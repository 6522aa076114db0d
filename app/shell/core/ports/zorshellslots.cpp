#include "zorshellslots.h"

ZorShellSlots &shellSlots()
{
    static ZorShellSlots instance;
    return instance;
}

// A new slot needs its name below.
static_assert(sizeof(ZorShellSlots) == 39 * sizeof(std::function<void()>), "shellSlotStates() misses a slot");

QMap<QString, bool> shellSlotStates()
{
    const ZorShellSlots &filled = shellSlots();
    return {
        {QStringLiteral("hasLongShotWidget"), bool(filled.hasLongShotWidget)},
        {QStringLiteral("onUrlHandler"), bool(filled.onUrlHandler)},
        {QStringLiteral("isFirstRun"), bool(filled.isFirstRun)},
        {QStringLiteral("deleteCommandObject"), bool(filled.deleteCommandObject)},
        {QStringLiteral("quit"), bool(filled.quit)},
        {QStringLiteral("initAccount"), bool(filled.initAccount)},
        {QStringLiteral("initImageFormats"), bool(filled.initImageFormats)},
        {QStringLiteral("initSettings"), bool(filled.initSettings)},
        {QStringLiteral("settleFontSettings"), bool(filled.settleFontSettings)},
        {QStringLiteral("initOcrLanguages"), bool(filled.initOcrLanguages)},
        {QStringLiteral("initTranslationLanguages"), bool(filled.initTranslationLanguages)},
        {QStringLiteral("prepareRecordingRecovery"), bool(filled.prepareRecordingRecovery)},
        {QStringLiteral("addGlobalActions"), bool(filled.addGlobalActions)},
        {QStringLiteral("retranslateGlobalActions"), bool(filled.retranslateGlobalActions)},
        {QStringLiteral("openPinDatabase"), bool(filled.openPinDatabase)},
        {QStringLiteral("restorePins"), bool(filled.restorePins)},
        {QStringLiteral("initCommandRoad"), bool(filled.initCommandRoad)},
        {QStringLiteral("registerUrlScheme"), bool(filled.registerUrlScheme)},
        {QStringLiteral("refreshDesktopBar"), bool(filled.refreshDesktopBar)},
        {QStringLiteral("desktopBarDisplayChanged"), bool(filled.desktopBarDisplayChanged)},
        {QStringLiteral("createTutorial"), bool(filled.createTutorial)},
        {QStringLiteral("fetchUserInfo"), bool(filled.fetchUserInfo)},
        {QStringLiteral("startSettingsSync"), bool(filled.startSettingsSync)},
        {QStringLiteral("promptRecordingRecovery"), bool(filled.promptRecordingRecovery)},
        {QStringLiteral("showTutorialOnFirstRun"), bool(filled.showTutorialOnFirstRun)},
        {QStringLiteral("executePendingScript"), bool(filled.executePendingScript)},
        {QStringLiteral("openConfigurationWindow"), bool(filled.openConfigurationWindow)},
        {QStringLiteral("addPinMenus"), bool(filled.addPinMenus)},
        {QStringLiteral("showClearRecordDialog"), bool(filled.showClearRecordDialog)},
        {QStringLiteral("runTrayAction"), bool(filled.runTrayAction)},
        {QStringLiteral("unsavedPinChanges"), bool(filled.unsavedPinChanges)},
        {QStringLiteral("savePinPicturesElsewhere"), bool(filled.savePinPicturesElsewhere)},
        {QStringLiteral("handleArguments"), bool(filled.handleArguments)},
        {QStringLiteral("areShortcutsSuspended"), bool(filled.areShortcutsSuspended)},
        {QStringLiteral("setShortcutsDisabled"), bool(filled.setShortcutsDisabled)},
        {QStringLiteral("conflictShortcutList"), bool(filled.conflictShortcutList)},
        {QStringLiteral("releaseInstanceChannel"), bool(filled.releaseInstanceChannel)},
        {QStringLiteral("ocrRecognitionModel"), bool(filled.ocrRecognitionModel)},
        {QStringLiteral("shutdownOcr"), bool(filled.shutdownOcr)},
    };
}
