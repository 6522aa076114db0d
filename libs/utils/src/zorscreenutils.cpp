#include "zorscreenutils.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

int zorNearestRectIndex(const QList<QRect> &rects, const QPoint &point)
{
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < rects.size(); ++i) {
        const QRect &r = rects.at(i);
        const int dx = point.x() < r.left() ? r.left() - point.x() : point.x() > r.right() ? point.x() - r.right() : 0;
        const int dy = point.y() < r.top() ? r.top() - point.y() : point.y() > r.bottom() ? point.y() - r.bottom() : 0;
        const double distance = std::hypot(double(dx), double(dy));
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QScreen *ZorScreenAt(QPoint const &point)
{
    if (QScreen *screen = QGuiApplication::screenAt(point))
        return screen;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QGuiApplication::primaryScreen();
    QList<QRect> rects;
    for (QScreen *screen : screens)
        rects << screen->geometry();
    const int index = zorNearestRectIndex(rects, point);
    return index >= 0 ? screens.at(index) : QGuiApplication::primaryScreen();
}

QPoint zorCenteredTopLeft(const QSize &size, const QPoint &pointer, const QRect &area)
{
    int x = pointer.x() - size.width() / 2;
    int y = pointer.y() - size.height() / 2;
    x = qMin(x, size.width() < area.width() ? area.right() + 1 - size.width() : area.left());
    y = qMin(y, size.height() < area.height() ? area.bottom() + 1 - size.height() : area.top());
    return QPoint(qMax(x, area.left()), qMax(y, area.top()));
}

void adjustDialogToCursorCenter(QWidget *widget)
{
    if (!widget)
        return;
    widget->adjustSize();
    if (widget->width() <= 0 || widget->height() <= 0)
        widget->resize(widget->sizeHint());
    const QPoint pointer = QCursor::pos();
    QScreen *screen = ZorScreenAt(pointer);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = widget->size().boundedTo(area.size());
    if (size != widget->size())
        widget->resize(size);
    widget->move(zorCenteredTopLeft(size, pointer, area));
}
