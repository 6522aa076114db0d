#pragma once

// Pieces of the package writer that tests reach on their own.

#include "zortablerecworkbook.h"

#include <QSet>

class ZorTableRecZipWriter;

// The recorded format indices a rectangle save makes border and alignment
// variants for; the bounds are used as passed.
QSet<QString> collectRangeStyleIds(const ZorTableRecCellStyleIds &ids, int firstRow, int lastRow, int firstColumn,
                                   int lastColumn, ZorTableRecBorderStyle borderStyle,
                                   ZorTableRecContentAlignment alignment);
// "[Content_Types].xml" of a new package; withStyles also declares "xl/styles.xml".
void writeContentTypesPart(ZorTableRecZipWriter *zip, bool withStyles);
// "_rels/.rels", "xl/_rels/workbook.xml.rels" and "xl/workbook.xml" of a new
// package; withStyles also relates "xl/styles.xml" to the workbook.
void writeFixedPackageParts(ZorTableRecZipWriter *zip, bool withStyles);
