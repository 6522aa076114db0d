#include "selectmodestore.h"

#include "zorlocalstorage.h"
#include "zormsgbox.h"

#include <QCoreApplication>

namespace ZorMultiScreenShot {

namespace {
const QString kSelectModeKey = QStringLiteral("Screenshot.SelectMode");
const QString kFreeSelectModeKey = QStringLiteral("Screenshot.FreeSelectMode");
const QString kDontRemindKey = QStringLiteral("Screenshot.SelectModePreference.DontRemind");
const QString kKeepModeKey = QStringLiteral("Screenshot.SelectModePreference.KeepMode");

QString tr(const char *text)
{
    return QCoreApplication::translate("ScreenShotView", text);
}
} // namespace

SelectMode LoadDefaultSelectMode()
{
    const SelectMode older = LocalStorage.get(kFreeSelectModeKey, false).toBool() ? SelectFree : SelectRect;
    return SelectModeFromName(LocalStorage.get(kSelectModeKey, SelectModeName(older)).toString());
}

void SaveDefaultSelectMode(SelectMode mode)
{
    LocalStorage.set(kSelectModeKey, SelectModeName(mode));
    LocalStorage.set(kFreeSelectModeKey, mode == SelectFree);
    if (!LocalStorage.save())
        qWarning("[SaveDefaultSelectMode] Local store could not be written, select mode %s kept in memory",
                 qPrintable(SelectModeName(mode)));
}

void AskKeepSelectMode(SelectMode usedMode)
{
    bool keepMode = LocalStorage.get(kKeepModeKey, false).toBool();
    if (!LocalStorage.get(kDontRemindKey, false).toBool()) {
        ZorMsgBox box;
        box.setWindowFlags(Qt::FramelessWindowHint | Qt::Window | Qt::NoDropShadowWindowHint);
        box.setWindowModality(Qt::ApplicationModal);
        box.enableMacPaintedShadow(true);
        box.setTitle(tr("Keep Screenshot Mode"));
        box.setWindowTitle(tr("Keep Screenshot Mode"));
        box.setMessage(tr("Use the current screenshot mode the next time you take a screenshot?"));
        box.setNotAskAgainVisible(true);
        box.setNotAskAgainText(tr("Don't remind again"));
        box.setButton(ZorMsgBox::Confirm, tr("Yes"), ZorMsgBox::Main);
        box.setButton(ZorMsgBox::Cancel, tr("Cancel"));
        box.setDefaultButton(ZorMsgBox::Confirm);
        const bool yes = box.exec() == ZorMsgBox::Confirm;
        keepMode = yes;
        LocalStorage.set(kKeepModeKey, yes);
        LocalStorage.set(kDontRemindKey, box.isNotAskAgainChecked() || yes);
    }
    SaveDefaultSelectMode(keepMode ? usedMode : SelectRect);
}

} // namespace ZorMultiScreenShot
