#include "zortoaststack.h"

namespace ZorToastStack {

QList<QRect> place(const QRect &area, const QList<QSize> &sizes)
{
    const int top = int(area.top() + area.height() * 0.1);
    // The newest toasts that fit, counted back from the newest.
    int first = sizes.size();
    int height = 0;
    while (first > 0) {
        const int next = height + (height > 0 ? kGap : 0) + sizes.at(first - 1).height();
        if (top + next - 1 > area.bottom() && first < sizes.size())
            break;
        height = next;
        --first;
    }
    QList<QRect> rects;
    int y = top;
    for (int i = 0; i < sizes.size(); ++i) {
        if (i < first) {
            rects << QRect();
            continue;
        }
        const QSize size = sizes.at(i);
        rects << QRect(area.left() + (area.width() - size.width()) / 2, y, size.width(), size.height());
        y += size.height() + kGap;
    }
    return rects;
}

} // namespace ZorToastStack
