#include "zorcssbackground.h"

#include "zorcssparse_p.h"

#include <QHash>

#include <cmath>

namespace ZorStyle {
namespace BackgroundInternal {

namespace CssParse {

bool parseNumber(const QString &text, double &out)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

int topLevelIndexOf(const QString &text, QChar wanted, int from)
{
    int depth = 0;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == wanted && depth == 0)
            return i;
    }
    return -1;
}

QStringList splitTopLevel(const QString &text, QChar separator)
{
    QStringList pieces;
    int start = 0;
    for (int at = topLevelIndexOf(text, separator, 0); at >= 0; at = topLevelIndexOf(text, separator, start)) {
        pieces.append(text.mid(start, at - start).trimmed());
        start = at + 1;
    }
    pieces.append(text.mid(start).trimmed());
    return pieces;
}

QStringList splitOutsideParens(const QString &text)
{
    QStringList pieces;
    int depth = 0;
    QString current;
    for (const QChar c : text) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c.isSpace() && depth == 0) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

bool parseAngleWithUnit(const QString &text, Unitless unitless, double &degrees)
{
    const QString t = text.trimmed().toLower();
    static const struct
    {
        const char *unit;
        double factor;
    } units[] = {{"grad", 0.9}, {"turn", 360}, {"deg", 1}, {"rad", 57.29577951308232}};
    for (const auto &u : units) {
        if (t.endsWith(QLatin1String(u.unit))) {
            double value = 0;
            if (!parseNumber(t.left(t.size() - int(qstrlen(u.unit))), value))
                return false;
            const double product = value * u.factor;
            if (!std::isfinite(product))
                return false;
            degrees = product;
            return true;
        }
    }
    double value = 0;
    if (unitless == Unitless::Never || !parseNumber(t, value))
        return false;
    if (unitless == Unitless::ZeroOnly && value != 0)
        return false;
    degrees = value;
    return true;
}

} // namespace CssParse

namespace {

using namespace CssParse;

constexpr int kMaxTextLength = 262144;
constexpr int kMaxLayers = 64;
constexpr int kMaxStops = 256;
constexpr int kMaxArguments = 257;

QString arg1(const QString &pattern, const QString &value)
{
    return pattern.arg(value, 0, QLatin1Char(' '));
}

QString argN(const QString &pattern, int value)
{
    return pattern.arg(value, 0, 10);
}

bool parseLength(const QString &text, bool allowAuto, CssLength &out)
{
    const QString t = text.trimmed().toLower();
    if (allowAuto && t == QLatin1String("auto")) {
        out = CssLength{0, LengthUnit::Auto, 0};
        return true;
    }
    for (const QChar c : t) {
        if (c.isSpace())
            return false;
    }
    double value = 0;
    if (t.endsWith(QLatin1Char('%'))) {
        if (!parseNumber(t.left(t.size() - 1), value))
            return false;
        out = CssLength{value, LengthUnit::Percent, 0};
        return true;
    }
    if (t.endsWith(QLatin1String("px"))) {
        if (!parseNumber(t.left(t.size() - 2), value))
            return false;
        out = CssLength{value, LengthUnit::Px, 0};
        return true;
    }
    if (!parseNumber(t, value) || value != 0)
        return false;
    out = CssLength{0, LengthUnit::Px, 0};
    return true;
}

bool parseCalcTerm(const QString &text, CssLength &out)
{
    const QString t = text.trimmed().toLower();
    if (!t.endsWith(QLatin1Char('%')) && !t.endsWith(QLatin1String("px")))
        return false;
    return parseLength(t, false, out);
}

bool parseCalc(const QString &text, CssLength &out)
{
    const QString t = text.toLower();
    if (!t.startsWith(QLatin1String("calc(")) || !t.endsWith(QLatin1Char(')')))
        return false;
    const QStringList parts = splitOutsideParens(t.mid(5, t.size() - 6));
    if (parts.size() != 3 || (parts.at(1) != QLatin1String("+") && parts.at(1) != QLatin1String("-")))
        return false;
    CssLength first, second;
    if (!parseCalcTerm(parts.at(0), first) || !parseCalcTerm(parts.at(2), second))
        return false;
    double percent = 0, pixels = 0;
    (first.unit == LengthUnit::Percent ? percent : pixels) += first.value;
    const double sign = parts.at(1) == QLatin1String("-") ? -1 : 1;
    (second.unit == LengthUnit::Percent ? percent : pixels) += sign * second.value;
    if (!std::isfinite(percent) || !std::isfinite(pixels))
        return false;
    out = CssLength{percent, LengthUnit::Percent, pixels};
    return true;
}

bool parseColorStop(const QString &argument, GradientKind kind, QVector<ColorStop> &stops, QString *error)
{
    QColor color;
    int end = 0;
    if (!CssColorParser::parsePrefix(argument, &color, &end, error))
        return false;
    const QString rest = argument.mid(end).trimmed();
    if (rest.isEmpty()) {
        stops.append(ColorStop{color, CssLength()});
        return true;
    }
    if (!argument.at(end).isSpace()) {
        if (error)
            *error = QStringLiteral("A color stop position must be separated by whitespace");
        return false;
    }
    const QStringList parts = splitOutsideParens(rest);
    if (parts.size() > 2) {
        if (error)
            *error = QStringLiteral("A color stop accepts at most two positions");
        return false;
    }
    for (const QString &part : parts) {
        CssLength position;
        bool ok = false;
        if (kind == GradientKind::Conic) {
            if (part.trimmed().endsWith(QLatin1Char('%'))) {
                ok = parseLength(part, false, position);
            } else {
                double degrees = 0;
                ok = parseAngleWithUnit(part, Unitless::ZeroOnly, degrees);
                position = CssLength{degrees, LengthUnit::Angle, 0};
            }
        } else {
            ok = parseLength(part, false, position) || parseCalc(part, position);
        }
        if (!ok) {
            if (error)
                *error = arg1(QStringLiteral("Unsupported color stop position: %1"), part);
            return false;
        }
        stops.append(ColorStop{color, position});
    }
    return true;
}

bool parseLinearDirection(const QString &argument, BackgroundLayer &layer)
{
    static const QHash<QString, double> sides{{QStringLiteral("to top"), 0}, {QStringLiteral("to right"), 90},
                                              {QStringLiteral("to bottom"), 180}, {QStringLiteral("to left"), 270}};
    static const QHash<QString, LinearCorner> corners{
        {QStringLiteral("to top right"), LinearCorner::TopRight},   {QStringLiteral("to right top"), LinearCorner::TopRight},
        {QStringLiteral("to bottom right"), LinearCorner::BottomRight}, {QStringLiteral("to right bottom"), LinearCorner::BottomRight},
        {QStringLiteral("to bottom left"), LinearCorner::BottomLeft},   {QStringLiteral("to left bottom"), LinearCorner::BottomLeft},
        {QStringLiteral("to top left"), LinearCorner::TopLeft},     {QStringLiteral("to left top"), LinearCorner::TopLeft}};
    const QString t = argument.trimmed().toLower().simplified();
    if (sides.contains(t)) {
        layer.angle = sides.value(t);
        layer.corner = LinearCorner::None;
        return true;
    }
    if (corners.contains(t)) {
        layer.corner = corners.value(t);
        return true;
    }
    double degrees = 0;
    if (!parseAngleWithUnit(t, Unitless::Never, degrees))
        return false;
    layer.angle = degrees;
    layer.corner = LinearCorner::None;
    return true;
}

bool parsePosition(const QString &text, CssLength &x, CssLength &y)
{
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const CssLength half{50, LengthUnit::Percent, 0};
    CssLength first, second;
    if (parts.size() == 1 && parseLength(parts.at(0), false, first)) {
        x = first;
        y = half;
        return true;
    }
    if (parts.size() == 2) {
        const bool firstLength = parseLength(parts.at(0), false, first);
        const bool secondLength = parseLength(parts.at(1), false, second);
        if (firstLength && secondLength) {
            x = first;
            y = second;
            return true;
        }
        if (firstLength && parts.at(1).toLower() == QLatin1String("center")) {
            x = first;
            y = half;
            return true;
        }
        if (secondLength && parts.at(0).toLower() == QLatin1String("center")) {
            x = half;
            y = second;
            return true;
        }
    }
    bool haveX = false, haveY = false;
    int centres = 0;
    CssLength rx = half, ry = half;
    for (const QString &part : parts) {
        const QString word = part.toLower();
        if (word == QLatin1String("left") || word == QLatin1String("right")) {
            if (haveX)
                return false;
            rx = CssLength{word == QLatin1String("left") ? 0.0 : 100.0, LengthUnit::Percent, 0};
            haveX = true;
        } else if (word == QLatin1String("top") || word == QLatin1String("bottom")) {
            if (haveY)
                return false;
            ry = CssLength{word == QLatin1String("top") ? 0.0 : 100.0, LengthUnit::Percent, 0};
            haveY = true;
        } else if (word == QLatin1String("center")) {
            if (++centres > 2)
                return false;
        } else {
            return false;
        }
    }
    // Each "center" takes a still free axis, x first.
    for (int i = 0; i < centres; ++i) {
        if (!haveX)
            haveX = true;
        else if (!haveY)
            haveY = true;
        else
            return false;
    }
    x = rx;
    y = ry;
    return true;
}

bool parseRadialPrelude(const QString &argument, BackgroundLayer &layer, QString *error)
{
    const QString text = argument.simplified();
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("Empty radial gradient prelude");
        return false;
    }
    const int at = text.toLower().indexOf(QLatin1String(" at "));
    const QString shape = (at < 0 ? text : text.left(at)).trimmed();
    const QString centre = at < 0 ? QString() : text.mid(at + 4).trimmed();
    const QStringList words = shape.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.first().toLower() != QLatin1String("circle")) {
        if (error)
            *error = QStringLiteral("Only circle radial gradients are supported");
        return false;
    }
    if (words.size() > 2 || (words.size() == 2 && (!parseLength(words.at(1), false, layer.radius) || layer.radius.value < 0))) {
        if (error)
            *error = arg1(QStringLiteral("Unsupported radial gradient size: %1"), shape);
        return false;
    }
    if (!centre.isEmpty() && !parsePosition(centre, layer.centerX, layer.centerY)) {
        if (error)
            *error = arg1(QStringLiteral("Unsupported radial gradient center: %1"), centre);
        return false;
    }
    return true;
}

bool parseConicPrelude(const QString &argument, BackgroundLayer &layer, QString *error)
{
    const QString text = argument.simplified();
    const QString lower = text.toLower();
    const int at = lower.indexOf(QLatin1String(" at "));
    QString centre;
    if (lower.startsWith(QLatin1String("from "))) {
        const QString angleText = text.mid(5, at < 0 ? -1 : at - 5).trimmed();
        double degrees = 0;
        if (angleText.isEmpty() || !parseAngleWithUnit(angleText, Unitless::ZeroOnly, degrees)) {
            if (error)
                *error = arg1(QStringLiteral("Unsupported conic gradient angle: %1"), angleText);
            return false;
        }
        layer.angle = degrees;
        centre = at < 0 ? QString() : text.mid(at + 4).trimmed();
    } else if (lower.startsWith(QLatin1String("at "))) {
        centre = text.mid(3).trimmed();
    } else {
        if (error)
            *error = arg1(QStringLiteral("Unsupported conic gradient prelude: %1"), text);
        return false;
    }
    if (!centre.isEmpty() && !parsePosition(centre, layer.centerX, layer.centerY)) {
        if (error)
            *error = arg1(QStringLiteral("Unsupported conic gradient center: %1"), centre);
        return false;
    }
    if (at >= 0 && centre.isEmpty()) {
        if (error)
            *error = QStringLiteral("Missing conic gradient center");
        return false;
    }
    return true;
}

bool parseLayer(const QString &piece, BackgroundLayer &layer, QString *error)
{
    const int open = piece.indexOf(QLatin1Char('('));
    if (open <= 0 || !piece.endsWith(QLatin1Char(')'))) {
        if (error)
            *error = arg1(QStringLiteral("Invalid background image function: %1"), piece);
        return false;
    }
    const QString name = piece.left(open).trimmed().toLower();
    if (name == QLatin1String("linear-gradient")) {
        layer.kind = GradientKind::Linear;
    } else if (name == QLatin1String("repeating-linear-gradient")) {
        layer.kind = GradientKind::Linear;
        layer.repeating = true;
    } else if (name == QLatin1String("radial-gradient")) {
        layer.kind = GradientKind::Radial;
    } else if (name == QLatin1String("conic-gradient")) {
        layer.kind = GradientKind::Conic;
        layer.angle = 0;
    } else {
        if (error)
            *error = arg1(QStringLiteral("Unsupported background image: %1"), name);
        return false;
    }
    const QString stopCountError = argN(QStringLiteral("A gradient requires between 2 and %1 color stops"), kMaxStops);
    const QStringList args = splitTopLevel(piece.mid(open + 1, piece.size() - open - 2), QLatin1Char(','));
    if (args.size() < 2 || args.size() > kMaxArguments) {
        if (error)
            *error = stopCountError;
        return false;
    }
    QVector<ColorStop> probe;
    int first = 0;
    if (!parseColorStop(args.at(0), layer.kind, probe, nullptr)) {
        first = 1;
        bool ok = false;
        if (layer.kind == GradientKind::Linear) {
            ok = parseLinearDirection(args.at(0), layer);
            if (!ok && error)
                *error = arg1(QStringLiteral("Unsupported linear gradient direction: %1"), args.at(0));
        } else if (layer.kind == GradientKind::Radial) {
            ok = parseRadialPrelude(args.at(0), layer, error);
        } else {
            ok = parseConicPrelude(args.at(0), layer, error);
        }
        if (!ok)
            return false;
    }
    const int stopArguments = args.size() - first;
    if (stopArguments < 2 || stopArguments > kMaxStops) {
        if (error)
            *error = stopCountError;
        return false;
    }
    for (int i = first; i < args.size(); ++i) {
        QVector<ColorStop> stops;
        if (!parseColorStop(args.at(i), layer.kind, stops, error))
            return false;
        if (layer.stops.size() + stops.size() > kMaxStops) {
            if (error)
                *error = argN(QStringLiteral("A gradient supports at most %1 color stops"), kMaxStops);
            return false;
        }
        layer.stops += stops;
    }
    return true;
}

bool parseSizes(const QString &value, QVector<BackgroundSize> &sizes, QString *error)
{
    for (const QString &entry : splitTopLevel(value, QLatin1Char(','))) {
        const QStringList parts = entry.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        BackgroundSize size;
        const bool ok = (parts.size() == 1 || parts.size() == 2) && parseLength(parts.at(0), true, size.width)
            && (parts.size() == 1 || parseLength(parts.at(1), true, size.height));
        if (!ok) {
            if (error)
                *error = arg1(QStringLiteral("Unsupported background-size: %1"), entry);
            return false;
        }
        if ((size.width.unit != LengthUnit::Auto && size.width.value < 0)
            || (size.height.unit != LengthUnit::Auto && size.height.value < 0)) {
            if (error)
                *error = arg1(QStringLiteral("Negative background-size is not supported: %1"), entry);
            return false;
        }
        sizes.append(size);
    }
    return true;
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

bool BackgroundParser::parse(const QString &text, BackgroundStyle *style, QString *error)
{
    if (!style)
        return false;
    if (text.size() > kMaxTextLength)
        return fail(error, argN(QStringLiteral("Background CSS exceeds the %1 character limit"), kMaxTextLength));
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            break;
    }
    if (depth != 0)
        return fail(error, QStringLiteral("Unbalanced parentheses in background CSS"));

    QString image, size;
    for (const QString &declaration : splitTopLevel(text, QLatin1Char(';'))) {
        if (declaration.isEmpty())
            continue;
        const int colon = topLevelIndexOf(declaration, QLatin1Char(':'), 0);
        if (colon <= 0)
            return fail(error, arg1(QStringLiteral("Invalid CSS declaration: %1"), declaration));
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        if (property == QLatin1String("background-image"))
            image = value;
        else if (property == QLatin1String("background-size"))
            size = value;
    }
    if (image.isEmpty())
        return fail(error, QStringLiteral("Missing background-image declaration"));

    const QStringList pieces = splitTopLevel(image, QLatin1Char(','));
    if (pieces.size() > kMaxLayers)
        return fail(error, argN(QStringLiteral("Background exceeds the %1 layer limit"), kMaxLayers));
    BackgroundStyle parsed;
    for (const QString &piece : pieces) {
        BackgroundLayer layer;
        if (!parseLayer(piece, layer, error))
            return false;
        parsed.layers.append(layer);
    }
    if (!size.isEmpty() && !parseSizes(size, parsed.sizes, error))
        return false;
    *style = parsed;
    if (error)
        *error = QString();
    return true;
}

} // namespace BackgroundInternal
} // namespace ZorStyle
