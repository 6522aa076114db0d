#pragma once

// The character tests behind punctuation conversion, on (text, index).

#include "zorocr2_export.h"

#include <QString>

namespace ZorOcr {

ZOROCR2_TESTS_EXPORT bool IsDigitSeparator(const QString &s, int i);
ZOROCR2_TESTS_EXPORT bool IsPointBeforeAlphanumeric(const QString &s, int i);
ZOROCR2_TESTS_EXPORT bool IsInsideUrlOrPath(const QString &s, int i);
ZOROCR2_TESTS_EXPORT bool IsOpeningQuote(const QString &s, int i, bool alternate);
ZOROCR2_TESTS_EXPORT bool HasCjkContext(const QString &s, int from, int to);
ZOROCR2_TESTS_EXPORT QChar ToHalfWidthPunctuation(QChar c);

} // namespace ZorOcr
