// The worksheet part of one sheet, or of a rectangle of it moved to A1:
// fitted column widths, the cells with their values and formats, and the
// merged ranges that survive the rectangle. Written as bytes directly; see
// zorTableRecAppendXml.

#include "zortablerecformulaevaluator.h"
#include "zortablerecnumberformat.h"
#include "zortablerecsheetxml.h"
#include "zortablerecstyles.h"
#include "zortablerecworkbook.h"

#include <QStandardItem>

#include <algorithm>

namespace {

constexpr double kMinimumWidth = 6.0;
constexpr double kMaximumWidth = 80.0;

struct Bounds
{
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

// A bound limited to the model; a last bound below the first, or past the
// end, runs to the end.
void limit(int first, int last, int count, int *outFirst, int *outLast)
{
    *outFirst = std::max(std::min(first, count - 1), 0);
    *outLast = last < *outFirst || last >= count ? count - 1 : last;
}

QVariant cellValue(const QStandardItem *item)
{
    return ZorTableRecWorkbook::cellValue(item);
}

QString valueText(const QVariant &value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// Characters wider than ASCII count twice, the way they show in a grid.
int displayLength(const QString &text)
{
    int longest = 0;
    int length = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            longest = std::max(longest, length);
            length = 0;
        } else {
            length += c.unicode() > 0x7F ? 2 : 1;
        }
    }
    return std::max(longest, length);
}

QVector<double> columnWidths(const QStandardItemModel *model, const QVector<double> &recorded)
{
    QVector<double> widths(model->columnCount());
    for (int c = 0; c < model->columnCount(); ++c) {
        int longest = 0;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QStandardItem *item = model->item(r, c);
            if (item)
                longest = std::max(longest, displayLength(valueText(cellValue(item))));
        }
        double width = std::max(double(longest) + 2, ZorTableRecWorkbook::kDefaultColumnWidth);
        width = std::max(std::min(width, kMaximumWidth), kMinimumWidth);
        if (c < recorded.size() && recorded.at(c) > 0)
            width = std::max(width, std::max(kMinimumWidth, std::min(recorded.at(c), kMaximumWidth)));
        widths[c] = width;
    }
    return widths;
}

class SheetWriter
{
public:
    SheetWriter(const Bounds &bounds, ZorTableRecBorderStyle borderStyle, const ZorTableRecBorderStyleIds &ids,
                ZorTableRecContentAlignment alignment)
        : m_bounds(bounds)
        , m_borderStyle(borderStyle)
        , m_ids(ids)
        , m_bordersInUse(borderStyle != NoBorders && (!ids.borderXfByMask.isEmpty() || !ids.styleBorderXfs.isEmpty()))
        , m_alignmentInUse(alignment != AutoAlignment && !ids.alignmentXfByStyle.isEmpty())
    {
    }

    int sideMask(int row, int column) const
    {
        if (!m_bordersInUse)
            return 0;
        if (m_borderStyle == AllCellBorders)
            return AllSides;
        if (m_borderStyle != OuterBorder)
            return 0;
        return (column == m_bounds.firstColumn ? LeftSide : 0) | (column == m_bounds.lastColumn ? RightSide : 0)
            | (row == m_bounds.firstRow ? TopSide : 0) | (row == m_bounds.lastRow ? BottomSide : 0);
    }

    QString formatIndex(const QString &recorded, int mask) const
    {
        if (mask > 0) {
            const QString variant = m_ids.styleBorderXfs.value(recorded).value(mask);
            return variant.isEmpty() ? m_ids.borderXfByMask.value(mask) : variant;
        }
        const QString aligned = m_alignmentInUse ? m_ids.alignmentXfByStyle.value(recorded) : QString();
        return aligned.isEmpty() ? recorded : aligned;
    }

    // Cells that must be written even without a value: border cells.
    bool bordered(int row, int column) const
    {
        return m_bordersInUse && (m_borderStyle == AllCellBorders || (m_borderStyle == OuterBorder
            && (row == m_bounds.firstRow || row == m_bounds.lastRow || column == m_bounds.firstColumn
                || column == m_bounds.lastColumn)));
    }

private:
    Bounds m_bounds;
    ZorTableRecBorderStyle m_borderStyle;
    const ZorTableRecBorderStyleIds &m_ids;
    bool m_bordersInUse;
    bool m_alignmentInUse;
};

// A formula cell: the formula and, when there is one, its last value.
void appendFormula(QByteArray *out, const QString &formula, const QVariant &value)
{
    const bool cached = value.isValid() && !value.isNull();
    if (cached && value.type() == QVariant::Bool)
        out->append(" t=\"b\"");
    else if (cached && zorTableRecIsFormulaError(value))
        out->append(" t=\"e\"");
    else if (cached && !zorTableRecIsNumber(value))
        out->append(" t=\"str\"");
    out->append("><f>");
    zorTableRecAppendXml(out, formula);
    out->append("</f>");
    if (cached) {
        out->append("<v>");
        if (value.type() == QVariant::Bool)
            out->append(value.toBool() ? "1" : "0");
        else
            zorTableRecAppendXml(out, value.toString());
        out->append("</v>");
    }
    out->append("</c>");
}

// The cell's type attribute and value child; nothing for an empty value.
void appendValue(QByteArray *out, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        out->append("/>");
    } else if (value.type() == QVariant::Bool) {
        out->append(value.toBool() ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>");
    } else if (zorTableRecIsNumber(value)) {
        out->append("><v>");
        switch (int(value.type())) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            out->append(QByteArray::number(value.toLongLong()));
            break;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            out->append(QByteArray::number(value.toULongLong()));
            break;
        default: // the shortest text that reads back as the same number
            out->append(value.toString().toLatin1());
            break;
        }
        out->append("</v></c>");
    } else {
        out->append(" t=\"inlineStr\"><is><t>");
        zorTableRecAppendXml(out, value.toString());
        out->append("</t></is></c>");
    }
}

} // namespace

QString cellReference(int row, int column)
{
    return ZorTableRecWorkbook::columnLetters(column) + QString::number(row);
}

// How many UTF-16 units of the character at i XML 1.0 can carry: 1 or 2 (a
// surrogate pair), 0 when it must be dropped.
static int xmlCharacterLength(const QString &text, int i)
{
    const ushort c = text.at(i).unicode();
    if (c == 0x9 || c == 0xA || c == 0xD)
        return 1;
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
        return 0;
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 0;
    return QChar::isLowSurrogate(c) ? 0 : 1;
}

QString zorTableRecXmlText(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (int i = 0; i < text.size();) {
        const int n = xmlCharacterLength(text, i);
        if (n > 0)
            kept += text.midRef(i, n);
        i += std::max(n, 1);
    }
    return kept;
}

void zorTableRecAppendXml(QByteArray *out, const QString &text, bool attribute)
{
    for (int i = 0; i < text.size();) {
        const ushort c = text.at(i).unicode();
        if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"') {
            out->append(char(c));
            ++i;
            continue;
        }
        const int n = xmlCharacterLength(text, i);
        if (n == 0) {
            ++i;
            continue;
        }
        switch (c) {
        case '&': out->append("&amp;"); break;
        case '<': out->append("&lt;"); break;
        case '>': out->append("&gt;"); break;
        case '"': out->append(attribute ? "&quot;" : "\""); break;
        case '\r': out->append("&#13;"); break;
        case '\n': out->append(attribute ? "&#10;" : "\n"); break;
        case '\t': out->append(attribute ? "&#9;" : "\t"); break;
        default: {
            const uint code = n == 2 ? QChar::surrogateToUcs4(c, text.at(i + 1).unicode()) : c;
            if (code < 0x800) {
                out->append(char(0xC0 | (code >> 6)));
            } else if (code < 0x10000) {
                out->append(char(0xE0 | (code >> 12)));
                out->append(char(0x80 | ((code >> 6) & 0x3F)));
            } else {
                out->append(char(0xF0 | (code >> 18)));
                out->append(char(0x80 | ((code >> 12) & 0x3F)));
                out->append(char(0x80 | ((code >> 6) & 0x3F)));
            }
            out->append(char(0x80 | (code & 0x3F)));
            break;
        }
        }
        i += n;
    }
}

QByteArray ZorTableRecWorkbook::generateSheetData(const QString &sheetName, int firstRow, int lastRow,
                                                  int firstColumn, int lastColumn,
                                                  ZorTableRecBorderStyle borderStyle,
                                                  const ZorTableRecBorderStyleIds &ids,
                                                  ZorTableRecContentAlignment alignment,
                                                  bool keepStyledEmptyCells) const
{
    const QStandardItemModel *model = modelOf(sheetName);
    if (!model)
        return QByteArray();
    Bounds b;
    limit(firstRow, lastRow, model->rowCount(), &b.firstRow, &b.lastRow);
    limit(firstColumn, lastColumn, model->columnCount(), &b.firstColumn, &b.lastColumn);
    const SheetWriter cells(b, borderStyle, ids, alignment);
    const ZorTableRecCellStyleIds styleIds = m_cellStyleIds.value(sheetName);

    // Column letters of the range, made once.
    QVector<QByteArray> letters;
    for (int c = b.firstColumn; c <= b.lastColumn; ++c)
        letters << ZorTableRecWorkbook::columnLetters(c - b.firstColumn + 1).toLatin1();

    QByteArray bytes;
    bytes.append(kZorTableRecWorksheetOpening);
    bytes.append("A1:");
    bytes.append(cellReference(std::max(b.lastRow - b.firstRow, 0) + 1, std::max(b.lastColumn - b.firstColumn, 0) + 1)
                     .toLatin1());
    bytes.append(kZorTableRecWorksheetViews);

    const QVector<double> widths = columnWidths(model, m_columnWidths.value(sheetName));
    if (b.lastColumn >= b.firstColumn) {
        bytes.append("<cols>");
        for (int c = b.firstColumn; c <= b.lastColumn; ++c) {
            if (widths.at(c) <= 0)
                continue;
            const QByteArray position = QByteArray::number(c - b.firstColumn + 1);
            bytes.append("<col min=\"" + position + "\" max=\"" + position + "\" width=\""
                         + QByteArray::number(widths.at(c), 'g', 15) + "\" customWidth=\"1\"/>");
        }
        bytes.append("</cols>");
    }

    // Rows go straight after the header: a large sheet is copied no more.
    const int sheetDataStart = bytes.size();
    bytes.append("<sheetData>");
    const int rowsStart = bytes.size();
    bytes.reserve(rowsStart
                  + int(std::min<qint64>(qint64(b.lastRow - b.firstRow + 1) * (b.lastColumn - b.firstColumn + 1) * 48,
                                         64 << 20)));
    const bool anyStyleIds = !styleIds.isEmpty();
    const QMap<int, double> heights = m_rowHeights.value(sheetName);
    for (int r = b.firstRow; r <= b.lastRow && b.lastColumn >= b.firstColumn; ++r) {
        // The row is written when a cell holds a value (a null one too), or
        // must be written for its border or its kept format.
        const int rowStart = bytes.size();
        const QByteArray rowNumber = QByteArray::number(r - b.firstRow + 1);
        bytes.append("<row r=\"");
        bytes.append(rowNumber);
        const double height = heights.value(r);
        if (height > 0)
            bytes.append("\" ht=\"" + QByteArray::number(height, 'g', 15) + "\" customHeight=\"1");
        bytes.append("\">");
        const int cellsStart = bytes.size();
        bool rowWanted = false;
        for (int c = b.firstColumn; c <= b.lastColumn; ++c) {
            const QStandardItem *item = model->item(r, c);
            const QVariant value = cellValue(item);
            const QString formula = item ? item->data(ZorTableRecFormulaRole).toString() : QString();
            const auto recorded = anyStyleIds ? styleIds.constFind(qMakePair(r, c)) : styleIds.cend();
            const bool kept = keepStyledEmptyCells && recorded != styleIds.cend();
            const bool bordered = cells.bordered(r, c);
            rowWanted = rowWanted || value.isValid() || !formula.isEmpty() || bordered || kept;
            if ((!value.isValid() || value.isNull()) && formula.isEmpty() && !bordered && !kept)
                continue;
            bytes.append("<c r=\"");
            bytes.append(letters.at(c - b.firstColumn));
            bytes.append(rowNumber);
            bytes.append('"');
            const QString format =
                cells.formatIndex(recorded != styleIds.cend() ? *recorded : QString(), cells.sideMask(r, c));
            if (!format.isEmpty()) {
                bytes.append(" s=\"");
                zorTableRecAppendXml(&bytes, format, true);
                bytes.append('"');
            }
            if (formula.isEmpty())
                appendValue(&bytes, value);
            else
                appendFormula(&bytes, formula, value);
        }
        if (!rowWanted && height <= 0) {
            bytes.truncate(rowStart);
        } else if (bytes.size() == cellsStart) {
            bytes.chop(1); // only null values: an empty row element
            bytes.append("/>");
        } else {
            bytes.append("</row>");
        }
    }
    if (bytes.size() == rowsStart) {
        bytes.truncate(sheetDataStart);
        bytes.append("<sheetData/>");
    } else {
        bytes.append("</sheetData>");
    }

    QVector<ZorTableRecCellSpan> merged;
    for (const ZorTableRecCellSpan &span : m_spans.value(sheetName)) {
        const int top = std::max(span.row, b.firstRow);
        const int bottom = std::min(span.row + span.rowSpan - 1, b.lastRow);
        const int left = std::max(span.column, b.firstColumn);
        const int right = std::min(span.column + span.columnSpan - 1, b.lastColumn);
        if (top > bottom || left > right || (top == bottom && left == right))
            continue;
        merged << ZorTableRecCellSpan{top - b.firstRow, left - b.firstColumn, bottom - top + 1, right - left + 1};
    }
    if (!merged.isEmpty()) {
        bytes.append("<mergeCells count=\"" + QByteArray::number(merged.size()) + "\">");
        for (const ZorTableRecCellSpan &span : qAsConst(merged)) {
            bytes.append("<mergeCell ref=\"" + cellReference(span.row + 1, span.column + 1).toLatin1() + ':'
                         + cellReference(span.row + span.rowSpan, span.column + span.columnSpan).toLatin1() + "\"/>");
        }
        bytes.append("</mergeCells>");
    }
    bytes.append("</worksheet>");
    return bytes;
}
