#pragma once

// How high the application's windows float: each kind of window has a
// level; windows of a higher level stay above those of a lower one.

#include "zorsystemutils_export.h"

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QVector>

class QWidget;
class QWindow;

enum ZorWindowType : qint32 {
    Default = 0,
    ToolBar = 1,
    Dialog = 2,
    Notification = 3,
    SettingsWindow = 4,
    ScreenShot = 5,
    PinGroupWindow = 6,
};

ZORSYSTEMUTILS_EXPORT int ZorWinLevel(ZorWindowType type);

ZORSYSTEMUTILS_EXPORT void SetWindowTopmost(QWidget *widget, bool topmost, ZorWindowType type);
ZORSYSTEMUTILS_EXPORT void _SetWindowTopmost(QWidget *widget, bool topmost, ZorWindowType type);
ZORSYSTEMUTILS_EXPORT bool IsWindowsTopmost(QWidget *widget, ZorWindowType type);
ZORSYSTEMUTILS_EXPORT void SetWindowTopmostDialog(QWidget *widget, bool topmost);
ZORSYSTEMUTILS_EXPORT void setAutoDialogTopmost(bool enable);
ZORSYSTEMUTILS_EXPORT bool isAutoDialogTopmost();
ZORSYSTEMUTILS_EXPORT void SetDialogFocusLevelNotification(QWidget *widget, bool enable);
ZORSYSTEMUTILS_EXPORT void SetWindowCanBeFocus(QWidget *widget, bool canBeFocus);
ZORSYSTEMUTILS_EXPORT void SetWindowDarkTitlebar(QWidget *widget, bool dark);
ZORSYSTEMUTILS_EXPORT void setNewWindowLevelMonitor(bool enable, int level);
ZORSYSTEMUTILS_EXPORT bool toggleWindowTopmostAtPoint(const QPoint &globalPos);

// Shows a window the user opened (settings, a dialog, a message box) where
// the user looks: above the pins and every other floating window of ours,
// active. A window that is already open is lifted and raised again.
ZORSYSTEMUTILS_EXPORT void ShowUserWindow(QWidget *window);
// From now on a user window shown by any other road (exec(), the static
// file and message dialogs, a plain show()) is lifted the same way while it
// is open; windows that show without taking the focus are left alone.
ZORSYSTEMUTILS_EXPORT void LiftUserWindowsWhenShown();

// Set the first time a system dialog is raised automatically; never cleared.
ZORSYSTEMUTILS_EXPORT extern bool hasSetWindowLevelMonitor;

// The level of a window of ours (0 when it has none).
ZORSYSTEMUTILS_EXPORT int GetWindowLevel(QWidget *widget);

// Raises windows that appear after it was made to its target level.
class ZORSYSTEMUTILS_EXPORT NewWindowLevelMonitor : public QTimer
{
    Q_OBJECT
public:
    NewWindowLevelMonitor(int level, QObject *parent = nullptr);
    ~NewWindowLevelMonitor() override;

    void setTargetLevel(int level) { m_level = level; }
    int targetLevel() const { return m_level; }

public Q_SLOTS:
    void check();

private:
    int m_level;
    // Guarded: a window destroyed meanwhile drops out instead of dangling,
    // and a new window at a reused address is not mistaken for it.
    QVector<QPointer<QWindow>> m_known;
};
