#include "zorcolordifference.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double srgbToLinear(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double labF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

double hueAngle(double b, double a)
{
    double h = std::atan2(b, a);
    return h < 0 ? h + 2 * kPi : h;
}

double adobeF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : t / 0.12841854934601665 + 4.0 / 29.0; }
double adobeFInverse(double f) { return f > 6.0 / 29.0 ? f * f * f : (f - 4.0 / 29.0) * 0.12841854934601665; }

constexpr double kAdobeWhite[3] = {95.047, 100.0, 108.883};

} // namespace

void ColorSpaces::RGBtoLAB(const double *rgb, double *lab)
{
    const double r = srgbToLinear(rgb[0]);
    const double g = srgbToLinear(rgb[1]);
    const double b = srgbToLinear(rgb[2]);
    const double x = (0.412453 * r + 0.357580 * g + 0.180423 * b) * 100.0;
    const double y = (0.212671 * r + 0.715160 * g + 0.072169 * b) * 100.0;
    const double z = (0.019334 * r + 0.119193 * g + 0.950227 * b) * 100.0;
    const double yr = y / 100.0;
    lab[0] = yr > 0.008856 ? 116.0 * std::cbrt(yr) - 16.0 : 903.3 * yr;
    lab[1] = 500.0 * (labF(x / 95.0456) - labF(yr));
    lab[2] = 200.0 * (labF(yr) - labF(z / 108.8754));
}

double cie2000Lab(const double *lab1, const double *lab2)
{
    const double c1 = std::hypot(lab1[1], lab1[2]);
    const double c2 = std::hypot(lab2[1], lab2[2]);
    const double cMean = (c1 + c2) / 2.0;
    const double c7 = std::pow(cMean, 7);
    const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + 6103515625.0)));
    const double a1 = (1.0 + g) * lab1[1];
    const double a2 = (1.0 + g) * lab2[1];
    const double cp1 = std::hypot(a1, lab1[2]);
    const double cp2 = std::hypot(a2, lab2[2]);
    const double h1 = hueAngle(lab1[2], a1);
    const double h2 = hueAngle(lab2[2], a2);

    const double dL = lab2[0] - lab1[0];
    const double dC = cp2 - cp1;
    double dh = h2 - h1;
    if (std::abs(dh) > kPi)
        dh += dh > 0 ? -2 * kPi : 2 * kPi;
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(dh / 2.0);

    const double lMean = (lab1[0] + lab2[0]) / 2.0;
    const double cpMean = (cp1 + cp2) / 2.0;
    double hMean = (h1 + h2) / 2.0;
    if (std::abs(h1 - h2) > kPi + 0.00001)
        hMean += hMean < kPi ? kPi : -kPi;

    const double t = 1.0 - 0.17 * std::cos(hMean - kPi / 6.0) + 0.24 * std::cos(2.0 * hMean)
                   + 0.32 * std::cos(3.0 * hMean + kPi / 30.0) - 0.20 * std::cos(4.0 * hMean - 63.0 * kPi / 180.0);
    const double lOffset = (lMean - 50.0) * (lMean - 50.0);
    const double sL = 1.0 + 0.015 * lOffset / std::sqrt(20.0 + lOffset);
    const double sC = 1.0 + 0.045 * cpMean;
    const double sH = 1.0 + 0.015 * cpMean * t;
    const double dTheta = (30.0 * kPi / 180.0) * std::exp(-std::pow((hMean * 180.0 / kPi - 275.0) / 25.0, 2));
    const double cp7 = std::pow(cpMean, 7);
    const double rC = 2.0 * std::sqrt(cp7 / (cp7 + 6103515625.0));
    const double rT = -std::sin(2.0 * dTheta) * rC;

    const double l = dL / sL;
    const double c = dC / sC;
    const double h = dH / sH;
    return std::sqrt(std::abs(l * l + c * c + h * h + rT * c * h));
}

double Cie2000Comparison(const double *rgb1, const double *rgb2)
{
    double lab1[3];
    double lab2[3];
    ColorSpaces::RGBtoLAB(rgb1, lab1);
    ColorSpaces::RGBtoLAB(rgb2, lab2);
    return cie2000Lab(lab1, lab2);
}

double deltaE(const double *lab1, const double *lab2)
{
    const double dL = lab1[0] - lab2[0];
    const double c1 = std::hypot(lab1[1], lab1[2]);
    const double c2 = std::hypot(lab2[1], lab2[2]);
    const double dC = c1 - c2;
    const double da = lab1[1] - lab2[1];
    const double db = lab1[2] - lab2[2];
    const double dH2 = std::max(0.0, da * da + db * db - dC * dC);
    const double sC = 1.0 + 0.045 * c1;
    const double sH = 1.0 + 0.015 * c1;
    return std::sqrt(dL * dL + (dC / sC) * (dC / sC) + dH2 / (sH * sH));
}

void ColorConverter::RGBtoXYZ(const double *rgb, double *xyz)
{
    const double r = rgb[0] / 255.0;
    const double g = rgb[1] / 255.0;
    const double b = rgb[2] / 255.0;
    xyz[0] = 100.0 * (0.5767309 * r + 0.185554 * g + 0.1881852 * b);
    xyz[1] = 100.0 * (0.2973769 * r + 0.6273491 * g + 0.0752741 * b);
    xyz[2] = 100.0 * (0.0270343 * r + 0.0706872 * g + 0.9911085 * b);
}

void ColorConverter::XYZtoLAB(const double *xyz, double *lab)
{
    const double fx = adobeF(xyz[0] / kAdobeWhite[0]);
    const double fy = adobeF(xyz[1] / kAdobeWhite[1]);
    const double fz = adobeF(xyz[2] / kAdobeWhite[2]);
    lab[0] = 116.0 * fy - 16.0;
    lab[1] = 500.0 * (fx - fy);
    lab[2] = 200.0 * (fy - fz);
}

void ColorConverter::RGBtoLAB(const double *rgb, double *lab)
{
    double xyz[3];
    RGBtoXYZ(rgb, xyz);
    XYZtoLAB(xyz, lab);
}

void ColorConverter::LABtoXYZ(const double *lab, double *xyz)
{
    const double fy = (lab[0] + 16.0) / 116.0;
    const double fx = fy + lab[1] / 500.0;
    const double fz = fy - lab[2] / 200.0;
    xyz[0] = kAdobeWhite[0] * adobeFInverse(fx);
    xyz[1] = kAdobeWhite[1] * adobeFInverse(fy);
    xyz[2] = kAdobeWhite[2] * adobeFInverse(fz);
}

void ColorConverter::XYZtoRGB(const double *xyz, double *rgb)
{
    const double x = xyz[0];
    const double y = xyz[1];
    const double z = xyz[2];
    const double linear[3] = {2.041369 * x - 0.5649464 * y - 0.3446944 * z,
                              -0.969266 * x + 1.8760108 * y + 0.041556 * z,
                              0.0134474 * x - 0.1183897 * y + 1.0154096 * z};
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::clamp(linear[i], 0.0, 100.0) * 2.55;
}

void ColorConverter::LABtoRGB(const double *lab, double *rgb)
{
    double xyz[3];
    LABtoXYZ(lab, xyz);
    XYZtoRGB(xyz, rgb);
}
