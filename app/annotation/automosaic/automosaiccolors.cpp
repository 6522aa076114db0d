#include "automosaiccolors.h"

#include "zorstyletheme.h"

#include <QRegularExpression>

QColor parseRgbaColor(const QString &text)
{
    static const QRegularExpression rgba(
        QStringLiteral("^rgba\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)$"));
    const QRegularExpressionMatch match = rgba.match(text.trimmed());
    if (!match.hasMatch()) {
        QColor color;
        color.setNamedColor(text);
        return color;
    }
    int channels[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint value = match.captured(i + 1).toUInt(&ok);
        if (!ok || value > 255) // also catches digit runs too long for a number
            return QColor();
        channels[i] = int(value);
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

QColor resolveThemeColor(const QString &token)
{
    const QColor literal = parseRgbaColor(token);
    if (literal.isValid())
        return literal;
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    if (!theme)
        return QColor();
    // The fallback of parseRgbaColor is the theme's own name parsing.
    return parseRgbaColor(theme->currentVarMap().value(token));
}

void fillAutoMosaicOverlayStyle(ZorMosaicObjDetGraphicItem::Params *params)
{
    params->hasMosaicFillColor = resolveThemeColor(QStringLiteral("success/success-soft"));
    params->hasMosaicBorderColor = resolveThemeColor(QStringLiteral("success/success-soft-foreground"));
    params->noMosaicFillColor = resolveThemeColor(QStringLiteral("danger/danger-soft"));
    params->noMosaicBorderColor = resolveThemeColor(QStringLiteral("danger/danger"));
    params->neutralFillColor = resolveThemeColor(QStringLiteral("accent/accent-soft"));
    params->neutralBorderColor = resolveThemeColor(QStringLiteral("accent/accent"));
    params->tipsBackgroundColor = resolveThemeColor(QStringLiteral("backdrop"));
    params->tipsTextColor = Qt::white;
    params->borderWidth = 1.0;
    params->tipsRadiusRatio = 0.9;
    params->tipsMaxWidth = 303.0;
    params->tipsMaxHeight = 55.0;
    params->tipsFontSize = 16.0;
}
