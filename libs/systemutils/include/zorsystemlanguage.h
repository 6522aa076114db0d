#pragma once

// The user's language preferences and the program's interface language.

#include "zorsystemutils_export.h"

#include <QStringList>

ZORSYSTEMUTILS_EXPORT QStringList getPreferredLanguages();
// One of "zh-cn", "zh-cht", "en-us", "ja-jp", "ko-kr", "fr-fr", "de-de", "es-es", "pt-pt".
ZORSYSTEMUTILS_EXPORT QString getSystemConfigLanguage();
// The program language for a list of preferred language tags (only the first counts).
ZORSYSTEMUTILS_EXPORT QString configLanguageForTags(const QStringList &tags);
