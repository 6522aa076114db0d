#include "recordwindowgeometry.h"

#include <QtGlobal>

namespace RecordWindowRules {

namespace {

// One axis: [low, high] inclusive against the screen's [screenLow, screenHigh].
void evenSide(int &low, int &high, int screenLow, int screenHigh, bool hasScreen)
{
    if ((high - low + 1) % 2 == 0)
        return;
    if (!hasScreen || high < screenHigh)
        ++high;
    else if (screenLow < low)
        --low;
    else
        ++high;
}

} // namespace

QRect evenRecordRect(const QRect &rect, const QRect &screen)
{
    const bool hasScreen = !screen.isNull();
    int left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    evenSide(left, right, screen.left(), screen.right(), hasScreen);
    evenSide(top, bottom, screen.top(), screen.bottom(), hasScreen);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool toolbarOverlaps(const QRect &toolbar, const QRect &recordRect)
{
    const QRect common = toolbar.intersected(recordRect);
    return !common.isEmpty() && common.height() > 0.5 * toolbar.height();
}

std::optional<QPoint> toolbarBesideRect(const QSize &toolbar, const QRect &recordRect, const QRect &screen, int gap)
{
    const int centreX = recordRect.center().x() - toolbar.width() / 2;
    const int centreY = recordRect.center().y() - toolbar.height() / 2;
    const QPoint candidates[] = {
        {centreX, recordRect.bottom() + 1 + gap},
        {centreX, recordRect.top() - gap - toolbar.height()},
        {recordRect.right() + 1 + gap, centreY},
        {recordRect.left() - gap - toolbar.width(), centreY},
    };
    for (QPoint at : candidates) {
        QRect placed(at, toolbar);
        // Slide along the side into the screen; the side itself must stay clear.
        if (placed.left() < screen.left())
            placed.moveLeft(screen.left());
        if (placed.right() > screen.right())
            placed.moveRight(screen.right());
        if (placed.top() < screen.top())
            placed.moveTop(screen.top());
        if (placed.bottom() > screen.bottom())
            placed.moveBottom(screen.bottom());
        if (screen.contains(placed) && !placed.intersects(recordRect))
            return placed.topLeft();
    }
    return std::nullopt;
}

int finalizingPercent(int progress)
{
    return qBound(0, progress, 100) * 45 / 100;
}

int exportPercent(int progress)
{
    return 45 + qBound(0, progress, 100) * 55 / 100;
}

QPoint dialogPosition(const QSize &dialog, const QRect &screen, const QRect &frame, const QList<QRect> &toolbars)
{
    const auto onScreen = [&](QPoint at) {
        at.setX(qBound(screen.left(), at.x(), qMax(screen.left(), screen.right() + 1 - dialog.width())));
        at.setY(qBound(screen.top(), at.y(), qMax(screen.top(), screen.bottom() + 1 - dialog.height())));
        return at;
    };
    const auto clear = [&](const QPoint &at) {
        const QRect placed(at, dialog);
        for (const QRect &bar : toolbars) {
            if (bar.intersects(placed))
                return false;
        }
        return screen.contains(placed);
    };
    const QPoint centred = onScreen(QPoint(screen.x() + (screen.width() - dialog.width()) / 2,
                                           screen.y() + (screen.height() - dialog.height()) / 2));
    QList<QPoint> candidates{centred};
    for (const QRect &bar : toolbars) {
        candidates << onScreen(QPoint(centred.x(), bar.bottom() + 1))
                   << onScreen(QPoint(centred.x(), bar.top() - dialog.height()));
    }
    const int y = frame.y() + (frame.height() - dialog.height()) / 2;
    candidates << onScreen(QPoint(frame.right() + 1, y)) << onScreen(QPoint(frame.left() - dialog.width(), y));
    for (const QPoint &at : qAsConst(candidates)) {
        if (clear(at))
            return at;
    }
    return centred;
}

} // namespace RecordWindowRules
