#include "pinwindow.h"

#include "editactions.h"
#include "pingraphicview.h"
#include "pinwindowmanager.h"
#include "trigergraphiceditmanage.h"
#include "zordevicepointer.h"
#include "zorwindowlist.h"

#include <QAction>
#include <QCursor>
#include <QPointer>

PinWindow::PinWindow(QWidget *parent)
    : PinWindowMenu(parent)
{
}

PinWindow::~PinWindow()
{
    if (PinWindowManager *manager = PinWindowManager::manager())
        manager->mutilSelect().removePinWindow(this);
}

template <typename Handler> void PinWindow::asMouse(Handler handler)
{
    QPointer<PinWindow> self(this);
    setCallByMouse(true);
    handler();
    if (self)
        setCallByMouse(false);
}

template <typename Handler> void PinWindow::asKeyboard(Handler handler)
{
    QPointer<PinWindow> self(this);
    setCallByBuildInKeyboard(true);
    handler();
    if (self)
        setCallByBuildInKeyboard(false);
}

void PinWindow::mousePressEvent(QMouseEvent *event)
{
    asMouse([&] { PinWindowMenu::mousePressEvent(event); });
}

void PinWindow::mouseReleaseEvent(QMouseEvent *event)
{
    asMouse([&] { PinWindowMenu::mouseReleaseEvent(event); });
}

void PinWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    asMouse([&] { PinWindowMenu::mouseDoubleClickEvent(event); });
}

void PinWindow::mouseMoveEvent(QMouseEvent *event)
{
    asMouse([&] { PinWindowMenu::mouseMoveEvent(event); });
}

void PinWindow::keyPressEvent(QKeyEvent *event)
{
    asKeyboard([&] { PinWindowMenu::keyPressEvent(event); });
}

void PinWindow::keyReleaseEvent(QKeyEvent *event)
{
    asKeyboard([&] { PinWindowMenu::keyReleaseEvent(event); });
}

void PinWindow::setChecked(QAction *action, bool checked)
{
    if (action && action->isChecked() != checked)
        action->trigger();
}

bool PinWindow::copyScreenColorAndApplyToMark()
{
    if (!isMarkEnable())
        return false;
    TrigerGraphicEditManage *manage = getEditManage();
    if (!manage->isEditMode() || !manage->editActions())
        return false;
    const QColor color = GetScreenDevicePixelColor(zorDevicePointerAtKey());
    if (!color.isValid() || !manage->editActions()->applyPickedColor(color))
        return false;
    showTips(tr("Color Applied"));
    return true;
}

void PinWindow::destory()
{
    actionDestory()->trigger();
}

void PinWindow::copy()
{
    actionCopy()->trigger();
}

void PinWindow::showMarkBar()
{
    actionMark()->trigger();
}

void PinWindow::saveToFile()
{
    actionSaveImageAs()->trigger();
}

void PinWindow::hideMark()
{
    actionHideMark()->trigger();
}

void PinWindow::copyImage()
{
    actionCopyImage()->trigger();
}

void PinWindow::copyRawSizeImage()
{
    if (QAction *action = actionCopyRawSizeImage())
        action->trigger();
}

void PinWindow::saveRawSizeImage()
{
    if (QAction *action = actionSaveRawSizeImageAs())
        action->trigger();
}

void PinWindow::setWindowShadow(bool enable)
{
    setChecked(actionWindowShadow(), enable);
}

bool PinWindow::isWindowShadow()
{
    return actionWindowShadow()->isChecked();
}

void PinWindow::undoMark()
{
    if (view())
        emit view()->sigUndo();
}

void PinWindow::redoMark()
{
    if (view())
        emit view()->sigRedo();
}

void PinWindow::copyOcrText()
{
    showTips(QStringLiteral("No detection text"));
}

void PinWindow::setMarkItemReoperateEnable(bool enable)
{
    TrigerGraphicEditManage *manage = getEditManage();
    manage->setReOperateEnable(enable);
    manage->refreshItemReOperateState();
}

bool PinWindow::isMarkItemReoperateEnable()
{
    return getEditManage()->reOperateEnable();
}

void PinWindow::setStaysOnTop(bool enable)
{
    setChecked(actionStaysOnTop(), enable);
}

bool PinWindow::isStaysOnTop()
{
    return actionStaysOnTop()->isChecked();
}

void PinWindow::switchMarkEditTypeTo(const QString &editType)
{
    if (!isMarkEnable())
        setChecked(actionMark(), true);
    PinWindowMenu::switchMarkEditTypeTo(editType);
}
