#include "captureviewedgeinput.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

CaptureViewEdgeInput::CaptureViewEdgeInput(QWidget *window, std::function<QWidget *()> view)
    : QObject(window)
    , mWindow(window)
    , mView(std::move(view))
{
    window->installEventFilter(this);
    follow();
}

void CaptureViewEdgeInput::follow()
{
    QWindow *native = mWindow->windowHandle();
    if (!native || native == mFollowed)
        return;
    if (mFollowed)
        mFollowed->removeEventFilter(this);
    mFollowed = native;
    native->installEventFilter(this);
}

bool CaptureViewEdgeInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mWindow) {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            follow();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    QWidget *view = mView ? mView() : nullptr;
    if (watched != mFollowed || !view || !view->isVisible() || view->window() != mWindow)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QRect inWindow(view->mapTo(mWindow, QPoint(0, 0)), view->size());
    const QPointF exact = mouse->localPos();
    const bool insideView = exact.x() >= inWindow.left() && exact.x() < inWindow.left() + inWindow.width()
                            && exact.y() >= inWindow.top() && exact.y() < inWindow.top() + inWindow.height();
    if (!insideView || inWindow.contains(mouse->pos()))
        return false;
    // A quarter point in from the edge rounds onto the view's last point.
    mouse->setLocalPos(QPointF(std::min(exact.x(), inWindow.right() + 0.25), std::min(exact.y(), inWindow.bottom() + 0.25)));
    return false;
}
