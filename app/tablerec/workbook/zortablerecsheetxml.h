#pragma once

#include <QByteArray>
#include <QString>

// How every worksheet part this writer makes opens: the declaration, the root
// with its namespaces and the dimension up to its reference; and what
// follows the reference up to the columns.
inline constexpr char kZorTableRecWorksheetOpening[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\"";
inline constexpr char kZorTableRecWorksheetViews[] =
    "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";

// "B3" for row 3, column 2 (both 1-based); a column of 0 or less gives A.
QString cellReference(int row, int column);

// The text without the characters XML 1.0 cannot carry (controls other than
// tab, line feed and carriage return, U+FFFE, U+FFFF, lone surrogates).
QString zorTableRecXmlText(const QString &text);

// Appends the text as UTF-8 XML character data, or as an attribute value:
// markup characters escaped, a carriage return kept as a reference so it
// reads back as itself, and what XML cannot carry dropped. The worksheet
// part is written this way rather than through a general stream writer,
// whose per-call encoding dominates the save of a large sheet.
void zorTableRecAppendXml(QByteArray *out, const QString &text, bool attribute = false);
