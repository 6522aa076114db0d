#pragma once

// The desk bar windows' place among the desktop's windows: above ordinary
// windows and on every desktop, taking no focus. A click on the ball never
// activates the program, so the application never becomes inactive: a
// press outside the desk bar, seen by the global mouse tap, stands for it.

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>

#include <memory>

class QWidget;
class ToolBall;
class ToolBallMenu;
class ZorKeyMouseHook;

class ToolBallMacBehavior : public QObject
{
    Q_OBJECT
public:
    ToolBallMacBehavior(ToolBall *ball, ToolBallMenu *menu, QObject *parent);
    ~ToolBallMacBehavior() override;

    // On the next event-loop pass: stays above ordinary windows and on all
    // desktops. Nothing when the widget is gone by then.
    static void ApplyPanelProperties(QWidget *widget);
    // Where a desk bar window takes input and what it shows. With a
    // compositor the window's input is cut to `input`; without one the
    // window is masked to `body`, since its transparent pixels would show
    // black.
    static void ApplyWindowShape(QWidget *widget, const QRegion &input, const QPainterPath &body);
    // Whether translucent pixels show, as last asked; each desk bar window
    // asks the display again when it shows (refreshCompositing).
    static bool compositing();
    static bool refreshCompositing();

    void onBallShown();
    void onMenuShown();
    void onApplicationStateChanged(Qt::ApplicationState state);
    // A press anywhere on the desktop (global mouse tap): outside the desk
    // bar it counts as the program losing focus.
    void onGlobalPress(const QPoint &globalPos);

private:
    bool isInsideDeskBar(const QPoint &globalPos) const;

    QPointer<ToolBall> m_ball;
    QPointer<ToolBallMenu> m_menu;
    bool m_stateConnected = false;
    std::unique_ptr<ZorKeyMouseHook> m_pressTap;
};
