#include "zorocrtypes.h"

#include <opencv2/imgproc.hpp>

#include <QtMath>

#include <cmath>
#include <vector>

namespace ZorOcr {

namespace {

QJsonArray floatsToJson(const QVector<float> &values)
{
    QJsonArray array;
    for (float value : values)
        array.append(double(value));
    return array;
}

// The numbers of a stored list, each checked after it became a float (1e39
// is finite as a double but infinite as a float); empty when one is not a
// number or falls outside [low, high].
QVector<float> floatsFromJson(const QJsonValue &value, float low, float high)
{
    QVector<float> values;
    const QJsonArray array = value.toArray();
    values.reserve(array.size());
    for (const QJsonValue &element : array) {
        const float number = float(element.toDouble(qQNaN()));
        if (!element.isDouble() || !std::isfinite(number) || number < low || number > high)
            return {};
        values.append(number);
    }
    return values;
}

QColor colourFromJson(const QJsonValue &value)
{
    if (!value.isString())
        return QColor();
    return QColor(value.toString());
}

// Stored boxes come back from files others may have written. A coordinate
// past 2^24 px lies beyond any image taken here and beyond what the float
// positions can resolve; NaN would break every later sort by position.
constexpr double kMaxCoordinate = 16777216.0;

bool usableCoordinate(double value)
{
    return std::isfinite(value) && std::abs(value) <= kMaxCoordinate;
}

QVector<float> positionsFromJson(const QJsonValue &value)
{
    return floatsFromJson(value, -float(kMaxCoordinate), float(kMaxCoordinate));
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

} // namespace

QJsonArray TextBox::toJson() const
{
    QJsonArray array;
    for (const QPointF &point : *this)
        array.append(QJsonArray{ point.x(), point.y() });
    return array;
}

TextBox TextBox::fromJson(const QJsonArray &array)
{
    TextBox box;
    box.reserve(array.size());
    for (const QJsonValue &element : array) {
        const QJsonArray pair = element.toArray();
        const QPointF point(pair.at(0).toDouble(), pair.at(1).toDouble());
        if (usableCoordinate(point.x()) && usableCoordinate(point.y()))
            box.append(point);
    }
    return box;
}

RotatedRectF TextBox::toRotatedRect() const
{
    if (size() < 4)
        return {};
    const QPointF &p0 = at(0), &p1 = at(1), &p2 = at(2), &p3 = at(3);
    const double width = (distance(p0, p1) + distance(p3, p2)) / 2.0;
    const double height = (distance(p0, p3) + distance(p1, p2)) / 2.0;
    if (width <= 0.0 || height <= 0.0)
        return {};
    QPointF centre;
    for (const QPointF &point : *this)
        centre += point;
    centre /= double(size());
    RotatedRectF result;
    result.rect = QRectF(centre.x() - width / 2.0, centre.y() - height / 2.0, width, height);
    result.angle = std::atan2(p1.y() - p0.y(), p1.x() - p0.x()) * 180.0 / M_PI;
    return result;
}

QJsonObject TextLine::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("text"), text);
    object.insert(QStringLiteral("box"), box.toJson());
    object.insert(QStringLiteral("textType"), textType);
    object.insert(QStringLiteral("recognitionSucceeded"), recognitionSucceeded);
    object.insert(QStringLiteral("scores"), floatsToJson(scores));
    object.insert(QStringLiteral("leftPos"), floatsToJson(leftPos));
    object.insert(QStringLiteral("centerPos"), floatsToJson(centerPos));
    object.insert(QStringLiteral("rightPos"), floatsToJson(rightPos));
    return object;
}

TextLine TextLine::fromJson(const QJsonObject &object)
{
    TextLine line;
    line.text = object.value(QStringLiteral("text")).toString();
    line.box = TextBox::fromJson(object.value(QStringLiteral("box")).toArray());
    line.recognitionSucceeded = object.value(QStringLiteral("recognitionSucceeded")).toBool(!line.text.isEmpty());
    if (object.contains(QStringLiteral("textType")))
        line.textType = object.value(QStringLiteral("textType")).toInt(0);
    line.scores = floatsFromJson(object.value(QStringLiteral("scores")), 0.0f, 1.0f);
    line.leftPos = positionsFromJson(object.value(QStringLiteral("leftPos")));
    line.centerPos = positionsFromJson(object.value(QStringLiteral("centerPos")));
    line.rightPos = positionsFromJson(object.value(QStringLiteral("rightPos")));
    // Readers index the positions by character: a stored document whose arrays
    // do not fit its text keeps none of them rather than being read past the end.
    const int characters = line.text.size();
    if (line.scores.size() != characters)
        line.scores.clear();
    if (line.leftPos.size() != characters || line.centerPos.size() != characters
        || line.rightPos.size() != characters) {
        line.leftPos.clear();
        line.centerPos.clear();
        line.rightPos.clear();
    }
    return line;
}

// A block keeps its own direction only when it names one of the three.
static bool hasBlockDirection(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("textDirection"));
    if (value.isUndefined())
        return false;
    const int direction = value.toInt(0);
    return direction >= Horizontal && direction <= Mixed;
}

QJsonObject TextBlock::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("box"), box.toJson());
    object.insert(QStringLiteral("textDirection"), textDirection);
    object.insert(QStringLiteral("textAlignment"), textAlignment);
    if (foregroundColor.isValid())
        object.insert(QStringLiteral("foregroundColor"), foregroundColor.name(QColor::HexArgb));
    if (backgroundColor.isValid())
        object.insert(QStringLiteral("backgroundColor"), backgroundColor.name(QColor::HexArgb));
    object.insert(QStringLiteral("recognitionSucceeded"), recognitionSucceeded);
    QJsonArray lines;
    for (const TextLine &line : textLines)
        lines.append(line.toJson());
    object.insert(QStringLiteral("textLines"), lines);
    return object;
}

TextBlock TextBlock::fromJson(const QJsonObject &object)
{
    TextBlock block;
    block.box = TextBox::fromJson(object.value(QStringLiteral("box")).toArray());
    block.foregroundColor = colourFromJson(object.value(QStringLiteral("foregroundColor")));
    block.backgroundColor = colourFromJson(object.value(QStringLiteral("backgroundColor")));
    block.recognitionSucceeded = object.value(QStringLiteral("recognitionSucceeded")).toBool(true);
    if (hasBlockDirection(object))
        block.textDirection = object.value(QStringLiteral("textDirection")).toInt(0);
    const int alignment = object.value(QStringLiteral("textAlignment")).toInt(0);
    if (alignment >= Left && alignment <= Right)
        block.textAlignment = alignment;
    const QJsonArray lines = object.value(QStringLiteral("textLines")).toArray();
    for (const QJsonValue &line : lines)
        block.textLines.append(TextLine::fromJson(line.toObject()));
    return block;
}

QRectF TextBlock::boundingRect() const
{
    if (box.isEmpty())
        return QRectF();
    std::vector<cv::Point2f> points;
    points.reserve(size_t(box.size()));
    for (const QPointF &point : box)
        points.emplace_back(float(point.x()), float(point.y()));
    const cv::Rect2f rect = cv::minAreaRect(points).boundingRect2f();
    return QRectF(rect.x, rect.y, rect.width, rect.height);
}

void TextBlockList::scaleCoordinates(double factor)
{
    if (logicalCoordinates)
        return;
    if (!qFuzzyCompare(factor, 1.0)) {
        auto scaleBox = [factor](TextBox &box) {
            for (QPointF &point : box)
                point *= factor;
        };
        auto scaleFloats = [factor](QVector<float> &values) {
            for (float &value : values)
                value = float(double(value) * factor);
        };
        for (TextBlock &block : blocks) {
            scaleBox(block.box);
            for (TextLine &line : block.textLines) {
                scaleBox(line.box);
                scaleFloats(line.leftPos);
                scaleFloats(line.centerPos);
                scaleFloats(line.rightPos);
            }
        }
    }
    logicalCoordinates = true;
}

QJsonObject TextBlockList::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("lang"), lang);
    object.insert(QStringLiteral("textDirection"), textDirection);
    if (logicalCoordinates)
        object.insert(QStringLiteral("coordinateSpace"), QStringLiteral("logical"));
    QJsonArray array;
    for (const TextBlock &block : blocks)
        array.append(block.toJson());
    object.insert(QStringLiteral("blocks"), array);
    return object;
}

TextBlockList TextBlockList::fromJson(const QJsonObject &object)
{
    TextBlockList list;
    list.lang = object.value(QStringLiteral("lang")).toString();
    list.logicalCoordinates = object.value(QStringLiteral("coordinateSpace")).toString() == QLatin1String("logical");
    if (object.contains(QStringLiteral("textDirection"))) {
        const int direction = object.value(QStringLiteral("textDirection")).toInt(0);
        if (direction >= Horizontal && direction <= Mixed)
            list.textDirection = direction;
    }
    for (const QJsonValue &value : object.value(QStringLiteral("blocks")).toArray()) {
        const QJsonObject blockObject = value.toObject();
        TextBlock block = TextBlock::fromJson(blockObject);
        if (!hasBlockDirection(blockObject) && list.textDirection == Vertical)
            block.textDirection = Vertical;
        list.blocks.append(block);
    }
    return list;
}

int DetermineTextType(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const QChar ch : trimmed) {
        const ushort code = ch.unicode();
        const bool asciiLetter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
        const bool counts = asciiLetter || (code >= 128 && ch.isLetter());
        if (counts && ch.script() != QChar::Script_Latin)
            return NonLatin;
    }
    return Latin;
}

} // namespace ZorOcr
