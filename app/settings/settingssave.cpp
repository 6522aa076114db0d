// The "Save" page: image quality, after-save actions and the four save targets.

#include "confdeclare.h"
#include "settingspages_p.h"
#include "zorfileutils.h"
#include "zorsettings.h"

#include <QStandardPaths>

using namespace ConfDeclare;

namespace {

const QString kImageName = QStringLiteral("/Zorbel_$yyyy-MM-dd_HH-mm-ss$.png");
const QString kMovieName = QStringLiteral("/Zorbel_$yyyy-MM-dd_HH-mm-ss$.mp4");

} // namespace

void InitSaveConf()
{
    const QString page = QStringLiteral("Save");

    ConfItem *quality = addConfInt32("Save image quality (0-100)", &gSet.saveQuality, page, QStringLiteral("SaveQuality"));
    ConfItem *afterSave = addConfInt32WithCombobox("After Manual/Quick Save", {"Copy File", "Copy Path"}, {1, 2},
                                                   &gSet.saveAfterSaveActions, page, QStringLiteral("AfterSaveActions"));
    setMultiSelect(afterSave);
    addConfBool("Write EXIF information when copying/saving", &gSet.saveWriteExif, page, QStringLiteral("WriteExif"));
    setRange(quality, 0, 100);

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (movies.isEmpty())
        movies = desktop;
    gSet.saveManualSave = kImageName.mid(1);
    gSet.saveQuickSave = desktop + kImageName;
    gSet.saveAutoSave = getAppDataPath(PicturesDir) + QStringLiteral("/ZorbelAutoSave") + kImageName;
    gSet.saveQuickRecording = movies + kMovieName;

    ConfItem *manual = addConfQString("Manual Save", &gSet.saveManualSave, page, QStringLiteral("ManualSave"));
    addSubConfBool(manual, QStringLiteral("rememberLastExt"), &gSet.saveManualSaveRememberLastExt);

    ConfItem *quick = addConfQString("Quick Save", &gSet.saveQuickSave, page, QStringLiteral("QuickSave"));
    markConfLocalOnly(quick);
    addSubConfBool(quick, QStringLiteral("showNotification"), &gSet.saveQuickSaveShowNotification);
    addSubConfInt32(quick, QStringLiteral("notifAction"), &gSet.saveQuickSaveNotifAction);
    addSubConfInt32(quick, QStringLiteral("whenConflict"), &gSet.saveQuickSaveWhenConflict);

    ConfItem *recording =
        addConfQString("Quick Recording", &gSet.saveQuickRecording, page, QStringLiteral("QuickRecording"));
    addSubConfBool(recording, QStringLiteral("enable"), &gSet.saveQuickRecordingEnable);
    addSubConfInt32(recording, QStringLiteral("whenConflict"), &gSet.saveQuickRecordingWhenConflict);
    markConfLocalOnly(recording);

    ConfItem *autoSave = addConfQString("Auto Save", &gSet.saveAutoSave, page, QStringLiteral("AutoSave"));
    markConfLocalOnly(autoSave);
    addSubConfBool(autoSave, QStringLiteral("enable"), &gSet.saveAutoSaveEnable);
    addSubConfBool(autoSave, QStringLiteral("autoCleanupEnabled"), &gSet.saveAutoSaveAutoCleanupEnabled);
    addSubConfInt32(autoSave, QStringLiteral("cleanupDays"), &gSet.saveAutoSaveCleanupDays);
    addSubConfInt32(autoSave, QStringLiteral("whenConflict"), &gSet.saveAutoSaveWhenConflict);
    addSubConfInt32(autoSave, QStringLiteral("saveTypes"), &gSet.saveAutoSaveSaveTypes);
}
