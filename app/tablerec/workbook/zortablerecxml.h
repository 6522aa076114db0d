#pragma once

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
