#pragma once

#include "zorwindowlist.h"

#include <QSet>

// One window as the X11 layer reads it, front to back.
struct ZorNativeWindow
{
    quint64 id = 0; // the client window
    WinRect info;
    bool notRecord = false;
    bool fullScreen = false;
};

namespace ZorWindowsX11 {
// On-screen client windows, front to back; empty when nothing can be read.
QList<ZorNativeWindow> readStack();
// The client windows that contain the given native handles.
QSet<quint64> clientWindowsOf(const QVector<quint64> &handles);
// The active window, if the window manager names one.
bool activeWindow(ZorNativeWindow *window);
bool setNotRecord(quint64 handle, bool notRecord);
bool isNotRecord(quint64 handle);
QSet<qint64> windowedPids();
} // namespace ZorWindowsX11
