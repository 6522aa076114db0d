#include "zordesktopbar.h"

#include "deskbarrules.h"
#include "toolball.h"
#include "toolballmacbehavior.h"
#include "toolballmenu.h"
#include "toolballmorepanel.h"
#include "zormonitors.h"

#include "confstorage.h"
#include "zorlocalstorage.h"
#include "zortrack.h"
#include "zorwindowlist.h"
#include "zorwindowmapping.h"
#include "zorwindownotify.h"

#include <QGuiApplication>
#include <QScreen>

static void initDeskBarResources() { Q_INIT_RESOURCE(toolball); }

ZorDesktopBar *ZorDesktopBar::s_instance = nullptr;

namespace {
const QString kDisplayModeKey = QStringLiteral("System.DesktopToolBar");
const QString kReasonProcess = QStringLiteral("process");
const QString kReasonFullscreen = QStringLiteral("fullscreen");
const QString kReasonScreenshot = QStringLiteral("screenshot");
const QString kReasonGrabPrefix = QStringLiteral("grab:");
constexpr int kFullscreenCheckMs = 3000;

bool hasDisplayModeKey() { return ConfStorage::instance()->mConfValues.contains(kDisplayModeKey); }
} // namespace

QObject *ZorDesktopBar::create(Params params)
{
    if (s_instance)
        return s_instance;
    initConfiguration();
    auto *bar = new ZorDesktopBar(params);
    return bar;
}

ZorDesktopBar *ZorDesktopBar::getInstance() { return s_instance; }

void ZorDesktopBar::destroy()
{
    if (!s_instance)
        return;
    ZorDesktopBar *bar = s_instance;
    s_instance = nullptr;
    bar->deleteLater();
}

int ZorDesktopBar::initConfiguration()
{
    initDeskBarResources();
    return 1;
}

QString ZorDesktopBar::displayModeName(int mode)
{
    switch (mode) {
    case Ball: return QStringLiteral("Ball");
    case Toolbar: return QStringLiteral("Toolbar");
    case Disabled: return QStringLiteral("Disabled");
    default: return QStringLiteral("Unknown");
    }
}

namespace {
ZorDesktopBar::TrackSink &trackSink()
{
    static ZorDesktopBar::TrackSink sink;
    return sink;
}
} // namespace

void ZorDesktopBar::setTrackSink(TrackSink sink) { trackSink() = std::move(sink); }

void ZorDesktopBar::track(const QString &name, const QJsonObject &properties)
{
    if (trackSink())
        trackSink()(name, properties);
    else
        ZorTrack::instance()->trackEvent(name, properties);
}

ZorDesktopBar::ZorDesktopBar(const Params &params)
    : m_params(params), m_leaving(std::make_unique<ZorLeavingWindows>())
{
    s_instance = this;
    m_fullscreenTimer.setInterval(kFullscreenCheckMs);
    connect(&m_fullscreenTimer, &QTimer::timeout, this, &ZorDesktopBar::onFullscreenCheckTimerTimeout);
    normalizeLayouts();
    m_ball = new ToolBall;
    m_menu = new ToolBallMenu(m_ball);
    giveMenuActions();
    m_ball->setMenu(m_menu);
    m_ball->setActions(&m_params.actions, &m_params.alwaysShowActions, &m_params.morePanelActions,
                       &m_params.alwaysHideActions);
    m_ball->setHideProcessList(&m_params.hideProcessList);
    m_behavior = new ToolBallMacBehavior(m_ball, m_menu, this);
    m_menu->setMacBehavior(m_behavior);
    connectBall();
    connectMenu();
    connect(ZorWindowNotify::instance(), &ZorWindowNotify::activeProcessChanged, this,
            &ZorDesktopBar::refreshHiddenByProcess);
    if (hasDisplayModeKey())
        m_displayMode = ConfStorage::instance()->get<int>(kDisplayModeKey);
    applyToolBallDisplayMode();
    onDisplayChanged();
    if (params.hideOnFullscreen)
        setHiddenWhenFullScreenApp(true);
    if (params.hideOnScreenshot)
        m_hideWhenScreenshot = true;
    refreshHiddenByProcess();
}

ZorDesktopBar::~ZorDesktopBar()
{
    if (s_instance == this)
        s_instance = nullptr;
    delete m_behavior;
    delete m_menu;
    delete m_ball;
}

void ZorDesktopBar::normalizeLayouts()
{
    QStringList keys;
    for (const ActionInfo &action : qAsConst(m_params.actions))
        keys.append(action.key);
    DeskBarRules::normalizeLayouts(keys, &m_params.alwaysShowActions, &m_params.morePanelActions,
                                   &m_params.alwaysHideActions);
}

void ZorDesktopBar::giveMenuActions()
{
    m_menu->setActions(m_params.actions, m_params.alwaysShowActions, m_params.morePanelActions,
                       m_params.alwaysHideActions);
}

void ZorDesktopBar::connectBall()
{
    connect(m_ball, &ToolBall::sigClicked, this, [this] {
        if (m_ball->isDragging())
            return;
        if (m_menu->isShown())
            m_menu->hideMenu();
        else
            m_menu->showMenu();
    });
    connect(m_ball, &ToolBall::sigDoubleClicked, this, [this] {
        m_menu->hideMenu();
        onBallDoubleClicked();
    });
    connect(m_ball, &ToolBall::sigDragStarted, m_menu, &ToolBallMenu::hideMenu);
    connect(m_ball, &ToolBall::sigCloseToday, this, &ZorDesktopBar::sigCloseToday);
    connect(m_ball, &ToolBall::sigClosePermanent, this, &ZorDesktopBar::sigClosePermanent);
    connect(m_ball, &ToolBall::sigOpenConfig, this, &ZorDesktopBar::sigOpenConfig);
    connect(m_ball, &ToolBall::sigActionsChanged, this, &ZorDesktopBar::sigActionsChanged);
    connect(m_ball, &ToolBall::sigRestoreDefaultsRequested, this, &ZorDesktopBar::sigRestoreDefaultsRequested);
    connect(m_ball, &ToolBall::sigEditHideProcessListRequested, this,
            &ZorDesktopBar::sigEditHideProcessListRequested);
    connect(m_ball, &ToolBall::sigDropReceived, this, &ZorDesktopBar::sigDropReceived, Qt::DirectConnection);
    connect(m_ball, &ToolBall::sigSwitchToBallMode, this, [this] { setToolBallDisplayMode(Ball); });
    connect(m_ball, &ToolBall::sigSwitchToToolbarMode, this, [this] { setToolBallDisplayMode(Toolbar); });
}

void ZorDesktopBar::connectMenu()
{
    connect(m_menu, &ToolBallMenu::sigMouseEnter, m_ball, [this] { m_ball->setExternalHovered(true); });
    connect(m_menu, &ToolBallMenu::sigMouseLeave, m_ball, [this] { m_ball->setExternalHovered(false); });
    connect(m_menu, &ToolBallMenu::sigMenuAboutToShow, this, &ZorDesktopBar::sigMenuAboutToShow);
    connect(m_menu, &ToolBallMenu::sigDropReceived, this, &ZorDesktopBar::sigDropReceived, Qt::DirectConnection);
    connect(m_menu, &ToolBallMenu::sigActionTriggered, this, &ZorDesktopBar::onActionClicked);
    connect(m_menu, &ToolBallMenu::sigCustomizeClicked, m_ball, &ToolBall::showCustomizeDialog);
    connect(m_menu, &ToolBallMenu::sigToolbarCloseClicked, this, [this] {
        if (!m_ball || !m_menu)
            return;
        m_ball->showCloseMenuAt(m_menu->mapToGlobal(m_menu->getToolbarCloseButtonRect().bottomRight()), true);
    });
    connect(m_menu, &ToolBallMenu::sigContextMenuRequested, this, [this](const QPoint &globalPos) {
        if (m_ball)
            m_ball->showContextMenu(globalPos, m_displayMode == Toolbar);
    });
}

void ZorDesktopBar::setActions(const QList<ActionInfo> &actions)
{
    m_params.actions = actions;
    normalizeLayouts();
    giveMenuActions();
}

void ZorDesktopBar::setActionLayout(const QString &alwaysShowActions, const QString &morePanelActions,
                                    const QString &alwaysHideActions)
{
    m_params.alwaysShowActions = alwaysShowActions;
    m_params.morePanelActions = morePanelActions;
    m_params.alwaysHideActions = alwaysHideActions;
    normalizeLayouts();
    giveMenuActions();
}

void ZorDesktopBar::applyToolBallDisplayMode()
{
    if (m_displayMode == Disabled) {
        m_menu->setToolbarMode(false);
        m_menu->hideMenu();
        m_ball->hide();
    } else if (m_displayMode == Toolbar) {
        const QPoint centre = m_ball->ballVisualCenter();
        m_ball->hide();
        m_menu->setToolbarMode(true);
        const bool keepStored = !m_applied && LocalStorage.contains(QStringLiteral("ZorDesktopBar.ToolbarPosX")) &&
                                LocalStorage.contains(QStringLiteral("ZorDesktopBar.ToolbarPosY"));
        if (!keepStored)
            m_menu->setToolbarPosition(centre);
        m_menu->showMenu();
    } else {
        if (m_menu->isToolbarMode()) {
            const QRect toolbar = m_menu->geometry();
            const QPoint c = toolbar.center();
            const QRect area = ZorMonitors::at(c).available;
            QPoint centre = c;
            if (!area.isEmpty())
                centre = QPoint(c.x() - area.left() < area.right() - c.x() ? toolbar.left() : toolbar.right(), c.y());
            m_ball->moveBallCenterTo(centre);
        } else if (m_ball->isVisible()) {
            m_applied = true;
            return;
        }
        m_menu->setToolbarMode(false);
        m_menu->hideMenu();
        m_ball->show();
        m_behavior->onBallShown();
        m_ball->refreshPosition();
    }
    m_applied = true;
}

void ZorDesktopBar::setToolBallDisplayMode(ToolBallDisplayMode mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    if (hasDisplayModeKey())
        ConfStorage::instance()->set<int>(kDisplayModeKey, int(mode));
    applyToolBallDisplayMode();
}

void ZorDesktopBar::hideNow()
{
    m_menu->forceHideImmediate();
    m_ball->hide();
}

void ZorDesktopBar::restore()
{
    if (m_displayMode == Ball && !m_menu->isToolbarMode())
        m_ball->show();
    else if (m_displayMode == Toolbar && m_menu->isToolbarMode())
        m_menu->restoreToolbar();
    else
        applyToolBallDisplayMode();
}

void ZorDesktopBar::setAllVisible(bool visible)
{
    if (visible)
        restore();
    else
        hideNow();
}

void ZorDesktopBar::addHiddenReason(const QString &reason)
{
    if (m_hiddenReasons.contains(reason))
        return;
    m_hiddenReasons.insert(reason);
    // A screenshot's moment off the screen is the usual case, not worth a line.
    if (reason != kReasonScreenshot)
        qInfo("[ZorDesktopBar] Off the screen for: %s", qPrintable(m_hiddenReasons.values().join(QLatin1String(", "))));
    if (m_hiddenReasons.size() == 1) {
        if (makesWayForAGrab(reason))
            m_leaving->watch(visibleWindows());
        hideNow();
    }
}

QString ZorDesktopBar::lastingGrabReason(const QString &grab) { return kReasonGrabPrefix + grab; }

bool ZorDesktopBar::makesWayForAGrab(const QString &reason)
{
    return reason == kReasonScreenshot || reason.startsWith(kReasonGrabPrefix);
}

bool ZorDesktopBar::waitUntilOffScreen(int timeoutMs)
{
    return m_leaving->waitUntilOffScreen({m_ball, m_menu, m_menu->morePanel()}, timeoutMs);
}

void ZorDesktopBar::removeHiddenReason(const QString &reason)
{
    if (!m_hiddenReasons.remove(reason))
        return;
    if (m_hiddenReasons.isEmpty())
        restore();
    else
        qInfo("[ZorDesktopBar] Still off the screen for: %s",
              qPrintable(m_hiddenReasons.values().join(QLatin1String(", "))));
}

void ZorDesktopBar::setHiddenWhenFullScreenApp(bool hide)
{
    m_hideWhenFullScreen = hide;
    if (hide) {
        m_fullscreenTimer.start();
        return;
    }
    m_fullscreenTimer.stop();
    // Without the rule nothing may keep the bar hidden for it.
    removeHiddenReason(kReasonFullscreen);
}

void ZorDesktopBar::setHiddenWhenScreenshot(bool hide) { m_hideWhenScreenshot = hide; }

void ZorDesktopBar::setHideProcessList(const QString &list)
{
    m_params.hideProcessList = list;
    m_ball->setHideProcessList(&m_params.hideProcessList);
    refreshHiddenByProcess();
}

void ZorDesktopBar::refreshHiddenByProcess()
{
    ZorWindowNotify *watcher = ZorWindowNotify::instance();
    watcher->refreshActiveWindow();
    if (DeskBarRules::hideProcessListMatches(m_params.hideProcessList, watcher->activeProcessPath()))
        addHiddenReason(kReasonProcess);
    else
        removeHiddenReason(kReasonProcess);
}

void ZorDesktopBar::onFullscreenCheckTimerTimeout()
{
    const QRect area = ZorMonitors::holdingMost(m_menu->frameGeometry()).available;
    if (area.isEmpty())
        return;
    if (HasFullScreenWindowOnScreen(area, {}))
        addHiddenReason(kReasonFullscreen);
    else
        removeHiddenReason(kReasonFullscreen);
}

void ZorDesktopBar::onScreenshotToggled(bool started)
{
    SetWindowNotRecord(m_ball, started);
    m_menu->setWindowNotRecordRecursive(started);
    // X cannot leave a visible window out of a grab: while a screenshot
    // runs the bar is off the screen whatever the rule says.
    const QString reason = kReasonScreenshot;
    if (started)
        addHiddenReason(reason);
    else
        removeHiddenReason(reason);
}

QList<QWidget *> ZorDesktopBar::visibleWindows() const
{
    QList<QWidget *> windows;
    for (QWidget *window : QList<QWidget *>{m_ball, m_menu, m_menu->morePanel()}) {
        if (window && window->isVisible())
            windows.append(window);
    }
    return windows;
}

void ZorDesktopBar::onDisplayChanged()
{
    if (!m_ball || !m_menu)
        return;
    if (m_displayMode != Toolbar)
        m_ball->refreshPosition();
    m_menu->onDisplayChanged();
}

void ZorDesktopBar::refreshPostion()
{
    if (m_ball)
        m_ball->refreshPosition();
}

QRect ZorDesktopBar::ballVisualGlobalRect() const { return m_ball ? m_ball->getBallVisualGlobalRect() : QRect(); }

void ZorDesktopBar::trigger(const QString &key, const QString &script)
{
    if (key == QLatin1String("delayScreenshot")) {
        emit sigDelayedScreenshot(LocalStorage.get(QStringLiteral("ZorDesktopBar.DelaySeconds"), 3).toInt(), QRect());
        return;
    }
    emit sigActionTriggered(key, script);
}

void ZorDesktopBar::onActionClicked(const QString &key, const QString &script)
{
    track(QStringLiteral("DesktopBarActionButtonClick"),
          {{QStringLiteral("ActionKey"), key}, {QStringLiteral("DisplayMode"), displayModeName(m_displayMode)}});
    trigger(key, script);
}

void ZorDesktopBar::onBallDoubleClicked()
{
    const QList<ActionInfo> catalogue = m_menu->actions();
    if (catalogue.isEmpty())
        return;
    ActionInfo chosen = catalogue.first();
    for (const ActionInfo &action : catalogue) {
        if (action.key == QLatin1String("screenshot")) {
            chosen = action;
            break;
        }
    }
    track(QStringLiteral("DesktopBarBallShortcutClick"),
          {{QStringLiteral("ActionKey"), chosen.key},
           {QStringLiteral("TriggerSource"), QStringLiteral("BallDoubleClick")},
           {QStringLiteral("DisplayMode"), displayModeName(m_displayMode)}});
    trigger(chosen.key, chosen.script);
}
