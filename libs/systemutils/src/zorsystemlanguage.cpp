#include "zorsystemlanguage.h"

#include <QDebug>
#include <QLocale>
#include <QVector>

namespace {

struct LanguageEntry
{
    const char *code;
    QVector<const char *> patterns;
};

const QVector<LanguageEntry> &languageTable()
{
    static const QVector<LanguageEntry> table = {
        {"zh-cn", {"zh-Hans*", "zh-CN", "zh-SG"}},
        {"zh-cht", {"zh-Hant*", "zh-HK", "zh-MO", "zh-TW"}},
        {"en-us", {"en", "en-*"}},
        {"ja-jp", {"ja", "ja-*"}},
        {"ko-kr", {"ko", "ko-*"}},
        {"fr-fr", {"fr", "fr-*"}},
        {"de-de", {"de", "de-*"}},
        {"es-es", {"es", "es-*"}},
        {"pt-pt", {"pt", "pt-*"}},
    };
    return table;
}

bool matches(const QString &tag, const QString &pattern)
{
    if (pattern.endsWith(QLatin1Char('*')))
        return tag.startsWith(pattern.chopped(1), Qt::CaseInsensitive);
    return tag.compare(pattern, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList getPreferredLanguages()
{
    // Qt reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG, most preferred first.
    return QLocale::system().uiLanguages();
}

QString configLanguageForTags(const QStringList &tags)
{
    if (tags.isEmpty())
        return QStringLiteral("en-us");
    const QString &tag = tags.first();
    qInfo() << "System ui locale name:" << tag;
    for (const LanguageEntry &entry : languageTable())
        for (const char *pattern : entry.patterns)
            if (matches(tag, QLatin1String(pattern)))
                return QLatin1String(entry.code);
    return QStringLiteral("en-us");
}

QString getSystemConfigLanguage() { return configLanguageForTags(getPreferredLanguages()); }
