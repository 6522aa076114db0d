#include "zorabstractshot.h"

#include "clipboardoutput.h"
#include "imageprint.h"
#include "imagesave.h"
#include "pinwindowroute.h"
#include "trigereditviewport.h"
#include "windowroimimedata.h"
#include "zorbelenums.h"
#include "zorcommandroute.h"
#include "zorfocusutils.h"
#include "zornotification.h"
#include "zorqrcode.h"
#include "zorpathpainter.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "zorshellutils.h"
#include "zortoastsmessage.h"
#include "zortrack.h"
#include "zortraymessage.h"
#include "zorwindowfocus.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

void reportFailure(const QString &reason, const QString &action)
{
    ZorTrack::instance()->trackFailure(QStringLiteral("screenshot"), reason, action);
}

QString actionName(int action)
{
    const QMetaEnum meta = QMetaEnum::fromType<ShotAction::ShotActionEnum>();
    const char *key = meta.valueToKey(action);
    return key ? QString::fromLatin1(key) : QString::number(action);
}

} // namespace

// Watches a capture that is a QObject; a plain capture is never destroyed
// under an action.
class ZorAbstractShot::Guard
{
public:
    Guard(ZorAbstractShot *shot, const char *prefix)
        : m_object(dynamic_cast<QObject *>(shot)), m_isObject(m_object), m_prefix(prefix)
    {
    }
    bool alive() const { return !m_isObject || m_object; }
    // False (with the warning) when the capture is gone after the step.
    bool survived(const char *step) const
    {
        if (alive())
            return true;
        qWarning().noquote() << m_prefix << "Shot object was destroyed during" << step
                             << "; skip remaining screenshot cleanup";
        return false;
    }

private:
    QPointer<QObject> m_object;
    bool m_isObject;
    const char *m_prefix;
};

ZorAbstractShot::ZorAbstractShot()
{
    // Post-processing chosen in one capture does not carry over to the next.
    if (!gSet.postProcessShotEnableForEveryShot && gSet.postProcessShotEnable)
        setPostImageProcessAfterShotEnable(false);
}

ZorAbstractShot::~ZorAbstractShot() = default;

void ZorAbstractShot::runBeforeCapture()
{
    if (ZorScreenManager::isInited())
        ZorScreenManager::instance()->refresh();
    if (ZorNotificationExists())
        ZorNotificationClear();
}

void ZorAbstractShot::runAfterCapture()
{
    ZorCommandRoute::instance()->reportFeatureUsed(0); // the screenshot tutorial feature
}

ZorPathVarFunc ZorAbstractShot::pathVarFunc()
{
    return [this](QString name, bool *ok) { return getPathVar(std::move(name), ok); };
}

QPixmap ZorAbstractShot::getExportPixmap(bool saveHistory)
{
    const QPixmap raw = getRawPixmap(saveHistory);
    if (raw.isNull() || !gSet.postProcessShotEnable || !isPostImageProcessAllowed())
        return raw;
    // The outline in the image's own logical coordinates.
    QPainterPath path = getShotPath();
    path.translate(-path.boundingRect().topLeft());
    if (gSet.postProcessShotModules == 1)
        return PixmapProcessAddShadow(raw, path, gSet.postProcessBlurStrength, gSet.postProcessBlurColor);
    return PixmapProcessAddBoard(raw, path, gSet.postProcessBorderStrength, gSet.postProcessBorderColor);
}

QRect ZorAbstractShot::getScreenCutDeviceRect()
{
    return zorDeviceFromLogical(getScreenCutRect());
}

ClipMetaData ZorAbstractShot::getClipMetaData(const QPixmap &image)
{
    ClipMetaData data;
    data.pastePos = getScreenCutRect().topLeft();
    data.pasteDevicePos = getScreenCutDeviceRect().topLeft();
    const bool allowed = isPostImageProcessAllowed();
    if (gSet.screenshotEnableRoundRect && allowed)
        data.borderRadius = gSet.screenshotRoundRectRatio;
    data.devicePixelRatio = image.devicePixelRatio();
    if (gSet.postProcessShotEnable && allowed) {
        const bool shadow = gSet.postProcessShotModules == 1;
        data.borderParams = QJsonObject{
            {QStringLiteral("module"), shadow ? 1 : 2},
            {QStringLiteral("strength"), shadow ? gSet.postProcessBlurStrength : gSet.postProcessBorderStrength},
            {QStringLiteral("color"), (shadow ? gSet.postProcessBlurColor : gSet.postProcessBorderColor).name()},
        };
    }
    return data;
}

void ZorAbstractShot::tryAutoSave(const QPixmap &image, int saveType)
{
    if (m_autoSaved || image.isNull() || !gSet.saveAutoSaveEnable || !(gSet.saveAutoSaveSaveTypes & saveType))
        return;
    m_autoSaved = true;
    AutoSaveImage(image, gSet.saveAutoSave, gSet.saveAutoSaveWhenConflict, pathVarFunc());
}

void ZorAbstractShot::trackAction(int action, const QString &runFrom)
{
    if (action == ShotAction::Edit || action == ShotAction::NoAction)
        return;
    const bool shortcut = ZorCommandRoute::instance()->startedFromShortcutOrScript();
    ZorTrack::instance()->trackEvent(QStringLiteral("ShotAction"),
                                     QJsonObject{{QStringLiteral("Action"), actionName(action)},
                                                 {QStringLiteral("RunFrom"), runFrom},
                                                 {QStringLiteral("UseShortcut"), shortcut}});
}

void ZorAbstractShot::runAction(int action)
{
    switch (action) {
    case ShotAction::Copy:
        copyImage();
        break;
    case ShotAction::Pin:
        pinToScreen();
        break;
    case ShotAction::Save:
        saveImage(QString());
        break;
    case ShotAction::QuickSave:
        saveImage(gSet.saveQuickSave);
        break;
    case ShotAction::Edit:
    case ShotAction::LongShot:
    case ShotAction::GifShot:
    case ShotAction::CopyOcrText: // the capture kinds recognise their own image
    case ShotAction::Close:
        break;
    case ShotAction::Translate:
        pinImageAndTranslate();
        break;
    case ShotAction::OcrTable:
        pinImageAndOcrTable();
        break;
    case ShotAction::LatexRecognition:
        latexRecognition();
        break;
    case ShotAction::WinRoi:
        winRoi();
        break;
    case ShotAction::Print:
        print();
        break;
    case ShotAction::CopyQRCodeText:
        copyQRCodeText();
        break;
    case ShotAction::AirDrop:
        reportUnavailable(action, "airDrop");
        break;
    case ShotAction::ImageEdit:
        break;
    default:
        qWarning().noquote() << "ZorAbstractShot::runAction: unknown action" << action;
        break;
    }
}

// Sharing by AirDrop has no counterpart on Linux (its button is hidden); a
// script that still asks for it finds the capture open for another action.
void ZorAbstractShot::reportUnavailable(int action, const char *name)
{
    qWarning().noquote() << QStringLiteral("[ZorAbstractShot::%1] Action is not available in this build; capture stays open action=%2")
                                .arg(QLatin1String(name))
                                .arg(action);
}

void ZorAbstractShot::print()
{
    const Guard guard(this, "[ZorAbstractShot::print]");
    const QPixmap image = getExportPixmap(true);
    if (!guard.survived("image export"))
        return;
    if (image.isNull()) {
        reportFailure(QStringLiteral("image_export_failed"), QStringLiteral("print"));
        return;
    }
    // The capture's windows bypass the window manager: the dialog is shown
    // above them and lent the keyboard, as the capture's other dialogs are.
    ZorPrintDialogShower showAbove;
    if (auto *port = dynamic_cast<TrigerEditViewPort *>(this))
        showAbove = [port](QWidget *dialog) { port->showAboveView(dialog); };
    const bool printed =
        PrintImage(image.copy(), QObject::tr("Print ScreenShot"), dynamic_cast<QWidget *>(this), showAbove);
    if (!guard.survived("print dialog"))
        return;
    if (!printed) {
        // A cancelled dialog or a failed page: the user picks another action.
        reportFailure(QStringLiteral("print_failed"), QStringLiteral("print"));
        return;
    }
    exitShot();
}

void ZorAbstractShot::copyQRCodeText()
{
    const QPixmap image = getRawPixmap(true);
    if (image.isNull()) {
        qWarning() << "[ZorAbstractShot::copyQRCodeText] Invalid pixmap for QR code detection";
        exitShot();
        return;
    }
    // Without the reader the user is told why, not that no code was found.
    if (!QRCodeReaderLoaded()) {
        exitShot();
        return;
    }
    const QRCodeResult codes = DecodeQRCode(image.toImage());
    const int picked = TopLeftMostCode(codes);
    if (picked < 0) {
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::Message;
        params.message = QObject::tr("No QR code detected");
        params.duration = 3000;
        ZorToastsMessage::showMessage(params);
        exitShot();
        return;
    }
    ClipSetText(codes.textList.at(picked));
    PlayScreenshotSound(SoundOnCopy);
    exitShot();
}

void ZorAbstractShot::copyImage()
{
    const Guard guard(this, "[ZorAbstractShot::copyImage]");
    const QPixmap image = getExportPixmap(true);
    if (!guard.survived("image export"))
        return;
    if (image.isNull()) {
        reportFailure(QStringLiteral("image_export_failed"), QStringLiteral("copy"));
        return;
    }
    tryAutoSave(image, SaveTypeCopy);
    if (!guard.survived("automatic save"))
        return;
    PlayScreenshotSound(SoundOnCopy);
    if (!guard.survived("screenshot sound"))
        return;
    const ClipMetaData metaData = getClipMetaData(image);
    if (!guard.survived("clipboard metadata creation"))
        return;
    const bool pasteAfter = gSet.screenshotPasteAfterCopy;
    ClipSetPixmap(image, &metaData, QString());
    if (guard.alive())
        exitShot();
    else
        qWarning() << "[ZorAbstractShot::copyImage] Shot object was destroyed during clipboard update; skip exitShot";
    if (pasteAfter) {
        QTimer::singleShot(300, qApp, [] {
            if (ZorFocusUtils::hasSystemInputFocus())
                ZorFocusUtils::pasteToFocusedInput();
        });
    }
}

QWidget *ZorAbstractShot::pinToScreen()
{
    const Guard guard(this, "[ZorAbstractShot::pinToScreen]");
    const QPixmap image = getExportPixmap(true);
    if (!guard.survived("image export"))
        return nullptr;
    if (image.isNull()) {
        reportFailure(QStringLiteral("image_export_failed"), QStringLiteral("pin"));
        return nullptr;
    }
    tryAutoSave(image, SaveTypePin);
    if (!guard.survived("automatic save"))
        return nullptr;
    PlayScreenshotSound(SoundOnPin);
    if (!guard.survived("screenshot sound"))
        return nullptr;
    QMimeData mimeData;
    mimeData.setImageData(image);
    const ClipMetaData metaData = getClipMetaData(image);
    if (!guard.survived("clipboard metadata creation"))
        return nullptr;
    SetClipMetaDataToMimeData(&mimeData, &metaData);
    QWidget *pin = PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mimeData, nullptr);
    if (!guard.survived("pin window loading"))
        return pin;
    if (gSet.screenshotSaveAndCopy) {
        ClipSetPixmap(image, &metaData, QString());
        if (!guard.survived("clipboard update"))
            return pin;
    }
    exitShot();
    return pin;
}

QWidget *ZorAbstractShot::winRoi()
{
    const QRect rect = getScreenCutRect();
    exitShot();
    // The capture windows leave the screen before the region is followed.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    const std::unique_ptr<QMimeData> mimeData(CreateWindowRoiMimeData(rect));
    return PinWindowRoute::instance()->LoadPinWindowFromMimeData(mimeData.get(), nullptr);
}

void ZorAbstractShot::saveImage(const QString &pathTemplate)
{
    const QPixmap image = getExportPixmap(true);
    if (image.isNull()) {
        reportFailure(QStringLiteral("image_export_failed"), QStringLiteral("save"));
        return;
    }
    tryAutoSave(image, SaveTypeSave);
    ClearActiveWindow();
    if (pathTemplate.isEmpty()) {
        dialogSave(image);
        return;
    }
    const QString saved = DirectSavePixmap(image, pathTemplate, gSet.saveQuickSaveWhenConflict,
                                           gSet.saveQuickSaveShowNotification, pathVarFunc(),
                                           gSet.saveQuickSaveNotifAction);
    if (saved.isEmpty()) {
        reportFailure(QStringLiteral("save_failed"), QStringLiteral("save"));
        return; // the capture stays open for another try
    }
    RunAfterSaveActions(saved);
    exitShot();
    PlayScreenshotSound(SoundOnQuickSave);
}

// The capture closes before the dialog opens; success (clipboard, sound) is
// reported only once the file is written and in place, so nothing here may
// touch the capture after exitShot.
void ZorAbstractShot::dialogSave(const QPixmap &image)
{
    // The dialog outlives the capture: it names the file from a snapshot.
    QMap<QString, QString> known = genPathMap();
    for (const QString &name : {QStringLiteral("title"), QStringLiteral("process"), QStringLiteral("width"),
                                QStringLiteral("height")}) {
        bool ok = false;
        const QString value = getPathVar(name, &ok);
        if (ok)
            known.insert(name, value);
    }
    const ZorPathVarFunc vars = [known](QString name, bool *ok) {
        if (ok)
            *ok = known.contains(name);
        return known.value(name);
    };
    refreshPreview(true);
    exitShot();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100); // the capture windows leave the screen
    const ZorImageWriter writer = [image](const QString &path) {
        SaveImage(image, path, qApp, [path](bool ok) {
            if (!ok) {
                ShowTrayMessage(QCoreApplication::translate("ZorAbstractShot", "Save Image"),
                                QCoreApplication::translate("ZorAbstractShot", "Failed save to \n %1").arg(path));
                reportFailure(QStringLiteral("save_failed"), QStringLiteral("save"));
                return;
            }
            RunAfterSaveActions(path);
            PlayScreenshotSound(SoundOnSave);
        });
        return true;
    };
    SaveImageWithDialog(writer, image, vars, nullptr);
}
