#pragma once

// The desk bar: a floating ball (or its toolbar form) with one-click access
// to a catalogue of actions. The controller owns the ball, the menu that is
// also the toolbar and their window behaviour, applies the display mode,
// hides the bar while a hide rule holds, and reports every choice through
// signals; the main program's set-up runs what they ask for.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include <QMimeData>
class ToolBall;
class ToolBallMenu;
class ToolBallMacBehavior;
class ZorLeavingWindows;

class ZorDesktopBar : public QObject
{
    Q_OBJECT
public:
    struct ActionInfo
    {
        QString key;
        QString title;
        QString script;
        QString icon;
        QString toolTip;
    };

    struct Params
    {
        QList<ActionInfo> actions;
        QString alwaysShowActions;
        QString morePanelActions;
        QString alwaysHideActions;
        QString hideProcessList;
        bool hideOnFullscreen = true;
        bool hideOnScreenshot = true;
    };

    enum ToolBallDisplayMode { Ball = 0, Toolbar = 1, Disabled = 2 };

    static QObject *create(Params params);
    static ZorDesktopBar *getInstance();
    static void destroy();
    static int initConfiguration();
    static void restoreTopmostWindows() {}
    // "Ball", "Toolbar", "Disabled" or "Unknown": the usage events' DisplayMode.
    static QString displayModeName(int mode);
    // Sends a usage event of the desk bar.
    static void track(const QString &name, const QJsonObject &properties);
    // Where usage events go (tests); empty: the statistics client.
    using TrackSink = std::function<void(const QString &name, const QJsonObject &properties)>;
    static void setTrackSink(TrackSink sink);

    ~ZorDesktopBar() override;

    void setActions(const QList<ActionInfo> &actions);
    void setActionLayout(const QString &alwaysShowActions, const QString &morePanelActions,
                         const QString &alwaysHideActions);
    QList<ActionInfo> actions() const { return m_params.actions; }
    QString alwaysShowActions() const { return m_params.alwaysShowActions; }
    QString morePanelActions() const { return m_params.morePanelActions; }
    QString alwaysHideActions() const { return m_params.alwaysHideActions; }
    int toolBallDisplayMode() const { return m_displayMode; }
    void setToolBallDisplayMode(ToolBallDisplayMode mode);
    void setAllVisible(bool visible);
    void addHiddenReason(const QString &reason);
    // The reason the bar is off the screen while a window that grabs the
    // screen lives (a long screenshot, a recording frame).
    static QString lastingGrabReason(const QString &grab);
    // Before the screen is grabbed: waits, at most timeoutMs, until the bar
    // is off the screen as a grab sees it (ZorLeavingWindows).
    bool waitUntilOffScreen(int timeoutMs);
    void removeHiddenReason(const QString &reason);
    QSet<QString> hiddenReasons() const { return m_hiddenReasons; }
    void setHiddenWhenFullScreenApp(bool hide);
    bool isHiddenWhenFullScreenApp() const { return m_hideWhenFullScreen; }
    void setHiddenWhenScreenshot(bool hide);
    bool isHiddenWhenScreenshot() const { return m_hideWhenScreenshot; }
    void setHideProcessList(const QString &list);
    QString hideProcessList() const { return m_params.hideProcessList; }
    void onScreenshotToggled(bool started);
    void onDisplayChanged();
    void refreshPostion();
    QRect ballVisualGlobalRect() const;
    void refreshHiddenByProcess();
    void applyToolBallDisplayMode();
    void onFullscreenCheckTimerTimeout();

    ToolBall *ball() const { return m_ball; }
    ToolBallMenu *menu() const { return m_menu; }
    // Every window of the desk bar that is on the screen now.
    QList<QWidget *> visibleWindows() const;

signals:
    void sigActionTriggered(const QString &actionKey, const QString &actionScript);
    void sigCloseToday();
    void sigClosePermanent();
    void sigOpenConfig();
    void sigActionsChanged(const QString &alwaysShowActions, const QString &morePanelActions,
                           const QString &alwaysHideActions);
    void sigRestoreDefaultsRequested();
    void sigMenuAboutToShow();
    void sigDropReceived(const QMimeData *mimeData);
    void sigDelayedScreenshot(int delayS, QRect geometry);
    void sigRequestHideOnFullscreen(bool hide);
    void sigRequestHideOnScreenshot(bool hide);
    void sigEditHideProcessListRequested();

private:
    explicit ZorDesktopBar(const Params &params);
    void normalizeLayouts();
    void giveMenuActions();
    void connectBall();
    void connectMenu();
    void hideNow();
    void restore();
    // The bar leaves the screen for a grab.
    static bool makesWayForAGrab(const QString &reason);
    void onActionClicked(const QString &key, const QString &script);
    void onBallDoubleClicked();
    void trigger(const QString &key, const QString &script);

    static ZorDesktopBar *s_instance;
    ToolBall *m_ball = nullptr;
    ToolBallMenu *m_menu = nullptr;
    ToolBallMacBehavior *m_behavior = nullptr;
    Params m_params;
    int m_displayMode = Ball;
    bool m_applied = false;
    QSet<QString> m_hiddenReasons;
    std::unique_ptr<ZorLeavingWindows> m_leaving;
    bool m_hideWhenFullScreen = false;
    bool m_hideWhenScreenshot = false;
    QTimer m_fullscreenTimer;
};
