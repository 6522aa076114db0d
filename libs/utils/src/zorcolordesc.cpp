#include "zorcolordesc.h"

#include "zorcontrast.h"

#include <QPainter>
#include <QStringList>

#include <cmath>

namespace {

const QColor kDarkGrey(50, 50, 50);

QString joinNumbers(const QStringList &numbers)
{
    return numbers.join(QLatin1Char(','));
}

QString num(int value, int width)
{
    return QStringLiteral("%1").arg(value, width);
}

QString frac(double value, int width)
{
    return QStringLiteral("%1").arg(value, width, 'f', 3);
}

QString hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

int roundedPercent(double value)
{
    return qRound(value * 100);
}

int roundedHue(double hueF)
{
    int hue = qRound(hueF * 360);
    if (hue < 0)
        hue += 360;
    return hue;
}

QString rgbDesc(const QColor &c, int width, bool prefix, bool fractions)
{
    const bool opaque = c.alpha() == 255;
    QStringList parts;
    if (fractions)
        parts << frac(c.redF(), width) << frac(c.greenF(), width) << frac(c.blueF(), width);
    else
        parts << num(c.red(), width) << num(c.green(), width) << num(c.blue(), width);
    if (!opaque)
        parts << frac(c.alphaF(), width);
    const QString text = joinNumbers(parts);
    if (!prefix)
        return text;
    return (opaque ? QStringLiteral("RGB: ") : QStringLiteral("RGBA: ")) + text;
}

QString hueDesc(const QColor &c, int width, bool prefix, bool hsl)
{
    const double hue = hsl ? c.hslHueF() : c.hsvHueF();
    const double sat = hsl ? c.hslSaturationF() : c.hsvSaturationF();
    const double third = hsl ? c.lightnessF() : c.valueF();
    const QString text = joinNumbers({num(roundedHue(hue), width), num(roundedPercent(sat), width),
                                      num(roundedPercent(third), width)});
    if (!prefix)
        return text;
    const QString name = hsl ? QStringLiteral("HSL: ") : QStringLiteral("HSV: ");
    return (c.alpha() == 255 ? name : QLatin1Char(' ') + name) + text;
}

QString hexDesc(const QColor &c, bool hash, bool prefix)
{
    const bool opaque = c.alpha() == 255;
    QString text = hex2(c.red()) + hex2(c.green()) + hex2(c.blue());
    if (!opaque)
        text += hex2(c.alpha());
    text = text.toUpper();
    if (hash)
        text.prepend(QLatin1Char('#'));
    if (!prefix)
        return text;
    return (opaque ? QStringLiteral("HEX:   ") : QStringLiteral(" HEX:   ")) + text;
}

struct Swatch
{
    QPoint centre;
    int w;
    int radius;
};

Swatch swatchGeometry(int size, QMargins margins)
{
    const int left = margins.left();
    const int top = margins.top();
    const int right = size - 1 - margins.right();
    const int bottom = size - 1 - margins.bottom();
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    return {QPoint((left + right) / 2, (top + bottom) / 2), w, std::min(w, h) / 2};
}

QPen swatchPen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

} // namespace

QColor ColorWithAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

QString ColorToRGB10(QColor color)
{
    return QStringLiteral("%1, %2, %3").arg(color.red(), 3).arg(color.green(), 3).arg(color.blue(), 3);
}

QString ColorToRGB16(QColor color, bool withHash)
{
    const QString digits = hex2(color.red()) + hex2(color.green()) + hex2(color.blue());
    return withHash ? QLatin1Char('#') + digits : digits;
}

QString getColorDesc(const QColor &color, ColorDescType type, int fieldWidth, bool prefix)
{
    switch (type) {
    case ColorDescRGB:
        return rgbDesc(color, fieldWidth, prefix, false);
    case ColorDescRGBF:
        return rgbDesc(color, fieldWidth, prefix, true);
    case ColorDescHSV:
        return hueDesc(color, fieldWidth, prefix, false);
    case ColorDescHSL:
        return hueDesc(color, fieldWidth, prefix, true);
    case ColorDescCMYK: {
        const QString text = joinNumbers({num(color.cyan(), fieldWidth), num(color.magenta(), fieldWidth),
                                          num(color.yellow(), fieldWidth), num(color.black(), fieldWidth)});
        return prefix ? QStringLiteral("CMYK: ") + text : text;
    }
    case ColorDescHEX:
        return hexDesc(color, false, prefix);
    case ColorDescHEXWithHash:
        return hexDesc(color, true, prefix);
    case ColorDescBGR:
        return QStringLiteral("BGR: ") + joinNumbers({num(color.blue(), 3), num(color.green(), 3), num(color.red(), 3)});
    }
    return QString();
}

QPixmap ColorDotPixmap(const QColor &color, int size, QMargins margins)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    const Swatch s = swatchGeometry(size, margins);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(swatchPen(color.darker(110), s.w * 0.0625));
    painter.setBrush(color);
    painter.drawEllipse(QPointF(s.centre), s.radius, s.radius);
    return pixmap;
}

QPixmap ColorDotPixmapSelected(const QColor &color, int size, QMargins margins)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    const Swatch s = swatchGeometry(size, margins);
    const double r = s.radius;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(swatchPen(color.darker(110), r * 0.125));
    painter.setBrush(color);
    painter.drawEllipse(QPointF(s.centre), r / 2, r / 2);
    painter.setPen(swatchPen(color, r * 0.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(s.centre), 0.9 * r, 0.9 * r);
    return pixmap;
}

QIcon ColorDotIcon(const QColor &color, int size, QMargins margins, bool selected)
{
    return QIcon(selected ? ColorDotPixmapSelected(color, size, margins) : ColorDotPixmap(color, size, margins));
}

QIcon ColorDotMenuIcon(const QColor &color, bool selected)
{
    const QPixmap pixmap = selected ? ColorDotPixmapSelected(color, 64, QMargins(8, 10, 0, 0))
                                    : ColorDotPixmap(color, 64, QMargins(16, 12, 4, 4));
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    // The same picture when disabled, so a swatch never greys out.
    icon.addPixmap(pixmap, QIcon::Disabled, QIcon::Off);
    return icon;
}

QColor clacBackgroudColorAuto(const QColor &color)
{
    return clacBackgroudColorAuto(color, QColor(), QColor());
}

QColor clacBackgroudColorAuto(const QColor &color, const QColor &tone)
{
    return clacBackgroudColorAuto(color, tone, QColor());
}

QColor clacBackgroudColorAuto(const QColor &color, const QColor &tone, const QColor &third)
{
    const QColor white(Qt::white);
    const double whiteContrast = ZorContrast::ratio(color, white);
    const double darkContrast = ZorContrast::ratio(color, kDarkGrey);
    double whiteScore = whiteContrast;
    double darkScore = darkContrast;
    if (tone.isValid()) {
        const double t = 2 * ZorContrast::luminance(tone) - 1;
        darkScore *= 1 + 4 * std::max(0.0, -t);
        whiteScore *= 1 + 4 * std::max(0.0, t);
    }
    if (third.isValid()) {
        const double w3 = ZorContrast::ratio(third, white);
        const double d3 = ZorContrast::ratio(third, kDarkGrey);
        whiteScore *= 1 + (w3 - 1) / 20;
        darkScore *= 1 + (d3 - 1) / 20;
        const bool whiteEnough = whiteContrast >= 2 && w3 >= 3;
        const bool darkEnough = darkContrast >= 2 && d3 >= 3;
        if (whiteEnough && !darkEnough)
            darkScore = 0;
        else if (darkEnough && !whiteEnough)
            whiteScore = 0;
    }
    QColor result = whiteScore >= darkScore ? white : kDarkGrey;
    result.setAlpha(color.alpha());
    return result;
}

QBrush genTransparentGridBrush(int squareSize, QColor base, QColor square)
{
    QPixmap tile(2 * squareSize, 2 * squareSize);
    tile.fill(base);
    QPainter painter(&tile);
    painter.fillRect(0, 0, squareSize, squareSize, square);
    painter.fillRect(squareSize, squareSize, squareSize, squareSize, square);
    painter.end();
    return QBrush(tile);
}
