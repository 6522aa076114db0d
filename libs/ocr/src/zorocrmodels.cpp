#include "zorocrmodels.h"
#include "zorocrmodelfiles_p.h"
#include "zorocrmodelkey_p.h"
#include "zorocrrec_p.h"

#include "zorlogsanitizer.h"
#include "zormodelrunner.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVariant>

#include <stdexcept>

namespace ZorOcr {

namespace {

constexpr int kModelSessionCacheCount = 4;
// Each model has a session for the foreground and one for the background
// runner, whose runs use threads of its own.
// Recognition's workers have sessions of their own beside (zorocrrec_p.h).
constexpr int kSessionCacheCount = 2 * kModelSessionCacheCount + kMaxRecSessionCopies - 1;

// Recognition files by key; every other key reads with the default model.
// The default and detection files are the packed PP-OCRv4 models the build
// makes (named by their digests); the others are the names the language
// download offers, absent until downloaded.
const QHash<QString, QString> &recognitionFiles()
{
    static const QHash<QString, QString> files{
        { QStringLiteral("zh-cn-flash"), QStringLiteral("dbb5b4317e638ad5a21a42b035cfd159.bin") },
        { QStringLiteral("ko-kr"), QStringLiteral("96c3bf4edef4a24b4786d5d0a7217814.bin") },
        { QStringLiteral("ta"), QStringLiteral("12690a1ce5836e9cbe43b9f69c8f52bd.bin") },
        { QStringLiteral("te"), QStringLiteral("f9193ae4730054ca0257ab828703480d.bin") },
        { QStringLiteral("ka"), QStringLiteral("cac192c00d424ca42011f34d51a0471c.bin") },
        { QStringLiteral("arabic"), QStringLiteral("df74fcb666e0ddc516867c4bd41855eb.bin") },
        { QStringLiteral("cyrillic"), QStringLiteral("a5bc58d24191f46d5c17bad45b7ea6eb.bin") },
        { QStringLiteral("devanagari"), QStringLiteral("97236bbb323b06e82bc234e8a309a6de.bin") },
    };
    return files;
}

QString familyOf(const QString &code)
{
    static const QHash<QString, QSet<QString>> families{
        { QStringLiteral("arabic"), { "ar-eg", "fa", "ug", "ur" } },
        { QStringLiteral("cyrillic"),
          { "ru-ru", "rs_cyrillic", "be", "bg", "uk", "mn", "abq", "ady", "kbd", "ava", "dar", "inh", "che", "lbe",
            "lez", "tab" } },
        { QStringLiteral("devanagari"),
          { "hi", "mr", "ne", "bh", "mai", "ang", "bho", "mah", "sck", "new", "gom", "sa", "bgc" } },
    };
    for (auto it = families.cbegin(); it != families.cend(); ++it) {
        if (it.value().contains(code))
            return it.key();
    }
    return code;
}

QString recognitionKey(const QString &language)
{
    QString code = language;
    if (code == QLatin1String("follow_software") && QCoreApplication::instance())
        code = QCoreApplication::instance()->property("AppLanguage").toString();
    return familyOf(code);
}

QString recognitionFile(const QString &language)
{
    return recognitionFiles().value(recognitionKey(language), QString::fromLatin1(kDefaultRecModelFile));
}

} // namespace

QString getDefaultDetModelFileName()
{
    return QString::fromLatin1(kDetModelFile);
}

ModelParams getModelParams(const QString &language)
{
    return { getDefaultDetModelFileName(), recognitionFile(language) };
}

int calcTextRecHeight(const QString &language)
{
    return recognitionFile(language) == QLatin1String(kDefaultRecModelFile) ? 48 : 32;
}

QString getLanguageString(const QString &language)
{
    static const QHash<QString, const char *> names{
        { QStringLiteral("follow_software"), QT_TRANSLATE_NOOP("Language", "Follow Software") },
        { QStringLiteral("zh-cn"), QT_TRANSLATE_NOOP("Language", "Simplified Chinese") },
        { QStringLiteral("zh-cn-flash"), QT_TRANSLATE_NOOP("Language", "Simplified Chinese (Lightweight)") },
        { QStringLiteral("zh-cht"), QT_TRANSLATE_NOOP("Language", "Traditional Chinese") },
        { QStringLiteral("en-us"), QT_TRANSLATE_NOOP("Language", "English") },
        { QStringLiteral("ja-jp"), QT_TRANSLATE_NOOP("Language", "Japanese") },
        { QStringLiteral("ko-kr"), QT_TRANSLATE_NOOP("Language", "Korean") },
        { QStringLiteral("fr-fr"), QT_TRANSLATE_NOOP("Language", "French") },
        { QStringLiteral("de-de"), QT_TRANSLATE_NOOP("Language", "German") },
        { QStringLiteral("es-es"), QT_TRANSLATE_NOOP("Language", "Spanish") },
        { QStringLiteral("pt-pt"), QT_TRANSLATE_NOOP("Language", "Portuguese") },
        { QStringLiteral("it-it"), QT_TRANSLATE_NOOP("Language", "Italian") },
    };
    const auto found = names.constFind(language);
    if (found == names.constEnd())
        return language;
    return QCoreApplication::translate("Language", found.value());
}

void encryptBytes(QByteArray &data, const QByteArray &key, int maxLength)
{
    if (key.size() != 16)
        return;
    const int n = qMin(data.size(), maxLength);
    if (n <= 0)
        return;
    char *bytes = data.data();
    for (int i = 0; i < n; ++i)
        bytes[i] = char(bytes[i] ^ key.at(i % 16));
}

QByteArray getDecFileData(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << "open file failed:" << ZorLogSanitizer::SafePathForLog(filePath);
        return QByteArray();
    }
    QByteArray content = file.readAll();
    file.close();
    encryptBytes(content, modelFileKey(), kModelScrambledBytes);
    return content;
}

bool cpuHasVnni()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool vnni = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512vnni") || __builtin_cpu_supports("avxvnni");
    }();
    return vnni;
#else
    return false;
#endif
}

QString runnableRecModelPath(const QString &filePath)
{
    const QFileInfo file(filePath);
    if (file.fileName() != QLatin1String(kDefaultRecModelFile))
        return filePath;
    const QString int8 = file.dir().filePath(QString::fromLatin1(kInt8RecModelFile));
    return QFileInfo(int8).isFile() ? int8 : filePath;
}

void setOptimisedModelFolder(const QString &folder)
{
    ZorModelRunner::setSavedFormFolder(folder);
}

ZorModelRunner::Params modelFileCall(const QString &filePath)
{
    // Detection, recognition and Korean spacing keep their sessions between
    // requests instead of rebuilding them for every image.
    static const bool cacheOn = [] {
        ZorModelRunner::setSessionCacheCount(kSessionCacheCount);
        return true;
    }();
    Q_UNUSED(cacheOn);
    const QFileInfo file(filePath);
    if (!file.isFile() || file.size() == 0) {
        throw std::runtime_error(
            QStringLiteral("Model file missing: %1").arg(file.fileName()).toStdString());
    }
    ZorModelRunner::Params call;
    call.modelPath = filePath;
    call.decryptKey = QString::fromLatin1(modelFileKey());
    return call;
}

} // namespace ZorOcr
