#include "zortablerecformulareferences.h"

#include "zortablerecworkbook.h"

#include <QRegularExpression>

namespace {

constexpr int kRemoved = -1;

// One axis of a reference: the edited band moves it, or removes it.
int movedIndex(int index, const ZorTableRecBandEdit &edit)
{
    const int first = edit.at + 1; // 1-based, as references count
    if (edit.count > 0)
        return index >= first ? index + edit.count : index;
    const int last = first - edit.count - 1;
    if (index < first)
        return index;
    return index > last ? index + edit.count : kRemoved;
}

// The two ends of a range on the edited axis; false when the band held
// the whole range.
bool movedRange(int *from, int *to, const ZorTableRecBandEdit &edit)
{
    if (edit.count > 0) {
        *from = movedIndex(*from, edit);
        *to = movedIndex(*to, edit);
        return true;
    }
    const int first = edit.at + 1;
    const int last = first - edit.count - 1;
    if (*from >= first && *to <= last)
        return false;
    // An end inside the band moves to the band's edge that survives.
    *from = *from < first ? *from : *from > last ? *from + edit.count : first;
    *to = *to < first ? *to : *to > last ? *to + edit.count : first - 1;
    return true;
}

int columnNumber(const QString &letters)
{
    int number = 0;
    for (const QChar c : letters)
        number = number * 26 + (c.toUpper().unicode() - 'A' + 1);
    return number;
}

struct Axis
{
    bool absolute = false;
    int index = 0;
};

QString columnText(const Axis &a)
{
    return (a.absolute ? QStringLiteral("$") : QString()) + ZorTableRecWorkbook::columnLetters(a.index);
}

QString rowText(const Axis &a)
{
    return (a.absolute ? QStringLiteral("$") : QString()) + QString::number(a.index);
}

bool exceeds(const Axis &a, bool rows)
{
    return a.index < 1 || a.index > (rows ? ZorTableRecWorkbook::kMaxRows : ZorTableRecWorkbook::kMaxColumns);
}

// The unquoted sheet name of a "Name!" or "'It''s'!" prefix.
QString sheetOf(const QString &prefix)
{
    QString name = prefix.left(prefix.size() - 1);
    if (name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')) && name.size() >= 2)
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return name;
}

// One reference (cell, cell range, column range or row range) moved; "#REF!"
// when it is gone. `reshaped` is set when a deletion changed what it holds.
QString movedReference(const QRegularExpressionMatch &m, const ZorTableRecBandEdit &edit, bool *reshaped)
{
    const bool rows = edit.axis == Qt::Vertical;
    // Each axis is a named pair of groups: "x" the value, "xd" its dollar sign.
    const auto axis = [&m](const char *name, bool letters) {
        const QString value = m.captured(QLatin1String(name));
        Axis a;
        a.absolute = !m.captured(QLatin1String(name) + QLatin1Char('d')).isEmpty();
        a.index = letters ? columnNumber(value) : value.toInt();
        return a;
    };
    const QString gone = QStringLiteral("#REF!");
    if (m.capturedStart(QStringLiteral("c1")) >= 0) {
        Axis column1 = axis("c1", true);
        Axis row1 = axis("r1", false);
        const bool range = m.capturedStart(QStringLiteral("c2")) >= 0;
        if (!range) {
            Axis &moved = rows ? row1 : column1;
            moved.index = movedIndex(moved.index, edit);
            if (moved.index == kRemoved || exceeds(moved, rows)) {
                *reshaped = true;
                return gone;
            }
            return columnText(column1) + rowText(row1);
        }
        Axis column2 = axis("c2", true);
        Axis row2 = axis("r2", false);
        Axis &from = rows ? row1 : column1;
        Axis &to = rows ? row2 : column2;
        if (from.index > to.index)
            std::swap(from.index, to.index);
        const int length = to.index - from.index;
        if (!movedRange(&from.index, &to.index, edit) || exceeds(from, rows) || exceeds(to, rows)) {
            *reshaped = true;
            return gone;
        }
        *reshaped = *reshaped || (edit.count < 0 && to.index - from.index != length);
        return columnText(column1) + rowText(row1) + QLatin1Char(':') + columnText(column2) + rowText(row2);
    }
    // Whole columns or whole rows: only an edit along them moves them.
    const bool columnsRange = m.capturedStart(QStringLiteral("wc1")) >= 0;
    Axis from = columnsRange ? axis("wc1", true) : axis("wr1", false);
    Axis to = columnsRange ? axis("wc2", true) : axis("wr2", false);
    const auto text = [columnsRange](const Axis &a) { return columnsRange ? columnText(a) : rowText(a); };
    if (columnsRange == rows)
        return text(from) + QLatin1Char(':') + text(to);
    if (from.index > to.index)
        std::swap(from.index, to.index);
    const int length = to.index - from.index;
    if (!movedRange(&from.index, &to.index, edit) || exceeds(from, !columnsRange) || exceeds(to, !columnsRange)) {
        *reshaped = true;
        return gone;
    }
    *reshaped = *reshaped || (edit.count < 0 && to.index - from.index != length);
    return text(from) + QLatin1Char(':') + text(to);
}

// A match names a cell only inside the sheet's bounds: "XFE1" or "A0"
// are names.
bool withinSheet(const QRegularExpressionMatch &m)
{
    for (const char *name : {"c1", "c2", "wc1", "wc2"}) {
        const QString letters = m.captured(QLatin1String(name));
        if (!letters.isEmpty() && columnNumber(letters) > ZorTableRecWorkbook::kMaxColumns)
            return false;
    }
    for (const char *name : {"r1", "r2", "wr1", "wr2"}) {
        const QString digits = m.captured(QLatin1String(name));
        if (!digits.isEmpty() && (digits.size() > 7 || digits.toInt() < 1 || digits.toInt() > ZorTableRecWorkbook::kMaxRows))
            return false;
    }
    return true;
}

const QRegularExpression &referencePattern()
{
    // Strings first, so that what they hold is skipped; then an optional
    // sheet, then a cell or a range of cells ("c1", "r1" to "c2", "r2"),
    // whole columns ("wc1" to "wc2") or whole rows ("wr1" to "wr2").
    static const QRegularExpression pattern(QStringLiteral(
        "(?<string>\"(?:[^\"]|\"\")*\")"
        "|(?<![\\p{L}\\p{N}_.$'!])(?<sheet>(?:'(?:[^']|'')+'|[\\p{L}_][\\p{L}\\p{N}_.]*)!)?"
        "(?:(?<c1d>\\$?)(?<c1>[A-Za-z]{1,3})(?<r1d>\\$?)(?<r1>[0-9]+)"
        "(?::(?<c2d>\\$?)(?<c2>[A-Za-z]{1,3})(?<r2d>\\$?)(?<r2>[0-9]+))?"
        "|(?<wc1d>\\$?)(?<wc1>[A-Za-z]{1,3}):(?<wc2d>\\$?)(?<wc2>[A-Za-z]{1,3})"
        "|(?<wr1d>\\$?)(?<wr1>[0-9]+):(?<wr2d>\\$?)(?<wr2>[0-9]+))"
        "(?![\\p{L}\\p{N}_.(!])"));
    return pattern;
}

} // namespace

ZorTableRecShiftedFormula zorTableRecShiftFormula(const QString &formula, const ZorTableRecBandEdit &edit)
{
    ZorTableRecShiftedFormula shifted;
    if (edit.count == 0 || formula.isEmpty()) {
        shifted.formula = formula;
        return shifted;
    }
    int copied = 0;
    auto it = referencePattern().globalMatch(formula);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart(QStringLiteral("string")) >= 0 || !withinSheet(m))
            continue;
        const QString prefix = m.captured(QStringLiteral("sheet"));
        const QString sheet = prefix.isEmpty() ? edit.formulaSheet : sheetOf(prefix);
        if (sheet.compare(edit.editedSheet, Qt::CaseInsensitive) != 0)
            continue;
        const QString moved = movedReference(m, edit, &shifted.reshaped);
        shifted.formula += formula.midRef(copied, m.capturedStart() - copied);
        // LibreOffice reads no "Costs!#REF!"; the error needs no sheet.
        shifted.formula += moved.startsWith(QLatin1Char('#')) ? moved : prefix + moved;
        copied = m.capturedEnd();
    }
    shifted.formula += formula.midRef(copied);
    return shifted;
}

QVector<ZorTableRecCellRange> zorTableRecFormulaRanges(const QString &formula, const QString &formulaSheet)
{
    QVector<ZorTableRecCellRange> ranges;
    auto it = referencePattern().globalMatch(formula);
    const auto number = [](const QRegularExpressionMatch &m, const char *name, bool letters) {
        const QString value = m.captured(QLatin1String(name));
        return (letters ? columnNumber(value) : value.toInt()) - 1;
    };
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart(QStringLiteral("string")) >= 0 || !withinSheet(m))
            continue;
        const QString prefix = m.captured(QStringLiteral("sheet"));
        ZorTableRecCellRange range;
        range.sheet = prefix.isEmpty() ? formulaSheet : sheetOf(prefix);
        QPoint from;
        QPoint to;
        if (m.capturedStart(QStringLiteral("c1")) >= 0) {
            from = QPoint(number(m, "c1", true), number(m, "r1", false));
            to = m.capturedStart(QStringLiteral("c2")) >= 0 ? QPoint(number(m, "c2", true), number(m, "r2", false)) : from;
        } else if (m.capturedStart(QStringLiteral("wc1")) >= 0) {
            from = QPoint(number(m, "wc1", true), 0);
            to = QPoint(number(m, "wc2", true), ZorTableRecWorkbook::kMaxRows - 1);
        } else {
            from = QPoint(0, number(m, "wr1", false));
            to = QPoint(ZorTableRecWorkbook::kMaxColumns - 1, number(m, "wr2", false));
        }
        range.cells = QRect(from, to).normalized();
        ranges << range;
    }
    return ranges;
}
