#include "actionsbarplacement.h"

#include <algorithm>

bool actionsBarRectValid(const QRect &rect)
{
    return rect.left() <= rect.right() && rect.top() <= rect.bottom();
}

QRect actionsBarEffectivePrimary(const QRect &p, const QRect &l)
{
    if (!actionsBarRectValid(l))
        return p;
    const QRect inside = p.intersected(l);
    if (actionsBarRectValid(inside) && !inside.isNull())
        return inside;
    const int w = p.width();
    const int h = p.height();
    const int x = std::max(l.left(), std::min(p.left(), l.right() - w));
    const int w2 = std::min(w, l.width());
    if (p.top() >= l.bottom())
        return QRect(QPoint(x, l.bottom() - 1), QPoint(x + w2 - 1, l.bottom() - 1));
    if (p.bottom() <= l.top())
        return QRect(QPoint(x, l.top()), QPoint(x + w2 - 1, l.top()));
    const int x2 = p.left() < l.left() ? l.left() : l.right() - 1;
    const int y = l.top() < std::min(l.bottom() - 1, p.top()) ? p.top() : l.top();
    const int h2 = std::min(h, l.height());
    return QRect(QPoint(x2, y), QPoint(x2, y + h2 - 1));
}

namespace {

// Keeps [low, low + extent) inside [min, max]; a span longer than the range
// starts at min.
int clampSpan(int low, int extent, int min, int max)
{
    low = std::min(low, max - extent + 1);
    return std::max(low, min);
}

} // namespace

ActionsBarPlacement computeActionsBarPlacement(const ActionsBarPlacementInput &in)
{
    ActionsBarPlacement out;
    if (in.manual)
        return out;
    out.place = true;
    const QRect p = actionsBarEffectivePrimary(in.primary, in.limit);
    const QRect &l = in.limit;
    const bool limitValid = actionsBarRectValid(l);

    QRect u = in.layersUnion;
    if (!actionsBarRectValid(u)) {
        u.setLeft(0);
        u.setRight(in.barSize.width() - 1);
    }
    const int h = in.barSize.height();

    int x = p.right() - u.right() + in.shadowSize;
    if (limitValid)
        x = std::max(x, l.left() - u.left());

    int y;
    if (p.bottom() + h <= l.bottom()) {
        y = p.bottom();
        out.arrangeType = 0;
    } else {
        y = p.top() - h;
        out.arrangeType = 1;
    }

    QRect r(QPoint(x, y), in.barSize);
    if (actionsBarRectValid(in.secondary) && r.intersects(in.secondary)) {
        r.moveTop(in.secondary.bottom());
        if (r.intersects(p))
            r.moveBottom(in.secondary.top());
    }
    if (r.top() < l.top())
        r.moveBottom(p.bottom());

    // Moving clear of the secondary rectangle may push the bar off the
    // limit; it always ends inside. Horizontally the layers count, so a
    // window's transparent margin may still hang over the edge.
    if (limitValid) {
        const int visibleLeft = clampSpan(r.left() + u.left(), u.width(), l.left(), l.right());
        r.moveLeft(visibleLeft - u.left());
        r.moveTop(clampSpan(r.top(), r.height(), l.top(), l.bottom()));
    }
    out.topLeft = r.topLeft();
    return out;
}
