#pragma once

// Workbooks for the table window tests, built from rows of cell texts, and
// the PNGs the tests leave for a look.

#include "zortablerectestpackage.h"
#include "zortablerecworkbook.h"

#include <QDir>
#include <QStringList>
#include <QWidget>

namespace TableRecTest {

// Rows of cells; a text that parses as a number becomes a number cell, one
// that starts with "=" a formula without a value.
// `after` goes behind the sheet data (merged ranges).
inline QByteArray workbook(const QList<QStringList> &rows, const QByteArray &after = QByteArray())
{
    QByteArray data;
    for (int r = 0; r < rows.size(); ++r) {
        data += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QString text = rows.at(r).at(c);
            const QByteArray reference = ZorTableRecWorkbook::columnLetters(c + 1).toLatin1() + QByteArray::number(r + 1);
            bool number = false;
            text.toDouble(&number);
            if (text.isEmpty())
                continue;
            if (text.startsWith(QLatin1Char('=')))
                data += "<c r=\"" + reference + "\"><f>" + text.mid(1).toHtmlEscaped().toUtf8() + "</f></c>";
            else if (number)
                data += "<c r=\"" + reference + "\"><v>" + text.toUtf8() + "</v></c>";
            else
                data += ZorTableRecTestPackage::inlineCell(reference, text.toHtmlEscaped().toUtf8());
        }
        data += "</row>";
    }
    return ZorTableRecTestPackage::oneSheet(ZorTableRecTestPackage::worksheet(data, after));
}

inline QByteArray merged(const QByteArray &reference)
{
    return "<mergeCells count=\"1\"><mergeCell ref=\"" + reference + "\"/></mergeCells>";
}

inline void saveArtifact(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    widget->grab().save(QDir(folder).filePath(name));
}

} // namespace TableRecTest
