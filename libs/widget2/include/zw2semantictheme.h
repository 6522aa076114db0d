#pragma once

// The colour roles every kit widget paints with, one record per look.

#include "zorwidget2_export.h"

#include <QColor>

namespace ZorWidget2 {

struct ZORWIDGET2_EXPORT SemanticTheme
{
    QColor accentForeground;
    QColor accent;
    QColor accentHover;
    QColor accentSoft;
    QColor accentSoftForeground;
    QColor accentSoftHover;
    QColor background;
    QColor backgroundInverse;
    QColor backgroundSecondary;
    QColor backgroundTertiary;
    QColor backgroundQuaternary;
    QColor foreground;
    QColor muted;
    QColor segmentForeground;
    QColor overlayForeground;
    QColor foregroundAlt;
    QColor surface;
    QColor surfaceSecondary;
    QColor surfaceTertiary;
    QColor surfaceQuaternary;
    QColor surfaceTransparent;
    QColor onSurface;
    QColor onSurfaceHover;
    QColor onSurfaceFocus;
    QColor defaultForeground;
    QColor defaultForegroundAlt;
    QColor defaultHover;
    QColor defaultFill;
    QColor successHover;
    QColor success;
    QColor successForeground;
    QColor successSoft;
    QColor successSoftHover;
    QColor successSoftForeground;
    QColor warningForeground;
    QColor warningHover;
    QColor warning;
    QColor warningSoft;
    QColor warningSoftHover;
    QColor warningSoftForeground;
    QColor dangerForeground;
    QColor dangerHover;
    QColor danger;
    QColor dangerSoft;
    QColor dangerSoftHover;
    QColor dangerSoftForeground;
    QColor formFieldPlaceholder;
    QColor formFieldBg;
    QColor formFieldBgHover;
    QColor formFieldBgFocus;
    QColor formFieldForeground;
    QColor formFieldBorder;
    QColor formFieldBorderHover;
    QColor formFieldShadow;
    QColor formFieldShadow2;
    QColor backdrop;
    QColor divider;
    QColor border;
    QColor focus;
    QColor shadowInner;
    QColor shadowScroll;
    QColor shadowScrollBlur;
    QColor segment;
    QColor overlay;

    static constexpr int RoleCount = 64;
    // Role by its index in declaration order (0 to 63).
    const QColor &role(int index) const;
};

ZORWIDGET2_EXPORT SemanticTheme genLightSemanticTheme();
ZORWIDGET2_EXPORT SemanticTheme genDarkSemanticTheme();

// WCAG 2 contrast ratio of the RGB channels; alpha is ignored.
ZORWIDGET2_EXPORT double contrastRatio(const QColor &a, const QColor &b);

// The roles keep the kit's fixed colours, several too light for text (the
// accent, the status colours). Text painted in one of them, or on a fill of
// one, takes these shades instead: the nearest of the same hue that reads at
// 4.5:1.
// `colour` as text on the record's page and surface colours.
ZORWIDGET2_EXPORT QColor readableText(const SemanticTheme &theme, const QColor &colour);
// A fill of `fill`'s hue that `label` reads on.
ZORWIDGET2_EXPORT QColor readableFill(const QColor &fill, const QColor &label);
// What a translucent `colour` shows as over the opaque `backdrop`.
ZORWIDGET2_EXPORT QColor shownOver(const QColor &colour, const QColor &backdrop);

} // namespace ZorWidget2
