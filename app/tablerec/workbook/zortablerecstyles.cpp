#include "zortablerecstyles.h"

#include "zortablerecxml.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QString kMainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
constexpr int kFirstMask = 1;
constexpr int kLastMask = AllSides;

QString alignmentText(ZorTableRecContentAlignment alignment)
{
    switch (alignment) {
    case LeftAlignment:
        return QStringLiteral("left");
    case CenterAlignment:
        return QStringLiteral("center");
    case RightAlignment:
        return QStringLiteral("right");
    default:
        return QString();
    }
}

QDomElement plainXf(QDomDocument &document)
{
    QDomElement xf = document.createElement(QStringLiteral("xf"));
    xf.setAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
    xf.setAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
    xf.setAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
    xf.setAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
    xf.setAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
    return xf;
}

QDomElement elementWithCount(QDomDocument &document, const QString &name, int count)
{
    QDomElement element = document.createElement(name);
    element.setAttribute(QStringLiteral("count"), QString::number(count));
    return element;
}

QDomElement elementWithValue(QDomDocument &document, const QString &name, const QString &attribute,
                             const QString &value)
{
    QDomElement element = document.createElement(name);
    element.setAttribute(attribute, value);
    return element;
}

// The number of cell formats the loaded styles part declares, or counts when
// it declares none; 0 when the part is unreadable before the formats end.
int countCellFormats(const QByteArray &styles)
{
    QXmlStreamReader xml(styles);
    if (!zorTableRecEnterRoot(xml))
        return 0;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) {
            bool ok = false;
            const int declared = xml.attributes().value(QStringLiteral("count")).toInt(&ok);
            if (ok && declared > 0)
                return declared;
            int counted = 0;
            while (!xml.atEnd() && !xml.hasError()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                    return counted;
                if (xml.isStartElement() && xml.name() == QLatin1String("xf"))
                    ++counted;
            }
            return 0;
        }
        xml.readNext();
    }
    return 0;
}

int directXfCount(const QDomElement &cellXfs)
{
    int count = 0;
    for (QDomElement xf = cellXfs.firstChildElement(QStringLiteral("xf")); !xf.isNull();
         xf = xf.nextSiblingElement(QStringLiteral("xf")))
        ++count;
    return count;
}

// Usable recorded format indices in ascending order, so that the same
// workbook always gets the same variant indices.
QVector<int> usableStyleIds(const QSet<QString> &styleIds, int formatCount)
{
    QVector<int> ids;
    for (const QString &text : styleIds) {
        bool ok = false;
        const int id = text.toInt(&ok);
        if (ok && id >= 0 && id < formatCount && text == QString::number(id))
            ids << id;
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Extends a loaded styles part; false when it cannot serve and a new one is needed.
bool extendStyleSheet(ZorTableRecPartsMap *parts, ZorTableRecContentAlignment alignment,
                      const QSet<QString> &styleIds, ZorTableRecBorderStyleIds *ids)
{
    const QByteArray loaded = parts->value(QStringLiteral("xl/styles.xml"));
    if (loaded.isEmpty() || countCellFormats(loaded) <= 0)
        return false;
    QDomDocument document;
    if (!document.setContent(loaded, false))
        return false;
    QDomElement root = document.documentElement();
    QDomElement borders = root.firstChildElement(QStringLiteral("borders"));
    if (borders.isNull()) {
        borders = elementWithCount(document, QStringLiteral("borders"), 0);
        root.appendChild(borders);
    }
    QDomElement cellXfs = root.firstChildElement(QStringLiteral("cellXfs"));
    if (cellXfs.isNull()) {
        cellXfs = elementWithCount(document, QStringLiteral("cellXfs"), 1);
        cellXfs.appendChild(plainXf(document));
        root.appendChild(cellXfs);
    }
    // New formats go after the ones present, so their indices follow those,
    // whatever a stale "count" claims.
    const int formatCount = directXfCount(cellXfs);
    int nextBorderId = borders.elementsByTagName(QStringLiteral("border")).count();
    QHash<int, int> borderIdByMask;
    for (int mask = kFirstMask; mask <= kLastMask; ++mask) {
        appendBorderElement(document, borders, mask);
        borderIdByMask.insert(mask, nextBorderId);
        appendBorderXf(document, cellXfs, nextBorderId++, alignment);
        ids->borderXfByMask.insert(mask, QString::number(formatCount + mask - 1));
    }
    int nextXf = formatCount + kLastMask;
    const auto appendCopy = [&](const QDomElement &source) {
        QDomElement copy = source.cloneNode(true).toElement();
        cellXfs.appendChild(copy);
        return copy;
    };
    const QDomElement firstXf = nthXfElement(cellXfs, 0);
    if (alignment != AutoAlignment && !firstXf.isNull()) {
        QDomElement copy = appendCopy(firstXf);
        applyHorizontalAlignment(document, copy, alignment);
        ids->alignmentXfByStyle.insert(QString(), QString::number(nextXf++));
    }
    for (int id : usableStyleIds(styleIds, formatCount)) {
        const QDomElement format = nthXfElement(cellXfs, id);
        if (format.isNull())
            continue;
        const QString key = QString::number(id);
        if (alignment != AutoAlignment) {
            QDomElement copy = appendCopy(format);
            applyHorizontalAlignment(document, copy, alignment);
            ids->alignmentXfByStyle.insert(key, QString::number(nextXf++));
        }
        QHash<int, QString> byMask;
        for (int mask = kFirstMask; mask <= kLastMask; ++mask) {
            QDomElement copy = appendCopy(format);
            copy.setAttribute(QStringLiteral("borderId"), QString::number(borderIdByMask.value(mask)));
            copy.setAttribute(QStringLiteral("applyBorder"), QStringLiteral("1"));
            applyHorizontalAlignment(document, copy, alignment);
            byMask.insert(mask, QString::number(nextXf++));
        }
        ids->styleBorderXfs.insert(key, byMask);
    }
    borders.setAttribute(QStringLiteral("count"), QString::number(nextBorderId));
    cellXfs.setAttribute(QStringLiteral("count"), QString::number(nextXf));
    parts->insert(QStringLiteral("xl/styles.xml"), document.toByteArray(0));
    return true;
}

} // namespace

ZorTableRecBorderStyleIds prepareBorderStyleIds(ZorTableRecPartsMap *parts, ZorTableRecBorderStyle borderStyle,
                                                ZorTableRecContentAlignment alignment,
                                                const QSet<QString> &styleIds)
{
    ZorTableRecBorderStyleIds ids;
    if (!parts || (borderStyle == NoBorders && alignment == AutoAlignment))
        return ids;
    if (!extendStyleSheet(parts, alignment, styleIds, &ids)) {
        ids = ZorTableRecBorderStyleIds();
        parts->insert(QStringLiteral("xl/styles.xml"), createDefaultStyleSheet(&ids, alignment));
    }
    return ids;
}

QByteArray createDefaultStyleSheet(ZorTableRecBorderStyleIds *ids, ZorTableRecContentAlignment alignment)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("styleSheet"));
    root.setAttribute(QStringLiteral("xmlns"), kMainNamespace);
    document.appendChild(root);

    QDomElement fonts = elementWithCount(document, QStringLiteral("fonts"), 1);
    QDomElement font = document.createElement(QStringLiteral("font"));
    font.appendChild(elementWithValue(document, QStringLiteral("sz"), QStringLiteral("val"), QStringLiteral("11")));
    font.appendChild(elementWithValue(document, QStringLiteral("color"), QStringLiteral("theme"), QStringLiteral("1")));
    font.appendChild(elementWithValue(document, QStringLiteral("name"), QStringLiteral("val"), QStringLiteral("Calibri")));
    font.appendChild(elementWithValue(document, QStringLiteral("family"), QStringLiteral("val"), QStringLiteral("2")));
    fonts.appendChild(font);
    root.appendChild(fonts);

    QDomElement fills = elementWithCount(document, QStringLiteral("fills"), 2);
    for (const QString &pattern : {QStringLiteral("none"), QStringLiteral("gray125")}) {
        QDomElement fill = document.createElement(QStringLiteral("fill"));
        fill.appendChild(elementWithValue(document, QStringLiteral("patternFill"), QStringLiteral("patternType"), pattern));
        fills.appendChild(fill);
    }
    root.appendChild(fills);

    QDomElement borders = elementWithCount(document, QStringLiteral("borders"), kLastMask + 1);
    for (int mask = 0; mask <= kLastMask; ++mask) {
        appendBorderElement(document, borders, mask);
        if (ids && mask >= kFirstMask)
            ids->borderXfByMask.insert(mask, QString::number(mask));
    }
    root.appendChild(borders);

    QDomElement cellStyleXfs = elementWithCount(document, QStringLiteral("cellStyleXfs"), 1);
    QDomElement styleXf = plainXf(document);
    styleXf.removeAttribute(QStringLiteral("xfId"));
    cellStyleXfs.appendChild(styleXf);
    root.appendChild(cellStyleXfs);

    const bool aligned = alignment != AutoAlignment;
    QDomElement cellXfs = elementWithCount(document, QStringLiteral("cellXfs"), aligned ? 17 : 16);
    QDomElement first = plainXf(document);
    cellXfs.appendChild(first);
    for (int mask = kFirstMask; mask <= kLastMask; ++mask)
        appendBorderXf(document, cellXfs, mask, alignment);
    if (aligned) {
        QDomElement copy = first.cloneNode(true).toElement();
        applyHorizontalAlignment(document, copy, alignment);
        cellXfs.appendChild(copy);
        if (ids)
            ids->alignmentXfByStyle.insert(QString(), QStringLiteral("16"));
    }
    root.appendChild(cellXfs);

    QDomElement cellStyles = elementWithCount(document, QStringLiteral("cellStyles"), 1);
    QDomElement normal = document.createElement(QStringLiteral("cellStyle"));
    normal.setAttribute(QStringLiteral("name"), QStringLiteral("Normal"));
    normal.setAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
    normal.setAttribute(QStringLiteral("builtinId"), QStringLiteral("0"));
    cellStyles.appendChild(normal);
    root.appendChild(cellStyles);
    return document.toByteArray(0);
}

void appendBorderElement(QDomDocument &document, QDomElement &borders, int mask)
{
    if (document.isNull() || borders.isNull())
        return;
    QDomElement border = document.createElement(QStringLiteral("border"));
    appendBorderSide(document, border, QStringLiteral("left"), mask & LeftSide);
    appendBorderSide(document, border, QStringLiteral("right"), mask & RightSide);
    appendBorderSide(document, border, QStringLiteral("top"), mask & TopSide);
    appendBorderSide(document, border, QStringLiteral("bottom"), mask & BottomSide);
    border.appendChild(document.createElement(QStringLiteral("diagonal")));
    borders.appendChild(border);
}

void appendBorderSide(QDomDocument &document, QDomElement &border, const QString &side, bool drawn)
{
    if (document.isNull() || border.isNull())
        return;
    QDomElement element = document.createElement(side);
    if (drawn) {
        element.setAttribute(QStringLiteral("style"), QStringLiteral("thin"));
        element.appendChild(elementWithValue(document, QStringLiteral("color"), QStringLiteral("rgb"),
                                             QStringLiteral("FF808080")));
    }
    border.appendChild(element);
}

void appendBorderXf(QDomDocument &document, QDomElement &cellXfs, int borderId,
                    ZorTableRecContentAlignment alignment)
{
    if (document.isNull() || cellXfs.isNull())
        return;
    QDomElement xf = plainXf(document);
    xf.setAttribute(QStringLiteral("borderId"), QString::number(borderId));
    xf.setAttribute(QStringLiteral("applyBorder"), QStringLiteral("1"));
    applyHorizontalAlignment(document, xf, alignment);
    cellXfs.appendChild(xf);
}

QDomElement nthXfElement(const QDomElement &cellXfs, int n)
{
    QDomElement xf = cellXfs.firstChildElement(QStringLiteral("xf"));
    for (int i = 0; i < n && !xf.isNull(); ++i)
        xf = xf.nextSiblingElement(QStringLiteral("xf"));
    return n < 0 ? QDomElement() : xf;
}

void applyHorizontalAlignment(QDomDocument &document, QDomElement &xf, ZorTableRecContentAlignment alignment)
{
    if (document.isNull() || xf.isNull() || alignment == AutoAlignment)
        return;
    QDomElement element = xf.firstChildElement(QStringLiteral("alignment"));
    if (element.isNull()) {
        element = document.createElement(QStringLiteral("alignment"));
        xf.appendChild(element);
    }
    element.setAttribute(QStringLiteral("horizontal"), alignmentText(alignment));
    xf.setAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
}
