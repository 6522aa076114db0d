#include "windowsabovecapture.h"

#include "trigereditviewport.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kRestackIntervalMs = 200;

} // namespace

WindowsAboveCapture::WindowsAboveCapture(CaptureWindows captureWindows, QObject *parent)
    : QObject(parent)
    , mCaptureWindows(std::move(captureWindows))
{
    mRestackTimer.setInterval(kRestackIntervalMs);
    connect(&mRestackTimer, &QTimer::timeout, this, &WindowsAboveCapture::restack);
}

QList<QWidget *> WindowsAboveCapture::windows() const
{
    QList<QWidget *> open;
    for (const QPointer<QWidget> &window : mWindows) {
        if (window)
            open.append(window);
    }
    return open;
}

void WindowsAboveCapture::show(QWidget *window)
{
    if (!window)
        return;
    if (!mWindows.contains(window)) {
        const bool first = mWindows.isEmpty();
        mWindows.append(window);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, &WindowsAboveCapture::forget);
        if (first)
            Q_EMIT sigKeyboardLent(true);
    }
    // A window already on the screen (a dialog its exec() has shown, lifted
    // and activated then) is not shown again: under xfwm4 a second lift of
    // it leaves its frame unpainted, the capture showing through.
    if (!window->isVisible())
        ShowUserWindow(window);
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(this);
    restack();
    mRestackTimer.start();
}

void WindowsAboveCapture::restack()
{
    QWidget *top = nullptr;
    for (const QPointer<QWidget> &window : qAsConst(mWindows)) {
        if (window && window->isVisible())
            top = window;
    }
    if (top && mCaptureWindows)
        StackWindowsBelow(mCaptureWindows(), top);
}

void WindowsAboveCapture::forget(QObject *window)
{
    const int before = mWindows.size();
    for (int i = mWindows.size() - 1; i >= 0; --i) {
        if (!mWindows.at(i) || mWindows.at(i) == window)
            mWindows.removeAt(i);
    }
    if (mWindows.size() == before || !mWindows.isEmpty())
        return;
    mRestackTimer.stop();
    if (mCaptureWindows)
        RaiseWindowsToTop(mCaptureWindows());
    Q_EMIT sigKeyboardLent(false);
}

bool WindowsAboveCapture::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Hide:
        if (watched->isWidgetType()) {
            watched->removeEventFilter(this);
            forget(watched);
        }
        break;
    case QEvent::Show:
    case QEvent::Expose:
    case QEvent::WindowActivate:
        restack();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
