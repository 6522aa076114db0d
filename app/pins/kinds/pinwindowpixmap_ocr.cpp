// The text side of the image pin: recognition of its picture, the text
// layer over it, the reasons that hide the layer and copying its text.

#include "pinwindowpixmap.h"

#include "clipboardoutput.h"
#include "pingraphicview.h"
#include "ocrconfirmeddialog.h"
#include "ocrlanguageconfig.h"
#include "ocrlanguagemenu.h"
#include "zorfloattextlayeritem.h"
#include "zorlocalstorage.h"
#include "zormemoryutils.h"
#include "zormsgbox.h"
#include "zorocrobject.h"
#include "zorsettings.h"
#include "zortrack.h"

#include <confstorage.h>

#include <QAction>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QTimer>

namespace {

const QString kConfirmationSetting = QStringLiteral("System.Text Recognition.CopyTextConfirmation");
const QString kHighlightData = QStringLiteral("highlightData");

} // namespace

ZorOcr::LayoutType PinWindowPixmap::textLayout() const
{
    return ZorOcr::LayoutType(gSet.systemOcrLayout);
}

void PinWindowPixmap::detectText(const ZorOcr::OcrLanguageInfo &info, bool inBackground)
{
    clearOcrObject();
    if (!info.isDownloaded()) {
        showTips(tr("Language not supported"));
        return;
    }
    ZorOcr::ZorOcrParams params;
    params.lang = info.languageCode;
    params.detParams.modelPath = info.detModelFilePath;
    params.recParams.modelPath = info.recModelFilePath;
    params.background = inBackground;
    const QImage image = sourceImageForRecognition();
    LogMemorySnapshot(QStringLiteral("PinWindowPixmap OCR submitted imageBytes=%1")
                          .arg(qint64(image.bytesPerLine()) * image.height()));
    m_ocrObject = new ZorOcr::ZorOcrObject(image, params, ZorOcr::DetLayoutRec, this);
    m_ocrResult = ZorOcr::TextBlockList();
    connect(m_ocrObject, &ZorOcr::ZorOcrObject::sigZorOcrRecFinished, this, &PinWindowPixmap::onOcrFinish);
    connect(m_ocrObject, &ZorOcr::ZorOcrObject::sigError, this, &PinWindowPixmap::onOcrError);
    if (m_ocrObject->hasError()) {
        qWarning().noquote() << "[PinWindowPixmap::detectText] Failed to start OCR:"
                             << m_ocrObject->getError().toString();
        clearOcrObject();
    }
}

bool PinWindowPixmap::dropStaleOcrSender()
{
    auto *request = qobject_cast<ZorOcr::ZorOcrObject *>(sender());
    if (!request)
        return true;
    if (request == m_ocrObject)
        return false;
    request->disconnect(this);
    request->deleteLater();
    return true;
}

void PinWindowPixmap::endOcrRequest(const char *reason)
{
    m_ocrObject->disconnect(this);
    m_ocrObject->deleteLater();
    m_ocrObject = nullptr;
    ScheduleMemoryPressureRelief(QString::fromLatin1(reason));
}

void PinWindowPixmap::onOcrFinish()
{
    if (dropStaleOcrSender())
        return;
    const ZorOcr::TextBlockList result = m_ocrObject->getLayoutResult();
    endOcrRequest("PinWindowPixmap OCR finished");
    setOcrResult(result);
}

void PinWindowPixmap::onOcrError(const ZorOcr::ZorOcrError &error)
{
    if (dropStaleOcrSender())
        return;
    qWarning().noquote() << "[PinWindowPixmap::onOcrError] OCR failed:" << error.toString();
    endOcrRequest("PinWindowPixmap OCR failed");
}

void PinWindowPixmap::clearOcrObject()
{
    m_idleRecognition.stop();
    if (!m_ocrObject)
        return;
    m_ocrObject->cancel();
    endOcrRequest("PinWindowPixmap OCR canceled");
}

void PinWindowPixmap::setOcrResult(const ZorOcr::TextBlockList &list)
{
    m_textLayer.reset();
    m_ocrResult = list;
    const double ratio = windowData().getDouble(QString::fromLatin1(kImageDevicePixelRatio), 1.0);
    m_ocrResult.scaleCoordinates(ratio > 1 ? 1.0 / ratio : 1.0);
    windowData().setJsonObject(QString::fromLatin1(kOcrTextJson), m_ocrResult.toJson());
    showOcrResult();
}

void PinWindowPixmap::showOcrResult()
{
    if (m_ocrResult.blocks.isEmpty() && m_ocrResult.lang.isEmpty())
        return;
    refreshTextLayer();
    if (m_textLayer && m_textLayer->isRecognitionLayer() && m_pixmapData) {
        const QString text = m_textLayer->getAllText(textLayout());
        if (m_pixmapData->value(QStringLiteral("OcrResult")).toString() != text)
            m_pixmapData->setValue(QStringLiteral("OcrResult"), text);
    }
    const QString selectable = QString::fromLatin1(kOcrTextSelectable);
    if (!windowData().contains(selectable))
        windowData().setBool(selectable, gSet.pinDefalutTextSelectable);
    addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerManual), !windowData().getBool(selectable));
}

void PinWindowPixmap::detectTextOnItsOwn()
{
    // Unasked recognition stays quiet where the chosen language has no model.
    if (getOcrLanguageInfo().isDownloaded())
        m_idleRecognition.start();
}

void PinWindowPixmap::initIdleRecognition()
{
    m_idleRecognition.setSingleShot(true);
    m_idleRecognition.setInterval(kIdleBeforeRecognitionMs);
    connect(&m_idleRecognition, &QTimer::timeout, this, [this] {
        // Still being moved, resized or pressed: wait for the next rest.
        if (isMovingOrResizing() || QGuiApplication::mouseButtons() != Qt::NoButton) {
            m_idleRecognition.start();
            return;
        }
        const ZorOcr::OcrLanguageInfo info = getOcrLanguageInfo();
        if (info.isDownloaded())
            detectText(info, true);
    });
}

void PinWindowPixmap::restoreOcrResult()
{
    const QString selectable = QString::fromLatin1(kOcrTextSelectable);
    const bool enabled = windowData().getBool(selectable, gSet.pinDefalutTextSelectable);
    windowData().setBool(selectable, enabled);
    if (!enabled)
        addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerManual), true);
    if (isDisplayRoiMode() && !gSet.pinTextSelectableInRoiMode)
        addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerRoiMode), true);
    const ZorOcr::OcrLanguageInfo language = getOcrLanguageInfo();
    const QJsonObject stored = windowData().getJsonObject(QString::fromLatin1(kOcrTextJson));
    const ZorOcr::TextBlockList list = ZorOcr::TextBlockList::fromJson(stored);
    if (!list.lang.isEmpty() && list.lang == language.languageCode) {
        m_ocrResult = list;
        showOcrResult();
        return;
    }
    if (enabled)
        detectTextOnItsOwn();
}

int PinWindowPixmap::getOcrState() const
{
    if (isRecognising())
        return 1;
    if (!m_ocrResult.blocks.isEmpty())
        return 2;
    return m_ocrResult.lang.isEmpty() ? 0 : 3;
}

void PinWindowPixmap::refreshTextLayer()
{
    if (!m_item)
        return;
    if (windowData().getInt(QString::fromLatin1(kImageDisplayMode)) == 1) {
        if (m_textLayer && !m_textLayer->isRecognitionLayer()
            && m_textLayer->languageCode() == m_translateResult.lang)
            return;
        m_textLayer.reset();
        if (m_translateResult.blocks.isEmpty())
            return;
        m_textLayer = std::make_unique<ZorFloatTextLayerItem>(m_translateResult, this, m_item);
        refreshOcrLayerVisual();
        return;
    }
    if (m_textLayer && m_textLayer->isRecognitionLayer() && m_textLayer->languageCode() == m_ocrResult.lang)
        return;
    m_textLayer.reset();
    if (m_ocrResult.blocks.isEmpty())
        return;
    m_textLayer = std::make_unique<ZorFloatTextLayerItem>(m_ocrResult, this, m_item);
    m_textLayer->setHighlightDataChangedCallback(
        [this] { setOcrTextHighlightData(m_textLayer->exportHighlightData()); });
    m_textLayer->setBubbleMenuCloseButtonClickedCallback([this] { handleBubbleMenuCloseButtonClick(); });
    const QJsonObject highlights = getOcrTextHighlightData();
    if (!highlights.isEmpty())
        m_textLayer->loadHighlightData(highlights);
    refreshOcrLayerVisual();
}

void PinWindowPixmap::refreshOcrLayerVisual()
{
    if (m_textLayer)
        m_textLayer->GraphicItem()->setVisible(m_hideOcrLayerReasons.isEmpty());
}

void PinWindowPixmap::addHideOcrLayerReason(const QString &reason, bool add)
{
    if (add)
        m_hideOcrLayerReasons.insert(reason);
    else
        m_hideOcrLayerReasons.remove(reason);
    refreshOcrLayerVisual();
}

void PinWindowPixmap::setMarkEnable(bool enable)
{
    PinWindow::setMarkEnable(enable);
    addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerMark), enable);
}

void PinWindowPixmap::onDisplayModeApplied(int mode)
{
    addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerRoiMode), mode == 1 && !gSet.pinTextSelectableInRoiMode);
}

void PinWindowPixmap::setTextSelectable(bool enable)
{
    if (m_ocrObject)
        return;
    const QString selectable = QString::fromLatin1(kOcrTextSelectable);
    if (m_ocrResult.blocks.isEmpty() && enable) {
        if (m_ocrResult.lang.isEmpty()) {
            showTips(tr("Recognizing text..."));
            windowData().setBool(selectable, true);
            detectText(getOcrLanguageInfo());
        } else {
            showTips(tr("No text detected"));
        }
        return;
    }
    windowData().setBool(selectable, enable);
    addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerManual), !enable);
}

bool PinWindowPixmap::isTextSelectable() const
{
    return windowData().getBool(QString::fromLatin1(kOcrTextSelectable), gSet.pinDefalutTextSelectable);
}

bool PinWindowPixmap::hasTextAt(const QPoint &viewportPos) const
{
    return m_textLayer && view() && m_textLayer->hasTextAt(view()->mapToScene(viewportPos));
}

void PinWindowPixmap::clearTextSelection()
{
    if (m_textLayer && m_textLayer->hasSelectedText()) {
        m_textLayer->closeBubbleMenu();
        m_textLayer->clearSelectedArea();
    }
}

bool PinWindowPixmap::selectAllText()
{
    if (!m_textLayer || !m_textLayer->GraphicItem()->isVisible())
        return false;
    m_textLayer->selectedAllText();
    return true;
}

void PinWindowPixmap::copyFloatSelectedText()
{
    if (!m_textLayer)
        return;
    m_textLayer->closeBubbleMenu();
    const QString text = m_textLayer->getSelectedText(textLayout());
    if ((gSet.systemCopyTextConfirmation & kConfirmSelectedText) && m_textLayer->isRecognitionLayer()) {
        OcrConfirmedDialogParam param;
        param.text = text;
        param.showLanguage = true;
        showOcrConfirmedDialog(param, kConfirmSelectedText, false);
        return;
    }
    ClipSetText(text);
    OcrConfirmedDialog::showCopySuccessToast();
}

void PinWindowPixmap::copyFloatAllText()
{
    if (!m_textLayer)
        return;
    m_textLayer->closeBubbleMenu();
    if ((gSet.systemCopyTextConfirmation & kConfirmAllText) && m_textLayer->isRecognitionLayer()) {
        OcrConfirmedDialogParam param;
        param.ocrResult = m_ocrResult;
        param.image = sourceImageForRecognition();
        param.languageCode = m_ocrResult.lang;
        param.layoutType = gSet.systemOcrLayout;
        param.showLanguage = true;
        showOcrConfirmedDialog(param, kConfirmAllText, true);
        return;
    }
    ClipSetText(m_textLayer->getAllText(textLayout()));
    OcrConfirmedDialog::showCopySuccessToast();
}

void PinWindowPixmap::copyOcrText()
{
    switch (getOcrState()) {
    case 1:
    case 0:
        actionOcr()->trigger();
        return;
    case 3:
        return;
    default:
        break;
    }
    if (!m_textLayer) {
        qWarning() << "[PinWindowPixmap::copyOcrText] OCR text layer is unavailable";
        showTips(tr("No Text"));
        return;
    }
    copyWithTip(
        [this] {
            if (m_textLayer->hasSelectedText())
                copyFloatSelectedText();
            else
                copyFloatAllText();
        },
        tr("Copy Detected Text"));
}

void PinWindowPixmap::onDefaultCopy()
{
    if (m_textLayer && m_textLayer->hasSelectedText()) {
        copyFloatSelectedText();
        return;
    }
    // The picture with its clip metadata, as "Copy Image" copies it.
    actionCopyImage()->trigger();
}

void PinWindowPixmap::onMouseActionCopyText(int, QMouseEvent *)
{
    if (QAction *plain = actionCopyPlainText()) {
        plain->trigger();
        return;
    }
    if (!m_textLayer) {
        showTips(tr("No Text"));
        return;
    }
    if (m_textLayer->hasSelectedText()) {
        ClipSetText(m_textLayer->getSelectedText(textLayout()));
        showTips(tr("Copy Selected Text"));
    } else {
        ClipSetText(m_textLayer->getAllText(textLayout()));
        showTips(tr("Copy All Text"));
    }
}

QPixmap PinWindowPixmap::getExportPixmap(bool rawSize)
{
    const bool hideMask = m_textLayer && m_textLayer->hasSelectedText();
    if (hideMask)
        m_textLayer->setHideSelectionMask(true);
    const QPixmap picture = PinWindow::getExportPixmap(rawSize);
    if (hideMask)
        m_textLayer->setHideSelectionMask(false);
    return picture;
}

QJsonObject PinWindowPixmap::getOcrTextHighlightData() const
{
    const QString key = QString::fromLatin1(kOcrTextJson);
    if (!windowData().contains(key)) {
        qWarning() << "getOcrTextHighlightData without ocr data";
        return {};
    }
    return windowData().getJsonObject(key).value(kHighlightData).toObject();
}

void PinWindowPixmap::setOcrTextHighlightData(const QJsonObject &data)
{
    const QString key = QString::fromLatin1(kOcrTextJson);
    if (!windowData().contains(key)) {
        qWarning() << "setOcrTextHighlightData without ocr data";
        return;
    }
    QJsonObject document = windowData().getJsonObject(key);
    document.insert(kHighlightData, data);
    windowData().setJsonObject(key, document);
}

void PinWindowPixmap::showOcrConfirmedDialog(const OcrConfirmedDialogParam &param, int flag, bool connectResult)
{
    OcrConfirmedDialog *dialog = CreateConfiguredOcrConfirmedDialog(param, nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (connectResult)
        connect(dialog, &OcrConfirmedDialog::sigRecognitionFinished, this, &PinWindowPixmap::setOcrResult);
    connect(dialog, &OcrConfirmedDialog::sigCloseSourcePinRequested, this, &PinWindowPixmap::closePinNoConfirm);
    connect(dialog, &QDialog::finished, dialog, [dialog, flag] {
        if (dialog->isDirectCopyOnNextTime())
            ConfStorage::instance()->set<int>(kConfirmationSetting, gSet.systemCopyTextConfirmation & ~flag);
    });
    showAbovePin(dialog);
}

void PinWindowPixmap::handleBubbleMenuCloseButtonClick()
{
    const QString noAsk = QStringLiteral("BubbleMenu.CloseNoAsk");
    if (LocalStorage.contains(noAsk) && !LocalStorage.get(noAsk, true).toBool())
        return;
    QTimer::singleShot(50, this, [this, noAsk] {
        ZorMsgBox box(this);
        box.setTitle(tr("Tip"));
        box.setMessage(tr("Do you want to stop displaying text menus in the future?"));
        box.setButton(ZorMsgBox::Cancel, tr("Continue to show"), ZorMsgBox::Normal);
        box.setButton(ZorMsgBox::Confirm, tr("Don't show again"), ZorMsgBox::Danger);
        box.setNotAskAgainVisible(true);
        box.setNotAskAgainText(tr("Don't ask again"));
        const bool stop = box.exec() == 1;
        if (box.isNotAskAgainChecked()) {
            LocalStorage.set(noAsk, false);
            LocalStorage.save();
        }
        if (stop) {
            ConfStorage::instance()->set<bool>(QStringLiteral("Pin.Image.ShowTextPopupMenu"), false);
            ZorTrack::instance()->trackEvent(QStringLiteral("DontShowTextMenu"), QJsonObject());
        }
    });
}

QAction *PinWindowPixmap::actionOcr()
{
    if (!m_actionOcr) {
        m_actionOcr = new QAction(this);
        connect(m_actionOcr, &QAction::triggered, this, [this] {
            clearOcrObject();
            OcrConfirmedDialogParam param;
            param.image = sourceImageForRecognition();
            param.languageCode = getOcrLanguageInfo().languageCode;
            param.showLanguage = true;
            showOcrConfirmedDialog(param, kConfirmAllText, true);
        });
    }
    m_actionOcr->setText(m_ocrObject ? tr("Detecting Text") : tr("Detect Text"));
    return m_actionOcr;
}

QAction *PinWindowPixmap::actionOcrCopy()
{
    if (!m_actionOcrCopy) {
        m_actionOcrCopy = new QAction(tr("Copy Selected Text"), this);
        connect(m_actionOcrCopy, &QAction::triggered, this, &PinWindowPixmap::copyFloatSelectedText);
    }
    return m_actionOcrCopy;
}

QAction *PinWindowPixmap::actionOcrSelectAll()
{
    if (!m_actionOcrSelectAll) {
        m_actionOcrSelectAll = new QAction(tr("Copy All Text"), this);
        addHotkeyTipsToAction(m_actionOcrSelectAll, 59, QString());
        connect(m_actionOcrSelectAll, &QAction::triggered, this, &PinWindowPixmap::copyFloatAllText);
    }
    return m_actionOcrSelectAll;
}

QAction *PinWindowPixmap::actionOcrSelectable()
{
    if (!m_actionOcrSelectable) {
        m_actionOcrSelectable = new QAction(tr("Text Selectable"), this);
        m_actionOcrSelectable->setCheckable(true);
        addHotkeyTipsToAction(m_actionOcrSelectable, 12, QStringLiteral("Image"));
        connect(m_actionOcrSelectable, &QAction::triggered, this, &PinWindowPixmap::setTextSelectable);
    }
    m_actionOcrSelectable->setChecked(windowData().getBool(QString::fromLatin1(kOcrTextSelectable), true));
    return m_actionOcrSelectable;
}
