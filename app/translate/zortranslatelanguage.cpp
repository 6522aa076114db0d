#include "zortranslatelanguage.h"

#include <QCoreApplication>
#include <QHash>

namespace {

struct LanguageName
{
    const char *code;
    const char *name;
};

const LanguageName kLanguageNames[] = {
    {"follow_software", QT_TRANSLATE_NOOP("Language", "Follow Software")},
    {"zh-cn", QT_TRANSLATE_NOOP("Language", "Simplified Chinese")},
    {"zh-cht", QT_TRANSLATE_NOOP("Language", "Traditional Chinese")},
    {"en-us", QT_TRANSLATE_NOOP("Language", "English")},
    {"ja-jp", QT_TRANSLATE_NOOP("Language", "Japanese")},
    {"ko-kr", QT_TRANSLATE_NOOP("Language", "Korean")},
    {"fr-fr", QT_TRANSLATE_NOOP("Language", "French")},
    {"de-de", QT_TRANSLATE_NOOP("Language", "German")},
    {"es-es", QT_TRANSLATE_NOOP("Language", "Spanish")},
    {"pt-pt", QT_TRANSLATE_NOOP("Language", "Portuguese")},
    {"id-id", QT_TRANSLATE_NOOP("Language", "Indonesian")},
    {"ms-my", QT_TRANSLATE_NOOP("Language", "Malay")},
    {"it-it", QT_TRANSLATE_NOOP("Language", "Italian")},
    {"ru-ru", QT_TRANSLATE_NOOP("Language", "Russian")},
    {"th-th", QT_TRANSLATE_NOOP("Language", "Thai")},
    {"vi-vn", QT_TRANSLATE_NOOP("Language", "Vietnamese")},
    {"ar-eg", QT_TRANSLATE_NOOP("Language", "Arabic")},
    {"tr-tr", QT_TRANSLATE_NOOP("Language", "Turkish")},
};

const QHash<QString, QString> &aliases()
{
    static const QHash<QString, QString> table = [] {
        const struct
        {
            const char *code;
            QStringList spellings;
        } groups[] = {
            {"zh-cn", {"zh-cn", "zh", "chinese"}},
            {"zh-cht", {"zh-cht", "zh-tw", "traditional chinese"}},
            {"en-us", {"en-us", "en-gb", "en", "english"}},
            {"ja-jp", {"ja-jp", "ja", "japanese"}},
            {"ko-kr", {"ko-kr", "ko", "korean"}},
            {"fr-fr", {"fr-fr", "fr", "french"}},
            {"de-de", {"de-de", "de", "german"}},
            {"es-es", {"es-es", "es", "spanish"}},
            {"pt-pt", {"pt-pt", "pt", "portuguese"}},
            {"id", {"id", "id-id", "indonesian"}},
            {"ms", {"ms", "ms-my", "malay"}},
            {"it", {"it", "it-it", "italian"}},
            {"ru", {"ru", "ru-ru", "russian"}},
            {"th", {"th", "th-th", "thai"}},
            {"vi", {"vi", "vi-vn", "vietnamese"}},
            {"ar", {"ar", "ar-sa", "arabic"}},
            {"tr", {"tr", "tr-tr", "turkish"}},
        };
        QHash<QString, QString> spellingToCode;
        for (const auto &group : groups) {
            for (const QString &spelling : group.spellings)
                spellingToCode.insert(spelling, QLatin1String(group.code));
        }
        return spellingToCode;
    }();
    return table;
}

QStringList &languageList()
{
    static QStringList codes;
    return codes;
}

} // namespace

QString getTranslateLanguageString(const QString &code)
{
    for (const LanguageName &entry : kLanguageNames) {
        if (code == QLatin1String(entry.code))
            return QCoreApplication::translate("Language", entry.name);
    }
    return QCoreApplication::translate("Language", "Unknown");
}

void setTranslateLanguageList(const QStringList &codes)
{
    languageList() = codes;
}

const QStringList &getTranslateLanguageList()
{
    return languageList();
}

QString normalizeTranslateLanguage(const QString &code)
{
    if (code.isEmpty())
        return QString();
    const QString lowered = code.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    return aliases().value(lowered, lowered);
}

bool isSameTranslateLanguage(const QString &first, const QString &second)
{
    return normalizeTranslateLanguage(first) == normalizeTranslateLanguage(second);
}

QStringList defaultTranslateLanguageCodes()
{
    QStringList codes;
    for (const LanguageName &entry : kLanguageNames)
        codes << QLatin1String(entry.code);
    return codes;
}
