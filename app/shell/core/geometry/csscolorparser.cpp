#include "csscolorparser.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

struct NamedColor
{
    const char *name;
    unsigned char r;
    unsigned char g;
    unsigned char b;
    float a;
};

// "transparent", then the CSS 3 colour keywords in alphabetical order.
const NamedColor kNamedColors[] = {
    {"transparent", 0, 0, 0, 0},
    {"aliceblue", 240, 248, 255, 1},
    {"antiquewhite", 250, 235, 215, 1},
    {"aqua", 0, 255, 255, 1},
    {"aquamarine", 127, 255, 212, 1},
    {"azure", 240, 255, 255, 1},
    {"beige", 245, 245, 220, 1},
    {"bisque", 255, 228, 196, 1},
    {"black", 0, 0, 0, 1},
    {"blanchedalmond", 255, 235, 205, 1},
    {"blue", 0, 0, 255, 1},
    {"blueviolet", 138, 43, 226, 1},
    {"brown", 165, 42, 42, 1},
    {"burlywood", 222, 184, 135, 1},
    {"cadetblue", 95, 158, 160, 1},
    {"chartreuse", 127, 255, 0, 1},
    {"chocolate", 210, 105, 30, 1},
    {"coral", 255, 127, 80, 1},
    {"cornflowerblue", 100, 149, 237, 1},
    {"cornsilk", 255, 248, 220, 1},
    {"crimson", 220, 20, 60, 1},
    {"cyan", 0, 255, 255, 1},
    {"darkblue", 0, 0, 139, 1},
    {"darkcyan", 0, 139, 139, 1},
    {"darkgoldenrod", 184, 134, 11, 1},
    {"darkgray", 169, 169, 169, 1},
    {"darkgreen", 0, 100, 0, 1},
    {"darkgrey", 169, 169, 169, 1},
    {"darkkhaki", 189, 183, 107, 1},
    {"darkmagenta", 139, 0, 139, 1},
    {"darkolivegreen", 85, 107, 47, 1},
    {"darkorange", 255, 140, 0, 1},
    {"darkorchid", 153, 50, 204, 1},
    {"darkred", 139, 0, 0, 1},
    {"darksalmon", 233, 150, 122, 1},
    {"darkseagreen", 143, 188, 143, 1},
    {"darkslateblue", 72, 61, 139, 1},
    {"darkslategray", 47, 79, 79, 1},
    {"darkslategrey", 47, 79, 79, 1},
    {"darkturquoise", 0, 206, 209, 1},
    {"darkviolet", 148, 0, 211, 1},
    {"deeppink", 255, 20, 147, 1},
    {"deepskyblue", 0, 191, 255, 1},
    {"dimgray", 105, 105, 105, 1},
    {"dimgrey", 105, 105, 105, 1},
    {"dodgerblue", 30, 144, 255, 1},
    {"firebrick", 178, 34, 34, 1},
    {"floralwhite", 255, 250, 240, 1},
    {"forestgreen", 34, 139, 34, 1},
    {"fuchsia", 255, 0, 255, 1},
    {"gainsboro", 220, 220, 220, 1},
    {"ghostwhite", 248, 248, 255, 1},
    {"gold", 255, 215, 0, 1},
    {"goldenrod", 218, 165, 32, 1},
    {"gray", 128, 128, 128, 1},
    {"green", 0, 128, 0, 1},
    {"greenyellow", 173, 255, 47, 1},
    {"grey", 128, 128, 128, 1},
    {"honeydew", 240, 255, 240, 1},
    {"hotpink", 255, 105, 180, 1},
    {"indianred", 205, 92, 92, 1},
    {"indigo", 75, 0, 130, 1},
    {"ivory", 255, 255, 240, 1},
    {"khaki", 240, 230, 140, 1},
    {"lavender", 230, 230, 250, 1},
    {"lavenderblush", 255, 240, 245, 1},
    {"lawngreen", 124, 252, 0, 1},
    {"lemonchiffon", 255, 250, 205, 1},
    {"lightblue", 173, 216, 230, 1},
    {"lightcoral", 240, 128, 128, 1},
    {"lightcyan", 224, 255, 255, 1},
    {"lightgoldenrodyellow", 250, 250, 210, 1},
    {"lightgray", 211, 211, 211, 1},
    {"lightgreen", 144, 238, 144, 1},
    {"lightgrey", 211, 211, 211, 1},
    {"lightpink", 255, 182, 193, 1},
    {"lightsalmon", 255, 160, 122, 1},
    {"lightseagreen", 32, 178, 170, 1},
    {"lightskyblue", 135, 206, 250, 1},
    {"lightslategray", 119, 136, 153, 1},
    {"lightslategrey", 119, 136, 153, 1},
    {"lightsteelblue", 176, 196, 222, 1},
    {"lightyellow", 255, 255, 224, 1},
    {"lime", 0, 255, 0, 1},
    {"limegreen", 50, 205, 50, 1},
    {"linen", 250, 240, 230, 1},
    {"magenta", 255, 0, 255, 1},
    {"maroon", 128, 0, 0, 1},
    {"mediumaquamarine", 102, 205, 170, 1},
    {"mediumblue", 0, 0, 205, 1},
    {"mediumorchid", 186, 85, 211, 1},
    {"mediumpurple", 147, 112, 219, 1},
    {"mediumseagreen", 60, 179, 113, 1},
    {"mediumslateblue", 123, 104, 238, 1},
    {"mediumspringgreen", 0, 250, 154, 1},
    {"mediumturquoise", 72, 209, 204, 1},
    {"mediumvioletred", 199, 21, 133, 1},
    {"midnightblue", 25, 25, 112, 1},
    {"mintcream", 245, 255, 250, 1},
    {"mistyrose", 255, 228, 225, 1},
    {"moccasin", 255, 228, 181, 1},
    {"navajowhite", 255, 222, 173, 1},
    {"navy", 0, 0, 128, 1},
    {"oldlace", 253, 245, 230, 1},
    {"olive", 128, 128, 0, 1},
    {"olivedrab", 107, 142, 35, 1},
    {"orange", 255, 165, 0, 1},
    {"orangered", 255, 69, 0, 1},
    {"orchid", 218, 112, 214, 1},
    {"palegoldenrod", 238, 232, 170, 1},
    {"palegreen", 152, 251, 152, 1},
    {"paleturquoise", 175, 238, 238, 1},
    {"palevioletred", 219, 112, 147, 1},
    {"papayawhip", 255, 239, 213, 1},
    {"peachpuff", 255, 218, 185, 1},
    {"peru", 205, 133, 63, 1},
    {"pink", 255, 192, 203, 1},
    {"plum", 221, 160, 221, 1},
    {"powderblue", 176, 224, 230, 1},
    {"purple", 128, 0, 128, 1},
    {"red", 255, 0, 0, 1},
    {"rosybrown", 188, 143, 143, 1},
    {"royalblue", 65, 105, 225, 1},
    {"saddlebrown", 139, 69, 19, 1},
    {"salmon", 250, 128, 114, 1},
    {"sandybrown", 244, 164, 96, 1},
    {"seagreen", 46, 139, 87, 1},
    {"seashell", 255, 245, 238, 1},
    {"sienna", 160, 82, 45, 1},
    {"silver", 192, 192, 192, 1},
    {"skyblue", 135, 206, 235, 1},
    {"slateblue", 106, 90, 205, 1},
    {"slategray", 112, 128, 144, 1},
    {"slategrey", 112, 128, 144, 1},
    {"snow", 255, 250, 250, 1},
    {"springgreen", 0, 255, 127, 1},
    {"steelblue", 70, 130, 180, 1},
    {"tan", 210, 180, 140, 1},
    {"teal", 0, 128, 128, 1},
    {"thistle", 216, 191, 216, 1},
    {"tomato", 255, 99, 71, 1},
    {"turquoise", 64, 224, 208, 1},
    {"violet", 238, 130, 238, 1},
    {"wheat", 245, 222, 179, 1},
    {"white", 255, 255, 255, 1},
    {"whitesmoke", 245, 245, 245, 1},
    {"yellow", 255, 255, 0, 1},
    {"yellowgreen", 154, 205, 50, 1},
};

unsigned char toByte(float value)
{
    const float rounded = std::trunc(value + (value < 0 ? -0.49999997f : 0.49999997f));
    return static_cast<unsigned char>(std::max(0.0f, std::min(255.0f, rounded)));
}

CSSColorParser::Color failure()
{
    return CSSColorParser::Color();
}

CSSColorParser::Color colorOf(unsigned char r, unsigned char g, unsigned char b, float a)
{
    CSSColorParser::Color color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = a;
    return color;
}

bool isHexDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

CSSColorParser::Color parseHex(const QString &text)
{
    const QString digits = text.mid(1);
    // Text such as "#tag" is not a colour: reading it as 0 would turn it black.
    if (!isHexDigits(digits))
        return failure();
    const long long v = CSSColorParser::parseInt(digits, 16);
    if (v < 0)
        return failure();
    switch (text.size()) {
    case 9:
        if (v > 0xffffffffLL)
            return failure();
        return colorOf((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, std::min(1.0f, (v & 0xff) / 255.0f));
    case 7:
        if (v > 0xffffffLL)
            return failure();
        return colorOf((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff, 1);
    case 4:
        if (v > 0xfffLL)
            return failure();
        return colorOf(((v >> 8) & 0xf) * 17, ((v >> 4) & 0xf) * 17, (v & 0xf) * 17, 1);
    default:
        return failure();
    }
}

} // namespace

CSSColorParser::Color CSSColorParser::parse(const QString &input)
{
    QString text = input;
    text.remove(QLatin1Char(' '));
    text = text.toLower();
    if (text.isEmpty())
        return failure();

    for (const NamedColor &named : kNamedColors) {
        if (text == QLatin1String(named.name))
            return colorOf(named.r, named.g, named.b, named.a);
    }

    if (text.startsWith(QLatin1Char('#')))
        return parseHex(text);

    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close != text.size() - 1)
        return failure();
    const QString name = text.left(open);
    QStringList args;
    for (const std::string &piece : split(text.mid(open + 1, close - open - 1).toStdString(), ','))
        args << QString::fromStdString(piece);

    if ((name == QLatin1String("rgb") && args.size() == 3) || (name == QLatin1String("rgba") && args.size() == 4)) {
        const float a = args.size() == 4 ? parse_css_float(args.at(3)) : 1.0f;
        return colorOf(parse_css_int(args.at(0)), parse_css_int(args.at(1)), parse_css_int(args.at(2)), a);
    }
    if ((name == QLatin1String("hsl") && args.size() == 3) || (name == QLatin1String("hsla") && args.size() == 4)) {
        float whole = 0;
        const float h = std::modf(parseFloat(args.at(0)) / 360.0f, &whole);
        const float s = parse_css_float(args.at(1));
        const float l = parse_css_float(args.at(2));
        const float m2 = l <= 0.5f ? l * (s + 1) : l + s - l * s;
        const float m1 = l * 2 - m2;
        constexpr float third = 0.33333334f;
        const float a = args.size() == 4 ? parse_css_float(args.at(3)) : 1.0f;
        return colorOf(toByte(css_hue_to_rgb(m1, m2, h + third) * 255), toByte(css_hue_to_rgb(m1, m2, h) * 255),
                       toByte(css_hue_to_rgb(m1, m2, h - third) * 255), a);
    }
    return failure();
}

unsigned char CSSColorParser::parse_css_int(const QString &text)
{
    if (!text.isEmpty() && text.endsWith(QLatin1Char('%'))) {
        const float percent = parseFloat(text.left(text.size() - 1));
        return toByte(percent / 100.0f * 255.0f);
    }
    const long long value = parseInt(text, 10);
    return static_cast<unsigned char>(std::max(0LL, std::min(255LL, value)));
}

float CSSColorParser::parse_css_float(const QString &text)
{
    float value = 0;
    if (text.endsWith(QLatin1Char('%'))) {
        value = parseFloat(text.left(text.size() - 1)) / 100.0f;
    } else {
        value = parseFloat(text);
        if (value > 1)
            value /= 255.0f;
    }
    return std::max(0.0f, std::min(1.0f, value));
}

float CSSColorParser::css_hue_to_rgb(float m1, float m2, float h)
{
    if (h < 0)
        h += 1;
    else if (h > 1)
        h -= 1;
    if (h * 6 < 1)
        return m1 + (m2 - m1) * h * 6;
    if (h * 2 < 1)
        return m2;
    if (h * 3 < 2)
        return m1 + (m2 - m1) * (0.6666667f - h) * 6;
    return m1;
}

float CSSColorParser::parseFloat(const QString &text)
{
    return text.toFloat();
}

long long CSSColorParser::parseInt(const QString &text, unsigned char base)
{
    return text.toLongLong(nullptr, base);
}

std::vector<std::string> CSSColorParser::split(const std::string &text, char delimiter)
{
    std::vector<std::string> pieces;
    std::stringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter))
        pieces.push_back(piece);
    return pieces;
}
