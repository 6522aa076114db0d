// The writing half of the workbook: the whole workbook, a rectangle of the
// current sheet or the undo state as an xlsx package. A package read from
// outside keeps every part it came with; a workbook made here gets a new
// one-sheet package.

#include "zortablerecpackagewriter.h"

#include "zorsavefile.h"
#include "zortablerecstyles.h"
#include "zortablereczip.h"

#include <zorlogsanitizer.h>

#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

const QString kFirstSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kStylesPart = QStringLiteral("xl/styles.xml");

struct SheetRange
{
    int firstRow = 0;
    int lastRow = -1;
    int firstColumn = 0;
    int lastColumn = -1;
};

QSet<QString> allStyleIds(const ZorTableRecCellStyleIds &ids)
{
    QSet<QString> texts;
    for (const QString &text : ids) {
        if (!text.isEmpty())
            texts.insert(text);
    }
    return texts;
}

} // namespace

QSet<QString> collectRangeStyleIds(const ZorTableRecCellStyleIds &ids, int firstRow, int lastRow, int firstColumn,
                                   int lastColumn, ZorTableRecBorderStyle borderStyle,
                                   ZorTableRecContentAlignment alignment)
{
    QSet<QString> texts;
    if (borderStyle == NoBorders && alignment == AutoAlignment)
        return texts;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        const int row = it.key().first;
        const int column = it.key().second;
        const bool rowInside = row >= firstRow && row <= lastRow;
        const bool columnInside = column >= firstColumn && column <= lastColumn;
        bool selected = false;
        if (lastColumn < firstColumn)
            selected = lastRow < firstRow || rowInside;
        else if (lastRow < firstRow)
            selected = columnInside;
        else if (alignment != AutoAlignment || borderStyle == AllCellBorders)
            selected = rowInside && columnInside;
        else if (borderStyle == OuterBorder)
            selected = rowInside && columnInside
                && (row == firstRow || row == lastRow || column == firstColumn || column == lastColumn);
        if (selected && !it.value().isEmpty())
            texts.insert(it.value());
    }
    return texts;
}

// The workbook part asking every reader to compute all formulas on
// opening: the values this program writes are computed by it or left out,
// and a reader whose functions it lacks should not trust them either. An
// existing calcPr keeps its other settings; a new one goes where the
// schema orders it.
QByteArray withFullCalcOnLoad(const QByteArray &workbook)
{
    QString text = QString::fromUtf8(workbook);
    static const QRegularExpression existing(QStringLiteral("<((?:[\\w.-]+:)?)calcPr\\b([^>]*?)\\s*(/?)>"));
    static const QRegularExpression flag(QStringLiteral("\\s+fullCalcOnLoad\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    const QRegularExpressionMatch found = existing.match(text);
    if (found.hasMatch()) {
        QString attributes = found.captured(2);
        attributes.remove(flag);
        text.replace(found.capturedStart(), found.capturedLength(),
                     QStringLiteral("<%1calcPr%2 fullCalcOnLoad=\"1\"%3>")
                         .arg(found.captured(1), attributes, found.captured(3)));
        return text.toUtf8();
    }
    static const QRegularExpression root(QStringLiteral("<([\\w.-]+:)?workbook\\b"));
    const QString prefix = root.match(text).captured(1);
    const QRegularExpression later(QStringLiteral("<%1(oleSize|customWorkbookViews|pivotCaches|smartTagPr|smartTagTypes|"
                                                  "webPublishing|fileRecoveryPr|webPublishObjects|extLst)\\b|</%1workbook\\s*>")
                                       .arg(QRegularExpression::escape(prefix)));
    const QRegularExpressionMatch place = later.match(text);
    if (!place.hasMatch())
        return workbook;
    text.insert(place.capturedStart(), QStringLiteral("<%1calcPr fullCalcOnLoad=\"1\"/>").arg(prefix));
    return text.toUtf8();
}

void writeContentTypesPart(ZorTableRecZipWriter *zip, bool withStyles)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Types"));
    xml.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
    const auto entry = [&xml](const QString &element, const QString &key, const QString &name, const QString &type) {
        xml.writeEmptyElement(element);
        xml.writeAttribute(key, name);
        xml.writeAttribute(QStringLiteral("ContentType"), type);
    };
    const QString byDefault = QStringLiteral("Default");
    const QString extension = QStringLiteral("Extension");
    const QString override = QStringLiteral("Override");
    const QString partName = QStringLiteral("PartName");
    entry(byDefault, extension, QStringLiteral("rels"),
          QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
    entry(byDefault, extension, QStringLiteral("xml"), QStringLiteral("application/xml"));
    entry(override, partName, QStringLiteral("/xl/workbook.xml"),
          QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"));
    entry(override, partName, QStringLiteral("/xl/worksheets/sheet1.xml"),
          QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
    if (withStyles)
        entry(override, partName, QStringLiteral("/xl/styles.xml"),
              QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"));
    xml.writeEndElement();
    xml.writeEndDocument();
    zip->addEntry(QStringLiteral("[Content_Types].xml"), bytes);
}

void writeFixedPackageParts(ZorTableRecZipWriter *zip, bool withStyles)
{
    const QByteArray declaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    const QByteArray relationships =
        QByteArrayLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    const QByteArray relationshipType = QByteArrayLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    const auto relationship = [&](const char *id, const char *type, const char *target) {
        return QByteArrayLiteral("<Relationship Id=\"") + id + QByteArrayLiteral("\" Type=\"") + relationshipType
            + type + QByteArrayLiteral("\" Target=\"") + target + QByteArrayLiteral("\"/>");
    };
    zip->addEntry(QStringLiteral("_rels/.rels"),
                  declaration + relationships + relationship("rId1", "officeDocument", "xl/workbook.xml")
                      + QByteArrayLiteral("</Relationships>"));
    // A styles part is related too, so that other spreadsheet programs find it.
    zip->addEntry(QStringLiteral("xl/_rels/workbook.xml.rels"),
                  declaration + relationships + relationship("rId1", "worksheet", "worksheets/sheet1.xml")
                      + (withStyles ? relationship("rId2", "styles", "styles.xml") : QByteArray())
                      + QByteArrayLiteral("</Relationships>"));
    zip->addEntry(QStringLiteral("xl/workbook.xml"),
                  declaration
                      + QByteArrayLiteral("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                          "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                                          "<calcPr fullCalcOnLoad=\"1\"/></workbook>"));
}

bool ZorTableRecWorkbook::writePackage(QIODevice *device, const QString &rangeSheet, int firstRow, int lastRow,
                                       int firstColumn, int lastColumn, ZorTableRecBorderStyle borderStyle,
                                       ZorTableRecContentAlignment alignment, bool keepStyledEmptyCells) const
{
    if (!device || !ZorTableRecWorkbookLibrariesLoaded())
        return false;
    const bool styled = borderStyle != NoBorders || alignment != AutoAlignment;
    const bool rangeSave = !rangeSheet.isEmpty();
    const auto sheetPart = [&](const QString &sheet, const ZorTableRecBorderStyleIds &ids) {
        const bool inRange = rangeSave && sheet == rangeSheet;
        return generateSheetData(sheet, inRange ? firstRow : 0, inRange ? lastRow : -1, inRange ? firstColumn : 0,
                                 inRange ? lastColumn : -1, borderStyle, ids, alignment,
                                 keepStyledEmptyCells);
    };
    QSet<QString> styleIds;
    if (rangeSave) {
        styleIds = collectRangeStyleIds(m_cellStyleIds.value(rangeSheet), firstRow, lastRow, firstColumn, lastColumn,
                                        borderStyle, alignment);
    }

    ZorTableRecZipWriter zip;
    zip.setComment(packageMarker());
    ZorTableRecPartsMap parts;
    if (!m_parts.isEmpty()) {
        for (auto it = m_parts.cbegin(); it != m_parts.cend(); ++it)
            parts.insert(it.key(), it.value());
        const auto workbookPart = parts.find(QStringLiteral("xl/workbook.xml"));
        if (workbookPart != parts.end())
            workbookPart.value() = withFullCalcOnLoad(workbookPart.value());
        if (!rangeSave && styled) {
            for (const QString &sheet : m_sheetNames)
                styleIds.unite(allStyleIds(m_cellStyleIds.value(sheet)));
        }
        const ZorTableRecBorderStyleIds ids = prepareBorderStyleIds(&parts, borderStyle, alignment, styleIds);
        for (const QString &sheet : m_sheetNames) {
            QString path = m_sheetPaths.value(sheet);
            if (path.isEmpty() && rangeSave && sheet == rangeSheet)
                path = kFirstSheetPart;
            if (!path.isEmpty())
                parts.insert(path, sheetPart(sheet, ids));
        }
        for (auto it = parts.cbegin(); it != parts.cend(); ++it)
            zip.addEntry(it.key(), it.value());
    } else {
        const QString sheet = rangeSave ? rangeSheet : m_sheetNames.value(0, QStringLiteral("Sheet1"));
        if (!rangeSave && styled)
            styleIds = allStyleIds(m_cellStyleIds.value(sheet));
        const ZorTableRecBorderStyleIds ids = prepareBorderStyleIds(&parts, borderStyle, alignment, styleIds);
        writeContentTypesPart(&zip, parts.contains(kStylesPart));
        writeFixedPackageParts(&zip, parts.contains(kStylesPart));
        for (auto it = parts.cbegin(); it != parts.cend(); ++it)
            zip.addEntry(it.key(), it.value());
        zip.addEntry(kFirstSheetPart, sheetPart(sheet, ids));
    }
    return zip.writeTo(device);
}

bool ZorTableRecWorkbook::saveToDevice(QIODevice *device, ZorTableRecBorderStyle borderStyle,
                                       ZorTableRecContentAlignment alignment, bool keepStyledEmptyCells) const
{
    return writePackage(device, QString(), 0, -1, 0, -1, borderStyle, alignment, keepStyledEmptyCells);
}

bool ZorTableRecWorkbook::saveToFile(const QString &path, ZorTableRecBorderStyle borderStyle,
                                     ZorTableRecContentAlignment alignment) const
{
    // The target is replaced only by a complete package.
    ZorSaveFile file(path);
    if (path.isEmpty() || !ZorOpenSaveFile(file)) {
        qWarning().noquote() << "[ZorTableRecWorkbook::saveToFile] Failed to open xlsx file"
                             << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    if (!saveToDevice(&file, borderStyle, alignment, false)) {
        file.cancelWriting();
        return false;
    }
    return ZorCommitSaveFile(file);
}

bool ZorTableRecWorkbook::saveCurrentRangeToFile(const QString &path, int firstRow, int lastRow, int firstColumn,
                                                 int lastColumn, ZorTableRecBorderStyle borderStyle,
                                                 ZorTableRecContentAlignment alignment) const
{
    if (path.isEmpty() || m_currentSheet.isEmpty())
        return false;
    ZorSaveFile file(path);
    if (!ZorOpenSaveFile(file)) {
        qWarning().noquote() << "[ZorTableRecWorkbook::saveCurrentRangeToFile] Failed to open xlsx file"
                             << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    if (!writePackage(&file, m_currentSheet, firstRow, lastRow, firstColumn, lastColumn, borderStyle, alignment,
                      false)) {
        file.cancelWriting();
        return false;
    }
    return ZorCommitSaveFile(file);
}

QByteArray ZorTableRecWorkbook::saveToData(ZorTableRecBorderStyle borderStyle,
                                           ZorTableRecContentAlignment alignment) const
{
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly) || !saveToDevice(&buffer, borderStyle, alignment, false))
        return QByteArray();
    return buffer.data();
}

QByteArray ZorTableRecWorkbook::saveState() const
{
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly) || !saveToDevice(&buffer, NoBorders, AutoAlignment, true))
        return QByteArray();
    return buffer.data();
}
