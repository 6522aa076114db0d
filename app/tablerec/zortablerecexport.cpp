#include "zortablerecexport.h"

#include "zortablerecnumberformat.h"
#include "zortablerecselection.h"
#include "zortablerecworkbook.h"

#include <QHash>
#include <QSet>
#include <QTableView>

#include <cmath>

namespace {

using Cell = QPair<int, int>;

QString borderRules(int borderStyle)
{
    switch (borderStyle) {
    case OuterBorder:
        return QStringLiteral("table{border-collapse:collapse;border:1px solid #888;}td{border:none;padding:4px 8px;"
                              "min-width:48px;white-space:nowrap;}");
    case AllCellBorders:
        return QStringLiteral("table{border-collapse:collapse;}td{border:1px solid #888;padding:4px 8px;"
                              "min-width:48px;white-space:nowrap;}");
    default:
        return QStringLiteral("table{border-collapse:collapse;}td{border:none;padding:4px 8px;min-width:48px;"
                              "white-space:nowrap;}");
    }
}

int horizontalFlag(int contentAlignment)
{
    switch (contentAlignment) {
    case LeftAlignment:
        return Qt::AlignLeft;
    case CenterAlignment:
        return Qt::AlignHCenter;
    case RightAlignment:
        return Qt::AlignRight;
    default:
        return 0;
    }
}

QString normalizedLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool isTextCell(const QModelIndex &index)
{
    const QVariant value = index.data(Qt::EditRole);
    return !index.data(Qt::CheckStateRole).isValid() && value.isValid() && value.userType() == QMetaType::QString;
}

// The true value of a number cell beside the text it shows: LibreOffice
// reads sdval with the format in sdnum, Excel reads x:num. Without them
// both read the shown text, so percentages and dates arrive as text and
// decimals cut to the format.
QString numberAttributes(const QModelIndex &index)
{
    const QVariant value = index.data(Qt::EditRole);
    if (index.data(Qt::CheckStateRole).isValid() || !zorTableRecIsNumber(value))
        return QString();
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return QString();
    const QString written = value.userType() != QMetaType::Double
            && value.userType() != QMetaType::Float
        ? value.toString()
        : QString::number(number, 'g', QLocale::FloatingPointShortest);
    QString code = index.data(ZorTableRecNumberFormatRole).toString();
    if (code.isEmpty())
        code = QStringLiteral("General");
    return QStringLiteral(" sdval=\"%1\" sdnum=\"1033;1033;%2\" x:num=\"%1\"")
        .arg(written, code.toHtmlEscaped());
}

QStringList cellStyle(const QModelIndex &index, int contentAlignment)
{
    QStringList entries;
    if (isTextCell(index))
        entries << QStringLiteral("mso-number-format:'\\@'");
    int bits = index.data(Qt::TextAlignmentRole).toInt();
    if (const int flag = horizontalFlag(contentAlignment))
        bits = (bits & ~0xF) | flag;
    if (bits & Qt::AlignRight)
        entries << QStringLiteral("text-align:right");
    else if (bits & Qt::AlignHCenter)
        entries << QStringLiteral("text-align:center");
    else if (bits & Qt::AlignLeft)
        entries << QStringLiteral("text-align:left");
    if (bits & Qt::AlignTop)
        entries << QStringLiteral("vertical-align:top");
    else if (bits & Qt::AlignBottom)
        entries << QStringLiteral("vertical-align:bottom");
    else if (bits & Qt::AlignVCenter)
        entries << QStringLiteral("vertical-align:middle");
    return entries;
}

} // namespace

QString ZorTableRecHtml(QTableView *view, bool selectionOnly, const ZorTableRecExportOptions &options)
{
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return QString();
    const ZorTableRecSelectionState b = tableSelectionBounds(view, selectionOnly);
    if (!b.isValid())
        return QString();

    QHash<Cell, Cell> anchors;
    QSet<Cell> covered;
    for (const ZorTableRecCellSpan &span : options.spans) {
        if (span.rowSpan <= 1 && span.columnSpan <= 1)
            continue;
        if (span.row < b.firstRow || span.row > b.lastRow || span.column < b.firstColumn
            || span.column > b.lastColumn)
            continue;
        const int rows = std::min(span.row + span.rowSpan - 1, b.lastRow) - span.row + 1;
        const int columns = std::min(span.column + span.columnSpan - 1, b.lastColumn) - span.column + 1;
        anchors.insert({span.row, span.column}, {rows, columns});
        for (int r = span.row; r < span.row + rows; ++r) {
            for (int c = span.column; c < span.column + columns; ++c) {
                if (r != span.row || c != span.column)
                    covered.insert({r, c});
            }
        }
    }

    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><style>");
    html += borderRules(options.borderStyle);
    html += QStringLiteral("body{font-family:Arial,Microsoft YaHei,sans-serif;}br{mso-data-placement:same-cell;}");
    html += QStringLiteral("</style></head><body><table><colgroup>");
    for (int c = b.firstColumn; c <= b.lastColumn; ++c) {
        const int width = view->columnWidth(c);
        html += QStringLiteral("<col style=\"width:%1px\">").arg(width < 49 ? 48 : width);
    }
    html += QStringLiteral("</colgroup>");
    for (int r = b.firstRow; r <= b.lastRow; ++r) {
        html += QStringLiteral("<tr>");
        for (int c = b.firstColumn; c <= b.lastColumn; ++c) {
            if (covered.contains({r, c}))
                continue;
            html += QStringLiteral("<td");
            const auto anchor = anchors.constFind({r, c});
            if (anchor != anchors.constEnd()) {
                if (anchor->first > 1)
                    html += QStringLiteral(" rowspan=\"%1\"").arg(anchor->first);
                if (anchor->second > 1)
                    html += QStringLiteral(" colspan=\"%1\"").arg(anchor->second);
            }
            // A line break inside a cell is a line feed character kept by
            // "white-space:pre": LibreOffice's web page reader makes a row
            // of every <br> and spans the row's other cells over them,
            // while all readers keep a kept line feed inside its cell.
            QString text = normalizedLineEnds(tableCellText(model, r, c)).toHtmlEscaped();
            QStringList style = cellStyle(model->index(r, c), options.contentAlignment);
            if (text.contains(QLatin1Char('\n'))) {
                style << QStringLiteral("white-space:pre");
                text.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
            }
            if (!style.isEmpty())
                html += QStringLiteral(" style=\"%1\"").arg(style.join(QLatin1Char(';')));
            // Text cells carry the text number format for both readers:
            // Excel reads the style, LibreOffice the sdnum attribute.
            if (isTextCell(model->index(r, c)))
                html += QStringLiteral(" sdnum=\"1033;0;@\"");
            html += numberAttributes(model->index(r, c));
            html += QLatin1Char('>');
            html += text;
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

QString ZorTableRecText(QTableView *view, bool selectionOnly)
{
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return QString();
    const ZorTableRecSelectionState b = tableSelectionBounds(view, selectionOnly);
    if (!b.isValid())
        return QString();
    QStringList rows;
    for (int r = b.firstRow; r <= b.lastRow; ++r) {
        QStringList cells;
        for (int c = b.firstColumn; c <= b.lastColumn; ++c) {
            QString text = normalizedLineEnds(tableCellText(model, r, c));
            if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('"'))) {
                text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                text = QLatin1Char('"') + text + QLatin1Char('"');
            }
            cells << text;
        }
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows.join(QStringLiteral("\r\n"));
}
