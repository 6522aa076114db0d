#pragma once

// Text filters shared by the text recognition window and its selection
// highlight.

#include <QString>

class OcrTextHighlightMatcher
{
public:
    // Tabs, spaces and the other horizontal white space (U+0085, U+00A0 and
    // every other white space at or above U+0080, U+2028 and U+2029 among
    // them) removed; line feeds and carriage returns kept.
    static bool isHorizontalSpace(QChar c);
    static QString removeHorizontalSpaces(const QString &text);
};
