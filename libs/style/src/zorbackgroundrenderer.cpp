#include "zorcssbackground.h"

#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZorStyle {
namespace BackgroundInternal {

namespace {

constexpr double kEpsilon = 1e-6;
constexpr qint64 kMaxSpanImageBytes = 33554432;
constexpr int kMaxDirectTiles = 64;
constexpr int kMaxTileImageSide = 2048;

struct Resolved
{
    QColor color;
    double position;
};

using ResolvedStops = QVector<Resolved>;

double resolveLength(const CssLength &length, double reference)
{
    switch (length.unit) {
    case LengthUnit::Percent:
        return length.value / 100.0 * reference + length.pxOffset;
    default:
        return length.value;
    }
}

// The CSS colour-stop fix-up: missing ends, monotonic positions, even spread.
bool resolveStopPositions(const QVector<ColorStop> &stops, double reference, ResolvedStops &out)
{
    const int n = stops.size();
    QVector<double> positions(n);
    QVector<bool> given(n);
    for (int i = 0; i < n; ++i) {
        given[i] = stops.at(i).position.unit != LengthUnit::Auto;
        positions[i] = given[i] ? resolveLength(stops.at(i).position, reference) : 0;
        if (given[i] && !std::isfinite(positions[i]))
            return false;
    }
    if (n == 0)
        return false;
    if (!given[0]) {
        positions[0] = 0;
        given[0] = true;
    }
    if (!given[n - 1]) {
        positions[n - 1] = reference;
        given[n - 1] = true;
    }
    double highest = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        if (!given[i])
            continue;
        positions[i] = std::max(positions[i], highest);
        highest = positions[i];
    }
    for (int i = 0; i < n;) {
        if (given[i]) {
            ++i;
            continue;
        }
        const int before = i - 1;
        int after = i;
        while (!given[after])
            ++after;
        const int gaps = after - before;
        for (int k = 1; k < gaps; ++k)
            positions[before + k] = positions[before] + k * (positions[after] - positions[before]) / gaps;
        i = after;
    }
    out.clear();
    for (int i = 0; i < n; ++i)
        out.append({stops.at(i).color, positions[i]});
    return true;
}

QColor interpolateColor(const QColor &a, const QColor &b, double f)
{
    f = std::clamp(f, 0.0, 1.0);
    const double alpha = a.alphaF() * (1 - f) + b.alphaF() * f;
    if (alpha <= kEpsilon)
        return QColor::fromRgbF(0, 0, 0, 0);
    auto channel = [&](double ca, double cb) {
        return std::clamp((a.alphaF() * ca * (1 - f) + b.alphaF() * cb * f) / alpha, 0.0, 1.0);
    };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()),
                            alpha);
}

QColor colorAtPosition(const ResolvedStops &stops, double x)
{
    if (x < stops.first().position)
        return stops.first().color;
    for (int i = 0; i < stops.size(); ++i) {
        if (stops.at(i).position == x) {
            int last = i;
            while (last + 1 < stops.size() && stops.at(last + 1).position == x)
                ++last;
            return stops.at(last).color;
        }
        if (i + 1 < stops.size() && x > stops.at(i).position && x < stops.at(i + 1).position) {
            double p0 = stops.at(i).position;
            double p1 = stops.at(i + 1).position;
            double px = x;
            const double norm = std::max(std::abs(p0), std::abs(p1));
            if (norm > 1) {
                p0 /= norm;
                p1 /= norm;
                px /= norm;
            }
            return interpolateColor(stops.at(i).color, stops.at(i + 1).color, (px - p0) / (p1 - p0));
        }
    }
    return stops.last().color;
}

// Hard edges are spread over one eighth of a device pixel so they stay crisp.
QGradientStops toGradientStops(const ResolvedStops &stops, double start, double end, double unitScale)
{
    const double span = end - start;
    const double epsilon = 0.125 / (std::abs(span) * std::max(unitScale, kEpsilon));
    QGradientStops result;
    double previous = 0;
    for (int i = 0; i < stops.size();) {
        int last = i;
        while (last + 1 < stops.size() && stops.at(last + 1).position == stops.at(i).position)
            ++last;
        const double t = std::clamp((stops.at(i).position - start) / span, 0.0, 1.0);
        if (last == i) {
            result.append({t, stops.at(i).color});
        } else if (t > 0) {
            const double u = std::max(previous, std::min(t - epsilon, std::nextafter(t, 0.0)));
            if (u < t)
                result.append({u, stops.at(i).color});
            result.append({t, stops.at(last).color});
        } else {
            result.append({t, stops.at(last).color});
        }
        previous = t;
        i = last + 1;
    }
    return result;
}

double farthestCorner(const QPointF &centre, const QRectF &box, double sx, double sy)
{
    double best = 0;
    for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        best = std::max(best, std::hypot((corner.x() - centre.x()) * sx, (corner.y() - centre.y()) * sy));
    return best;
}

QPointF layerCentre(const BackgroundLayer &layer, const QRectF &box)
{
    const double x = layer.centerX.unit == LengthUnit::Auto ? box.width() / 2 : resolveLength(layer.centerX, box.width());
    const double y = layer.centerY.unit == LengthUnit::Auto ? box.height() / 2 : resolveLength(layer.centerY, box.height());
    return box.topLeft() + QPointF(x, y);
}

void paintLinear(QPainter *painter, const QRectF &box, const QRectF &fill, const BackgroundLayer &layer, const QSizeF &scale)
{
    const double w = box.width();
    const double h = box.height();
    QPointF d;
    switch (layer.corner) {
    case LinearCorner::None: {
        const double a = layer.angle * M_PI / 180.0;
        d = QPointF(std::sin(a), -std::cos(a));
        break;
    }
    case LinearCorner::TopRight: d = QPointF(h, -w); break;
    case LinearCorner::BottomRight: d = QPointF(h, w); break;
    case LinearCorner::BottomLeft: d = QPointF(-h, w); break;
    case LinearCorner::TopLeft: d = QPointF(-h, -w); break;
    }
    const double length = std::hypot(d.x(), d.y());
    if (!(length > kEpsilon))
        return;
    d /= length;
    const double lineLength = std::abs(w * d.x()) + std::abs(h * d.y());
    if (lineLength <= kEpsilon) {
        painter->fillRect(fill, layer.stops.last().color);
        return;
    }
    ResolvedStops stops;
    if (!resolveStopPositions(layer.stops, lineLength, stops))
        return;
    double start = stops.first().position;
    if (!layer.repeating && start > 0)
        start = 0;
    const double last = stops.last().position;
    const double end = (layer.repeating || last > lineLength) ? last : lineLength;
    if (end - start <= kEpsilon) {
        painter->fillRect(fill, stops.last().color);
        return;
    }
    const QPointF base = box.center() - d * lineLength / 2;
    QLinearGradient gradient(base + d * start, base + d * end);
    gradient.setSpread(layer.repeating ? QGradient::RepeatSpread : QGradient::PadSpread);
    gradient.setStops(toGradientStops(stops, start, end, std::hypot(scale.width() * d.x(), scale.height() * d.y())));
    painter->fillRect(fill, gradient);
}

void paintRadial(QPainter *painter, const QRectF &box, const QRectF &fill, const BackgroundLayer &layer, const QSizeF &scale)
{
    const QPointF centre = layerCentre(layer, box);
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return;
    double radius = 0;
    if (layer.radius.unit == LengthUnit::Auto)
        radius = farthestCorner(centre, box, 1, 1);
    else if (layer.radius.unit == LengthUnit::Percent)
        radius = resolveLength(layer.radius, std::min(box.width(), box.height()));
    else
        radius = layer.radius.value;
    if (!std::isfinite(radius))
        return;
    if (radius <= kEpsilon) {
        painter->fillRect(fill, layer.stops.last().color);
        return;
    }
    ResolvedStops stops;
    if (!resolveStopPositions(layer.stops, radius, stops))
        return;
    int firstNonNegative = 0;
    while (firstNonNegative < stops.size() && stops.at(firstNonNegative).position < 0)
        ++firstNonNegative;
    if (firstNonNegative == stops.size()) {
        stops = {{stops.last().color, 0}};
    } else if (firstNonNegative > 0) {
        const Resolved negative = stops.at(firstNonNegative - 1);
        const Resolved positive = stops.at(firstNonNegative);
        stops.remove(0, firstNonNegative);
        if (positive.position > kEpsilon) {
            const double f = -negative.position / (positive.position - negative.position);
            stops.prepend({interpolateColor(negative.color, positive.color, f), 0});
        }
    }
    if (stops.size() == 1) {
        painter->fillRect(fill, stops.first().color);
        return;
    }
    const double extent = std::max(stops.last().position, radius);
    if (extent <= kEpsilon) {
        painter->fillRect(fill, stops.last().color);
        return;
    }
    QRadialGradient gradient(centre, extent, centre);
    gradient.setSpread(QGradient::PadSpread);
    gradient.setStops(toGradientStops(stops, 0, extent, std::max(scale.width(), scale.height())));
    painter->fillRect(fill, gradient);
}

void paintConic(QPainter *painter, const QRectF &box, const QRectF &fill, const BackgroundLayer &layer, const QSizeF &scale)
{
    const QPointF centre = layerCentre(layer, box);
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()) || !std::isfinite(layer.angle))
        return;
    ResolvedStops stops;
    if (!resolveStopPositions(layer.stops, 360, stops))
        return;
    ResolvedStops sweep;
    const bool atZero = std::any_of(stops.begin(), stops.end(), [](const Resolved &s) { return s.position == 0; });
    const bool atFull = std::any_of(stops.begin(), stops.end(), [](const Resolved &s) { return s.position == 360; });
    if (!atZero)
        sweep.append({colorAtPosition(stops, 0), 0});
    for (const Resolved &stop : stops) {
        if (stop.position >= 0 && stop.position <= 360)
            sweep.append(stop);
    }
    if (!atFull)
        sweep.append({colorAtPosition(stops, 360), 360});
    // Qt sweeps counter-clockwise, CSS clockwise.
    std::reverse(sweep.begin(), sweep.end());
    for (Resolved &stop : sweep)
        stop.position = 360 - stop.position;

    double a = std::fmod(layer.angle, 360.0);
    if (a < 0)
        a += 360;
    double startAngle = std::fmod(90 - a, 360.0);
    if (startAngle < 0)
        startAngle += 360;
    QConicalGradient gradient(centre, startAngle);

    const double r = farthestCorner(centre, box, scale.width(), scale.height());
    const double perDegree = r * 2 * M_PI / 360;
    const double epsilon = perDegree <= kEpsilon ? 347.22222222222223 : 0.125 / (perDegree * 360);
    QGradientStops result;
    for (int i = 0; i < sweep.size();) {
        int last = i;
        while (last + 1 < sweep.size() && sweep.at(last + 1).position == sweep.at(i).position)
            ++last;
        const double t = std::clamp(sweep.at(i).position / 360, 0.0, 1.0);
        result.append({t, sweep.at(i).color});
        if (last > i && t < 1) {
            const double u = std::min(1.0, std::max(std::nextafter(t, 1.0), t + epsilon));
            if (u > t)
                result.append({u, sweep.at(last).color});
        }
        i = last + 1;
    }
    gradient.setStops(result);
    painter->fillRect(fill, gradient);
}

void paintLayer(QPainter *painter, const QRectF &box, const QRectF &fill, const BackgroundLayer &layer, const QSizeF &scale)
{
    if (layer.stops.isEmpty())
        return;
    switch (layer.kind) {
    case GradientKind::Linear: paintLinear(painter, box, fill, layer, scale); break;
    case GradientKind::Radial: paintRadial(painter, box, fill, layer, scale); break;
    case GradientKind::Conic: paintConic(painter, box, fill, layer, scale); break;
    }
}

struct TileSpan
{
    double start, length, offset, imageLength, origin;
};

QVector<TileSpan> tileSpans(double areaStart, double areaLength, double boxStart, double tileLength)
{
    if (tileLength <= areaLength + kEpsilon)
        return {{areaStart, areaLength, 0, tileLength, boxStart}};
    QVector<TileSpan> spans;
    double start = areaStart;
    double remaining = areaLength;
    while (remaining > kEpsilon && spans.size() < 2) {
        double offset = start - (std::floor((start - boxStart) / tileLength) * tileLength + boxStart);
        offset = std::clamp(offset, 0.0, tileLength);
        if (tileLength - offset <= kEpsilon)
            offset = 0;
        const double length = std::min(remaining, tileLength - offset);
        if (length <= kEpsilon)
            break;
        spans.append({start, length, offset, length, start});
        start += length;
        remaining -= length;
    }
    return spans;
}

bool tileSize(const BackgroundStyle &style, int index, const QRectF &box, QSizeF &tile)
{
    if (style.sizes.isEmpty()) {
        tile = box.size();
        return true;
    }
    const BackgroundSize &size = style.sizes.at(index % style.sizes.size());
    auto resolve = [](const CssLength &length, double reference) {
        switch (length.unit) {
        case LengthUnit::Auto: return reference;
        case LengthUnit::Percent: return length.value / 100.0 * reference + length.pxOffset;
        default: return length.value;
        }
    };
    double w = resolve(size.width, box.width());
    double h = resolve(size.height, box.height());
    if (!std::isfinite(w) || !std::isfinite(h))
        return false;
    w = std::max(w, 0.0);
    h = std::max(h, 0.0);
    if (w <= kEpsilon || h <= kEpsilon)
        return false;
    tile = QSizeF(w, h);
    return true;
}

QImage transparentImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

bool paintThroughSpanImages(QPainter *painter, const QRectF &box, const QRectF &area, const QSizeF &tile,
                            const BackgroundLayer &layer, const QSizeF &scale)
{
    const QVector<TileSpan> columns = tileSpans(area.left(), area.width(), box.left(), tile.width());
    const QVector<TileSpan> rows = tileSpans(area.top(), area.height(), box.top(), tile.height());
    auto side = [](double length, double s) { return std::ceil(length * s); };
    for (const TileSpan &row : rows) {
        for (const TileSpan &column : columns) {
            const double w = side(column.imageLength, scale.width());
            const double h = side(row.imageLength, scale.height());
            if (!(w >= 1 && w <= 2147483647.0 && h >= 1 && h <= 2147483647.0) || w * h * 4 > kMaxSpanImageBytes)
                return false;
        }
    }
    for (const TileSpan &row : rows) {
        for (const TileSpan &column : columns) {
            const QSize size(int(side(column.imageLength, scale.width())), int(side(row.imageLength, scale.height())));
            QImage image = transparentImage(size);
            if (image.isNull())
                continue;
            const double sx = size.width() / column.imageLength;
            const double sy = size.height() / row.imageLength;
            {
                QPainter p(&image);
                p.setTransform(QTransform(sx, 0, 0, sy, -column.offset * sx, -row.offset * sy));
                paintLayer(&p, QRectF(QPointF(0, 0), tile), QRectF(column.offset, row.offset, column.imageLength, row.imageLength),
                           layer, QSizeF(sx, sy));
            }
            QBrush brush(image);
            brush.setTransform(QTransform(column.imageLength / size.width(), 0, 0, row.imageLength / size.height(),
                                          column.origin, row.origin));
            painter->fillRect(QRectF(column.start, row.start, column.length, row.length), brush);
        }
    }
    return true;
}

bool paintWholeTiles(QPainter *painter, const QRectF &box, const QRectF &area, const QSizeF &tile,
                     const BackgroundLayer &layer, const QSizeF &scale)
{
    const double firstColumn = std::floor((area.left() - box.left()) / tile.width());
    const double firstRow = std::floor((area.top() - box.top()) / tile.height());
    const double columns = std::max(1.0, std::ceil((area.right() - box.left()) / tile.width()) - firstColumn);
    const double rows = std::max(1.0, std::ceil((area.bottom() - box.top()) / tile.height()) - firstRow);
    if (!std::isfinite(columns) || !std::isfinite(rows) || columns > kMaxDirectTiles || rows > kMaxDirectTiles
        || columns > kMaxDirectTiles / int(rows))
        return false;
    const QPointF origin(box.left() + firstColumn * tile.width(), box.top() + firstRow * tile.height());
    for (int r = 0; r < int(rows); ++r) {
        for (int c = 0; c < int(columns); ++c) {
            const QRectF tileRect(origin + QPointF(c * tile.width(), r * tile.height()), tile);
            const QRectF part = tileRect.intersected(area);
            if (!part.isEmpty())
                paintLayer(painter, tileRect, part, layer, scale);
        }
    }
    return true;
}

void paintThroughOneTileImage(QPainter *painter, const QRectF &box, const QRectF &area, const QSizeF &tile,
                              const BackgroundLayer &layer, const QSizeF &scale)
{
    auto side = [](double product) {
        return std::isfinite(product) ? int(std::clamp(std::ceil(product), 1.0, double(kMaxTileImageSide))) : kMaxTileImageSide;
    };
    const QSize size(side(scale.width() * tile.width()), side(scale.height() * tile.height()));
    QImage image = transparentImage(size);
    if (image.isNull())
        return;
    const QSizeF imageScale(size.width() / tile.width(), size.height() / tile.height());
    {
        QPainter p(&image);
        p.scale(imageScale.width(), imageScale.height());
        const QRectF tileRect(QPointF(0, 0), tile);
        paintLayer(&p, tileRect, tileRect, layer, imageScale);
    }
    QBrush brush(image);
    brush.setTransform(QTransform(1 / imageScale.width(), 0, 0, 1 / imageScale.height(), box.left(), box.top()));
    painter->fillRect(area, brush);
}

} // namespace

void BackgroundRenderer::paint(QPainter *painter, const QRectF &box, const BackgroundStyle &style,
                               const QSizeF &deviceScale, const QRectF &clip)
{
    if (!painter || !std::isfinite(deviceScale.width()) || !std::isfinite(deviceScale.height())
        || deviceScale.width() <= 0 || deviceScale.height() <= 0)
        return;
    const QRectF area = box.intersected(clip);
    if (!(area.width() > 0) || !(area.height() > 0))
        return;
    for (int i = style.layers.size() - 1; i >= 0; --i) {
        const BackgroundLayer &layer = style.layers.at(i);
        QSizeF tile;
        if (!tileSize(style, i, box, tile))
            continue;
        if (std::abs(tile.width() - box.width()) <= kEpsilon && std::abs(tile.height() - box.height()) <= kEpsilon) {
            paintLayer(painter, box, area, layer, deviceScale);
            continue;
        }
        if (paintThroughSpanImages(painter, box, area, tile, layer, deviceScale))
            continue;
        if (paintWholeTiles(painter, box, area, tile, layer, deviceScale))
            continue;
        paintThroughOneTileImage(painter, box, area, tile, layer, deviceScale);
    }
}

} // namespace BackgroundInternal
} // namespace ZorStyle
