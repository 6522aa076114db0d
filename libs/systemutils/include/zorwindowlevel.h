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

// A dialog not shown yet gets the level it asked for last as it shows,
// before it is mapped: the window manager maps it in its layer, and a
// dialog it opens at once (a save dialog, a message) lands above it
// instead of under it once its level came (xfwm4).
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

// The lift: windows the user opens come above the pins and the capture.
//
// Contract:
// - Only windows marked with SetWindowLiftsUserWindows (pins) or given the
//   ScreenShot level (capture windows), while leveled and visible, lift
//   anything. Other leveled windows (the desk bar, panels, notices) lift
//   nothing: with no pin and no capture on screen a user window is shown
//   as any window, without the above state.
// - A lifted window joins their layer at the Dialog level or higher, comes
//   to the front and is activated, under openbox and xfwm4 alike: pins
//   float on their own (SetWindowFloatsOnItsOwn), so no window manager keeps
//   them above the program's other windows as its tools. When the user
//   clicks another program, that program's window ends up above ours
//   however late the window manager handles what the lift's end asked.
// - Windows that float above other programs by themselves (pins, Qt's
//   stays-on-top windows, windows given a level of their own by
//   SetWindowTopmost) each lead a window group of their own once shown: a
//   dialog transient for the program's whole group (a modal dialog without
//   a parent, the static file dialogs) then steps behind another program
//   the user clicks instead of staying above the group's highest window.
//   A user's window with a level of its own stays in the program's group,
//   where the dialogs it opens are: a window manager keeps a dialog above
//   the window that opened it only within one group. A question over the
//   whole program (a modal dialog without a parent, as before every pin
//   closes), which opens no window of its own, leads a group of its own
//   while it has a level of its own: xfwm4 raising it does not take the
//   program's other windows into its layer, above another program's
//   full-screen window.
// - The lift ends, and the window's own level comes back, when the focus
//   leaves the window and the windows it opened (a dialog of it keeps its
//   lift while it has the focus, and is itself lifted), when it hides, and
//   for every lifted window when the last pin or capture window hides or
//   stops lifting. A user window that gets the focus again while pins are
//   on screen is lifted again. When the focus went to another program, the
//   window whose lift ended also steps to the back of its layer, asked
//   right after its level so the window manager handles the two in order.
//   With no pin and no capture on screen, no window of ours but those with
//   a level of their own keeps the above state or the above layer.
// - The own level is the last one the window asked for (SetWindowTopmost),
//   also one asked for while it was lifted.
// - A window the program shows on its own (ShowWindowOnItsOwn) is never
//   lifted nor activated and never leveled or stacked over another
//   program's active full-screen window.
// - A click on another program's window makes it active and puts it above
//   every window of ours but the pins, within the window manager's own
//   time, whatever question of ours is open; an answered question of ours
//   gives the keyboard back to the window that had it. A question is a user
//   window the user answers: a modal one (a message box, the folder
//   dialog) or a dialog (the tray's "Clear record" window). One with a
//   level of its own (a message box over the whole program) leaves the
//   above layer while another program has the focus, as a lift ends, and
//   gets it back with the focus. Each window of ours that is no user window
//   leads a window group of its own, as those that float above others: a
//   dialog transient for the program's whole group is then kept above no
//   window of ours the user did not open (xfwm4). A question answered with
//   the focus in it (its No, Escape, Return) gives the keyboard back: one
//   with an opener to the opener; one without to the window that had the
//   keyboard as it was asked, a pin or another program's window, asked as a
//   pager asks; unless another window of ours showed since it went (one
//   the answer opened, the next question). It is given back as soon as the
//   window manager names the window it gave the keyboard to once the
//   question went (or shortly after, when it names none), never later: a
//   program the user clicks right after the answer keeps the keyboard, and
//   the next question asked from it gives it back there. The focus is
//   where the window manager says it is: a window of ours it made active
//   before Qt heard of it (a busy machine) keeps its lift and its place, as
//   the one with the focus.
// - A dialog of Qt's that the platform theme draws with another toolkit
//   (GTK's file, colour and font dialogs on an XFCE, MATE or GNOME desk with
//   Qt's GTK theme) holds all of this as Qt's own do: its window, the one of
//   the program's windows with the dialog's title that no Qt window has, is
//   lifted over the pins and the capture while it has the focus, leaves
//   their layer and steps behind another program the user clicks, and,
//   answered with the focus in it, gives the keyboard back to the window
//   that had it as it was asked.
// Callers: libs/configuration (the settings window), app/pins (pins mark
// themselves; windows opened from a pin or the pin manager; a pin's close
// question, "Close all" from app/commands), app/capture
// (windows opened over a capture), app/annotation, app/translate; app/main
// starts the application-wide filter; app/shell shows the update window on
// its own, libs/notification every corner notice and its message boxes
// (ZorMsgBox: a level of its own without a parent), app/presets the
// "Clear record" window, app/settingspages the settings window's boxes.
// Tests: libs/systemutils/tests/test_zorwindowlift_x11 (the lift, levels
// and groups, a focus Qt has not heard of yet), the question table of
// app/pins/tests/e2e/test_windowstacking_e2e_x11
// (clickedProgramGetsTheKeys, clickRightAfterAnAnswerKeepsTheKeys) under
// openbox, xfwm4, marco and on a whole
// XFCE desk (the last two with GTK's folder dialog where
// qt5-gtk-platformtheme is installed), and the roads that open a window in
// app/pins/tests/e2e/test_userwindows_e2e_x11 (on the XFCE desk too).

// Shows a window the user opened (settings, a dialog, a message box) where
// the user looks: above the pins and the capture when one is on screen,
// active. A window that is already open is lifted and raised again.
ZORSYSTEMUTILS_EXPORT void ShowUserWindow(QWidget *window);
// From now on a user window shown by any other road (exec(), the static
// file and message dialogs, a plain show()) is lifted the same way while it
// is open; windows that show without taking the focus are left alone.
ZORSYSTEMUTILS_EXPORT void LiftUserWindowsWhenShown();
// Shows a window the program opens on its own (an update found, a result
// that comes late, a notice): without activation (_NET_WM_USER_TIME 0), not
// lifted, and while another program's full-screen window is active without
// its level; one that bypasses the window manager is stacked below that
// window.
ZORSYSTEMUTILS_EXPORT void ShowWindowOnItsOwn(QWidget *window);
// Marks a window that user windows are lifted over while it is on screen
// with a level (a pin).
ZORSYSTEMUTILS_EXPORT void SetWindowLiftsUserWindows(QWidget *window, bool lifts);
// Whether the window is lifted now.
ZORSYSTEMUTILS_EXPORT bool IsWindowLifted(QWidget *window);
// Makes a window that floats over the user's windows on its own (a pin) a
// window of its own to the window manager: neither transient for the
// program nor a utility window nor in the program's window group, without
// a task-bar or pager entry (also once hidden and shown again), and never a
// user window to lift. xfwm4 keeps a
// program's tool windows (Qt marks them transient for the whole program)
// and openbox its utility windows above the program's other windows, also
// above one lifted over them; and a dialog transient for the whole group
// (a modal dialog without a parent) would keep the pins' layer in xfwm4
// after its lift. Call before the window is first shown; it keeps its
// other flags.
// Callers: app/pins (every pin window), app/toolball (the desk bar's ball).
ZORSYSTEMUTILS_EXPORT void SetWindowFloatsOnItsOwn(QWidget *window);
// Keeps a window the user never opens (a helper the program maps for its own
// ends) out of task bars and pagers, also once hidden and shown again; its
// flags stay. Call before it is first shown.
// Callers: app/shell/session (the session's 1x1 listening window).
ZORSYSTEMUTILS_EXPORT void KeepWindowOutOfTaskBars(QWidget *window);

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
