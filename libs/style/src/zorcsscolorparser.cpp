#include "zorcssbackground.h"

#include "zorcssparse_p.h"

#include <cmath>

namespace ZorStyle {
namespace BackgroundInternal {

namespace {

bool isHexDigit(QChar c)
{
    const QChar lower = c.toLower();
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (lower >= QLatin1Char('a') && lower <= QLatin1Char('f'));
}

int hexValue(QChar c)
{
    const ushort u = c.toLower().unicode();
    return u <= '9' ? u - '0' : u - 'a' + 10;
}

bool parseHex(const QString &digits, QColor &out)
{
    for (const QChar c : digits) {
        if (!isHexDigit(c))
            return false;
    }
    int channels[4] = {0, 0, 0, 255};
    if (digits.size() == 3 || digits.size() == 4) {
        for (int i = 0; i < digits.size(); ++i)
            channels[i] = hexValue(digits.at(i)) * 17;
    } else if (digits.size() == 6 || digits.size() == 8) {
        for (int i = 0; i < digits.size() / 2; ++i)
            channels[i] = hexValue(digits.at(2 * i)) * 16 + hexValue(digits.at(2 * i + 1));
    } else {
        return false;
    }
    out = QColor(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

bool parseScaled(const QString &text, double percentDivisor, double plainDivisor, double &out)
{
    const QString t = text.trimmed();
    double value = 0;
    if (t.endsWith(QLatin1Char('%'))) {
        if (!CssParse::parseNumber(t.left(t.size() - 1), value))
            return false;
        value /= percentDivisor;
    } else {
        if (!CssParse::parseNumber(t, value))
            return false;
        value /= plainDivisor;
    }
    out = qBound(0.0, value, 1.0);
    return true;
}

bool parseRgbComponent(const QString &text, double &out)
{
    return parseScaled(text, 100, 255, out);
}

bool parseAlphaValue(const QString &text, double &out)
{
    return parseScaled(text, 100, 1, out);
}

bool parsePercentage(const QString &text, double &out)
{
    const QString t = text.trimmed();
    double value = 0;
    if (!t.endsWith(QLatin1Char('%')) || !CssParse::parseNumber(t.left(t.size() - 1), value))
        return false;
    out = qBound(0.0, value / 100, 1.0);
    return true;
}

bool parseHue(const QString &text, double &out)
{
    double degrees = 0;
    if (!CssParse::parseAngleWithUnit(text, CssParse::Unitless::Any, degrees))
        return false;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0)
        degrees += 360;
    out = degrees;
    return true;
}

bool parseFunction(const QString &t, QColor &out)
{
    const int open = t.indexOf(QLatin1Char('('));
    const QString name = t.left(open).trimmed().toLower();
    const QString inner = t.mid(open + 1, t.size() - open - 2);
    const QStringList args = CssParse::splitTopLevel(inner, QLatin1Char(','));
    const bool rgb = (name == QLatin1String("rgb") && args.size() == 3) || (name == QLatin1String("rgba") && args.size() == 4);
    const bool hsl = (name == QLatin1String("hsl") && args.size() == 3) || (name == QLatin1String("hsla") && args.size() == 4);
    if (!rgb && !hsl)
        return false;
    double a = 1.0;
    if (args.size() == 4 && !parseAlphaValue(args.at(3), a))
        return false;
    if (rgb) {
        double r = 0, g = 0, b = 0;
        if (!parseRgbComponent(args.at(0), r) || !parseRgbComponent(args.at(1), g) || !parseRgbComponent(args.at(2), b))
            return false;
        out = QColor::fromRgbF(r, g, b, a);
        return true;
    }
    double h = 0, s = 0, l = 0;
    if (!parseHue(args.at(0), h) || !parsePercentage(args.at(1), s) || !parsePercentage(args.at(2), l))
        return false;
    out = QColor::fromHslF(h / 360, s, l, a);
    return true;
}

bool isNameChar(QChar c)
{
    if (c.unicode() < 128)
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || c == QLatin1Char('-');
    return c.isLetter();
}

} // namespace

bool CssColorParser::parse(const QString &text, QColor *color, QString *error)
{
    const QString t = text.trimmed();
    const QString lower = t.toLower();
    QColor result;
    bool ok = false;
    if (lower == QLatin1String("transparent")) {
        result = QColor(0, 0, 0, 0);
        ok = true;
    } else if (t.startsWith(QLatin1Char('#'))) {
        ok = parseHex(t.mid(1), result);
    } else if (t.indexOf(QLatin1Char('(')) > 0 && t.endsWith(QLatin1Char(')'))) {
        ok = parseFunction(t, result);
    } else {
        result.setNamedColor(t);
        ok = result.isValid();
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("Unsupported color: %1").arg(t, 0, QLatin1Char(' '));
        return false;
    }
    if (color)
        *color = result;
    return color != nullptr;
}

bool CssColorParser::parsePrefix(const QString &text, QColor *color, int *end, QString *error)
{
    if (!color || !end)
        return false;
    int pos = 0;
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    if (pos >= text.size()) {
        if (error)
            *error = QStringLiteral("Missing color");
        return false;
    }
    const int start = pos;
    if (text.at(pos) == QLatin1Char('#')) {
        ++pos;
        while (pos < text.size() && isHexDigit(text.at(pos)))
            ++pos;
    } else {
        while (pos < text.size() && isNameChar(text.at(pos)))
            ++pos;
        if (pos < text.size() && text.at(pos) == QLatin1Char('(')) {
            int depth = 0;
            for (; pos < text.size(); ++pos) {
                if (text.at(pos) == QLatin1Char('('))
                    ++depth;
                else if (text.at(pos) == QLatin1Char(')') && --depth == 0)
                    break;
            }
            if (pos >= text.size()) {
                if (error)
                    *error = QStringLiteral("Unclosed color function");
                return false;
            }
            ++pos;
        }
    }
    if (pos == start)
        return false;
    QColor parsed;
    if (!parse(text.mid(start, pos - start), &parsed, error))
        return false;
    *color = parsed;
    *end = pos;
    return true;
}

} // namespace BackgroundInternal
} // namespace ZorStyle
