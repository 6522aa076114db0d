#pragma once

// Reads a colour written in CSS notation: the CSS 3 keywords and
// "transparent", #rgb, #rrggbb, #rrggbbaa, rgb(), rgba(), hsl() and hsla().
// Lenient about spaces, letter case and bare numbers, strict about argument
// counts and the closing parenthesis.

#include <QString>

#include <string>
#include <vector>

class CSSColorParser
{
public:
    // A failed parse is (0, 0, 0) with a = -1.
    struct Color
    {
        unsigned char r = 0;
        unsigned char g = 0;
        unsigned char b = 0;
        float a = -1;
        bool isValid() const { return a >= 0; }
    };

    static Color parse(const QString &text);

    static unsigned char parse_css_int(const QString &text);
    static float parse_css_float(const QString &text);
    static float css_hue_to_rgb(float m1, float m2, float h);
    static float parseFloat(const QString &text);
    static long long parseInt(const QString &text, unsigned char base);
    static std::vector<std::string> split(const std::string &text, char delimiter);
};
