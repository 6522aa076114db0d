// Translation of the image pin's picture: the translation window on the
// picture ("Image to Text"), or a translated picture with its text blocks
// kept beside the pin ("Image to Image"), shown in place of the picture
// while the display mode is 1.

#include "pinwindowpixmap.h"

#include "keypassmenu.h"
#include "ocrlanguageconfig.h"
#include "pinhooks.h"
#include "zorfloattextlayeritem.h"
#include "zorsavefile.h"
#include "zorstyletheme.h"
#include "zortranslate.h"
#include "zortranslatedialog.h"
#include "zortranslatelanguage.h"
#include "zortranslatelanguagemenu.h"
#include "zortranslucency.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QSignalBlocker>

namespace {

constexpr int kImageToImage = 2;
constexpr int kTranslateShortcut = 67;

} // namespace

TranslateBlockList PinWindowPixmap::storedTranslation() const
{
    return TranslateBlockList::fromJson(QJsonDocument(windowData().getJsonObject(QString::fromLatin1(kTranslateJson))));
}

void PinWindowPixmap::storeTranslation()
{
    windowData().setJsonObject(QString::fromLatin1(kTranslateJson), m_translateResult.toJson().object());
}

int PinWindowPixmap::getTranslateState()
{
    if (m_translator)
        return 1;
    if (windowData().contains(QString::fromLatin1(kTranslateJson)) && storedTranslation().blocks.isEmpty())
        return 3;
    if (QFileInfo::exists(getSaveFilePath(QStringLiteral("translate"))))
        return 2;
    return 0;
}

bool PinWindowPixmap::isTranslateState()
{
    return windowData().getInt(QString::fromLatin1(kImageDisplayMode)) != 0;
}

void PinWindowPixmap::setImageDisplayMode(int mode)
{
    const QString key = QString::fromLatin1(kImageDisplayMode);
    if (windowData().getInt(key) == mode)
        return;
    windowData().setInt(key, mode);
    refreshPixmap();
}

QPixmap PinWindowPixmap::loadTranslatePixmap()
{
    const QString path = getSaveFilePath(QStringLiteral("translate"));
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        // The source picture and the marks are still there.
        setFileLoadError(QStringLiteral("translated picture %1 does not decode").arg(path), path);
        return QPixmap();
    }
    image.setDevicePixelRatio(windowData().getDouble(QString::fromLatin1(kImageDevicePixelRatio), 1.0));
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

void PinWindowPixmap::translate(bool checked)
{
    if (!checked) {
        setImageDisplayMode(0);
        return;
    }
    if (ZorTranslate::getTranslateMode() != kImageToImage) {
        translateImageToText();
        return;
    }
    translateTo(m_translateResult.lang.isEmpty() ? ZorOcr::resolveFollowSoftware(ZorTranslate::getTargetLanguage())
                                                 : m_translateResult.lang);
}

void PinWindowPixmap::translateImageToText()
{
    translateImageToTextLanguage(ZorOcr::resolveFollowSoftware(ZorTranslate::getTargetLanguage()),
                                 ZorOcr::resolveFollowSoftware(ZorTranslate::getFallbackLanguage()));
}

void PinWindowPixmap::translateImageToTextLanguage(const QString &language, const QString &fallbackLanguage)
{
    const QImage picture = sourceImageForRecognition();
    if (!ZorTranslateDialog::validateImageForTranslation(picture, this))
        return;
    auto fill = [&](auto &params) {
        params.image = picture;
        params.targetLanguage = language;
        params.fallbackLanguage = fallbackLanguage;
        params.sourceSpeechCache = &m_sourceSpeech;
        params.translatedSpeechCache = &m_translatedSpeech;
        params.speechCacheOwner = this;
    };
    const QString cachedLanguage = m_imageToTextResult.value(QStringLiteral("dstLang")).toString();
    if (m_imageToTextResult.value(QStringLiteral("version")).toString() == QLatin1String("v3")
        && !cachedLanguage.isEmpty() && isSameTranslateLanguage(cachedLanguage, language)) {
        ZorTranslateDialog::OcrTextParams params;
        fill(params);
        params.recognitionJson = m_imageToTextResult;
        openTranslateDialog(new ZorTranslateDialog(params, nullptr));
        return;
    }
    ZorTranslateDialog::ImageParams params;
    fill(params);
    ConfigureImageToTextParams(params);
    openTranslateDialog(new ZorTranslateDialog(params, nullptr));
}

void PinWindowPixmap::openTranslateDialog(ZorTranslateDialog *dialog)
{
    m_translateDialog = dialog;
    connect(dialog, &ZorTranslateDialog::sigCloseSourcePinRequested, this, [this, dialog] {
        dialog->clearSourcePin();
        closePinNoConfirm();
    });
    BindTranslateDialogConfiguration(dialog);
    connect(dialog, &ZorTranslateDialog::sigTranslateFinished, this,
            [this](const QJsonObject &result) { m_imageToTextResult = result; });
    ZorTranslateDialog::placeApartFromOthers(dialog);
    showAbovePin(dialog);
}

void PinWindowPixmap::dropTranslation()
{
    m_translateResult = TranslateBlockList();
    windowData().remove(QString::fromLatin1(kTranslateJson));
    QFile::remove(getSaveFilePath(QStringLiteral("translate")));
    if (m_translator) {
        m_translator->disconnect(this);
        m_translator->deleteLater();
        m_translator = nullptr;
    }
    setImageDisplayMode(0);
}

void PinWindowPixmap::translateTo(const QString &language)
{
    if (language != m_translateResult.lang)
        dropTranslation();
    switch (getTranslateState()) {
    case 3:
        showTips(tr("No content to translate"));
        return;
    case 1:
    case 2:
        setImageDisplayMode(1);
        return;
    default:
        break;
    }
    const QPixmap picture = QPixmap::fromImage(sourceImageForRecognition());
    if (!ZorTranslateDialog::validateImageForTranslation(picture.toImage(), this))
        return;
    m_translator = new ZorTranslate(this, false);
    connect(m_translator, &ZorTranslate::sigTranslateFinished, this, &PinWindowPixmap::onTranslateFinish);
    setImageDisplayMode(1);
    showTips(tr("Translating..."));
    m_translator->translate(picture, language, QStringLiteral("auto"));
}

void PinWindowPixmap::onTranslateFinish()
{
    ZorTranslate *translator = m_translator;
    if (!translator || sender() != translator)
        return;
    m_translator = nullptr;
    translator->deleteLater();
    if (!translator->errorMsg.isEmpty()) {
        showTips(translator->errorMsg);
        setImageDisplayMode(0);
        return;
    }
    m_translateResult = translator->translateResults;
    storeTranslation();
    const bool shown = windowData().getInt(QString::fromLatin1(kImageDisplayMode)) == 1;
    if (m_translateResult.blocks.isEmpty()) {
        if (shown) {
            setImageDisplayMode(0);
            showTips(tr("No content to translate"));
        }
        return;
    }
    // Replaced whole or left as it was: a failed or cut-off write never leaves
    // a torn picture that would later read as the translation.
    if (!ZorWriteFileAtomically(getSaveFilePath(QStringLiteral("translate")), translator->renderImage)) {
        qWarning() << "Open file failed.";
        // Nothing to show in place of the picture: the blocks stay stored and
        // the next request sends the picture again.
        setImageDisplayMode(0);
        showTips(tr("The translated picture could not be saved"));
        return;
    }
    if (!shown)
        return;
    refreshPixmap();
    if (pinHooks().featureUsed)
        pinHooks().featureUsed(kImageTranslationFeature);
}

void PinWindowPixmap::restoreTranslation()
{
    const QString key = QString::fromLatin1(kTranslateJson);
    if (!windowData().contains(key))
        return;
    m_translateResult = storedTranslation();
    if (m_translateResult.isLogical)
        return;
    const double ratio = windowData().getDouble(QString::fromLatin1(kImageDevicePixelRatio), 1.0);
    m_translateResult.scaleCoordinates(ratio > 1 ? 1.0 / ratio : 1.0);
    storeTranslation();
}

QAction *PinWindowPixmap::actionTranslate()
{
    if (!m_actionTranslate) {
        m_actionTranslate = new QAction(this);
        m_actionTranslate->setCheckable(true);
        connect(m_actionTranslate, &QAction::triggered, this, [this](bool checked) { translate(checked); });
    }
    m_actionTranslate->setText(tr("Translate"));
    addHotkeyTipsToAction(m_actionTranslate, kTranslateShortcut, QString());
    const QSignalBlocker blocker(m_actionTranslate);
    m_actionTranslate->setChecked(windowData().getInt(QString::fromLatin1(kImageDisplayMode)) == 1);
    return m_actionTranslate;
}

void PinWindowPixmap::addTranslateMenu(QMenu *menu, QAction *before)
{
    rightMenuAddAction(menu, actionTranslate(), before);
    delete m_translateMenu.data();
    m_translateMenu = new KeyPassMenu(tr("Translate to"), this, menu);
    ZorWidget::PrepareThemedMenu(m_translateMenu, true);
    const bool imageToImage = ZorTranslate::getTranslateMode() == kImageToImage;
    QString current;
    if (!imageToImage)
        current = m_imageToTextResult.value(QStringLiteral("dstLang")).toString();
    else if (windowData().getInt(QString::fromLatin1(kImageDisplayMode)) == 1)
        current = m_translateResult.lang;
    auto *languages = new TranslateLanguageMenu(current, m_translateMenu);
    connect(languages, &TranslateLanguageMenu::sigLanguageChanged, this, [this, imageToImage](const QString &code) {
        if (imageToImage)
            translateTo(code);
        else
            translateImageToTextLanguage(code, QString());
    });
    menu->insertMenu(before, m_translateMenu);
}
