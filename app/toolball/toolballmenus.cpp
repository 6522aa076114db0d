// The ball's context menu and close menu: built for each request, run at a
// point and gone when they return. Every entry reports its usage event
// before it acts.

#include "toolball.h"

#include "deskbarstyle.h"
#include "edittoolballactionsdialog.h"
#include "toolballmenu.h"
#include "zordesktopbarcloseconfirmdialog.h"

#include "zorlocalstorage.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QActionGroup>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>

using namespace DeskBarRules;

namespace {
const char *const kDelaySeconds = "ZorDesktopBar.DelaySeconds";
} // namespace

void ToolBall::trackMenu(const QString &source, const QString &action, const QString &displayMode) const
{
    ZorDesktopBar::track(QStringLiteral("DesktopBarMenuClick"), {{QStringLiteral("MenuSource"), source},
                                                                 {QStringLiteral("Action"), action},
                                                                 {QStringLiteral("DisplayMode"), displayMode}});
}

QMenu *ToolBall::newMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("ToolBallCloseMenu"));
    return menu;
}

void ToolBall::addSettingsEntry(QMenu *menu, const QString &source, const QString &displayMode)
{
    connect(menu->addAction(tr("Settings")), &QAction::triggered, this, [this, source, displayMode] {
        trackMenu(source, QStringLiteral("Settings"), displayMode);
        emit sigOpenConfig();
    });
}

void ToolBall::addModeEntry(QMenu *menu, const QString &source, bool toolbarForm)
{
    QAction *mode = menu->addAction(toolbarForm ? tr("Icon Mode") : tr("Toolbar Mode"));
    connect(mode, &QAction::triggered, this, [this, source, toolbarForm] {
        trackMenu(source, toolbarForm ? QStringLiteral("SwitchToBallMode") : QStringLiteral("SwitchToToolbarMode"),
                  toolbarForm ? QStringLiteral("Toolbar") : QStringLiteral("Ball"));
        if (toolbarForm)
            emit sigSwitchToBallMode();
        else
            emit sigSwitchToToolbarMode();
    });
}

void ToolBall::addHideRuleEntries(QMenu *menu, const QString &source, const QString &displayMode)
{
    ZorDesktopBar *bar = ZorDesktopBar::getInstance();
    if (!bar)
        return;
    QAction *fullscreen = menu->addAction(QObject::tr("Hide on Fullscreen"));
    fullscreen->setCheckable(true);
    fullscreen->setChecked(bar->isHiddenWhenFullScreenApp());
    connect(fullscreen, &QAction::toggled, this, [this, source, displayMode](bool hide) {
        trackMenu(source, hide ? QStringLiteral("EnableHideOnFullscreen") : QStringLiteral("DisableHideOnFullscreen"),
                  displayMode);
        if (ZorDesktopBar *current = ZorDesktopBar::getInstance())
            emit current->sigRequestHideOnFullscreen(hide);
    });
    QAction *screenshot = menu->addAction(QObject::tr("Hide on Screenshot"));
    screenshot->setCheckable(true);
    screenshot->setChecked(bar->isHiddenWhenScreenshot());
    connect(screenshot, &QAction::toggled, this, [this, source, displayMode](bool hide) {
        trackMenu(source, hide ? QStringLiteral("EnableHideOnScreenshot") : QStringLiteral("DisableHideOnScreenshot"),
                  displayMode);
        if (ZorDesktopBar *current = ZorDesktopBar::getInstance())
            emit current->sigRequestHideOnScreenshot(hide);
    });
}

void ToolBall::addCloseEntries(QMenu *menu, const QString &source, const QString &displayMode, const QRect &anchor)
{
    connect(menu->addAction(tr("Hide for Today")), &QAction::triggered, this, [this, source, displayMode] {
        trackMenu(source, QStringLiteral("HideForToday"), displayMode);
        emit sigCloseToday();
        hide();
    });
    connect(menu->addAction(tr("Close Permanently")), &QAction::triggered, this, [this, source, displayMode, anchor] {
        trackMenu(source, QStringLiteral("ClosePermanently"), displayMode);
        closePermanently(anchor);
    });
}

void ToolBall::closePermanently(const QRect &anchor)
{
    // The answer may end the desk bar; its end waits until this call and
    // the menu's loop have returned, and this guard sees whether the ball
    // is still there after the dialog's own loop.
    QPointer<ToolBall> self(this);
    ZorDesktopBarCloseConfirmDialog dialog(m_ratio, ZorDesktopBarCloseConfirmDialog::CloseConfirm, nullptr);
    const bool confirmed = dialog.confirmClose(anchor);
    if (!self || !confirmed)
        return;
    emit sigClosePermanent();
    if (self)
        hide();
}

void ToolBall::showCustomizeDialog()
{
    if (!m_actions)
        return;
    if (m_menu && m_menu->isShown())
        m_menu->hideMenu();
    QPointer<ToolBall> self(this);
    EditToolBallActionsDialog dialog(m_actions, m_alwaysShow, m_more, m_alwaysHide);
    connect(&dialog, &EditToolBallActionsDialog::sigRestoreDefaultsRequested, this,
            &ToolBall::sigRestoreDefaultsRequested);
    if (dialog.exec() != QDialog::Accepted || !self || !m_alwaysShow || !m_more || !m_alwaysHide)
        return;
    if (m_menu)
        m_menu->setActions(*m_actions, *m_alwaysShow, *m_more, *m_alwaysHide);
    emit sigActionsChanged(*m_alwaysShow, *m_more, *m_alwaysHide);
}

void ToolBall::showContextMenu(const QPoint &globalPos, bool toolbarForm)
{
    updatePixelRatio();
    const QString source = QStringLiteral("ContextMenu");
    const QString displayMode = toolbarForm ? QStringLiteral("Toolbar") : QStringLiteral("Ball");
    QPointer<ToolBall> self(this);
    QPointer<QMenu> menu = newMenu(this);

    addSettingsEntry(menu, source, displayMode);
    addModeEntry(menu, source, toolbarForm);
    connect(menu->addAction(tr("Customize Buttons")), &QAction::triggered, this, [this, source, displayMode] {
        trackMenu(source, QStringLiteral("CustomizeButtons"), displayMode);
        showCustomizeDialog();
    });
    menu->addSeparator();
    addHideRuleEntries(menu, source, displayMode);
    const int programs = hideProcessEntries(m_hideProcessList ? *m_hideProcessList : QString()).size();
    connect(menu->addAction(tr("Hide on Specified Programs(%1)").arg(programs)), &QAction::triggered, this,
            [this, source, displayMode] {
                trackMenu(source, QStringLiteral("HideOnSpecifiedPrograms"), displayMode);
                emit sigEditHideProcessListRequested();
            });
    menu->addSeparator();

    QMenu *delay = newMenu(menu);
    delay->setTitle(tr("Delayed Screenshot"));
    auto *delayGroup = new QActionGroup(delay);
    const int storedDelay = LocalStorage.get(QLatin1String(kDelaySeconds), 3).toInt();
    for (int seconds : {3, 5, 10}) {
        QAction *action = delay->addAction(tr("%1 Seconds").arg(seconds));
        action->setCheckable(true);
        action->setChecked(storedDelay == seconds);
        delayGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, source, displayMode, seconds] {
            trackMenu(source, QStringLiteral("DelayScreenshot_%1s").arg(seconds), displayMode);
            LocalStorage.set(QLatin1String(kDelaySeconds), seconds);
        });
    }
    menu->addMenu(delay);
    menu->addSeparator();

    QMenu *idle = newMenu(menu);
    idle->setTitle(tr("Idle Opacity"));
    auto *idleGroup = new QActionGroup(idle);
    for (const IdleOpacityChoice &choice : idleOpacityChoices()) {
        QAction *action = idle->addAction(tr(choice.text));
        action->setCheckable(true);
        action->setChecked(qFuzzyCompare(choice.value, m_idleOpacity));
        idleGroup->addAction(action);
        const QString key = QString::fromLatin1(choice.key);
        const double value = choice.value;
        connect(action, &QAction::triggered, this, [this, source, displayMode, key, value] {
            trackMenu(source, QStringLiteral("IdleOpacity_%1").arg(key), displayMode);
            setIdleOpacity(value);
        });
    }
    menu->addMenu(idle);

    QMenu *close = newMenu(menu);
    close->setTitle(tr("Close"));
    addCloseEntries(close, source, displayMode, getBallVisualGlobalRect());
    menu->addMenu(close);

    for (QMenu *each : {menu.data(), delay, idle, close}) {
        ApplyDeskBarStyle(each, m_ratio);
        ZorWidget::PrepareThemedMenu(each, each != menu);
    }
    menu->exec(globalPos);
    if (self && menu)
        delete menu;
}

void ToolBall::showCloseMenuAt(const QPoint &globalPos, bool toolbarForm)
{
    updatePixelRatio();
    const QString source = QStringLiteral("CloseMenu");
    const QString displayMode = toolbarForm ? QStringLiteral("Toolbar") : QStringLiteral("Ball");
    QPointer<ToolBall> self(this);
    QPointer<QMenu> menu = newMenu(this);
    addCloseEntries(menu, source, displayMode, QRect());
    menu->addSeparator();
    addHideRuleEntries(menu, source, displayMode);
    menu->addSeparator();
    addModeEntry(menu, source, toolbarForm);
    addSettingsEntry(menu, source, displayMode);
    ApplyDeskBarStyle(menu, m_ratio);
    ZorWidget::PrepareThemedMenu(menu, false);
    menu->exec(globalPos);
    if (self && menu)
        delete menu;
}
