#pragma once

// Direction arithmetic shared by the reading-order, layout and alignment
// stages. Lengths within 1e-6 count as zero.

#include "zorocr2_export.h"
#include "zorocrtypes.h"

#include <QPointF>

#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZorOcr {

constexpr double kGeometryEpsilon = 1e-6;

inline double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

inline double length(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

inline QPointF normalised(const QPointF &v, const QPointF &fallback)
{
    const double n = length(v);
    return n > kGeometryEpsilon ? v / n : fallback;
}

// Points right; a vertical vector points down.
inline QPointF canonicalHorizontal(const QPointF &v)
{
    if (v.x() < 0 || (v.y() < 0 && std::abs(v.x()) <= kGeometryEpsilon))
        return -v;
    return v;
}

// Points down; a horizontal vector points right.
inline QPointF canonicalVertical(const QPointF &v)
{
    if (v.y() < 0 || (v.x() < 0 && std::abs(v.y()) <= kGeometryEpsilon))
        return -v;
    return v;
}

// 0 for no values; the mean of the two middle values for an even count.
inline double medianValue(QVector<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

struct EdgeMeasure
{
    QPointF longest;          // the first of equally long edges
    double longLength = 0.0;
    double shortLength = 0.0; // over all edges of the closed outline
};

// Walks the closed outline of a box with at least 2 points.
inline EdgeMeasure measureOutline(const TextBox &box)
{
    EdgeMeasure m;
    const int n = box.size();
    if (n < 2)
        return m;
    m.shortLength = std::numeric_limits<double>::max();
    for (int k = 1; k <= n; ++k) {
        const QPointF edge = box.at(k % n) - box.at(k - 1);
        const double len = length(edge);
        if (len > m.longLength) {
            m.longLength = len;
            m.longest = edge;
        }
        m.shortLength = std::min(m.shortLength, len);
    }
    return m;
}

} // namespace ZorOcr
