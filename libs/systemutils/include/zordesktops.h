#pragma once

// Virtual desktops (EWMH): windows on all desktops or on one, the current
// desktop, the list of desktops, and pop-ups that follow their owner window.
// A desktop id is the desktop's EWMH index plus 1, so that 0 means none.

#include "zorsystemutils_export.h"

#include <QList>
#include <QString>

class QWidget;

struct MacVirtualDesktop
{
    quint64 id = 0;
    bool isFullScreen = false;
    QString name;
};

// A window put on all desktops stays there when hidden and shown again.
ZORSYSTEMUTILS_EXPORT void SetWindowOnAllDesktops(QWidget *widget, bool onAll);
ZORSYSTEMUTILS_EXPORT bool SetMacWindowsOnDesktop(const QList<quint64> &handles, quint64 desktopId);
ZORSYSTEMUTILS_EXPORT bool SetMacWindowOnDesktop(QWidget *widget, quint64 desktopId);
ZORSYSTEMUTILS_EXPORT quint64 GetMacActiveDesktopId();
ZORSYSTEMUTILS_EXPORT QList<MacVirtualDesktop> GetMacVirtualDesktops();
ZORSYSTEMUTILS_EXPORT void SetMacPopupWindowOwner(QWidget *popup, QWidget *owner);
