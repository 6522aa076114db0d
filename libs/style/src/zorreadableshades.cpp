#include "zorreadableshades_p.h"

#include "zorcontrast.h"

#include <QVector>

namespace ZorStyle {
namespace Detail {

namespace {

QColor valueOf(const QMap<QString, QString> &map, const QString &name)
{
    QColor color;
    color.setNamedColor(map.value(name));
    return color;
}

// The opaque backgrounds text of this mode is drawn on.
QVector<QColor> backgroundsOf(const QMap<QString, QString> &map)
{
    QVector<QColor> backgrounds;
    for (const char *name : {"ColorBg0", "ColorBg1", "ColorBg2", "ColorBg3", "background/background",
                             "background/background-secondary", "surface/surface", "surface/surface-secondary"}) {
        const QColor color = valueOf(map, QString::fromLatin1(name));
        if (color.isValid())
            backgrounds.append(color);
    }
    return backgrounds;
}

} // namespace

void addReadableShades(QMap<QString, QString> &map, const QColor &main)
{
    const QColor white(Qt::white);
    const QVector<QColor> backgrounds = backgroundsOf(map);
    // A fill holds white text, and on light backgrounds it stands out of them
    // as text would (a selection of white text is seen as a block of fill).
    QVector<QColor> underWhite = {white};
    // The kit's sheets write near-white text on fills as well.
    const QColor kitForeground = valueOf(map, QStringLiteral("accent/accent-foreground"));
    if (kitForeground.isValid())
        underWhite.append(kitForeground);
    for (const QColor &background : backgrounds) {
        if (ZorContrast::luminance(background) > 0.5)
            underWhite.append(background);
    }
    const auto fillOf = [&underWhite](const QColor &color) { return ZorContrast::readableShade(color, underWhite); };
    const QColor fill = fillOf(main);
    map.insert(QStringLiteral("ColorMainFg"), white.name());
    map.insert(QStringLiteral("ColorMainFill"), fill.name());
    // Hover and press deepen the fill, so white text stays readable on them.
    map.insert(QStringLiteral("ColorMainHover"), fill.darker(110).name());
    map.insert(QStringLiteral("ColorMainPress"), fill.darker(122).name());
    // A disabled main button keeps its colour, faded into the surface under
    // it: still the main button, plainly not one to press now.
    QColor surface = valueOf(map, QStringLiteral("surface/surface"));
    if (!surface.isValid())
        surface = backgrounds.isEmpty() ? white : backgrounds.first();
    const double kept = 0.45;
    map.insert(QStringLiteral("ColorMainFillDisabled"),
               QColor::fromRgbF(fill.redF() * kept + surface.redF() * (1 - kept),
                                fill.greenF() * kept + surface.greenF() * (1 - kept),
                                fill.blueF() * kept + surface.blueF() * (1 - kept))
                   .name());
    map.insert(QStringLiteral("ColorMainText"), ZorContrast::readableShade(main, backgrounds).name());
    // Status colours: a fill for white text, a shade for text of that colour.
    for (const char *status : {"ColorFailed", "ColorWarning", "ColorSuccess"}) {
        const QString name = QString::fromLatin1(status);
        const QColor base = valueOf(map, name);
        const QColor statusFill = fillOf(base);
        map.insert(name + QStringLiteral("Fill"), statusFill.name());
        map.insert(name + QStringLiteral("FillHover"), statusFill.darker(110).name());
        map.insert(name + QStringLiteral("Text"), ZorContrast::readableShade(base, backgrounds).name());
    }
    // The kit's fixed accent and status colours, likewise ("accent/accent"
    // gives "accent/accent-fill", "-fill-hover" and "-text").
    for (const char *kit : {"accent/accent", "success/success", "danger/danger"}) {
        const QString name = QString::fromLatin1(kit);
        const QColor base = valueOf(map, name);
        if (!base.isValid())
            continue;
        const QColor kitFill = fillOf(base);
        map.insert(name + QStringLiteral("-fill"), kitFill.name());
        map.insert(name + QStringLiteral("-fill-hover"), kitFill.darker(110).name());
        map.insert(name + QStringLiteral("-text"), ZorContrast::readableShade(base, backgrounds).name());
    }
    // Secondary texts, lighter than the main text yet readable.
    map.insert(QStringLiteral("ColorFgMuted"),
               ZorContrast::readableShade(valueOf(map, QStringLiteral("ColorDisable")), backgrounds).name());
    for (const char *muted : {"foreground/muted", "form-field/placeholder"}) {
        const QString name = QString::fromLatin1(muted);
        const QColor color = valueOf(map, name);
        if (color.isValid())
            map.insert(name, ZorContrast::readableShade(color, backgrounds).name());
    }
}

} // namespace Detail
} // namespace ZorStyle
