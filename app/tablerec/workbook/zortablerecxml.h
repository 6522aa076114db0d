#pragma once

#include "zortablerecreadlimits.h"

#include <QXmlStreamReader>

// Moves to the root element. A document type declaration ends the part
// there: no spreadsheet part has one, and its entities are how an outside
// file would make a few bytes expand into many.
inline bool zorTableRecEnterRoot(QXmlStreamReader &xml)
{
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            xml.raiseError(QStringLiteral("document type declarations are not read"));
            return false;
        }
        if (token == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

// The text of the current element and of all it holds, as
// readElementText(IncludeChildElements) gives it but without recursion, which
// a part of deeply nested elements would run off the stack. Nesting past the
// limit raises an error there: the part reads as malformed from that point.
inline QString zorTableRecReadText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isCharacters() || xml.isEntityReference()) {
            text += xml.text();
        } else if (xml.isEndElement()) {
            --depth;
        } else if (xml.isStartElement() && ++depth > ZorTableRecReadLimits::kMaxElementDepth) {
            qWarning("[ZorTableRecWorkbook::loadFromDevice] xlsx elements nested too deep; read up to there");
            xml.raiseError(QStringLiteral("elements nested too deep"));
        }
    }
    return text;
}
