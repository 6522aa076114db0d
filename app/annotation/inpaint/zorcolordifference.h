#pragma once

// Colour differences for telling whether two colours are "the same" to the
// eye: CIEDE2000 over sRGB colours, CIE94 over Lab colours, and the colour
// space conversions they rest on. Arrays hold three doubles: RGB 0..255,
// XYZ with white at Y 100, Lab with L* 0..100.

namespace ColorSpaces {
// sRGB (with its transfer curve) to CIE Lab under D65.
void RGBtoLAB(const double *rgb, double *lab);
} // namespace ColorSpaces

// CIEDE2000 difference of two Lab colours (kL = kC = kH = 1).
double cie2000Lab(const double *lab1, const double *lab2);
// CIEDE2000 difference of two sRGB colours.
double Cie2000Comparison(const double *rgb1, const double *rgb2);
// CIE94 difference of two Lab colours, weighted by the first one's chroma.
double deltaE(const double *lab1, const double *lab2);

// Conversions on the Adobe RGB (1998) primaries and D65, components taken as linear.
class ColorConverter
{
public:
    static void RGBtoXYZ(const double *rgb, double *xyz);
    static void XYZtoLAB(const double *xyz, double *lab);
    static void RGBtoLAB(const double *rgb, double *lab);
    static void LABtoXYZ(const double *lab, double *xyz);
    static void XYZtoRGB(const double *xyz, double *rgb);
    static void LABtoRGB(const double *lab, double *rgb);
};
