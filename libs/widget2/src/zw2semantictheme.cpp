#include "zw2semantictheme.h"

#include "zorcontrast.h"

namespace ZorWidget2 {

namespace {

QColor hex(quint32 rgb, double alpha = 1.0)
{
    return QColor::fromRgbF(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

QColor grey(double fraction)
{
    return QColor::fromRgbF(fraction, fraction, fraction, 1.0);
}

} // namespace

static_assert(sizeof(SemanticTheme) == SemanticTheme::RoleCount * sizeof(QColor), "one QColor per role");

const QColor &SemanticTheme::role(int index) const
{
    Q_ASSERT(index >= 0 && index < RoleCount);
    return (&accentForeground)[index];
}

double contrastRatio(const QColor &a, const QColor &b)
{
    return ZorContrast::ratio(a, b);
}

QColor readableText(const SemanticTheme &theme, const QColor &colour)
{
    return ZorContrast::readableShade(colour, {theme.background, theme.surface, theme.backgroundSecondary,
                                               theme.surfaceSecondary});
}

QColor readableFill(const QColor &fill, const QColor &label)
{
    return ZorContrast::readableShade(fill, label);
}

QColor shownOver(const QColor &colour, const QColor &backdrop)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(backdrop.redF() * (1 - a) + colour.redF() * a,
                            backdrop.greenF() * (1 - a) + colour.greenF() * a,
                            backdrop.blueF() * (1 - a) + colour.blueF() * a);
}

SemanticTheme genLightSemanticTheme()
{
    return SemanticTheme{
        hex(0xFCFCFC), hex(0x0485F7), hex(0x3592F9), hex(0x0485F7, 0.15), hex(0x0485F7), hex(0x0485F7, 0.2),
        hex(0xF5F5F5), hex(0x18181B), hex(0xEBEBEB), hex(0xE1E1E1), hex(0xD2D2D3),
        hex(0x18181B), hex(0x71717A), hex(0x18181B), hex(0x18181B), hex(0x18181B),
        hex(0xFFFFFF), hex(0xEFEFEF), hex(0xEAEAEA), hex(0xDADADB), hex(0xFFFFFF, 0.0001),
        grey(0.9307767153), hex(0xE7E7E8), grey(0.9307767153),
        hex(0x18181B), hex(0x18181B), hex(0xEBEBEC, 0.8), hex(0xEBEBEC),
        hex(0x21B55D), hex(0x17C964), hex(0xFCFCFC), hex(0x17C964, 0.15), hex(0x17C964, 0.2), hex(0x17C964),
        hex(0xFCFCFC), hex(0xDC952A), hex(0xF5A524), hex(0xF5A524, 0.15), hex(0xDC952A, 0.2), hex(0xF5A524),
        hex(0xFCFCFC), hex(0xFF5551), hex(0xFF383C), hex(0xFF383C, 0.15), hex(0xFF5551, 0.2), hex(0xFF383C),
        hex(0x71717A), hex(0xFFFFFF), hex(0xF9F9F9, 0.92), hex(0xFFFFFF), hex(0x18181B),
        hex(0x000000, 0), hex(0xC1C1C1, 0), hex(0x000000, 0.04), hex(0x000000, 0.06),
        hex(0x000000, 0.5), hex(0xE4E4E7), hex(0x000000, 0), hex(0x0485F7), hex(0x000000, 0.3),
        hex(0xFFFFFF), hex(0xFFFFFF, 0.7), hex(0xFFFFFF), hex(0xFFFFFF),
    };
}

SemanticTheme genDarkSemanticTheme()
{
    return SemanticTheme{
        hex(0xFCFCFC), hex(0x0485F7), hex(0x3592F9), hex(0x0485F7, 0.15), hex(0x0485F7), hex(0x0485F7, 0.2),
        hex(0x060607), hex(0xFCFCFC), hex(0x0C0C0E), hex(0x131316), hex(0x1F1F22),
        hex(0xFCFCFC), hex(0xA1A1AA), hex(0xFCFCFC), hex(0xFCFCFC), hex(0xFCFCFC),
        hex(0x18181B), hex(0x232326), hex(0x27272A), hex(0x323235), hex(0x000000, 0.0001),
        hex(0x252528), hex(0x29292C), hex(0x252528),
        hex(0xFCFCFC), hex(0xFCFCFC), hex(0x27272A, 0.8), hex(0x27272A),
        hex(0x21B55D), hex(0x17C964), hex(0xFCFCFC), hex(0x17C964, 0.15), hex(0x17C964, 0.2), hex(0x17C964),
        hex(0xFCFCFC), hex(0xDEA54C), hex(0xF7B750), hex(0xF7B750, 0.15), hex(0xDEA54C, 0.2), hex(0xF7B750),
        hex(0xFCFCFC), hex(0xE15451), hex(0xDB3B3E), hex(0xDB3B3E, 0.15), hex(0xE15451, 0.2), hex(0xDB3B3E),
        hex(0xA1A1AA), hex(0x27272A), grey(0.2012018114), hex(0x27272A), hex(0xFCFCFC),
        hex(0xFFFFFF, 0), hex(0x464646, 0), hex(0xFFFFFF, 0), hex(0xFFFFFF, 0),
        hex(0x000000, 0.5), hex(0x4B4B4F), hex(0xFFFFFF, 0), hex(0x0485F7), hex(0xFFFFFF, 0.3),
        hex(0x18181B), hex(0x18181B, 0.7), QColor::fromRgbF(0.9038461447, 0.9230768681, 1.0, 0.16), hex(0x222326),
    };
}

} // namespace ZorWidget2
