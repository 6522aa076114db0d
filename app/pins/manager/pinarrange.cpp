#include "pinarrange.h"

#include "pinwindow.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace {

bool isEmptyContent(const QRect &r)
{
    return r.width() < 1 || r.height() < 1;
}

QRect unionOfValid(const QVector<QRect> &rects)
{
    QRect u;
    for (const QRect &r : rects) {
        if (r.isValid())
            u = u.isValid() ? (u | r) : r;
    }
    return u;
}

void measure(CompactLayoutResult *result)
{
    QRect bounds;
    for (const CompactLayoutItem &item : result->items) {
        if (item.rect.isValid())
            bounds = bounds.isValid() ? (bounds | item.rect) : item.rect;
    }
    result->bounds = bounds;
    result->valid = bounds.isValid();
    result->area = result->valid ? double(bounds.width()) * double(bounds.height()) : DBL_MAX;
}

} // namespace

QPoint rectCenter64(const QRect &r)
{
    return QPoint(int((qint64(r.left()) + r.right()) / 2), int((qint64(r.top()) + r.bottom()) / 2));
}

QVector<QPoint> alignTargets(const QRect &reference, const QVector<QRect> &contents, ArrangeMode mode)
{
    QVector<QPoint> targets;
    const QRect &r = reference;
    for (const QRect &c : contents) {
        QPoint target = c.topLeft();
        if (!isEmptyContent(c)) {
            switch (mode) {
            case ArrangeMode::AlignTop: target = QPoint(c.left(), r.top()); break;
            case ArrangeMode::AlignCenter:
                target = QPoint(c.left(), qRound(r.top() + r.height() * 0.5 - c.height() * 0.5));
                break;
            case ArrangeMode::AlignBottom: target = QPoint(c.left(), r.top() + r.height() - c.height()); break;
            case ArrangeMode::AlignLeft: target = QPoint(r.left(), c.top()); break;
            case ArrangeMode::AlignRight: target = QPoint(r.left() + r.width() - c.width(), c.top()); break;
            default: break;
            }
        }
        targets.append(target);
    }
    return targets;
}

DistributionPlan planDistribution(const QVector<QRect> &contents, ArrangeMode mode)
{
    DistributionPlan plan;
    for (const QRect &c : contents)
        plan.targets.append(c.topLeft());
    const bool horizontal = mode == ArrangeMode::DistributeHorizontal;
    if ((!horizontal && mode != ArrangeMode::DistributeVertical) || contents.size() < 3)
        return plan;
    for (int i = 0; i < contents.size(); ++i)
        plan.order.append(i);
    // Ties keep the selection order.
    std::stable_sort(plan.order.begin(), plan.order.end(), [&](int a, int b) {
        const QRect &ra = contents[a];
        const QRect &rb = contents[b];
        if (horizontal)
            return ra.left() != rb.left() ? ra.left() < rb.left() : ra.top() < rb.top();
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    const int n = int(plan.order.size());
    auto start = [horizontal](const QRect &r) { return horizontal ? r.left() : r.top(); };
    auto end = [horizontal](const QRect &r) { return horizontal ? r.right() : r.bottom(); };
    auto extent = [horizontal](const QRect &r) { return horizontal ? r.width() : r.height(); };
    const QRect &first = contents[plan.order.first()];
    const QRect &last = contents[plan.order.last()];
    double sum = 0.0;
    for (const QRect &c : contents)
        sum += extent(c);
    plan.gap = (double(end(last)) + 1 - start(first) - sum) / (n - 1);
    double pos = start(first) + extent(first);
    for (int k = 1; k < n - 1; ++k) {
        const int i = plan.order[k];
        const QRect &c = contents[i];
        pos += plan.gap;
        if (!isEmptyContent(c))
            plan.targets[i] = horizontal ? QPoint(qRound(pos), c.top()) : QPoint(c.left(), qRound(pos));
        pos += extent(c);
    }
    return plan;
}

QRect getContentRect(PinWindow *pin)
{
    return pin ? pin->getContentRect() : QRect();
}

QMargins getWindowContentInsets(PinWindow *pin)
{
    if (!pin)
        return QMargins();
    const QRect c = pin->getContentRect();
    const QRect g = pin->geometry();
    return QMargins(std::max(0, c.left() - g.left()), std::max(0, c.top() - g.top()),
                    std::max(0, g.right() - c.right()), std::max(0, g.bottom() - c.bottom()));
}

QMargins getCompactArrangementInsets(PinWindow *pin)
{
    const QMargins m = getWindowContentInsets(pin);
    return QMargins(qRound(m.left() * 0.5), qRound(m.top() * 0.5), qRound(m.right() * 0.5), qRound(m.bottom() * 0.5));
}

QRect getCompactOccupiedRect(PinWindow *pin)
{
    if (!pin)
        return QRect();
    return pin->getContentRect().marginsAdded(getCompactArrangementInsets(pin));
}

QPoint getWindowScreenDetectPoint(PinWindow *pin)
{
    if (!pin)
        return QPoint();
    const QRect c = pin->getContentRect();
    return rectCenter64(c.isValid() ? c : pin->geometry());
}

void movePinWindowTo(PinWindow *pin, const QPoint &topLeft)
{
    if (!pin)
        return;
    const QPoint delta = topLeft - pin->pos();
    if (delta.isNull())
        return;
    // The pin keeps its place in its own data: move that, whole pixels only.
    const QString key = QString::fromLatin1(PinWindowTransfer::kCenterPos);
    pin->windowData().setPointF(key, pin->windowData().getPointF(key) + QPointF(delta));
    pin->refreshTransform();
}

QPoint nextCascadeTopLeft(const QPoint &last, const QSize &size, const QRect &available, int step, int *restarts)
{
    QPoint next = last + QPoint(step, step);
    if (available.isEmpty())
        return next;
    const auto fits = [&](const QPoint &topLeft) { return available.contains(QRect(topLeft, size)); };
    if (!fits(next)) {
        ++*restarts;
        next = available.topLeft() + QPoint(step, step) * *restarts;
        if (next.x() > available.center().x() || next.y() > available.center().y()) {
            *restarts = 0;
            next = available.topLeft();
        }
    }
    const int maxLeft = available.right() + 1 - size.width();
    const int maxTop = available.bottom() + 1 - size.height();
    return QPoint(std::max(available.left(), std::min(next.x(), maxLeft)),
                  std::max(available.top(), std::min(next.y(), maxTop)));
}

void moveWindowToContentRect(PinWindow *pin, const QRect &r)
{
    if (!pin || !r.isValid())
        return;
    const QRect c = pin->getContentRect();
    const QRect g = pin->geometry();
    movePinWindowTo(pin, QPoint(r.left() - std::max(0, c.left() - g.left()), r.top() - std::max(0, c.top() - g.top())));
}

void moveWindowToCompactRect(PinWindow *pin, const QRect &r)
{
    if (!pin || !r.isValid())
        return;
    const QMargins insets = getCompactArrangementInsets(pin);
    const int x = r.left() + insets.left();
    const int y = r.top() + insets.top();
    if (r.right() - insets.right() < x || r.bottom() - insets.bottom() < y)
        return;
    moveWindowToContentRect(pin, QRect(x, y, 1, 1));
}

QRect getBoundingRect(const QList<PinWindow *> &pins)
{
    QVector<QRect> rects;
    for (PinWindow *pin : pins) {
        if (pin)
            rects.append(pin->getContentRect());
    }
    return getBoundingRect(rects);
}

QRect getBoundingRect(const QVector<QRect> &rects)
{
    return unionOfValid(rects);
}

bool isAxisOverlapped(int aStart, int aEnd, int bStart, int bEnd)
{
    return bEnd >= aStart && aEnd >= bStart;
}

int getCompactLayoutVerticalOverlap(const QRect &a, const QRect &b)
{
    return std::max(0, std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1);
}

int getCompactedLeft(const QRect &r, int self, const QVector<QRect> &rects)
{
    int left = 0;
    for (int i = 0; i < rects.size(); ++i) {
        const QRect &o = rects[i];
        if (i == self || !o.isValid() || o.right() >= r.left())
            continue;
        if (isAxisOverlapped(o.top(), o.bottom(), r.top(), r.bottom()))
            left = std::max(left, o.right() + 1);
    }
    return left;
}

int getCompactedTop(const QRect &r, int self, const QVector<QRect> &rects)
{
    int top = 0;
    for (int i = 0; i < rects.size(); ++i) {
        const QRect &o = rects[i];
        if (i == self || !o.isValid() || o.bottom() >= r.top())
            continue;
        if (isAxisOverlapped(o.left(), o.right(), r.left(), r.right()))
            top = std::max(top, o.bottom() + 1);
    }
    return top;
}

QVector<int> buildCompactLayoutRowScanOrder(const QVector<QRect> &rects)
{
    QVector<int> order;
    for (int i = 0; i < rects.size(); ++i)
        order.append(i);
    std::sort(order.begin(), order.end(), [&rects](int a, int b) {
        const QRect &ra = rects[a];
        const QRect &rb = rects[b];
        const QPoint ca = rectCenter64(ra);
        const QPoint cb = rectCenter64(rb);
        if (ra.top() != rb.top())
            return ra.top() < rb.top();
        if (ca.y() != cb.y())
            return ca.y() < cb.y();
        if (ra.left() != rb.left())
            return ra.left() < rb.left();
        if (ca.x() != cb.x())
            return ca.x() < cb.x();
        return a < b;
    });
    return order;
}

int findBestCompactLayoutRowIndex(const QRect &rect, const QVector<CompactLayoutInitialRow> &rows)
{
    int best = -1;
    double bestRatio = -1.0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < rows.size(); ++i) {
        const QRect &row = rows[i].rect;
        const int overlap = getCompactLayoutVerticalOverlap(rect, row);
        int divisor = std::min(rect.height(), row.height());
        if (divisor < 2)
            divisor = 1;
        const double ratio = double(overlap) / double(divisor);
        if (ratio < 0.4)
            continue;
        const int distance = std::abs(rectCenter64(rect).y() - rectCenter64(row).y());
        const bool sameRatio = best >= 0 && qFuzzyCompare(ratio, bestRatio);
        if (ratio > bestRatio) {
            best = i;
        } else if (sameRatio && distance < bestDistance) {
            best = i;
        } else if (sameRatio && distance == bestDistance && row.top() < rows[best].rect.top()) {
            best = i;
        } else {
            continue;
        }
        bestRatio = ratio;
        bestDistance = distance;
    }
    return best;
}

void sortCompactLayoutRowByX(QVector<int> &indexes, const QVector<QRect> &rects)
{
    std::sort(indexes.begin(), indexes.end(), [&rects](int a, int b) {
        const QRect &ra = rects[a];
        const QRect &rb = rects[b];
        const int ca = rectCenter64(ra).x();
        const int cb = rectCenter64(rb).x();
        if (ra.left() != rb.left())
            return ra.left() < rb.left();
        if (ca != cb)
            return ca < cb;
        if (ra.top() != rb.top())
            return ra.top() < rb.top();
        return a < b;
    });
}

QVector<CompactLayoutInitialRow> buildCompactLayoutInitialRows(const QVector<QRect> &rects)
{
    QVector<CompactLayoutInitialRow> rows;
    for (int i : buildCompactLayoutRowScanOrder(rects)) {
        const int r = findBestCompactLayoutRowIndex(rects[i], rows);
        if (r < 0) {
            rows.append({rects[i], {i}});
        } else {
            rows[r].indexes.append(i);
            rows[r].rect = rows[r].rect | rects[i];
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const CompactLayoutInitialRow &a, const CompactLayoutInitialRow &b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    for (CompactLayoutInitialRow &row : rows)
        sortCompactLayoutRowByX(row.indexes, rects);
    return rows;
}

QVector<int> buildCompactLayoutOrder(const QVector<CompactLayoutInitialRow> &rows)
{
    QVector<int> order;
    for (const CompactLayoutInitialRow &row : rows)
        order += row.indexes;
    return order;
}

QVector<int> buildCompactLayoutWidthCandidates(int minWidth, int maxWidth)
{
    QVector<int> candidates;
    if (!(maxWidth >= minWidth && minWidth > 0))
        return candidates;
    candidates << minWidth;
    if (maxWidth == minWidth)
        return candidates;
    candidates << maxWidth;
    for (int i = 1; i <= 15; ++i) {
        const int w = qRound(minWidth + i * double(maxWidth - minWidth) * 0.0625);
        candidates << std::clamp(w, minWidth, maxWidth);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

CompactLayoutPackedRows packCompactLayoutRowsForWidth(const QVector<int> &order, const QVector<QRect> &rects, int width)
{
    CompactLayoutPackedRows packed;
    if (width <= 0 || order.isEmpty())
        return packed;
    QVector<int> row;
    int running = 0;
    for (int index : order) {
        if (index < 0 || index >= rects.size())
            continue;
        const int w = rects[index].width();
        if (w > width)
            return CompactLayoutPackedRows();
        if (!row.isEmpty() && running + w > width) {
            packed.rows.append(row);
            row.clear();
            running = 0;
        }
        row.append(index);
        running += w;
    }
    if (!row.isEmpty())
        packed.rows.append(row);
    packed.valid = true;
    return packed;
}

QVector<QRect> buildCompactLayoutRectsFromPackedRows(const QVector<QVector<int>> &rows, const QVector<QRect> &rects)
{
    QVector<QRect> placed(rects.size(), QRect());
    int y = 0;
    for (const QVector<int> &row : rows) {
        if (row.isEmpty())
            continue;
        int tallest = 0;
        int x = 0;
        for (int k : row) {
            placed[k] = QRect(QPoint(x, y), rects[k].size());
            x += rects[k].width();
            tallest = std::max(tallest, rects[k].height());
        }
        y += tallest + 1;
    }
    return placed;
}

CompactLayoutResult buildCompactLayoutResultFromRects(const QVector<CompactLayoutItem> &items,
                                                      const QVector<QRect> &rects)
{
    CompactLayoutResult result;
    if (items.isEmpty() || items.size() != rects.size())
        return result;
    const QRect u = unionOfValid(rects);
    if (!u.isValid())
        return result;
    for (int i = 0; i < items.size(); ++i)
        result.items.append({items[i].window, rects[i].translated(-u.left(), -u.top())});
    measure(&result);
    return result;
}

CompactLayoutResult compactLayoutResultLocally(const CompactLayoutResult &result)
{
    if (!result.valid || result.items.isEmpty())
        return result;
    QVector<QRect> rects;
    for (const CompactLayoutItem &item : result.items)
        rects.append(item.rect);
    const int n = int(rects.size());
    const int sweeps = std::max(2, 2 * n);
    QVector<int> order(n);
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        bool moved = false;
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&rects](int a, int b) {
            return rects[a].left() != rects[b].left() ? rects[a].left() < rects[b].left()
                                                      : rects[a].top() < rects[b].top();
        });
        for (int u : order) {
            const int left = getCompactedLeft(rects[u], u, rects);
            if (left < rects[u].left()) {
                rects[u].moveLeft(left);
                moved = true;
            }
        }
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&rects](int a, int b) {
            return rects[a].top() != rects[b].top() ? rects[a].top() < rects[b].top()
                                                    : rects[a].left() < rects[b].left();
        });
        for (int u : order) {
            const int top = getCompactedTop(rects[u], u, rects);
            if (top < rects[u].top()) {
                rects[u].moveTop(top);
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    const QRect u = unionOfValid(rects);
    if (!u.isValid())
        return result;
    CompactLayoutResult compacted = result;
    for (int i = 0; i < n; ++i)
        compacted.items[i].rect = rects[i].translated(-u.left(), -u.top());
    measure(&compacted);
    return compacted;
}

QVector<QRect> buildFlowCompactLayoutRects(const QVector<CompactLayoutItem> &items, int maxWidth, int maxHeight)
{
    if (maxWidth <= 0 || maxHeight <= 0 || items.isEmpty())
        return {};
    QVector<QRect> rects;
    int widest = 0;
    for (const CompactLayoutItem &item : items) {
        rects.append(item.rect);
        widest = std::max(widest, item.rect.width());
    }
    const QRect u = unionOfValid(rects);
    if (!u.isValid())
        return {};
    for (QRect &r : rects)
        r.translate(-u.left(), -u.top());
    const QVector<int> order = buildCompactLayoutOrder(buildCompactLayoutInitialRows(rects));
    double bestArea = DBL_MAX;
    QVector<QRect> best;
    for (int width : buildCompactLayoutWidthCandidates(widest, maxWidth)) {
        const CompactLayoutPackedRows packed = packCompactLayoutRowsForWidth(order, rects, width);
        if (!packed.valid)
            continue;
        const CompactLayoutResult result = compactLayoutResultLocally(
            buildCompactLayoutResultFromRects(items, buildCompactLayoutRectsFromPackedRows(packed.rows, rects)));
        if (!result.valid || !result.bounds.isValid() || result.bounds.width() > maxWidth
            || result.bounds.height() > maxHeight || !(result.area < bestArea))
            continue;
        bestArea = result.area;
        best.clear();
        for (const CompactLayoutItem &item : result.items)
            best.append(item.rect);
    }
    return best;
}

bool placeCompactLayout(const CompactLayoutResult &layout, const QRect &oldBounds, const QRect &available,
                        QVector<QRect> *targets)
{
    const int w = layout.bounds.width();
    const int h = layout.bounds.height();
    const int maxLeft = available.right() + 1 - w;
    const int maxTop = available.bottom() + 1 - h;
    if (available.left() > maxLeft || available.top() > maxTop)
        return false;
    const QPoint centre = rectCenter64(oldBounds);
    const double left = std::max(double(available.left()), std::min(double(maxLeft), centre.x() - w * 0.5));
    const double top = std::max(double(available.top()), std::min(double(maxTop), centre.y() - h * 0.5));
    targets->clear();
    for (const CompactLayoutItem &item : layout.items) {
        const QPoint at(qRound(item.rect.left() + left), qRound(item.rect.top() + top));
        targets->append(QRect(at, item.rect.size()));
    }
    return true;
}

bool planCompactLayout(const QVector<CompactLayoutItem> &items, const QRect &available, QVector<QRect> *targets)
{
    if (items.isEmpty())
        return false;
    const int availableWidth = available.right() + 1 - available.left();
    const int availableHeight = available.bottom() + 1 - available.top();
    QVector<QRect> occupied;
    for (const CompactLayoutItem &item : items) {
        if (item.rect.width() > availableWidth || item.rect.height() > availableHeight)
            return false;
        occupied.append(item.rect);
    }
    const QVector<QRect> rects = buildFlowCompactLayoutRects(items, availableWidth, availableHeight);
    if (rects.isEmpty())
        return false;
    const CompactLayoutResult layout = compactLayoutResultLocally(buildCompactLayoutResultFromRects(items, rects));
    if (!layout.valid || layout.bounds.width() > availableWidth || layout.bounds.height() > availableHeight)
        return false;
    return placeCompactLayout(layout, getBoundingRect(occupied), available, targets);
}
