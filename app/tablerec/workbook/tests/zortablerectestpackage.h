#pragma once

// Small xlsx packages for the workbook tests, built part by part, and the
// parts of a written package read back.

#include "zortablereczip.h"

#include <QBuffer>
#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVector>

namespace ZorTableRecTestPackage {

using Parts = QVector<QPair<QString, QByteArray>>;

inline QByteArray zip(const Parts &parts, const QByteArray &comment = QByteArray())
{
    ZorTableRecZipWriter writer;
    for (const auto &part : parts)
        writer.addEntry(part.first, part.second);
    writer.setComment(comment);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer.writeTo(&buffer);
    return buffer.data();
}

inline QStringList entryNames(const QByteArray &archive)
{
    const ZorTableRecZipReader reader(archive);
    QStringList names;
    for (qint64 i = 0; i < reader.entryCount(); ++i)
        names << reader.entry(i).name;
    return names;
}

inline QMap<QString, QByteArray> unzip(const QByteArray &archive)
{
    const ZorTableRecZipReader reader(archive);
    QMap<QString, QByteArray> parts;
    for (qint64 i = 0; i < reader.entryCount(); ++i) {
        QByteArray bytes;
        reader.readEntry(i, 1 << 30, &bytes);
        parts.insert(reader.entry(i).name, bytes);
    }
    return parts;
}

inline QByteArray worksheet(const QByteArray &sheetData, const QByteArray &after = QByteArray(),
                            const QByteArray &before = QByteArray())
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">")
        + before + QByteArrayLiteral("<sheetData>") + sheetData + QByteArrayLiteral("</sheetData>") + after
        + QByteArrayLiteral("</worksheet>");
}

inline QByteArray workbookPart(const QByteArray &sheets)
{
    return QByteArrayLiteral("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                             "<sheets>")
        + sheets + QByteArrayLiteral("</sheets></workbook>");
}

inline QByteArray relationshipsPart(const QByteArray &relationships)
{
    return QByteArrayLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">")
        + relationships + QByteArrayLiteral("</Relationships>");
}

// A one-sheet package: workbook, its relationship and the sheet, plus extras.
inline QByteArray oneSheet(const QByteArray &sheetXml, const Parts &extras = Parts(),
                           const QByteArray &comment = QByteArray())
{
    Parts parts{{QStringLiteral("xl/workbook.xml"), workbookPart("<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>")},
                {QStringLiteral("xl/_rels/workbook.xml.rels"),
                 relationshipsPart("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>")},
                {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml}};
    return zip(parts + extras, comment);
}

// Cells of a sheet part, A1 upwards: "text" cells as inline strings.
inline QByteArray inlineCell(const QByteArray &reference, const QByteArray &text)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

} // namespace ZorTableRecTestPackage
