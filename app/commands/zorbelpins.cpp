// The command object's commands on the clipboard, the file manager's
// selection and all pins at once, over the pin manager.

#include "zorbel.h"

#include "imagesave.h"
#include "longshotwidget.h"
#include "mimedataimagehelper.h"
#include "pinwindowroute.h"
#include "screenrecordwindow.h"
#include "zorcaptureport.h"
#include "zortranslate.h"
#include "zortranslatedialog.h"
#include "zortraymessage.h"

#include "kvconfmanage.h"
#include "zordialogutils.h"
#include "zorlocalstorage.h"
#include "zornotification.h"
#include "zorpathformat.h"
#include "zorshellintegration.h"
#include "zortoastsmessage.h"
#include "zortrack.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

void showWarningToast(const QString &text, int durationMs)
{
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Warning;
    params.message = text;
    params.duration = durationMs;
    ZorToastsMessage::showMessage(params);
}

PinWindowRoute *pins()
{
    return PinWindowRoute::instance();
}

} // namespace

int Zorbel::pinFromCilpBoard()
{
    const bool modalOpen = QApplication::activeModalWidget() != nullptr;
    if (hasLongShotWidget()) {
        if (!modalOpen)
            m_longShotWidget->pinToScreen();
        return 1;
    }
    if (m_shotWindow && m_shotWindow->isVisible()) {
        if (!modalOpen && m_capturePort)
            m_capturePort->pinToScreen(m_shotWindow);
        return 1;
    }
    if (ScreenRecordWindow::getCurrentInstance())
        return 1;
    bool made = false;
    pins()->LoadPinWindowFromMimeData(QApplication::clipboard()->mimeData(), &made);
    if (!made)
        showWarningToast(tr("No data available in clipboard for pinning"), 2000);
    return 1;
}

int Zorbel::pinFromClipBoard()
{
    return pinFromCilpBoard();
}

// "Image to Text" opens the translation window on the clipboard's image or
// text; otherwise (or with nothing to read) the clipboard becomes a pin with
// its translation laid over it.
bool Zorbel::translateClipboard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (ZorTranslate::getTranslateMode() == 1 && data) {
        const QString appLanguage = qApp->property("AppLanguage").toString();
        auto resolve = [&appLanguage](const QString &language) {
            return language == QLatin1String("follow_software") ? appLanguage : language;
        };
        const QString target = resolve(ZorTranslate::getTargetLanguage());
        const QString fallback = resolve(ZorTranslate::getFallbackLanguage());
        // Qt decodes another program's picture without a limit: asked only
        // when it is under the cap.
        const bool tooLarge = MimeDataImageHelper::OffersImageOverCap(data);
        QImage image = tooLarge ? QImage() : qvariant_cast<QImage>(data->imageData());
        if (image.isNull() && !tooLarge)
            image = qvariant_cast<QPixmap>(data->imageData()).toImage();
        if (image.isNull() && data->hasText()) {
            ZorTranslateDialog::TextParams params;
            params.text = data->text();
            params.targetLanguage = target;
            params.fallbackLanguage = fallback;
            return ZorTranslateDialog::openText(params);
        }
        if (!image.isNull()) {
            ZorTranslateDialog::ImageParams params;
            params.image = image;
            params.targetLanguage = target;
            params.fallbackLanguage = fallback;
            return ZorTranslateDialog::openImage(params);
        }
    }
    // A picture file becomes its pin later, and is translated then.
    if (pins()->LoadPinWindowFromMimeDataThen(data, [](QWidget *pin) { pins()->translate(pin, true); }))
        return true;
    showWarningToast(tr("No data available in clipboard for translation"), 2000);
    return false;
}

bool Zorbel::pinSelectedFile()
{
    bool ok = false;
    const QList<QUrl> urls = getExplorerSelectedFiles(&ok);
    if (!ok) {
        qWarning() << "[Zorbel::pinSelectedFile] The file manager's selection could not be read";
        ZorNotificationParams params;
        params.message = tr("File managers on this desktop do not share their selection. "
                            "Copy the files in your file manager (Ctrl+C), then pin them with \"Pin\" "
                            "(Super+2 unless you changed it).");
        ZorNotificationShow(params);
        ZorTrack::instance()->trackFailure(QStringLiteral("pin"), QStringLiteral("selected_file_unavailable"),
                                           QStringLiteral("pin_from_selected_file"));
        return false;
    }
    if (urls.isEmpty()) {
        ZorNotificationParams params;
        params.message = tr("No selected files detected");
        params.mainButtonText = tr("Modify Hotkeys");
        params.onMainButton = [] { KvConf::KvConfManage::instance()->ShowWindow(QStringLiteral("Shortcuts/Actions")); };
        ZorNotificationShow(params);
        ZorTrack::instance()->trackEvent(QStringLiteral("PinSelectedFileFailed"), QJsonObject());
        ZorTrack::instance()->trackFailure(QStringLiteral("pin"), QStringLiteral("selected_file_unavailable"),
                                           QStringLiteral("pin_from_selected_file"));
        return false;
    }
    QStringList files;
    for (const QUrl &url : urls)
        files.append(url.toLocalFile());
    return pinFromFiles(files, QStringLiteral("Shortcut"));
}

bool Zorbel::pinFromFiles(QStringList files, QString source)
{
    QList<QUrl> urls;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!file.isEmpty() && info.exists())
            urls.append(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
    if (urls.isEmpty())
        return false;
    QMimeData data;
    data.setUrls(urls);
    pins()->LoadPinWindowFromMimeData(&data);
    QJsonObject properties{{QStringLiteral("FileCount"), QString::number(urls.size())}};
    if (!source.isEmpty())
        properties.insert(QStringLiteral("Source"), source);
    ZorTrack::instance()->trackEvent(QStringLiteral("PinFromFiles"), properties);
    return true;
}

void Zorbel::trigMousePenetration()
{
    if (QWidget *pin = pins()->findPinWindowUnderPoint(QCursor::pos())) {
        pins()->setMousePenetration(pin, !pins()->getMousePenetration(pin));
        return;
    }
    for (QWidget *pin : pins()->pinWindowList()) {
        if (pins()->getMousePenetration(pin))
            pins()->setMousePenetration(pin, false);
    }
}

bool Zorbel::restoreLastClosedPin()
{
    if (pins()->restoreLastClosed())
        return true;
    ShowTrayMessage(tr("Restore failed"), tr("No available record found"));
    QTimer::singleShot(0, this, [] { pins()->focusTopmostVisiblePin(false); });
    return false;
}

// Asks unless the key says not to; `storeOnCancel`: a ticked box counts
// whichever button was pressed.
bool Zorbel::confirmAllPins(const char *key, const QString &title, const QString &message, bool storeOnCancel)
{
    const QString storeKey = QLatin1String(key);
    if (LocalStorage.get(storeKey, false).toBool())
        return true;
    const ZorAnswer answer = m_asker({title, message, tr("Yes"), tr("Cancel"), {}});
    if (answer.dontAskAgain && (answer.confirmed || storeOnCancel)) {
        LocalStorage.set(storeKey, true);
        LocalStorage.save();
    }
    return answer.confirmed;
}

void Zorbel::closeAllPin()
{
    const int count = pins()->pinWindowList().size();
    if (count == 0)
        return;
    if (confirmAllPins("CloseAllPinConfirm", tr("Close Confirmation"),
                       tr("Are you sure to close all %1 pin windows?").arg(count), true))
        pins()->closeAllPinWindow();
}

void Zorbel::hideOrShowAllPin()
{
    if (pins()->pinWindowList().isEmpty())
        return;
    if (confirmAllPins("HideOrShowAllPinConfirm", tr("Hide/Show all"), tr("Hide or show all pinned windows?"), true))
        pins()->hideAllPinWindow(!pins()->isHideAllPinWindow(), {});
}

void Zorbel::hideOrShowPinsExceptSelected()
{
    if (pins()->isHideAllPinWindow()) {
        pins()->hideAllPinWindow(false, {});
        return;
    }
    const QList<QWidget *> list = pins()->pinWindowList();
    QList<QWidget *> except;
    for (QWidget *pin : pins()->selectedWindows()) {
        if (list.contains(pin))
            except.append(pin);
    }
    if (except.isEmpty() && list.contains(QApplication::activeWindow()))
        except.append(QApplication::activeWindow());
    if (except.isEmpty()) {
        showWarningToast(tr("No pins are currently selected. Please select pins and try again."), 3000);
        return;
    }
    pins()->hideAllPinWindow(true, except);
}

bool Zorbel::isAllPinHide()
{
    return pins()->isHideAllPinWindow();
}

void Zorbel::setAllPinDisplayMode(int mode)
{
    for (QWidget *pin : pins()->pinWindowList()) {
        if (pins()->displayMode(pin) != mode)
            pins()->setDisplayMode(pin, mode, QPoint(0, 0));
    }
}

void Zorbel::setAllPinToRoiMode()
{
    setAllPinDisplayMode(1);
}

void Zorbel::unsetAllPinToRoiMode()
{
    setAllPinDisplayMode(0);
}

bool Zorbel::saveAllPinImageWithDialog()
{
    const QString folder = GetExistingDirectoryByDialog(nullptr, tr("Save all pin images to"), QDir::homePath());
    if (folder.isEmpty())
        return false;
    saveAllPinImageTo(folder);
    return true;
}

// Each pin gets the dialog-save name as PNG; pins saved within the same
// second get numeric suffixes, nothing is overwritten.
void Zorbel::saveAllPinImageTo(QString path)
{
    // The folder is taken literally: "$" and "%" would start template fields.
    QString folder = path;
    folder.replace(QLatin1Char('$'), QLatin1String("$$")).replace(QLatin1Char('%'), QLatin1String("%%"));
    const QList<QWidget *> list = pins()->pinWindowList();
    for (int i = 0; i < list.size(); ++i) {
        QString error;
        QString name = GetSaveImagePresetFileName(QStringLiteral("png"), error, {});
        name.replace(QLatin1Char('$'), QLatin1String("$$")).replace(QLatin1Char('%'), QLatin1String("%%"));
        const QPixmap image = pins()->getExportPixmap(list.at(i));
        if (image.isNull()
            || DirectSavePixmap(image, folder + QLatin1Char('/') + name, FileSaveAddNumericSuffix, false, {}, 0)
                   .isEmpty())
            qWarning().noquote() << QStringLiteral("[Zorbel::saveAllPinImageTo] Failed to save pin index=%1").arg(i);
    }
}

void Zorbel::destoryAllPin()
{
    if (pins()->pinWindowList().isEmpty())
        return;
    if (!confirmAllPins("DestoryAllPinConfirm", tr("Destory Confirmation"),
                        tr("Are you sure to destory all pins?\nThis action cannot be undone."), false))
        return;
    for (QWidget *pin : pins()->pinWindowList())
        pins()->destoryPinNoConfirm(pin);
}

void Zorbel::switchPinGroup()
{
    pins()->triggerPinGroupSwitch();
}
