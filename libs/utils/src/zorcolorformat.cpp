#include "zorcolorformat.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Everything the codes read from one expansion.
struct Sample
{
    QColor color;
    QPoint mouse;
    QRect rect;
    int R, G, B, A;
    double r, g, b, max, min;
};

struct Lab
{
    double x, y, z;
};

QString fixed2(double value)
{
    return QString::number(value, 'f', 2);
}

QString percent(double value)
{
    return QString::number(qRound(value * 100));
}

double hueDegrees(const QColor &color)
{
    const double hue = color.hsvHueF() * 360.0;
    return hue < 0 ? 0 : hue;
}

double linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Lab xyz(const Sample &s)
{
    const double lr = linear(s.r), lg = linear(s.g), lb = linear(s.b);
    return {0.4124564 * lr + 0.3575761 * lg + 0.1804375 * lb, 0.2126729 * lr + 0.7151522 * lg + 0.072175 * lb,
            0.0193339 * lr + 0.119192 * lg + 0.9503041 * lb};
}

double labF(double t)
{
    return t > 0.008856451679035631 ? std::cbrt(t) : t / 0.12841854934601665 + 0.13793103448275862;
}

Lab cieLab(const Sample &s)
{
    const Lab v = xyz(s);
    const double fy = labF(v.y);
    return {116 * fy - 16, 500 * (labF(v.x / 0.95047) - fy), 200 * (fy - labF(v.z / 1.08883))};
}

Lab oklab(const Sample &s)
{
    const double lr = linear(s.r), lg = linear(s.g), lb = linear(s.b);
    const double l = std::cbrt(0.4122214708 * lr + 0.5363325363 * lg + 0.0514459929 * lb);
    const double m = std::cbrt(0.2119034982 * lr + 0.6806995451 * lg + 0.1073969566 * lb);
    const double q = std::cbrt(0.0883024619 * lr + 0.2817188376 * lg + 0.6299787005 * lb);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * q,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * q,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * q};
}

double cmykKey(const Sample &s)
{
    return 1 - s.max;
}

double cmykPart(const Sample &s, double c)
{
    if (s.R == 0 && s.G == 0 && s.B == 0)
        return 0;
    const double k = cmykKey(s);
    return (1 - c - k) / (1 - k);
}

double hslLightness(const Sample &s)
{
    return (s.max + s.min) / 2;
}

double hslSaturation(const Sample &s)
{
    const double l = hslLightness(s);
    if (l == 0 || s.max == s.min)
        return 0;
    return l <= 0.5 ? (s.max - s.min) / (s.max + s.min) : (s.max - s.min) / (2 - s.max - s.min);
}

double hsiIntensity(const Sample &s)
{
    return (s.r + s.g + s.b) / 3;
}

double hsiSaturation(const Sample &s)
{
    if (s.R == 0 && s.G == 0 && s.B == 0)
        return 0;
    return 1 - s.min / hsiIntensity(s);
}

QString naturalHue(double h)
{
    static const char letters[] = {'R', 'Y', 'G', 'C', 'B', 'M'};
    const int sector = std::min(5, int(h / 60));
    return QLatin1Char(letters[sector]) + QString::number(qRound((h - sector * 60) / 0.6));
}

QString colourName(const Sample &s)
{
    static const QStringList names = QColor::colorNames();
    for (const QString &name : names) {
        const QColor named(name);
        if (named.red() == s.R && named.green() == s.G && named.blue() == s.B)
            return name;
    }
    return QStringLiteral("#%1%2%3")
        .arg(s.R, 2, 16, QLatin1Char('0'))
        .arg(s.G, 2, 16, QLatin1Char('0'))
        .arg(s.B, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString byteForm(int v, QChar style)
{
    switch (style.unicode()) {
    case 'x': return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0'));
    case 'X': return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
    case 'h': return QString::number(v / 16, 16);
    case 'H': return QString::number(v / 16, 16).toUpper();
    case 'f': return fixed2(v / 255.0);
    case 'F': {
        const QString text = fixed2(v / 255.0);
        return text.startsWith(QLatin1String("0.")) ? text.mid(1) : text;
    }
    default: return QString::number(v);
    }
}

using CodeFn = std::function<QString(const Sample &, QChar style)>;

const QHash<QString, CodeFn> &codeTable()
{
    static const QHash<QString, CodeFn> table = [] {
        QHash<QString, CodeFn> t;
        auto plain = [&t](const char *code, std::function<QString(const Sample &)> fn) {
            t.insert(QLatin1String(code), [fn](const Sample &s, QChar) { return fn(s); });
        };
        t.insert(QStringLiteral("Re"), [](const Sample &s, QChar st) { return byteForm(s.R, st); });
        t.insert(QStringLiteral("Gr"), [](const Sample &s, QChar st) { return byteForm(s.G, st); });
        t.insert(QStringLiteral("Bl"), [](const Sample &s, QChar st) { return byteForm(s.B, st); });
        t.insert(QStringLiteral("Al"), [](const Sample &s, QChar st) { return byteForm(s.A, st); });
        plain("Cy", [](const Sample &s) { return percent(cmykPart(s, s.r)); });
        plain("Ma", [](const Sample &s) { return percent(cmykPart(s, s.g)); });
        plain("Ye", [](const Sample &s) { return percent(cmykPart(s, s.b)); });
        plain("Bk", [](const Sample &s) { return percent(cmykKey(s)); });
        plain("Hu", [](const Sample &s) { return QString::number(qRound(hueDegrees(s.color))); });
        plain("Hn", [](const Sample &s) { return naturalHue(hueDegrees(s.color)); });
        plain("Sb", [](const Sample &s) { return percent(s.max == 0 ? 0 : (s.max - s.min) / s.max); });
        plain("Va", [](const Sample &s) { return percent(s.max); });
        plain("Br", [](const Sample &s) { return percent(s.max); });
        plain("Sl", [](const Sample &s) { return percent(hslSaturation(s)); });
        plain("Ll", [](const Sample &s) { return percent(hslLightness(s)); });
        plain("Li", [](const Sample &s) { return percent(hslLightness(s)); });
        plain("Si", [](const Sample &s) { return percent(hsiSaturation(s)); });
        plain("In", [](const Sample &s) { return percent(hsiIntensity(s)); });
        plain("Wh", [](const Sample &s) { return percent(s.min); });
        plain("Bn", [](const Sample &s) { return percent(1 - s.max); });
        plain("Lc", [](const Sample &s) { return fixed2(cieLab(s).x); });
        plain("Ca", [](const Sample &s) { return fixed2(cieLab(s).y); });
        plain("Cb", [](const Sample &s) { return fixed2(cieLab(s).z); });
        plain("Lo", [](const Sample &s) { return fixed2(oklab(s).x * 100); });
        plain("Oa", [](const Sample &s) { return fixed2(oklab(s).y); });
        plain("Ob", [](const Sample &s) { return fixed2(oklab(s).z); });
        plain("Oc", [](const Sample &s) {
            const Lab o = oklab(s);
            return fixed2(std::sqrt(o.y * o.y + o.z * o.z));
        });
        plain("Oh", [](const Sample &s) {
            const Lab o = oklab(s);
            double h = std::atan2(o.z, o.y) * 180 / M_PI;
            if (h < 0)
                h += 360;
            return QString::number(qRound(h));
        });
        plain("Xv", [](const Sample &s) { return fixed2(xyz(s).x * 100); });
        plain("Yv", [](const Sample &s) { return fixed2(xyz(s).y * 100); });
        plain("Zv", [](const Sample &s) { return fixed2(xyz(s).z * 100); });
        plain("Dr", [](const Sample &s) { return QString::number(s.R * 65536 + s.G * 256 + s.B); });
        plain("Dv", [](const Sample &s) { return QString::number(s.R + s.G * 256 + s.B * 65536); });
        plain("Na", colourName);
        plain("Mx", [](const Sample &s) { return QString::number(s.mouse.x()); });
        plain("My", [](const Sample &s) { return QString::number(s.mouse.y()); });
        plain("Rx", [](const Sample &s) { return QString::number(s.rect.left()); });
        plain("Ry", [](const Sample &s) { return QString::number(s.rect.top()); });
        plain("Rw", [](const Sample &s) { return QString::number(s.rect.width()); });
        plain("Rh", [](const Sample &s) { return QString::number(s.rect.height()); });
        return t;
    }();
    return table;
}

const QString kStyleLetters = QStringLiteral("bxXhHfFpis");

} // namespace

QString ZorColorFormatString(const QColor &color, const QString &pattern, const QPoint &mousePos, const QRect &rect)
{
    Sample s{color, mousePos, rect, color.red(), color.green(), color.blue(), color.alpha(), 0, 0, 0, 0, 0};
    s.r = s.R / 255.0;
    s.g = s.G / 255.0;
    s.b = s.B / 255.0;
    s.max = std::max({s.r, s.g, s.b});
    s.min = std::min({s.r, s.g, s.b});

    // The text is built front to back, and each code and style is computed
    // once per call: long templates cost time in proportion to their length.
    const QHash<QString, CodeFn> &table = codeTable();
    QHash<QString, QString> computed;
    QString result;
    result.reserve(pattern.size());
    int copied = 0;
    int e = pattern.indexOf(QLatin1Char('%'));
    while (e >= 0 && e < pattern.size() - 2) {
        const QString code = pattern.mid(e + 1, 2);
        const auto it = table.constFind(code);
        if (it == table.constEnd()) {
            e = pattern.indexOf(QLatin1Char('%'), e + 1);
            continue;
        }
        int length = 3;
        QChar style = QLatin1Char('b');
        if (e < pattern.size() - 3 && kStyleLetters.contains(pattern.at(e + 3))) {
            style = pattern.at(e + 3);
            length = 4;
        }
        const QString key = code + style;
        auto text = computed.constFind(key);
        if (text == computed.constEnd())
            text = computed.insert(key, it.value()(s, style));
        result.append(pattern.midRef(copied, e - copied));
        result.append(text.value());
        copied = e + length;
        e = pattern.indexOf(QLatin1Char('%'), copied);
    }
    result.append(pattern.midRef(copied));
    return result;
}
