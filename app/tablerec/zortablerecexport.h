#pragma once

// The table in the two forms other applications paste: an HTML table with
// merged cells, column widths, alignments and text markers (the lines of a
// cell kept apart by line feeds that "white-space:pre" keeps, one table row
// per row for every reader), and tab-separated text with CRLF rows.

#include "zortablerecworkbook.h"

#include <QString>
#include <QVector>

class QTableView;

struct ZorTableRecExportOptions
{
    QVector<ZorTableRecCellSpan> spans;
    int borderStyle = NoBorders;
    int contentAlignment = AutoAlignment;
};

QString ZorTableRecHtml(QTableView *view, bool selectionOnly, const ZorTableRecExportOptions &options);
QString ZorTableRecText(QTableView *view, bool selectionOnly);
