#include "zorcontrast.h"

#include <QtMath>

#include <algorithm>

namespace ZorContrast {

namespace {

double linearChannel(double c)
{
    return c <= 0.04045 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
}

double worstRatio(const QColor &color, const QVector<QColor> &others)
{
    double worst = 21.0;
    for (const QColor &other : others)
        worst = std::min(worst, ratio(color, other));
    return worst;
}

QColor withLightness(const QColor &color, double lightness)
{
    const QColor hsl = color.toHsl();
    const QColor shade = QColor::fromHslF(std::max(0.0, hsl.hslHueF()), hsl.hslSaturationF(), lightness).toRgb();
    // Whole 8-bit channels, as the shade is written and drawn.
    return QColor(shade.red(), shade.green(), shade.blue(), color.alpha());
}

} // namespace

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF())
        + 0.0722 * linearChannel(rgb.blueF());
}

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableShade(const QColor &color, const QVector<QColor> &others, double minimum)
{
    if (!color.isValid() || others.isEmpty() || worstRatio(color, others) >= minimum)
        return color;
    // Away from the others first: darker when most of them are lighter; the
    // other way when that way's end does not reach the minimum either.
    const double own = luminance(color);
    int lighter = 0;
    for (const QColor &other : others)
        lighter += luminance(other) >= own ? 1 : -1;
    bool darken = lighter >= 0;
    if (worstRatio(withLightness(color, darken ? 0.0 : 1.0), others) < minimum)
        darken = !darken;
    const double end = darken ? 0.0 : 1.0;
    const QColor extreme = withLightness(color, end);
    if (worstRatio(extreme, others) < minimum) {
        const QColor other = withLightness(color, 1.0 - end);
        return worstRatio(other, others) > worstRatio(extreme, others) ? other : extreme;
    }
    // Contrast grows monotonically on the way to the end: bisect for the
    // shade nearest the colour that still reaches the minimum.
    double near = color.toHsl().lightnessF(), far = end;
    for (int step = 0; step < 24; ++step) {
        const double mid = (near + far) / 2;
        if (worstRatio(withLightness(color, mid), others) >= minimum)
            far = mid;
        else
            near = mid;
    }
    // Rounding to 8-bit channels must not undo the last step.
    QColor shade = withLightness(color, far);
    for (int step = 0; step < 8 && worstRatio(shade, others) < minimum; ++step) {
        far = qBound(0.0, far + (darken ? -0.004 : 0.004), 1.0);
        shade = withLightness(color, far);
    }
    return shade;
}

QColor readableShade(const QColor &color, const QColor &other, double minimum)
{
    return readableShade(color, QVector<QColor>{other}, minimum);
}

} // namespace ZorContrast
