#include "serialformat.h"

#include "zorbrokenline.h"
#include "zorcolordesc.h"
#include "zorsettings.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// The triangle's circumradius that gives it the look of a circle of radius R.
constexpr double kTriangleScale = 0.8126920704666667;

double textSizeFactor()
{
    switch (gSet.markSerialTextSizeLevel) {
    case 0: return 1.5;
    case 2: return 0.7;
    default: return 1.0;
    }
}

double arrowWidthFactor()
{
    switch (gSet.markSerialArrowSizeLevel) {
    case 0: return 0.5;
    case 1: return 0.4;
    default: return 0.3;
    }
}

QString roman(int number)
{
    static const struct
    {
        int value;
        const char *letters;
    } table[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                 {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},   {1, "I"}};
    QString text;
    int rest = number;
    for (const auto &row : table) {
        while (rest >= row.value) {
            text += QLatin1String(row.letters);
            rest -= row.value;
        }
        if (rest == 0)
            break;
    }
    return text;
}

QString chinese(int number)
{
    static const QString digits[] = {QStringLiteral("零"), QStringLiteral("一"), QStringLiteral("二"),
                                     QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                     QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
                                     QStringLiteral("九")};
    static const QString marks[] = {QString(), QStringLiteral("十"), QStringLiteral("百"), QStringLiteral("千")};
    static const QString units[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿")};
    const QString zero = digits[0];
    if (number == 0)
        return zero;
    // Below zero: the sign word, then the reading of the absolute value.
    if (number < 0)
        return QStringLiteral("负") + chinese(int(std::llabs(qint64(number))));
    QString text;
    qint64 rest = number;
    for (int group = 0; group < 4 && rest > 0; ++group, rest /= 10000) {
        int value = int(rest % 10000);
        if (value == 0) {
            if (!text.isEmpty() && !text.startsWith(zero))
                text.prepend(zero);
            continue;
        }
        const QString &unit = units[group];
        text.prepend(unit);
        for (int position = 0; position < 4; ++position, value /= 10) {
            const int digit = value % 10;
            if (digit > 0) {
                text.prepend(digits[digit] + marks[position]);
            } else if (!text.isEmpty() && !text.startsWith(zero) && !(unit.size() == 1 && text.startsWith(unit))) {
                text.prepend(zero);
            }
        }
    }
    if (text.startsWith(zero))
        text.remove(0, 1);
    if (text.size() > 1 && text.startsWith(digits[1] + marks[1]))
        text.remove(0, 1);
    return text;
}

QPointF towards(const QPointF &from, const QPointF &to, double distance)
{
    const QLineF line(from, to);
    if (line.length() <= 0)
        return from;
    return from + (to - from) * (distance / line.length());
}

QPainterPath roundedTriangle(const QPointF &c, double radius)
{
    const double t = radius / kTriangleScale;
    const QPointF v[3] = {QPointF(c.x(), c.y() - t), QPointF(c.x() + 0.866 * t, c.y() + 0.5 * t),
                          QPointF(c.x() - 0.866 * t, c.y() + 0.5 * t)};
    const double cut = 0.16 * t;
    QPainterPath path;
    path.moveTo(towards(v[0], v[1], cut));
    for (int k = 1; k <= 3; ++k) {
        const QPointF &corner = v[k % 3];
        const QPointF &previous = v[(k + 2) % 3];
        const QPointF &next = v[(k + 1) % 3];
        path.lineTo(towards(corner, previous, cut));
        path.quadTo(corner, towards(corner, next, cut));
    }
    path.closeSubpath();
    return path;
}

} // namespace

QString convertToTitle(int number, SerialType type)
{
    const char first = type == 3 ? 'A' : 'a';
    QString text;
    int n = number;
    while (n > 0) {
        const int c = (n - 1) % 26;
        text.prepend(QChar(first + c));
        n = (n - 1 - c) / 26;
    }
    return text;
}

QString NumberToSerialType(int number, SerialType type)
{
    switch (type) {
    case 1: return roman(number);
    case 2:
    case 3: return convertToTitle(number, type);
    case 4: return chinese(number);
    default: return QString::number(number);
    }
}

QString SerialTypeExample(SerialType type)
{
    switch (type) {
    case 1: return QStringLiteral("I.II.III");
    case 2: return QStringLiteral("a.b.c");
    case 3: return QStringLiteral("A.B.C");
    case 4: return QStringLiteral("一.二.");
    default: return QStringLiteral("1.2.3");
    }
}

double GetSerialOutlineWidth(double size) { return 0.2 * size; }

QPainterPath GenSerialPath(double size, const QString &text, const QPointF &center, const QPointF &target,
                           QRectF &textRect, QFont &font, ArrowHeadType headType, bool fast, QPainterPath *pointer,
                           int style)
{
    if (pointer)
        *pointer = QPainterPath();
    const double box = 2 * size * textSizeFactor();
    int low = 1;
    int high = 200;
    int fitting = 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        font.setPixelSize(middle);
        const QRect bounds = QFontMetrics(font).boundingRect(text);
        if (bounds.width() <= box && bounds.height() <= box) {
            fitting = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    font.setPixelSize(fitting);

    const double radius = size * kSqrt2;
    QPainterPath shape;
    if (style == 5)
        shape.addRoundedRect(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius),
                             0.16 * radius, 0.16 * radius);
    else if (style == 4)
        shape = roundedTriangle(center, radius);
    else
        shape.addEllipse(center, radius, radius);
    textRect = shape.boundingRect();

    const double reach = QLineF(center, target).length();
    QPainterPath arrow;
    bool line = false;
    if (headType == 13 && reach > 0.1) {
        arrow = GeneratePullOutTrianglePath(center, target, size);
    } else if (reach > 2 * radius) {
        const double width = size * arrowWidthFactor();
        GenerateBrokenLinePathParams params;
        params.points = {towards(center, target, radius + 1.5 * width), target};
        params.startArrowType = 0;
        params.endArrowType = headType;
        params.penStyle = Qt::SolidLine;
        params.width = width;
        params.lineShape = 0;
        params.windingFill = fast;
        params.capStyle = Qt::RoundCap;
        params.joinStyle = Qt::RoundJoin;
        arrow = GenerateBrokenLinePath(params);
        line = true;
    } else if (reach > 0.1) {
        arrow = GeneratePullOutTrianglePath(center, target, size);
    }
    if (pointer) {
        *pointer = arrow;
        return shape;
    }
    if (arrow.isEmpty())
        return shape;
    if (line && fast) {
        shape.setFillRule(Qt::WindingFill);
        shape.addPath(arrow);
        return shape;
    }
    return shape.united(arrow);
}

void PaintSerial(double size, QPainter *painter, const QPainterPath &path, const QColor &color, int style,
                 const QString &text, const QRectF &textRect, const QFont &font, const QString &outlineMode,
                 const QColor &outlineColor, const QPainterPath &pointer)
{
    const QColor contrast = clacBackgroudColorAuto(color, style == 1 ? outlineColor : QColor());
    QColor foreground;
    if (style == 2 || style == 3)
        foreground = color;
    else
        foreground = outlineMode == QLatin1String("color") ? outlineColor : contrast;
    if (path.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!pointer.isEmpty())
        painter->fillPath(pointer, color);
    painter->setFont(font);
    if (style == 3) {
        painter->setPen(foreground);
        painter->setBrush(Qt::NoBrush);
        painter->drawText(textRect, Qt::AlignCenter, text);
        painter->restore();
        return;
    }
    const bool outlined = style == 1 || style == 2;
    QPen pen(outlined ? foreground : QColor(Qt::transparent), GetSerialOutlineWidth(size), Qt::SolidLine,
             Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(style == 2 ? QBrush(Qt::NoBrush) : QBrush(color));
    painter->drawPath(path);
    painter->setPen(outlined ? foreground : contrast);
    QRectF numberRect = textRect;
    if (style == 4)
        numberRect.translate(0, 0.15 * size * kSqrt2);
    painter->drawText(numberRect, Qt::AlignCenter, text);
    painter->restore();
}
