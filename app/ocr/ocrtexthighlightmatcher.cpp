#include "ocrtexthighlightmatcher.h"

bool OcrTextHighlightMatcher::isHorizontalSpace(QChar c)
{
    const ushort u = c.unicode();
    if (u == 0x09 || u == 0x0B || u == 0x0C || u == 0x20)
        return true;
    return u >= 0x80 && c.isSpace();
}

QString OcrTextHighlightMatcher::removeHorizontalSpaces(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!isHorizontalSpace(c))
            result.append(c);
    }
    return result;
}
