#include "toolballmacbehavior.h"

#include "toolball.h"
#include "toolballmenu.h"
#include "toolballmorepanel.h"

#include "zorcompositor.h"
#include "zordesktops.h"
#include "zorinputshape.h"
#include "zorkeymousehook.h"
#include "zortranslucency.h"
#include "zorwindowlevel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Observes presses on the whole desktop; never swallows one.
class PressTap : public ZorKeyMouseHook
{
public:
    explicit PressTap(std::function<void(QPoint)> onPress)
        : ZorKeyMouseHook(ZorHookMouseButton), m_onPress(std::move(onPress))
    {
    }
    bool OnMouseEvent(ZorMouseEvent event) override
    {
        if (event.type == 1)
            m_onPress(event.position);
        return false;
    }

private:
    std::function<void(QPoint)> m_onPress;
};

} // namespace

ToolBallMacBehavior::ToolBallMacBehavior(ToolBall *ball, ToolBallMenu *menu, QObject *parent)
    : QObject(parent), m_ball(ball), m_menu(menu)
{
}

ToolBallMacBehavior::~ToolBallMacBehavior() = default;

namespace {
int &compositingState()
{
    static int state = -1;
    return state;
}
} // namespace

bool ToolBallMacBehavior::compositing()
{
    if (compositingState() < 0)
        return refreshCompositing();
    return compositingState() == 1;
}

bool ToolBallMacBehavior::refreshCompositing()
{
    compositingState() = ZorWidget::TranslucencyAvailable() ? 1 : 0;
    return compositingState() == 1;
}

void ToolBallMacBehavior::ApplyPanelProperties(QWidget *widget)
{
    if (!widget)
        return;
    QTimer::singleShot(0, widget, [widget] {
        SetWindowTopmost(widget, true, ZorWindowType::Default);
        SetWindowOnAllDesktops(widget, true);
    });
}

void ToolBallMacBehavior::ApplyWindowShape(QWidget *widget, const QRegion &input, const QPainterPath &body)
{
    if (!widget)
        return;
    const bool composited = compositing();
    ZorWidget::ApplyBodyMask(widget, body, composited);
    if (!widget->testAttribute(Qt::WA_WState_Created))
        return;
    if (composited)
        SetWindowInputShape(widget, input);
    else
        ClearWindowInputShape(widget);
}

void ToolBallMacBehavior::onBallShown()
{
    if (!m_ball)
        return;
    ApplyPanelProperties(m_ball);
    if (m_stateConnected)
        return;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ToolBallMacBehavior::onApplicationStateChanged);
    if (m_menu)
        connect(m_menu, &ToolBallMenu::sigMenuHidden, this, [this] { m_pressTap.reset(); });
    m_stateConnected = true;
}

void ToolBallMacBehavior::onMenuShown()
{
    if (!m_menu)
        return;
    ApplyPanelProperties(m_menu);
    // The tap holds the desktop's presses briefly for this program, so it
    // listens only while the menu is open beside the ball.
    if (m_menu->isToolbarMode() || m_pressTap)
        return;
    QPointer<ToolBallMacBehavior> self(this);
    m_pressTap = std::make_unique<PressTap>([self](QPoint pos) {
        QMetaObject::invokeMethod(
            qApp,
            [self, pos] {
                if (self)
                    self->onGlobalPress(pos);
            },
            Qt::QueuedConnection);
    });
}

void ToolBallMacBehavior::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationInactive)
        return;
    if (m_menu && m_menu->isShown())
        m_menu->hideMenu();
    if (m_ball && m_ball->isVisible())
        m_ball->setExternalHovered(false);
}

bool ToolBallMacBehavior::isInsideDeskBar(const QPoint &globalPos) const
{
    for (const QWidget *window : QList<const QWidget *>{m_ball, m_menu, m_menu ? m_menu->morePanel() : nullptr}) {
        if (window && window->isVisible() && window->geometry().contains(globalPos))
            return true;
    }
    // A press in any other window of the program is not "inactive" either.
    return QGuiApplication::topLevelAt(globalPos) != nullptr;
}

void ToolBallMacBehavior::onGlobalPress(const QPoint &globalPos)
{
    if (!isInsideDeskBar(globalPos))
        onApplicationStateChanged(Qt::ApplicationInactive);
}
