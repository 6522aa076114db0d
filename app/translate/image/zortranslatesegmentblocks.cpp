#include "zortranslatesegmentblocks.h"

#include <zornetwork.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

double shoelaceArea(const QPolygonF &polygon)
{
    double sum = 0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF &a = polygon.at(i), &b = polygon.at((i + 1) % polygon.size());
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum) / 2;
}

QPainterPath closedPath(const QPolygonF &polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

bool takesPart(const TranslateRequestItem &item)
{
    return item.isImagePatch && !item.patchImage.isNull() && item.polygon.size() >= 3 &&
           shoelaceArea(item.polygon) > 0;
}

// The item that gives up an overlap: the one losing the smaller share.
int overlapTarget(const QList<TranslateRequestItem> &items, int i, int k, double overlap)
{
    const double shareI = overlap / shoelaceArea(items.at(i).polygon);
    const double shareK = overlap / shoelaceArea(items.at(k).polygon);
    if (std::abs(shareI - shareK) > 0.001)
        return shareI < shareK ? i : k;
    const QRectF a = items.at(i).polygon.boundingRect(), b = items.at(k).polygon.boundingRect();
    if (std::abs(a.top() - b.top()) > 0.01)
        return a.top() < b.top() ? i : k;
    if (std::abs(a.left() - b.left()) > 0.01)
        return a.left() < b.left() ? i : k;
    return i;
}

void paintOverlap(TranslateRequestItem *target, const QPolygonF &overlap)
{
    const QImage::Format format = target->patchImage.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        target->patchImage = target->patchImage.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&target->patchImage);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillPath(closedPath(overlap.translated(-target->patchRect.topLeft())), target->fillColor);
}

bool hasLetter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u > 0x7f && c.isLetter());
    });
}

QJsonArray pointsJson(const ZorOcr::TextBox &box, double offset)
{
    QJsonArray points;
    for (const QPointF &p : box)
        points << QJsonArray{p.x(), p.y() + offset};
    return points;
}

QString colorName(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

void resolveImagePatchOverlaps(QList<TranslateRequestItem> *items)
{
    if (!items)
        return;
    for (int i = 0; i < items->size(); ++i) {
        if (!takesPart(items->at(i)))
            continue;
        for (int k = i + 1; k < items->size(); ++k) {
            if (!takesPart(items->at(k)))
                continue;
            const QPolygonF overlap =
                closedPath(items->at(i).polygon).intersected(closedPath(items->at(k).polygon)).toFillPolygon();
            const double overlapArea = shoelaceArea(overlap);
            if (overlap.size() < 3 || overlapArea <= 0)
                continue;
            paintOverlap(&(*items)[overlapTarget(*items, i, k, overlapArea)], overlap);
        }
    }
}

double averageLineThickness(const ZorOcr::TextBlock &block)
{
    double sum = 0;
    int count = 0;
    for (const ZorOcr::TextLine &line : block.textLines) {
        if (line.box.size() <= 3)
            continue;
        const auto length = [](const QPointF &d) { return std::hypot(d.x(), d.y()); };
        const ZorOcr::TextBox &p = line.box;
        const double width = (length(p[1] - p[0]) + length(p[2] - p[3])) / 2;
        const double height = (length(p[2] - p[1]) + length(p[3] - p[0])) / 2;
        const double thickness = std::min(width, height);
        if (thickness > 0) {
            sum += thickness;
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

bool isReadableTextBlock(const ZorOcr::TextBlock &block, const QString &text)
{
    return block.recognitionSucceeded && !text.isEmpty() && hasLetter(text);
}

QList<TranslateRequestItem> segmentRequestItems(const ZorOcr::TextBlockList &recognised, const QImage &segment,
                                                int segmentIndex, int segmentOffset, double imageRatio)
{
    const double r = std::max(imageRatio, 1.0);
    ZorOcr::TextBlockList logical = recognised;
    logical.scaleCoordinates(1.0 / r);
    const double offset = segmentOffset / r;

    QList<TranslateRequestItem> items;
    for (int n = 0; n < logical.blocks.size() && n < recognised.blocks.size(); ++n) {
        const ZorOcr::TextBlock &l = logical.blocks.at(n);
        const ZorOcr::TextBlock &p = recognised.blocks.at(n);
        TranslateRequestItem item;
        const QString text = l.getConcatenatedTextInReadingOrder(true, ZorOcr::RightToLeft);
        const bool readable = isReadableTextBlock(l, text);
        QJsonObject &json = item.json;
        json.insert(QStringLiteral("id"), QStringLiteral("part-%1-block-%2").arg(segmentIndex).arg(n));
        json.insert(QStringLiteral("box"), pointsJson(l.box, offset));
        json.insert(QStringLiteral("sourceText"), text);
        json.insert(QStringLiteral("textDirection"), l.textDirection);
        json.insert(QStringLiteral("textAlignment"), l.textAlignment);
        json.insert(QStringLiteral("averageLineThickness"), averageLineThickness(l));
        json.insert(QStringLiteral("recognitionSucceeded"), readable);
        if (readable) {
            QJsonArray lines;
            for (ZorOcr::TextLine line : l.getTextLinesInReadingOrder(ZorOcr::RightToLeft)) {
                const int chars = line.text.size();
                if (chars == 0 || line.leftPos.size() != chars || line.rightPos.size() != chars)
                    continue;
                for (QPointF &point : line.box)
                    point.ry() += offset;
                lines << line.toJson();
            }
            if (!lines.isEmpty())
                json.insert(QStringLiteral("sourceTextLines"), lines);
        }
        if (l.foregroundColor.isValid())
            json.insert(QStringLiteral("foregroundColor"), colorName(l.foregroundColor));
        if (l.backgroundColor.isValid())
            json.insert(QStringLiteral("backgroundColor"), colorName(l.backgroundColor));
        if (readable) {
            json.insert(QStringLiteral("type"), QStringLiteral("text"));
            json.insert(QStringLiteral("text"), text);
        } else {
            json.insert(QStringLiteral("type"), QStringLiteral("image"));
            item.isImagePatch = true;
            item.polygon = QPolygonF(p.box);
            item.patchRect = item.polygon.boundingRect().toAlignedRect() & segment.rect();
            item.fillColor = p.backgroundColor.isValid() ? p.backgroundColor : QColor(Qt::white);
            if (!item.patchRect.isEmpty())
                item.patchImage = segment.copy(item.patchRect);
        }
        items << item;
    }
    resolveImagePatchOverlaps(&items);
    return items;
}

QJsonArray segmentBlockObjects(const ZorOcr::TextBlockList &recognised, const QImage &segment, int segmentIndex,
                               int segmentOffset, double imageRatio)
{
    QJsonArray objects;
    for (TranslateRequestItem &item : segmentRequestItems(recognised, segment, segmentIndex, segmentOffset, imageRatio)) {
        if (item.isImagePatch && !item.patchImage.isNull())
            item.json.insert(QStringLiteral("image"), ZorNetwork::imageToBase64(item.patchImage));
        objects << item.json;
    }
    return objects;
}
