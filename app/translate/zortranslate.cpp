#include "zortranslate.h"

#include "zortranslateengine.h"
#include "zorimagedecode.h"
#include "zorsettings.h"

#include <zorcipher.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QImage>

// Outside any namespace: the macro declares the resource's init function.
static void initTranslateResources()
{
    Q_INIT_RESOURCE(translate);
}

ZorTranslate::ZorTranslate(QObject *parent, bool useCustomApiKey)
    : QObject(parent)
    , useCustomApiKey(useCustomApiKey)
{
    initTranslateResources();
}

ZorTranslate::~ZorTranslate()
{
    delete engine;
}

ZorTranslate::TranslateApiKey ZorTranslate::DecodeTranslateApiKey(const QString &stored)
{
    TranslateApiKey key;
    const QStringList parts = stored.split(QLatin1Char('|'));
    if (parts.size() != 4)
        return key;
    key.engineName = LocalDecrypt(parts.at(0));
    key.appId = LocalDecrypt(parts.at(1));
    key.appSecret = LocalDecrypt(parts.at(2));
    key.selected = parts.at(3).toLongLong(); // 0 when not a number
    return key;
}

QString ZorTranslate::EncodeTranslateApiKey(const TranslateApiKey &key)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(LocalEncrypt(key.engineName), LocalEncrypt(key.appId), LocalEncrypt(key.appSecret),
             QString::number(key.selected));
}

bool ZorTranslate::hasCustomApiKey()
{
    const QStringList parts = gSet.systemTranslateKey.split(QLatin1Char('|'));
    return parts.size() == 4 && !parts.at(0).isEmpty() && !parts.at(1).isEmpty() && !parts.at(2).isEmpty();
}

bool ZorTranslate::isCustomApiKeySelected()
{
    return (DecodeTranslateApiKey(gSet.systemTranslateKey).selected & 1) != 0;
}

int ZorTranslate::getTranslateMode()
{
    return gSet.systemTranslationMode == 2 ? 2 : 1;
}

QString ZorTranslate::getFallbackLanguage()
{
    return gSet.systemEnableFallbackLanguage ? gSet.systemFallbackLanguage : QString();
}

QString ZorTranslate::getTargetLanguage()
{
    return gSet.systemTranslateLanguage;
}

TranslateEngine *ZorTranslate::initTranslateEngine()
{
    delete engine;
    engine = nullptr;
    const TranslateApiKey key = DecodeTranslateApiKey(gSet.systemTranslateKey);
    const bool ownKeyInUse = !key.engineName.isEmpty() && !key.appId.isEmpty() && !key.appSecret.isEmpty()
        && (key.selected & 1) != 0 && gSet.systemTranslationMode == 2;
    if (!useCustomApiKey && !ownKeyInUse)
        engine = createTranslateEngineZor(this);
    else if (key.engineName == QLatin1String("baidu"))
        engine = createTranslateEngineBaidu(key.appId, key.appSecret, this);
    else
        engine = createTranslateEngineYouDao(key.appId, key.appSecret, this);
    if (!engine) {
        qWarning() << "Failed to create TranslateEngine.";
        return nullptr;
    }
    connect(engine, &TranslateEngine::sigTranslateHTMLFinished, this, &ZorTranslate::onTranslateHTMLFinished);
    connect(engine, &TranslateEngine::sigTranslateTextFinished, this, &ZorTranslate::onTranslateTextFinished);
    connect(engine, &TranslateEngine::sigTranslateImageFinished, this, &ZorTranslate::onImageTranslateFinish);
    connect(engine, &TranslateEngine::sigTranslateError, this, &ZorTranslate::onTranslateError);
    return engine;
}

bool ZorTranslate::refuseWhileBusy() const
{
    if (busy)
        qWarning() << "ZorTranslate is translating, please wait.";
    return busy;
}

bool ZorTranslate::start(const QString &target)
{
    targetLanguage = target == QLatin1String("follow_software") ? qApp->property("AppLanguage").toString() : target;
    busy = true;
    state = Translating;
    if (initTranslateEngine())
        return true;
    errorMsg = tr("Translation initialization failed.");
    finish(Failed);
    return false;
}

void ZorTranslate::translate(const QString &html, const QString &text, const QString &target,
                             const QString &sourceLanguage)
{
    if (refuseWhileBusy() || !start(target))
        return;
    if (engine->htmlSupported && !html.isEmpty())
        engine->translateHTML(html, targetLanguage, sourceLanguage);
    else
        engine->translateText(text, targetLanguage, sourceLanguage);
}

void ZorTranslate::translate(const QPixmap &image, const QString &target, const QString &sourceLanguage)
{
    if (refuseWhileBusy())
        return;
    sourceSize = image.size();
    pixelRatio = image.devicePixelRatio() > 1.0 ? image.devicePixelRatio() : 1.0;
    if (start(target))
        engine->translateImage(image, targetLanguage, sourceLanguage);
}

void ZorTranslate::finish(State result)
{
    state = result;
    emit sigTranslateFinished();
}

void ZorTranslate::onTranslateError(QString errormsg)
{
    errorMsg = errormsg;
    finish(Failed);
}

void ZorTranslate::onTranslateTextFinished(QString text)
{
    translatedText = text;
    finish(Finished);
}

void ZorTranslate::onTranslateHTMLFinished(QString html)
{
    translatedHTML = html;
    finish(Finished);
}

void ZorTranslate::onImageTranslateFinish(QByteArray image, QJsonDocument blocks)
{
    // The answer's picture is decoded off the GUI thread, refused over the cap
    // from its header; the translation stays busy until then.
    ZorDecodeImageCappedInBackground(image, kZorMaxDecodedPixels, this,
                                     [this, image, blocks](const QImage &loaded, bool tooLarge) {
                                         onImageDecoded(image, loaded, tooLarge, blocks);
                                     });
}

void ZorTranslate::onImageDecoded(const QByteArray &image, const QImage &loaded, bool tooLarge,
                                  const QJsonDocument &blocks)
{
    if (loaded.isNull()) {
        errorMsg = tooLarge ? tr("The translated picture is too large.") : tr("Translate error.");
        finish(Failed);
        return;
    }
    if (loaded.size() == sourceSize) {
        renderImage = image;
    } else {
        const QImage fitted = loaded.scaled(sourceSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        fitted.save(&buffer, "JPG");
        renderImage = encoded;
    }
    translateResults = TranslateBlockList::fromJson(blocks);
    translateResults.scaleCoordinates(1.0 / pixelRatio);
    translateResults.lang = targetLanguage;
    finish(Finished);
}
