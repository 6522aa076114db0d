#pragma once

// A small CSS dialect for widget backgrounds: colour values, and declarations
// whose background-image holds gradient layers and whose background-size
// holds tile sizes. Parsers are static, stateless and thread-safe; they return
// false with an English message and leave their output untouched on failure.

#include "zorstyle_export.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

class QPainter;

namespace ZorStyle {
namespace BackgroundInternal {

enum class GradientKind : qint32 { Linear = 0, Radial = 1, Conic = 2 };
enum class LinearCorner : qint32 { None = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3, TopLeft = 4 };
enum class LengthUnit : qint32 { Auto = 0, Px = 1, Percent = 2, Angle = 3 };

struct CssLength
{
    double value = 0;
    LengthUnit unit = LengthUnit::Auto;
    double pxOffset = 0; // pixels added to a percentage (calc() stop positions)
};

struct ColorStop
{
    QColor color;
    CssLength position; // Auto when the stop has no position
};

struct BackgroundLayer
{
    GradientKind kind = GradientKind::Linear;
    bool repeating = false;
    double angle = 180; // linear: direction (0 up, 90 right); conic: "from" angle
    LinearCorner corner = LinearCorner::None;
    CssLength centerX{50, LengthUnit::Percent, 0};
    CssLength centerY{50, LengthUnit::Percent, 0};
    CssLength radius;   // Auto: distance to the farthest corner
    QVector<ColorStop> stops;
};

struct BackgroundSize
{
    CssLength width;
    CssLength height;
};

struct BackgroundStyle
{
    QVector<BackgroundLayer> layers; // the first one is painted on top
    QVector<BackgroundSize> sizes;
};

class ZORSTYLE_EXPORT CssColorParser
{
public:
    // The whole text as one colour.
    static bool parse(const QString &text, QColor *color, QString *error = nullptr);
    // The colour token that starts the text; end gets the index past it.
    static bool parsePrefix(const QString &text, QColor *color, int *end, QString *error = nullptr);
};

class ZORSTYLE_EXPORT BackgroundParser
{
public:
    static bool parse(const QString &text, BackgroundStyle *style, QString *error = nullptr);
};

class ZORSTYLE_EXPORT BackgroundRenderer
{
public:
    // Paints the style for the box into the clip part of it, with the
    // painter's own state; deviceScale is device pixels per logical unit.
    static void paint(QPainter *painter, const QRectF &box, const BackgroundStyle &style, const QSizeF &deviceScale,
                      const QRectF &clip);
};

} // namespace BackgroundInternal
} // namespace ZorStyle
