#include "zorocrgeometry_p.h"
#include "zorocrlayout_p.h"

#include <QPolygonF>

#include <cfloat>
#include <deque>

namespace ZorOcr {

namespace {

struct BoxDirectionRecord
{
    QPointF anchor;
    int isVertical = 0;
    double aspectRatio = 0.0;
    bool resolved = false;
};

double squaredAnchorDistance(const BoxDirectionRecord &a, const BoxDirectionRecord &b)
{
    const QPointF d = a.anchor - b.anchor;
    return d.x() * d.x() + d.y() * d.y();
}

bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

class DirectionSpread
{
public:
    explicit DirectionSpread(QVector<BoxDirectionRecord> &records)
        : m_records(records), m_followers(records.size()), m_nearestDistance(records.size(), DBL_MAX),
          m_nearestSource(records.size(), -1)
    {
        const int n = records.size();
        for (int i = 0; i < n; ++i) {
            if (records.at(i).resolved)
                continue;
            int best = -1;
            double bestDistance = 0.0;
            for (int j = 0; j < n; ++j) {
                if (j == i)
                    continue;
                const double d = squaredAnchorDistance(records.at(i), records.at(j));
                if (best < 0 || d < bestDistance) {
                    best = j;
                    bestDistance = d;
                }
            }
            if (best >= 0)
                m_followers[best].append(i);
        }
        for (int r = 0; r < n; ++r) {
            if (records.at(r).resolved)
                relax(r);
        }
        for (int r = 0; r < n; ++r)
            m_resolvedCount += records.at(r).resolved ? 1 : 0;
    }

    void run()
    {
        const int n = m_records.size();
        for (int s = 0; s < n; ++s) {
            if (m_records.at(s).resolved)
                propagate(s);
        }
        while (m_resolvedCount < n) {
            int next = -1;
            for (int i = 0; i < n; ++i) {
                if (m_records.at(i).resolved || m_nearestSource.at(i) < 0)
                    continue;
                if (next < 0 || m_nearestDistance.at(i) < m_nearestDistance.at(next))
                    next = i;
            }
            if (next < 0)
                return;
            resolve(next, m_records.at(m_nearestSource.at(next)).isVertical);
            propagate(next);
        }
    }

private:
    void resolve(int i, int isVertical)
    {
        m_records[i].isVertical = isVertical;
        m_records[i].resolved = true;
        ++m_resolvedCount;
        relax(i);
    }

    void relax(int r)
    {
        for (int i = 0; i < m_records.size(); ++i) {
            if (m_records.at(i).resolved)
                continue;
            const double d = squaredAnchorDistance(m_records.at(i), m_records.at(r));
            if (d < m_nearestDistance.at(i) || (fuzzyEqual(d, m_nearestDistance.at(i)) && r < m_nearestSource.at(i))) {
                m_nearestDistance[i] = d;
                m_nearestSource[i] = r;
            }
        }
    }

    void propagate(int s)
    {
        std::deque<int> queue{ s };
        while (!queue.empty()) {
            const int a = queue.front();
            queue.pop_front();
            for (int f : m_followers.at(a)) {
                if (m_records.at(f).resolved)
                    continue;
                resolve(f, m_records.at(a).isVertical);
                queue.push_back(f);
            }
        }
    }

    QVector<BoxDirectionRecord> &m_records;
    QVector<QVector<int>> m_followers;
    QVector<double> m_nearestDistance;
    QVector<int> m_nearestSource;
    int m_resolvedCount = 0;
};

} // namespace

QVector<int> ResolveTextBoxDirectionsByProximity(const TextBoxList &boxes, const TextDirectionParams &params)
{
    const double threshold = std::isnan(params.minAspectRatio) ? 1.0 : std::max(params.minAspectRatio, 1.0);
    QVector<BoxDirectionRecord> records;
    records.reserve(boxes.size());
    bool horizontalSeen = false, verticalSeen = false, anyResolved = false;
    int mostElongated = -1;
    double largestRatio = 0.0;
    for (const TextBox &box : boxes) {
        BoxDirectionRecord record;
        if (!box.isEmpty())
            record.anchor = QPolygonF(box).boundingRect().topLeft();
        if (box.size() >= 2) {
            const EdgeMeasure edges = measureOutline(box);
            if (edges.longLength > 1e-6 && edges.shortLength > 1e-6 && std::isfinite(edges.shortLength)) {
                record.isVertical = std::abs(edges.longest.y()) > std::abs(edges.longest.x()) ? 1 : 0;
                record.aspectRatio = edges.longLength / edges.shortLength;
                record.resolved = record.aspectRatio >= threshold;
            }
        }
        if (record.resolved) {
            anyResolved = true;
            (record.isVertical ? verticalSeen : horizontalSeen) = true;
        }
        if (record.aspectRatio > largestRatio) {
            largestRatio = record.aspectRatio;
            mostElongated = records.size();
        }
        records.append(record);
    }
    if (records.isEmpty())
        return {};
    if (horizontalSeen != verticalSeen || !anyResolved) {
        const int direction = anyResolved ? (verticalSeen ? 1 : 0)
                                          : (mostElongated >= 0 ? records.at(mostElongated).isVertical : 0);
        return QVector<int>(records.size(), direction);
    }
    DirectionSpread(records).run();
    QVector<int> result;
    result.reserve(records.size());
    for (const BoxDirectionRecord &record : records)
        result.append(record.isVertical);
    return result;
}

} // namespace ZorOcr
