// The worksheet part of one sheet, or of a rectangle of it moved to A1:
// fitted column widths, the cells with their values and formats, and the
// merged ranges that survive the rectangle.

#include "zortablerecsheetxml.h"
#include "zortablerecstyles.h"
#include "zortablerecworkbook.h"

#include <QStandardItem>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString kMainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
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

// The value a cell writes: a checkable cell is a boolean whatever its text.
QVariant cellValue(const QStandardItem *item)
{
    if (!item)
        return QVariant();
    const QVariant check = item->data(Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked;
    return item->data(Qt::EditRole);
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

bool isNumber(const QVariant &value)
{
    switch (int(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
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

void writeValue(QXmlStreamWriter &xml, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return;
    if (value.type() == QVariant::Bool) {
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
        xml.writeTextElement(QStringLiteral("v"), value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (isNumber(value)) {
        xml.writeTextElement(QStringLiteral("v"), value.toString());
    } else {
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        xml.writeStartElement(QStringLiteral("is"));
        xml.writeTextElement(QStringLiteral("t"), zorTableRecXmlText(value.toString()));
        xml.writeEndElement();
    }
}

} // namespace

QString cellReference(int row, int column)
{
    return ZorTableRecWorkbook::columnLetters(column) + QString::number(row);
}

QString zorTableRecXmlText(const QString &text)
{
    const auto allowed = [](const QString &s, int i) {
        const ushort c = s.at(i).unicode();
        if (c == 0x9 || c == 0xA || c == 0xD)
            return 1;
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            return 0;
        if (QChar::isHighSurrogate(c))
            return i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 0;
        return QChar::isLowSurrogate(c) ? 0 : 1;
    };
    int i = 0;
    for (int n = 0; i < text.size() && (n = allowed(text, i)) > 0; i += n) {
    }
    if (i == text.size())
        return text;
    QString kept = text.left(i);
    while (i < text.size()) {
        const int n = allowed(text, i);
        if (n > 0)
            kept += text.midRef(i, n);
        i += std::max(n, 1);
    }
    return kept;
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

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("worksheet"));
    xml.writeDefaultNamespace(kMainNamespace);
    xml.writeNamespace(kRelationshipsNamespace, QStringLiteral("r"));
    xml.writeEmptyElement(QStringLiteral("dimension"));
    xml.writeAttribute(QStringLiteral("ref"),
                       QStringLiteral("A1:") + cellReference(std::max(b.lastRow - b.firstRow, 0) + 1,
                                                            std::max(b.lastColumn - b.firstColumn, 0) + 1));
    xml.writeStartElement(QStringLiteral("sheetViews"));
    xml.writeEmptyElement(QStringLiteral("sheetView"));
    xml.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("sheetFormatPr"));
    xml.writeAttribute(QStringLiteral("defaultRowHeight"), QStringLiteral("15"));

    const QVector<double> widths = columnWidths(model, m_columnWidths.value(sheetName));
    if (b.lastColumn >= b.firstColumn) {
        xml.writeStartElement(QStringLiteral("cols"));
        for (int c = b.firstColumn; c <= b.lastColumn; ++c) {
            if (widths.at(c) <= 0)
                continue;
            const QString position = QString::number(c - b.firstColumn + 1);
            xml.writeEmptyElement(QStringLiteral("col"));
            xml.writeAttribute(QStringLiteral("min"), position);
            xml.writeAttribute(QStringLiteral("max"), position);
            xml.writeAttribute(QStringLiteral("width"), QString::number(widths.at(c), 'g', 15));
            xml.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        }
        xml.writeEndElement();
    }

    xml.writeStartElement(QStringLiteral("sheetData"));
    for (int r = b.firstRow; r <= b.lastRow && b.lastColumn >= b.firstColumn; ++r) {
        bool rowWritten = false;
        for (int c = b.firstColumn; c <= b.lastColumn && !rowWritten; ++c) {
            rowWritten = cellValue(model->item(r, c)).isValid() || cells.bordered(r, c)
                || (keepStyledEmptyCells && styleIds.contains(qMakePair(r, c)));
        }
        if (!rowWritten)
            continue;
        xml.writeStartElement(QStringLiteral("row"));
        xml.writeAttribute(QStringLiteral("r"), QString::number(r - b.firstRow + 1));
        for (int c = b.firstColumn; c <= b.lastColumn; ++c) {
            const QVariant value = cellValue(model->item(r, c));
            const auto recorded = styleIds.constFind(qMakePair(r, c));
            const bool needed = (value.isValid() && !value.isNull()) || cells.bordered(r, c)
                || (keepStyledEmptyCells && recorded != styleIds.cend());
            if (!needed)
                continue;
            xml.writeStartElement(QStringLiteral("c"));
            xml.writeAttribute(QStringLiteral("r"), cellReference(r - b.firstRow + 1, c - b.firstColumn + 1));
            const QString format =
                cells.formatIndex(recorded != styleIds.cend() ? *recorded : QString(), cells.sideMask(r, c));
            if (!format.isEmpty())
                xml.writeAttribute(QStringLiteral("s"), format);
            writeValue(xml, value);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();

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
        xml.writeStartElement(QStringLiteral("mergeCells"));
        xml.writeAttribute(QStringLiteral("count"), QString::number(merged.size()));
        for (const ZorTableRecCellSpan &span : qAsConst(merged)) {
            xml.writeEmptyElement(QStringLiteral("mergeCell"));
            xml.writeAttribute(QStringLiteral("ref"), cellReference(span.row + 1, span.column + 1) + QLatin1Char(':')
                                   + cellReference(span.row + span.rowSpan, span.column + span.columnSpan));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
