// The reading half of the workbook: an xlsx package into sheets of items.
// Outside packages are bounded: entry count, inflated bytes per part and in
// all, cells per sheet and per workbook, references within the sheet limits,
// elements of the styles part and how deep elements nest, so that no package
// can make the reader allocate without end or recurse off the stack. A sheet
// is read only from a part that is its own, since saving writes that part.

#include "zortablerecworkbook.h"
#include "zortablerecnumberformat.h"
#include "zortablerecownsheetreader.h"
#include "zortablerecreadlimits.h"
#include "zortablerecsheetcontent.h"
#include "zortablereczip.h"
#include "zortablerecxml.h"

#include <zorlogsanitizer.h>

#include <QBrush>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItem>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString kRelationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

struct CellStyle
{
    QFont font;
    bool hasFont = false;
    QBrush foreground;
    bool hasForeground = false;
    QBrush background;
    bool hasBackground = false;
    int alignment = 0;
    QString numberFormat;
};

// Attribute by qualified name, then by the bare name without a namespace.
QString attribute(const QXmlStreamReader &xml, const QString &name)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    QStringRef value = attributes.value(name);
    if (value.isEmpty())
        value = attributes.value(QString(), name);
    return value.toString();
}

bool isStart(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.isStartElement() && xml.name() == name;
}

bool isEnd(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.isEndElement() && xml.name() == name;
}

// Calls handle for the root and every later token, up to the end or the
// first malformed point.
template <class Handle>
void walkTokens(const QByteArray &bytes, Handle handle)
{
    QXmlStreamReader xml(bytes);
    if (!zorTableRecEnterRoot(xml))
        return;
    do {
        if (!handle(xml))
            return;
        xml.readNext();
    } while (!xml.atEnd() && !xml.hasError());
}

QStringList readSharedStrings(const QByteArray &bytes)
{
    QStringList strings;
    walkTokens(bytes, [&](QXmlStreamReader &xml) {
        if (!isStart(xml, QLatin1String("si")))
            return true;
        QString text;
        while (!xml.atEnd() && !xml.hasError() && !isEnd(xml, QLatin1String("si"))) {
            xml.readNext();
            if (isStart(xml, QLatin1String("t")))
                text += zorTableRecReadText(xml);
        }
        strings << text;
        return true;
    });
    return strings;
}

// Spreadsheet programs allow no larger text; a font larger still would make
// every paint of its cells rasterise glyphs the size of a wall.
constexpr double kMaxFontPoints = 409;

// Within the element count and depth a save can hold as a document tree;
// a part that breaks off early is within them as far as it goes.
bool stylesWithinLimits(const QByteArray &bytes)
{
    using namespace ZorTableRecReadLimits;
    QXmlStreamReader xml(bytes);
    int elements = 0;
    int depth = 0;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement() && (++elements > kMaxStyleElements || ++depth > kMaxElementDepth))
            return false;
        if (xml.isEndElement())
            --depth;
    }
    return true;
}

class StylesReader
{
public:
    QHash<QString, CellStyle> read(const QByteArray &bytes)
    {
        QXmlStreamReader xml(bytes);
        if (!zorTableRecEnterRoot(xml) || xml.name() != QLatin1String("styleSheet"))
            return m_styles;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("fonts"))
                forEachChild(xml, QLatin1String("font"), [this](QXmlStreamReader &x) { readFont(x); });
            else if (xml.name() == QLatin1String("fills"))
                forEachChild(xml, QLatin1String("fill"), [this](QXmlStreamReader &x) { readFill(x); });
            else if (xml.name() == QLatin1String("numFmts"))
                forEachChild(xml, QLatin1String("numFmt"), [this](QXmlStreamReader &x) { readNumberFormat(x); });
            else if (xml.name() == QLatin1String("cellXfs"))
                forEachChild(xml, QLatin1String("xf"), [this](QXmlStreamReader &x) { readCellFormat(x); });
            else
                xml.skipCurrentElement();
        }
        return m_styles;
    }

private:
    // Direct children named name go to read, which consumes the element;
    // other children are skipped with all they contain.
    template <class Read>
    static void forEachChild(QXmlStreamReader &xml, QLatin1String name, Read read)
    {
        while (xml.readNextStartElement()) {
            if (xml.name() == name)
                read(xml);
            else
                xml.skipCurrentElement();
        }
    }

    void readFont(QXmlStreamReader &xml)
    {
        QFont font;
        QColor color;
        while (xml.readNextStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("b")) {
                font.setWeight(QFont::Bold);
            } else if (name == QLatin1String("i")) {
                font.setItalic(true);
            } else if (name == QLatin1String("sz")) {
                const double size = attribute(xml, QStringLiteral("val")).toDouble();
                if (size > 0 && std::isfinite(size))
                    font.setPointSizeF(std::clamp(size, 1.0, kMaxFontPoints));
            } else if (name == QLatin1String("name")) {
                font.setFamily(attribute(xml, QStringLiteral("val")));
            } else if (name == QLatin1String("color")) {
                color = ZorTableRecWorkbook::parseHexColor(attribute(xml, QStringLiteral("rgb")));
            }
            xml.skipCurrentElement();
        }
        m_fonts.append({font, color});
    }

    void readFill(QXmlStreamReader &xml)
    {
        QColor color;
        forEachChild(xml, QLatin1String("patternFill"), [&](QXmlStreamReader &pattern) {
            while (pattern.readNextStartElement()) {
                const QStringRef name = pattern.name();
                if (!color.isValid() && (name == QLatin1String("fgColor") || name == QLatin1String("bgColor")))
                    color = ZorTableRecWorkbook::parseHexColor(attribute(pattern, QStringLiteral("rgb")));
                pattern.skipCurrentElement();
            }
        });
        m_fills.append(color);
    }

    void readNumberFormat(QXmlStreamReader &xml)
    {
        m_numberFormats.insert(attribute(xml, QStringLiteral("numFmtId")).toInt(),
                               attribute(xml, QStringLiteral("formatCode")));
        xml.skipCurrentElement();
    }

    void readCellFormat(QXmlStreamReader &xml)
    {
        CellStyle style;
        const int numberFormatId = attribute(xml, QStringLiteral("numFmtId")).toInt();
        style.numberFormat = m_numberFormats.value(numberFormatId, zorTableRecBuiltInNumberFormat(numberFormatId));
        const int fontId = attribute(xml, QStringLiteral("fontId")).toInt();
        if (fontId >= 0 && fontId < m_fonts.size()) {
            style.font = m_fonts.at(fontId).first;
            style.hasFont = true;
            if (m_fonts.at(fontId).second.isValid()) {
                style.foreground = QBrush(m_fonts.at(fontId).second);
                style.hasForeground = true;
            }
        }
        const int fillId = attribute(xml, QStringLiteral("fillId")).toInt();
        if (fillId > 1 && fillId < m_fills.size() && m_fills.at(fillId).isValid()) {
            style.background = QBrush(m_fills.at(fillId));
            style.hasBackground = true;
        }
        forEachChild(xml, QLatin1String("alignment"), [&](QXmlStreamReader &alignment) {
            style.alignment = horizontalFlag(attribute(alignment, QStringLiteral("horizontal")))
                | verticalFlag(attribute(alignment, QStringLiteral("vertical")));
            alignment.skipCurrentElement();
        });
        m_styles.insert(QString::number(m_styles.size()), style);
    }

    static int horizontalFlag(const QString &text)
    {
        if (text == QLatin1String("left"))
            return Qt::AlignLeft;
        if (text == QLatin1String("right"))
            return Qt::AlignRight;
        return text == QLatin1String("center") ? int(Qt::AlignHCenter) : 0;
    }

    static int verticalFlag(const QString &text)
    {
        if (text == QLatin1String("top"))
            return Qt::AlignTop;
        if (text == QLatin1String("bottom"))
            return Qt::AlignBottom;
        return text == QLatin1String("center") ? int(Qt::AlignVCenter) : 0;
    }

    QHash<int, QString> m_numberFormats;
    QVector<QPair<QFont, QColor>> m_fonts;
    QVector<QColor> m_fills;
    QHash<QString, CellStyle> m_styles;
};

struct Relationship
{
    QString target;
    bool worksheet = true; // a worksheet, or of no stated type
};

// Targets as part paths: relative to xl/ (which may also be spelt out),
// parent steps resolved.
QHash<QString, Relationship> readRelationships(const QByteArray &bytes)
{
    QHash<QString, Relationship> relationships;
    walkTokens(bytes, [&](QXmlStreamReader &xml) {
        if (isStart(xml, QLatin1String("Relationship"))) {
            QString target = ZorTableRecWorkbook::normalizePartPath(attribute(xml, QStringLiteral("Target")));
            if (!target.startsWith(QLatin1String("xl/")))
                target.prepend(QLatin1String("xl/"));
            const QString type = attribute(xml, QStringLiteral("Type"));
            relationships.insert(attribute(xml, QStringLiteral("Id")),
                                 {QDir::cleanPath(target), type.isEmpty() || type.endsWith(QLatin1String("/worksheet"))});
        }
        return true;
    });
    return relationships;
}

// Parts a sheet must not be read from, since saving the sheet writes its part:
// the parts the workbook itself reads, relationship parts, what lies outside
// the package and whatever the workbook relates that is no worksheet.
QSet<QString> partsOtherThanSheets(const QHash<QString, Relationship> &relationships)
{
    QSet<QString> parts{QStringLiteral("[Content_Types].xml"), QStringLiteral("xl/workbook.xml"),
                        QStringLiteral("xl/styles.xml"), QStringLiteral("xl/sharedStrings.xml")};
    for (const Relationship &relationship : relationships) {
        if (!relationship.worksheet)
            parts.insert(relationship.target);
    }
    return parts;
}

bool isOtherPart(const QString &path, const QSet<QString> &otherParts)
{
    return otherParts.contains(path) || path.endsWith(QLatin1String(".rels")) || path.startsWith(QLatin1String("../"));
}

} // namespace

QVariant zorTableRecCellValue(const QString &type, const QString &valueText, const QString &inlineText,
                              const QStringList &sharedStrings)
{
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = valueText.toInt(&ok);
        return ok && index >= 0 && index < sharedStrings.size() ? sharedStrings.at(index) : valueText;
    }
    if (type == QLatin1String("b"))
        return valueText == QLatin1String("1") || valueText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    if (type == QLatin1String("inlineStr"))
        return inlineText;
    if (type == QLatin1String("str"))
        return valueText;
    bool ok = false;
    const double number = valueText.toDouble(&ok);
    if (ok) {
        // Beyond the 64-bit range truncation is undefined; such numbers stay doubles.
        if (std::isfinite(number) && std::fabs(number) < 9.2e18) {
            const qlonglong truncated = qlonglong(number);
            if (qFuzzyCompare(number + 1, double(truncated) + 1))
                return truncated;
        }
        return number;
    }
    return valueText.isEmpty() ? QVariant() : QVariant(valueText);
}

void ZorTableRecSheetContent::addCell(int row, int column, const QVariant &value, const QString &styleId,
                                      const QString &formula)
{
    cells.append({row, column, value, styleId, formula});
    rows = std::max(rows, row);
    columns = std::max(columns, column);
}

bool ZorTableRecSheetContent::addSpan(const QString &reference)
{
    const QStringList ends = reference.split(QLatin1Char(':'));
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (ends.size() != 2 || !ZorTableRecWorkbook::parseCellReference(ends.at(0), &r1, &c1)
        || !ZorTableRecWorkbook::parseCellReference(ends.at(1), &r2, &c2))
        return false;
    const int top = std::min(r1, r2), left = std::min(c1, c2);
    const int bottom = std::min(std::max(r1, r2), int(ZorTableRecWorkbook::kMaxRows));
    const int right = std::min(std::max(c1, c2), int(ZorTableRecWorkbook::kMaxColumns));
    if (top > bottom || left > right)
        return false;
    spans << ZorTableRecCellSpan{top - 1, left - 1, bottom - top + 1, right - left + 1};
    return true;
}

void ZorTableRecSheetContent::setRowHeight(int row, double height)
{
    // 409 points is the tallest row spreadsheets make.
    if (row >= 1 && row <= ZorTableRecWorkbook::kMaxRows && height > 0 && height <= 409)
        heights.insert(row - 1, height);
}

void ZorTableRecSheetContent::setColumnWidths(int min, int max, double width)
{
    max = std::min(max, int(ZorTableRecWorkbook::kMaxColumns));
    if (min <= 0 || max < min || !(width > 0) || !std::isfinite(width))
        return;
    if (widths.size() < max)
        widths.resize(max);
    std::fill(widths.begin() + (min - 1), widths.begin() + max, std::min(width, ZorTableRecWorkbook::kMaxColumnWidth));
    columns = std::max(columns, int(widths.size()));
}

bool ZorTableRecSheetContent::withinLimits() const
{
    using ZorTableRecReadLimits::kMaxSheetCells;
    return cells.size() <= kMaxSheetCells && qint64(std::max(rows, 1)) * std::max(columns, 1) <= kMaxSheetCells;
}

class ZorTableRecWorkbookReader
{
public:
    explicit ZorTableRecWorkbookReader(ZorTableRecWorkbook *workbook)
        : m_workbook(workbook)
    {
    }

    bool read(QIODevice *device, bool headingDetection);

private:
    bool readParts(const ZorTableRecZipReader &zip);
    void listSheets();
    bool readSheet(const QString &name, const QByteArray &bytes, bool headingDetection);
    bool readWorksheet(const QByteArray &bytes, ZorTableRecSheetContent *sheet);
    void readCell(QXmlStreamReader &xml, ZorTableRecSheetContent *sheet);
    const QStringList &sharedStrings();
    QStandardItemModel *buildModel(const QString &name, const ZorTableRecSheetContent &sheet);
    static void stripHeadings(QStandardItemModel *model, ZorTableRecSheetContent *sheet,
                              ZorTableRecCellStyleIds *styleIds);

    ZorTableRecWorkbook *m_workbook;
    QStringList m_sharedStrings;
    bool m_sharedStringsRead = false;
    QHash<QString, CellStyle> m_styles;
    qint64 m_workbookCells = 0;
    qint64 m_worksheetBytes = 0;
    bool m_ownPackage = false;
};

bool ZorTableRecWorkbookReader::read(QIODevice *device, bool headingDetection)
{
    using ZorTableRecReadLimits::kMaxPackageBytes;
    const bool tooLarge = !device->isSequential() && device->size() - device->pos() > kMaxPackageBytes;
    const QByteArray archive = tooLarge ? QByteArray() : device->read(kMaxPackageBytes + 1);
    if (tooLarge || archive.size() > kMaxPackageBytes) {
        qWarning("[ZorTableRecWorkbook::loadFromDevice] xlsx package exceeds the size limit");
        return false;
    }
    const ZorTableRecZipReader zip(archive);
    if (!zip.isOpen()) {
        qWarning("[ZorTableRecWorkbook::loadFromDevice] Invalid xlsx zip package");
        return false;
    }
    if (!readParts(zip))
        return false;
    // Headings are recognition output; a package we wrote holds the user's own cells.
    m_ownPackage = zip.comment() == ZorTableRecWorkbook::packageMarker();
    if (m_ownPackage)
        headingDetection = false;

    const QHash<QString, QByteArray> &parts = m_workbook->m_parts;
    const QByteArray styles = parts.value(QStringLiteral("xl/styles.xml"));
    if (!stylesWithinLimits(styles)) {
        qWarning("[ZorTableRecWorkbook::loadFromDevice] xlsx styles part exceeds %d elements or nests deeper than %d",
                 ZorTableRecReadLimits::kMaxStyleElements, ZorTableRecReadLimits::kMaxElementDepth);
        m_workbook->clear();
        return false;
    }
    m_styles = StylesReader().read(styles);
    listSheets();
    for (const QString &name : qAsConst(m_workbook->m_sheetNames)) {
        const QByteArray bytes = parts.value(m_workbook->m_sheetPaths.value(name));
        if (!bytes.isEmpty() && !readSheet(name, bytes, headingDetection)) {
            m_workbook->clear();
            return false;
        }
    }
    const QStringList &names = m_workbook->m_sheetNames;
    if (!names.isEmpty() && m_workbook->m_models.contains(names.first()))
        m_workbook->m_currentSheet = names.first();
    return !m_workbook->m_models.isEmpty();
}

bool ZorTableRecWorkbookReader::readParts(const ZorTableRecZipReader &zip)
{
    using namespace ZorTableRecReadLimits;
    if (zip.entryCount() > kMaxEntries) {
        qWarning("[ZorTableRecWorkbook::loadFromDevice] xlsx package has too many entries");
        return false;
    }
    qint64 total = 0;
    for (qint64 i = 0; i < zip.entryCount(); ++i) {
        const ZorTableRecZipReader::Entry entry = zip.entry(i);
        if (entry.isDirectory)
            continue;
        QByteArray bytes;
        if (!zip.readEntry(i, std::min(kMaxPartBytes, kMaxInflatedBytes - total), &bytes)) {
            qWarning("[ZorTableRecWorkbook::loadFromDevice] xlsx part unreadable or beyond the size limit");
            return false;
        }
        total += bytes.size();
        m_workbook->m_parts.insert(ZorTableRecWorkbook::normalizePartPath(entry.name), bytes);
    }
    return true;
}

void ZorTableRecWorkbookReader::listSheets()
{
    const QHash<QString, QByteArray> &parts = m_workbook->m_parts;
    const QHash<QString, Relationship> relationships =
        readRelationships(parts.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
    QSet<QString> otherParts = partsOtherThanSheets(relationships);
    int n = 0;
    int refused = 0;
    walkTokens(parts.value(QStringLiteral("xl/workbook.xml")), [&](QXmlStreamReader &xml) {
        if (!isStart(xml, QLatin1String("sheet")))
            return true;
        ++n;
        QString name = attribute(xml, QStringLiteral("name"));
        if (name.isEmpty())
            name = QStringLiteral("Sheet%1").arg(n);
        QString id = xml.attributes().value(kRelationshipsNamespace, QStringLiteral("id")).toString();
        if (id.isEmpty())
            id = xml.attributes().value(QStringLiteral("r:id")).toString();
        const auto relationship = relationships.constFind(id);
        const QString path = relationship != relationships.cend() ? relationship->target
                                                                   : QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
        m_workbook->m_sheetNames << name;
        // Such a sheet is listed but not read, and its part saved as it came.
        if (isOtherPart(path, otherParts)) {
            ++refused;
        } else {
            m_workbook->m_sheetPaths.insert(name, path);
            otherParts.insert(path); // nor may a later sheet share it
        }
        return true;
    });
    if (refused > 0) {
        qWarning("[ZorTableRecWorkbook::loadFromDevice] %d xlsx sheet(s) not read: the relationship names a part "
                 "that is no worksheet of its own",
                 refused);
    }
    const QString firstPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (m_workbook->m_sheetNames.isEmpty() && parts.contains(firstPart)) {
        m_workbook->m_sheetNames << QStringLiteral("Sheet1");
        m_workbook->m_sheetPaths.insert(QStringLiteral("Sheet1"), firstPart);
    }
}

bool ZorTableRecWorkbookReader::readSheet(const QString &name, const QByteArray &bytes, bool headingDetection)
{
    using namespace ZorTableRecReadLimits;
    // Several sheets may name one part; what is parsed in all stays bounded.
    m_worksheetBytes += bytes.size();
    if (m_worksheetBytes > kMaxInflatedBytes) {
        qWarning("[ZorTableRecWorkbook::loadFromDevice] xlsx worksheets exceed the size limit");
        return false;
    }
    m_workbook->m_cellStyleIds.remove(name);
    m_workbook->m_spans.remove(name);
    m_workbook->m_columnWidths.remove(name);
    m_workbook->m_rowHeights.remove(name);
    ZorTableRecSheetContent sheet;
    // Our own parts take the short road; whatever it does not know, the general one.
    ZorTableRecOwnSheetResult own =
        m_ownPackage ? zorTableRecReadOwnWorksheet(bytes, &sheet) : ZorTableRecOwnSheetResult::NotOwnShape;
    if (own == ZorTableRecOwnSheetResult::NotOwnShape) {
        sheet = ZorTableRecSheetContent();
        own = readWorksheet(bytes, &sheet) ? ZorTableRecOwnSheetResult::Read : ZorTableRecOwnSheetResult::TooLarge;
    }
    if (own == ZorTableRecOwnSheetResult::TooLarge) {
        qWarning("[ZorTableRecWorkbook::loadFromDevice] xlsx sheet exceeds %d cells", kMaxSheetCells);
        return false;
    }
    m_workbookCells += qint64(sheet.rows) * sheet.columns;
    if (m_workbookCells > kMaxWorkbookCells) {
        qWarning("[ZorTableRecWorkbook::loadFromDevice] xlsx workbook exceeds %d cells", kMaxWorkbookCells);
        return false;
    }
    QStandardItemModel *model = buildModel(name, sheet);
    if (headingDetection)
        stripHeadings(model, &sheet, &m_workbook->m_cellStyleIds[name]);
    if (!sheet.spans.isEmpty())
        m_workbook->m_spans.insert(name, sheet.spans);
    if (!sheet.widths.isEmpty())
        m_workbook->m_columnWidths.insert(name, sheet.widths);
    if (!sheet.heights.isEmpty())
        m_workbook->m_rowHeights.insert(name, sheet.heights);
    if (m_workbook->m_cellStyleIds.value(name).isEmpty())
        m_workbook->m_cellStyleIds.remove(name);
    ZorTableRecWorkbook::refreshHeaderLabels(model);
    delete m_workbook->m_models.value(name); // a repeated sheet name reads again
    m_workbook->m_models.insert(name, model);
    return true;
}

// Read on first use: the state packages this workbook writes carry the
// loaded table's strings along but no longer point into them.
const QStringList &ZorTableRecWorkbookReader::sharedStrings()
{
    if (!m_sharedStringsRead) {
        m_sharedStrings = readSharedStrings(m_workbook->m_parts.value(QStringLiteral("xl/sharedStrings.xml")));
        m_sharedStringsRead = true;
    }
    return m_sharedStrings;
}

bool ZorTableRecWorkbookReader::readWorksheet(const QByteArray &bytes, ZorTableRecSheetContent *sheet)
{
    bool withinLimit = true;
    walkTokens(bytes, [&](QXmlStreamReader &xml) {
        if (isStart(xml, QLatin1String("c"))) {
            readCell(xml, sheet);
        } else if (isStart(xml, QLatin1String("row"))) {
            if (attribute(xml, QStringLiteral("customHeight")) == QLatin1String("1")
                || attribute(xml, QStringLiteral("customHeight")) == QLatin1String("true"))
                sheet->setRowHeight(attribute(xml, QStringLiteral("r")).toInt(),
                                    attribute(xml, QStringLiteral("ht")).toDouble());
        } else if (isStart(xml, QLatin1String("mergeCells"))) {
            sheet->spans.clear();
            while (!xml.atEnd() && !xml.hasError() && !isEnd(xml, QLatin1String("mergeCells"))) {
                xml.readNext();
                if (isStart(xml, QLatin1String("mergeCell")))
                    sheet->addSpan(attribute(xml, QStringLiteral("ref")));
            }
        } else if (isStart(xml, QLatin1String("cols"))) {
            sheet->widths.clear();
            while (!xml.atEnd() && !xml.hasError() && !isEnd(xml, QLatin1String("cols"))) {
                xml.readNext();
                if (isStart(xml, QLatin1String("col"))) {
                    sheet->setColumnWidths(attribute(xml, QStringLiteral("min")).toInt(),
                                           attribute(xml, QStringLiteral("max")).toInt(),
                                           attribute(xml, QStringLiteral("width")).toDouble());
                }
            }
        }
        withinLimit = sheet->withinLimits();
        return withinLimit;
    });
    return withinLimit;
}

void ZorTableRecWorkbookReader::readCell(QXmlStreamReader &xml, ZorTableRecSheetContent *sheet)
{
    // One pass over the attributes: a sheet has a "c" for every cell.
    QStringRef reference, styleRef, typeRef;
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringRef name = attribute.qualifiedName();
        if (name == QLatin1String("r"))
            reference = attribute.value();
        else if (name == QLatin1String("s"))
            styleRef = attribute.value();
        else if (name == QLatin1String("t"))
            typeRef = attribute.value();
    }
    int row = 0;
    int column = 0;
    const bool placed = ZorTableRecWorkbook::parseCellReference(reference.toString(), &row, &column)
        && row <= ZorTableRecWorkbook::kMaxRows && column <= ZorTableRecWorkbook::kMaxColumns;
    const QString styleId = styleRef.toString();
    const QString type = typeRef.toString();
    QString valueText;
    QString inlineText;
    QString formula;
    bool hasValue = false;
    while (!xml.atEnd() && !xml.hasError() && !isEnd(xml, QLatin1String("c"))) {
        xml.readNext();
        if (isStart(xml, QLatin1String("v"))) {
            valueText = zorTableRecReadText(xml);
            hasValue = true;
        } else if (isStart(xml, QLatin1String("t"))) {
            inlineText += zorTableRecReadText(xml);
        } else if (isStart(xml, QLatin1String("f"))) {
            formula = zorTableRecReadText(xml);
        }
    }
    if (!placed)
        return;
    static const QStringList noStrings;
    const QStringList &strings = type == QLatin1String("s") ? sharedStrings() : noStrings;
    // A formula's cached value of an empty text is still a value.
    QVariant value = zorTableRecCellValue(type, valueText, inlineText, strings);
    if (!formula.isEmpty() && hasValue && !value.isValid() && type == QLatin1String("str"))
        value = QString();
    sheet->addCell(row, column, value, styleId, formula);
}

QStandardItemModel *ZorTableRecWorkbookReader::buildModel(const QString &name, const ZorTableRecSheetContent &sheet)
{
    auto *model = new QStandardItemModel(std::max(sheet.rows, 1), std::max(sheet.columns, 1), m_workbook);
    ZorTableRecCellStyleIds &styleIds = m_workbook->m_cellStyleIds[name];
    for (const ZorTableRecCellRecord &cell : sheet.cells) {
        auto *item = new QStandardItem;
        if (cell.value.isValid()) {
            item->setData(cell.value, Qt::EditRole);
            if (cell.value.type() == QVariant::Bool) {
                item->setCheckable(true);
                item->setData(cell.value.toBool() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            }
        }
        if (!cell.formula.isEmpty())
            item->setData(cell.formula, ZorTableRecFormulaRole);
        if (!cell.styleId.isEmpty()) {
            styleIds.insert(qMakePair(cell.row - 1, cell.column - 1), cell.styleId);
            const auto style = m_styles.constFind(cell.styleId);
            if (style != m_styles.cend()) {
                if (style->hasFont)
                    item->setData(style->font, Qt::FontRole);
                if (style->hasForeground)
                    item->setData(style->foreground, Qt::ForegroundRole);
                if (style->hasBackground)
                    item->setData(style->background, Qt::BackgroundRole);
                if (style->alignment != 0)
                    item->setData(style->alignment, Qt::TextAlignmentRole);
                if (!style->numberFormat.isEmpty())
                    item->setData(style->numberFormat, ZorTableRecNumberFormatRole);
            }
        }
        model->setItem(cell.row - 1, cell.column - 1, item);
    }
    return model;
}

// Column letters across the first row and row numbers down the first
// column, as a screenshot of a spreadsheet shows them, are not table content.
void ZorTableRecWorkbookReader::stripHeadings(QStandardItemModel *model, ZorTableRecSheetContent *sheet,
                                              ZorTableRecCellStyleIds *styleIds)
{
    if (model->rowCount() <= 1 || model->columnCount() <= 1)
        return;
    const auto text = [model](int row, int column) {
        const QStandardItem *item = model->item(row, column);
        return item ? item->data(Qt::EditRole).toString().trimmed() : QString();
    };
    const int start = text(0, 0).isEmpty() ? 1 : 0;
    int last = -1;
    for (int c = model->columnCount() - 1; c >= 0 && last < 0; --c)
        last = text(0, c).isEmpty() ? -1 : c;
    if (last <= start)
        return;
    for (int c = start; c <= last; ++c) {
        if (text(0, c).compare(ZorTableRecWorkbook::columnLetters(c - start + 1), Qt::CaseInsensitive) != 0)
            return;
    }
    int lastRow = -1;
    for (int r = model->rowCount() - 1; r >= 0 && lastRow < 0; --r)
        lastRow = text(r, 0).isEmpty() ? -1 : r;
    if (lastRow < 2)
        return;
    for (int r = 1; r <= lastRow; ++r) {
        if (text(r, 0) != QString::number(r))
            return;
    }
    model->removeRow(0);
    model->removeColumn(0);
    ZorTableRecCellStyleIds moved;
    for (auto it = styleIds->cbegin(); it != styleIds->cend(); ++it) {
        if (it.key().first > 0 && it.key().second > 0)
            moved.insert(qMakePair(it.key().first - 1, it.key().second - 1), it.value());
    }
    *styleIds = moved;
    QVector<ZorTableRecCellSpan> spans;
    for (ZorTableRecCellSpan span : qAsConst(sheet->spans)) {
        if (span.row > 0 && span.column > 0)
            spans << ZorTableRecCellSpan{span.row - 1, span.column - 1, span.rowSpan, span.columnSpan};
    }
    sheet->spans = spans;
    if (!sheet->widths.isEmpty())
        sheet->widths.removeFirst();
    QMap<int, double> heights;
    for (auto it = sheet->heights.cbegin(); it != sheet->heights.cend(); ++it) {
        if (it.key() > 0)
            heights.insert(it.key() - 1, it.value());
    }
    sheet->heights = heights;
}

bool ZorTableRecWorkbook::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[ZorTableRecWorkbook::loadFromFile] Failed to open xlsx file"
                             << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    return loadFromDevice(&file, true);
}

bool ZorTableRecWorkbook::loadFromData(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return loadFromDevice(&buffer, true);
}

bool ZorTableRecWorkbook::restoreState(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return loadFromDevice(&buffer, false);
}

bool ZorTableRecWorkbook::loadFromDevice(QIODevice *device, bool headingDetection)
{
    if (!device)
        return false;
    clear();
    const bool read = ZorTableRecWorkbookReader(this).read(device, headingDetection);
    watchModels();
    return read;
}

bool ZorTableRecWorkbook::parseCellReference(const QString &text, int *row, int *column)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z]+)([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    qint64 letters = 0;
    for (const QChar letter : match.capturedRef(1)) {
        letters = letters * 26 + (letter.toUpper().unicode() - 'A' + 1);
        if (letters > INT_MAX)
            return false;
    }
    bool ok = false;
    const int number = match.capturedRef(2).toInt(&ok);
    if (!ok || number <= 0 || letters <= 0)
        return false;
    *row = number;
    *column = int(letters);
    return true;
}

QColor ZorTableRecWorkbook::parseHexColor(const QString &text)
{
    QString hex = text.trimmed();
    if (hex.size() == 8)
        hex.remove(0, 2);
    QColor color;
    if (hex.size() == 6)
        color.setNamedColor(QLatin1Char('#') + hex);
    return color;
}

QString ZorTableRecWorkbook::normalizePartPath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    int slashes = 0;
    while (slashes < path.size() && path.at(slashes) == QLatin1Char('/'))
        ++slashes;
    return path.mid(slashes);
}
