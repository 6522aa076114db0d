#include "capturewindowsmouselease.h"

#include "zorwindowfocus.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

CaptureWindowsMouseLease::CaptureWindowsMouseLease(QWidget *window)
    : QObject(window)
{
    window->installEventFilter(this);
    if (window->isVisible())
        take();
}

CaptureWindowsMouseLease::~CaptureWindowsMouseLease()
{
    giveBack();
}

QList<QWidget *> CaptureWindowsMouseLease::leasedWindows() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &window : mWindows) {
        if (window)
            windows.append(window);
    }
    return windows;
}

void CaptureWindowsMouseLease::take()
{
    if (!mWindows.isEmpty())
        return;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        const QLatin1String name(widget->metaObject()->className());
        if (name == QLatin1String("ScreenShotWindow") || name == QLatin1String("AuxiliaryShotWindow")) {
            SetWindowIgnoreMouse(widget, true);
            mWindows.append(widget);
        }
    }
}

void CaptureWindowsMouseLease::giveBack()
{
    for (const QPointer<QWidget> &window : qAsConst(mWindows)) {
        if (window)
            SetWindowIgnoreMouse(window, false);
    }
    mWindows.clear();
}

bool CaptureWindowsMouseLease::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Show)
            take();
        else if (event->type() == QEvent::Hide)
            giveBack();
    }
    return QObject::eventFilter(watched, event);
}
