#pragma once

// What reading one worksheet part yields before it becomes a sheet model,
// whichever reader tokenised the part.

#include "zortablerecworkbook.h"

#include <QVariant>

struct ZorTableRecCellRecord
{
    int row = 0;
    int column = 0;
    QVariant value;
    QString styleId;
    QString formula;
};

struct ZorTableRecSheetContent
{
    QVector<ZorTableRecCellRecord> cells;
    QVector<ZorTableRecCellSpan> spans;
    QVector<double> widths;
    QMap<int, double> heights; // points, by 0-based row
    int rows = 0;
    int columns = 0;

    void addCell(int row, int column, const QVariant &value, const QString &styleId,
                 const QString &formula = QString());
    // A "mergeCell" reference such as "B2:D3": either corner may come first,
    // the range is clipped to the sheet; false when it is no range.
    bool addSpan(const QString &reference);
    // A "col" element: columns min to max (1-based) get width, at most the
    // widest a column may be; ignored unless both bounds and the width make sense.
    void setColumnWidths(int min, int max, double width);
    // A "row" element's height, kept when the row number and height make sense.
    void setRowHeight(int row, double height);
    // Cells and used range both within what one sheet may hold.
    bool withinLimits() const;
};

// Cell text to its value: shared string, boolean, inline or formula text,
// else a number (integral ones as qlonglong) or the text itself.
QVariant zorTableRecCellValue(const QString &type, const QString &valueText, const QString &inlineText,
                              const QStringList &sharedStrings);
