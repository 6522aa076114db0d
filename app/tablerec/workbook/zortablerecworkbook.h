#pragma once

// The spreadsheet of the table recognition window: an ordered list of named
// sheets, each a QStandardItemModel, with the merged ranges, column widths and
// cell format indices the xlsx package gave them, and every part of that
// package so that saving writes back what it does not understand.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStandardItemModel>
#include <QStringList>
#include <QVector>

#include <memory>

class QColor;
class QLocale;
class QIODevice;
class QStandardItem;

struct ZorTableRecCellSpan
{
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

inline bool operator==(const ZorTableRecCellSpan &a, const ZorTableRecCellSpan &b)
{
    return a.row == b.row && a.column == b.column && a.rowSpan == b.rowSpan && a.columnSpan == b.columnSpan;
}

enum ZorTableRecBorderStyle { NoBorders = 0, OuterBorder = 1, AllCellBorders = 2 };
enum ZorTableRecContentAlignment { AutoAlignment = 0, LeftAlignment = 1, CenterAlignment = 2, RightAlignment = 3 };

// Stored settings values outside the enumerations read as the first entry.
ZorTableRecBorderStyle zorTableRecBorderStyleFromValue(int value);
ZorTableRecContentAlignment zorTableRecContentAlignmentFromValue(int value);

// Item data the workbook keeps on cells beside the value (Qt::EditRole).
enum ZorTableRecItemRole {
    // The cell's formula without its "=". Its value is its last computed
    // one: a change of any cell it reads, however indirectly, computes it
    // again, and where it cannot be computed it has no value.
    ZorTableRecFormulaRole = Qt::UserRole + 1,
    // The number format code of the cell's style ("0%", "yyyy-mm-dd").
    ZorTableRecNumberFormatRole = Qt::UserRole + 2,
};

// A value typed into a cell, and the number format typing gives a General
// cell with it ("50%" 0.5 in "0%", "$5" 5 as an amount, "2027-03-01" a
// date); empty for a plain number, a text or a boolean.
struct ZorTableRecTypedValue
{
    QVariant value;
    QString numberFormat;
};

struct ZorTableRecBorderStyleIds;
struct ZorTableRecFormulaIndex;

using ZorTableRecCellStyleIds = QHash<QPair<int, int>, QString>;

class ZorTableRecWorkbook : public QObject
{
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr double kDefaultColumnWidth = 8.43;
    // In characters, as spreadsheet programs bound it; wider widths read as this.
    static constexpr double kMaxColumnWidth = 255;

    explicit ZorTableRecWorkbook(QObject *parent = nullptr);
    ~ZorTableRecWorkbook() override;

    void clear();
    QStringList sheetNames() const { return m_sheetNames; }
    QString currentSheetName() const { return m_currentSheet; }
    void setCurrentSheet(const QString &name);
    QStandardItemModel *currentModel() const;
    QVector<ZorTableRecCellSpan> currentSpans() const { return m_spans.value(m_currentSheet); }
    // Widths of the current sheet in character units, 0 where none is given.
    QVector<double> currentColumnWidths() const { return m_columnWidths.value(m_currentSheet); }
    // Heights the sheet gives its rows, in points, by 0-based row.
    QMap<int, double> currentRowHeights() const { return m_rowHeights.value(m_currentSheet); }
    bool isEmpty() const { return m_models.isEmpty(); }

    // Rows and columns inserted or removed on the current sheet: every
    // formula of the workbook follows the cells it reads, as spreadsheet
    // programs move them; one that reads a removed cell says "#REF!", and a
    // formula whose value a removal may have changed is computed again.
    bool insertRows(int row, int count);
    bool removeRows(int row, int count);
    bool insertColumns(int column, int count);
    bool removeColumns(int column, int count);
    bool mergeCells(int row, int column, int rowSpan, int columnSpan);
    bool hasMergedCells(int firstRow, int lastRow, int firstColumn, int lastColumn) const;
    bool unmergeCells(int firstRow, int lastRow, int firstColumn, int lastColumn);

    // Templates so that this library needs no widgets: the window's table view
    // is only known where the window includes it.
    template <class TableView>
    void applyCurrentColumnWidthsToView(TableView *view, double scale) const;
    template <class TableView>
    void applyCurrentSpansToView(TableView *view) const;
    template <class TableView>
    void applyCurrentRowHeightsToView(TableView *view, double scale) const;
    // The view width of a column in pixels, or -1 when the sheet gives none.
    int currentColumnPixelWidth(int column, double scale) const;

    bool loadFromFile(const QString &path);
    bool loadFromDevice(QIODevice *device, bool headingDetection);
    bool loadFromData(const QByteArray &bytes);
    bool restoreState(const QByteArray &bytes);

    bool saveToFile(const QString &path, ZorTableRecBorderStyle borderStyle,
                    ZorTableRecContentAlignment alignment) const;
    bool saveToDevice(QIODevice *device, ZorTableRecBorderStyle borderStyle, ZorTableRecContentAlignment alignment,
                      bool keepStyledEmptyCells) const;
    bool saveCurrentRangeToFile(const QString &path, int firstRow, int lastRow, int firstColumn, int lastColumn,
                                ZorTableRecBorderStyle borderStyle, ZorTableRecContentAlignment alignment) const;
    QByteArray saveToData(ZorTableRecBorderStyle borderStyle, ZorTableRecContentAlignment alignment) const;
    QByteArray saveState() const;

    // The worksheet part of one sheet, or of a rectangle of it moved to A1; a
    // last bound below its first bound runs to the end.
    QByteArray generateSheetData(const QString &sheetName, int firstRow, int lastRow, int firstColumn,
                                 int lastColumn, ZorTableRecBorderStyle borderStyle,
                                 const ZorTableRecBorderStyleIds &ids, ZorTableRecContentAlignment alignment,
                                 bool keepStyledEmptyCells) const;

    // The value of text typed into a cell: a number when the text is one in
    // `locale`'s number format, a boolean for "TRUE" or "FALSE" in any
    // case, otherwise the text. Text that only looks like
    // a number stays text: leading zeros ("007"), and a leading apostrophe,
    // which is dropped ("'12" is the text "12").
    static QVariant valueFromTypedText(const QString &text, const QLocale &locale);
    // The same, with what spreadsheets also read as numbers where typed
    // (LibreOffice's rules): dates, times, amounts, percents, groups of
    // thousands, "(5)", and the format each gives a General cell.
    static ZorTableRecTypedValue typedValue(const QString &text, const QLocale &locale);

    // What a cell holds, as the grid shows it and every copy and file
    // writes it: a cell with a check state is that boolean.
    static QVariant cellValue(const QStandardItem *item);

    // Letters of a 1-based column number: 1 A, 26 Z, 27 AA, 703 AAA.
    static QString columnLetters(int column);
    static void refreshHeaderLabels(QStandardItemModel *model);
    // "B3" to row 3, column 2; false (outputs untouched) unless both are above 0.
    static bool parseCellReference(const QString &text, int *row, int *column);
    // "FF0000FF" or "0000FF" to a colour; anything else invalid.
    static QColor parseHexColor(const QString &text);
    // Backslashes to slashes, leading slashes removed.
    static QString normalizePartPath(QString path);

    // The zip comment that marks packages this writer made.
    static QByteArray packageMarker();

    // Test access to what the reader kept and the writer reads.
    QHash<QString, QByteArray> parts() const { return m_parts; }
    QString sheetPath(const QString &sheet) const { return m_sheetPaths.value(sheet); }
    ZorTableRecCellStyleIds cellStyleIds(const QString &sheet) const { return m_cellStyleIds.value(sheet); }

private:
    friend class ZorTableRecWorkbookReader;

    QStandardItemModel *modelOf(const QString &sheet) const { return m_models.value(sheet); }
    // Invariant, for every road a value changes by (the cell editor, undo
    // and redo, clearing, check boxes, merging, row and column edits): once
    // the change is made, every formula reading a changed cell, however
    // indirectly, holds its new value, or none where it is not computed
    // (zortablerecformulaevaluator.h), and a cell has a check box exactly
    // when its value is a boolean. Loading keeps the values the file gives.
    // A change's work is linear in the formulas it reaches and bounded in
    // the cells they read: its readers come from an index of cells and
    // columns, and past a budget of reads formulas are not computed.
    void watchModels();
    void cellsChanged(QStandardItemModel *model, const QModelIndex &topLeft, const QModelIndex &bottomRight,
                      const QVector<int> &roles);
    bool insertBand(Qt::Orientation axis, int at, int count);
    bool removeBand(Qt::Orientation axis, int at, int count);
    bool writePackage(QIODevice *device, const QString &rangeSheet, int firstRow, int lastRow, int firstColumn,
                      int lastColumn, ZorTableRecBorderStyle borderStyle, ZorTableRecContentAlignment alignment,
                      bool keepStyledEmptyCells) const;

    QStringList m_sheetNames;
    QString m_currentSheet;
    QHash<QString, QStandardItemModel *> m_models;
    QHash<QString, QString> m_sheetPaths;
    QHash<QString, QByteArray> m_parts;
    QHash<QString, ZorTableRecCellStyleIds> m_cellStyleIds;
    QHash<QString, QVector<ZorTableRecCellSpan>> m_spans;
    QHash<QString, QVector<double>> m_columnWidths;
    QHash<QString, QMap<int, double>> m_rowHeights;
    bool m_recalculating = false;
    std::unique_ptr<ZorTableRecFormulaIndex> m_formulaIndex;
};

template <class TableView>
void ZorTableRecWorkbook::applyCurrentColumnWidthsToView(TableView *view, double scale) const
{
    if (!view || !currentModel() || view->model() != currentModel())
        return;
    const int columns = currentModel()->columnCount();
    for (int i = 0; i < columns; ++i) {
        const int width = currentColumnPixelWidth(i, scale);
        if (width >= 0)
            view->setColumnWidth(i, width);
    }
}

// Points are 4/3 pixels at 96 dpi, the scale's unit.
template <class TableView>
void ZorTableRecWorkbook::applyCurrentRowHeightsToView(TableView *view, double scale) const
{
    if (!view || !currentModel() || view->model() != currentModel())
        return;
    const QMap<int, double> heights = currentRowHeights();
    for (auto it = heights.cbegin(); it != heights.cend(); ++it) {
        if (it.key() < currentModel()->rowCount())
            view->setRowHeight(it.key(), int(it.value() * 4.0 / 3.0 * scale + 0.5));
    }
}

template <class TableView>
void ZorTableRecWorkbook::applyCurrentSpansToView(TableView *view) const
{
    if (!view)
        return;
    view->clearSpans();
    for (const ZorTableRecCellSpan &span : currentSpans()) {
        if (span.rowSpan > 1 || span.columnSpan > 1)
            view->setSpan(span.row, span.column, span.rowSpan, span.columnSpan);
    }
}
