// The command object's side of the global mouse gesture: a drag made with
// the configured modifiers opens a capture whose selection follows the drag.

#include "zorbel.h"

#include "zorbelactionmanage.h"
#include "zorcaptureport.h"

#include "kvconfmanage.h"
#include "longshotwidget.h"
#include "screenrecordwindow.h"
#include "zorglobalmouse.h"
#include "zorkeymouseutils.h"
#include "zormsgbox.h"
#include "zorsettings.h"
#include "zortrack.h"

#include <QDebug>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

bool shortcutsEnabled()
{
    return ZorbelActionManage::instance()->isGlobalShortcutEnabled();
}

// The gesture settings in the order the hook receives them.
QVector<int> gestureCodes()
{
    return {gSet.shotAndPin,       gSet.shotAndCopy,     gSet.shotAndCopyOcr,
            gSet.shotAndEdit,      gSet.shotAndSave,     gSet.shotAndQuickSave,
            gSet.shotAndTranslate, gSet.shotAndLongShot, gSet.shotAndGifShot};
}

// The finishing action of a gesture code, first match winning; -1 none.
int gestureAction(int code, bool *forceMask)
{
    const std::pair<int, int> order[] = {
        {gSet.shotAndPin, 2},       {gSet.shotAndEdit, 0},       {gSet.shotAndCopy, 1},
        {gSet.shotAndCopyOcr, 5},   {gSet.shotAndQuickSave, 7},  {gSet.shotAndSave, 6},
        {gSet.shotAndTranslate, 8}, {gSet.shotAndLongShot, 3},   {gSet.shotAndGifShot, 4},
    };
    for (const auto &[setting, action] : order) {
        if (setting == code) {
            *forceMask = action == 0;
            return action;
        }
    }
    return -1;
}

} // namespace

void Zorbel::initGlobalMouse()
{
    if (m_globalMouse)
        return;
    m_globalMouse = new ZorGloabalMouse(this);
    connect(m_globalMouse, &ZorGloabalMouse::sigGlobalMouseDragStart, this, &Zorbel::onGlobalMouseDragStart);
    connect(m_globalMouse, &ZorGloabalMouse::sigGlobalMouseDragMove, this, &Zorbel::onGlobalMouseDragMove);
    connect(m_globalMouse, &ZorGloabalMouse::sigGlobalMouseDragRelease, this, &Zorbel::onGlobalMouseDragRelease);
    connect(m_globalMouse, &ZorGloabalMouse::sigMouseActionFailed, this, &Zorbel::onGlobalMouseActionFailed);
    refreshGlobalMouse();
}

void Zorbel::refreshGlobalMouse()
{
    if (!m_globalMouse)
        return;
    m_globalMouse->setIgnoreProcessList(gSet.ignoreProcessList);
    QVector<int> actions;
    if (shortcutsEnabled()) {
        for (int code : gestureCodes()) {
            if (ZorGloabalMouse::isVaildMouseAction(code, false))
                actions.append(code);
        }
    }
    m_globalMouse->onSettingChanged(actions);
}

void Zorbel::resetGlobalMouse()
{
    if (m_globalMouse)
        m_globalMouse->resetStateToWaitModifier();
}

void Zorbel::onGlobalMouseDragStart(int action, QPoint pos)
{
    if (!shortcutsEnabled()) {
        resetGlobalMouse();
        return;
    }
    if (ScreenRecordWindow::getCurrentInstance() || hasLongShotWidget())
        return;
    if (!m_shotWindow) {
        QuickShotParams params;
        params.isQuickShot = true;
        params.mouseButton = GetQtMouseButton(action);
        params.displayMask = gSet.displayMaskOnShot;
        params.startPos = pos;
        bool forceMask = false;
        const int shotAction = gestureAction(action, &forceMask);
        if (shotAction < 0) {
            qWarning() << "Unknown mouse action button" << action;
            return;
        }
        params.displayMask = params.displayMask || forceMask;
        screenShot(shotAction, &params);
        if (!m_shotWindow)
            return;
    }
    if (!m_shotWindow->isVisible() || !m_capturePort)
        return;
    if (QWidget *view = m_capturePort->getScreenShotView(m_shotWindow, pos)) {
        ZorGloabalMouse::sendMouseEventTo(view, QEvent::MouseButtonPress, pos, GetQtMouseButton(action), Qt::NoModifier);
        emit sigFeatureUsed(7);
    }
}

void Zorbel::onGlobalMouseDragMove(int, QPoint pos)
{
    if (!shortcutsEnabled() || !m_shotWindow || !m_shotWindow->isVisible() || !m_capturePort)
        return;
    if (QWidget *view = m_capturePort->getScreenShotView(m_shotWindow, pos)) {
        const auto button = Qt::MouseButton(m_capturePort->quickShotParams(m_shotWindow).mouseButton);
        ZorGloabalMouse::sendMouseEventTo(view, QEvent::MouseMove, pos, button, Qt::NoModifier);
    }
}

void Zorbel::onGlobalMouseDragRelease(int action, QPoint pos)
{
    if (!shortcutsEnabled() || !m_shotWindow || !m_shotWindow->isVisible() || !m_capturePort)
        return;
    if (QWidget *view = m_capturePort->getScreenShotView(m_shotWindow, pos)) {
        m_capturePort->setQuickShotEndPos(m_shotWindow, pos);
        ZorGloabalMouse::sendMouseEventTo(view, QEvent::MouseButtonRelease, pos, GetQtMouseButton(action),
                                          Qt::NoModifier);
    }
}

// Shown on the next turn of the event loop, outside the hook's emission.
void Zorbel::onGlobalMouseActionFailed(QString reason)
{
    QTimer::singleShot(0, this, [reason] {
        const bool notConfigured = reason.contains(tr("Not configured"));
        ZorTrack::instance()->trackFailure(QStringLiteral("global_mouse"),
                                           notConfigured ? QStringLiteral("not_configured")
                                                         : QStringLiteral("action_failed"),
                                           QStringLiteral("trigger"));
        ZorMsgBox box;
        box.setTitle(tr("Global Mouse Action Failed"));
        box.setMessage(notConfigured ? tr("Detected that you tried to use global mouse, but no mouse actions are "
                                          "configured.\n\nPlease go to settings to configure global mouse shortcuts.")
                                     : tr("Reason: %1").arg(reason));
        box.setMsgType(ZorMsgBox::Warning);
        box.setButton(ZorMsgBox::Confirm, tr("Open Settings"), ZorMsgBox::Main);
        box.setButton(ZorMsgBox::Cancel, tr("Close"), ZorMsgBox::Normal);
        const bool open = box.exec() == 1;
        if (open)
            KvConf::KvConfManage::instance()->ShowWindow(QStringLiteral("Global Mouse"));
        ZorTrack::instance()->trackEvent(
            QStringLiteral("GlobalMouseActionFailed"),
            QJsonObject{{QStringLiteral("UserAction"),
                         open ? QStringLiteral("OpenSettings") : QStringLiteral("CloseDialog")}});
    });
}
