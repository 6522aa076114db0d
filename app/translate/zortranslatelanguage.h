#pragma once

// The translation language codes: the process-wide list of offered codes,
// their display names, and the comparison that tolerates spelling variants
// and aliases ("EN_us" and "english" are one language).

#include <QString>
#include <QStringList>

// The display name in the context "Language"; exact codes only, else "Unknown".
QString getTranslateLanguageString(const QString &code);
void setTranslateLanguageList(const QStringList &codes);
const QStringList &getTranslateLanguageList();
// Lower case, "_" as "-", aliases to their code; other codes stay as lowered.
QString normalizeTranslateLanguage(const QString &code);
bool isSameTranslateLanguage(const QString &first, const QString &second);
// The codes offered, in menu order, that the application sets at start-up.
QStringList defaultTranslateLanguageCodes();
