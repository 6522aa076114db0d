// Switching the capture's select mode: the mode buttons, the countdown bar
// and the pending mode that the switcher applies.
#include "screenshotmodebutton.h"
#include "screenshotview.h"
#include "selectmodestore.h"
#include "selectmodeswitcher.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zorshellresources.h"
#include "zorstyletheme.h"

#include <QCursor>
#include <QGraphicsProxyWidget>
#include <QProgressBar>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

constexpr double kModeButtonZValue = 262154.0;

void setModeProxyFlags(QGraphicsProxyWidget *proxy)
{
    proxy->setFocusPolicy(Qt::NoFocus);
    proxy->setFlag(QGraphicsItem::ItemStopsFocusHandling, true);
    proxy->setFlag(QGraphicsItem::ItemStopsClickFocusPropagation, true);
    proxy->setZValue(kModeButtonZValue);
    proxy->hide();
}

} // namespace

SelectModeSwitcher *ScreenShotView::modeSwitcher()
{
    if (mModeSwitcher)
        return mModeSwitcher;
    mModeSwitcher = new SelectModeSwitcher(this);
    connect(mModeSwitcher, &SelectModeSwitcher::sigPendingChanged, this, [this](int mode) {
        if (!mModeButtons.isEmpty() && mModeButtonProxies.first()->isVisible())
            updateModeButtonSelection(mode);
    });
    connect(mModeSwitcher, &SelectModeSwitcher::sigCountdown, this, [this](int ms) {
        if (!mModeCountdownAnimation)
            return;
        mModeCountdownAnimation->stop();
        mModeCountdownProxy->setVisible(ms > 0);
        if (ms <= 0)
            return;
        mModeCountdownAnimation->setDuration(ms);
        mModeCountdownAnimation->start();
    });
    connect(mModeSwitcher, &SelectModeSwitcher::sigCommit, this, &ScreenShotView::applySelectMode);
    connect(mModeSwitcher, &SelectModeSwitcher::sigCancelled, this, &ScreenShotView::hideModeButtons);
    return mModeSwitcher;
}

QList<ScreenShotModeButton *> ScreenShotView::modeButtons() const
{
    QList<ScreenShotModeButton *> buttons;
    for (const QPointer<ScreenShotModeButton> &button : mModeButtons)
        buttons.append(button.data());
    return buttons;
}

void ScreenShotView::ensureModeButtons()
{
    if (mModeButtons.size() == 4 && mModeButtonProxies.size() == 4)
        return;
    mModeButtons.clear();
    mModeButtonProxies.clear();
    for (int mode = 0; mode < 4; ++mode) {
        auto *button = new ScreenShotModeButton(mode, nullptr);
        QGraphicsProxyWidget *proxy = graphicScene()->addWidgetProxy(button);
        setModeProxyFlags(proxy);
        connect(button, &ScreenShotModeButton::sigClicked, this,
                [this](int chosen) { modeSwitcher()->choose(chosen); });
        mModeButtons.append(button);
        mModeButtonProxies.append(proxy);
    }
    if (mModeCountdownBar)
        return;
    mModeCountdownBar = new QProgressBar;
    mModeCountdownBar->setProperty("modeCountdown", true);
    mModeCountdownBar->setRange(0, 100);
    mModeCountdownBar->setValue(100);
    mModeCountdownBar->setTextVisible(false);
    mModeCountdownBar->setAutoFillBackground(false);
    mModeCountdownBar->setAttribute(Qt::WA_TranslucentBackground);
    mModeCountdownBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    mModeCountdownProxy = graphicScene()->addWidgetProxy(mModeCountdownBar);
    setModeProxyFlags(mModeCountdownProxy);
    mModeCountdownAnimation = new QPropertyAnimation(mModeCountdownBar, "value", this);
    mModeCountdownAnimation->setStartValue(100);
    mModeCountdownAnimation->setEndValue(0);
    mModeCountdownAnimation->setEasingCurve(QEasingCurve::Linear);
}

void ScreenShotView::showModeButtons()
{
    ensureModeButtons();
    const QPoint cursor = QCursor::pos();
    const ZorScreen screen = ZorScreenManager::instance()->screenAt(cursor, true, true);
    if (!screen) {
        qWarning("[ScreenShotView::showModeButtons] Screen under cursor is unavailable");
        return;
    }
    const double r = getPixelRatio(cursor);
    updateModeButtonSelection(mModeSwitcher && mModeSwitcher->isPending()
                                  ? mModeSwitcher->pendingMode()
                                  : (mSelectItem ? int(mSelectItem->selectMode()) : 0));
    int width = 0;
    int height = 0;
    const int gap = qRound(24 * r);
    const int below = qRound(12 * r);
    const int barHeight = std::max(qRound(4 * r), 2);
    for (ScreenShotModeButton *button : modeButtons()) {
        button->refreshStyle(r);
        button->adjustSize();
        width += button->width();
        height = std::max(height, button->height());
    }
    width += (mModeButtons.size() - 1) * gap;
    const QRect area = screen.availableGeometry();
    int x = (area.left() + area.right()) / 2 - width / 2;
    x = std::max(std::min(x, area.right() - width + 1), area.left());
    int y = area.top() + 9 * (area.bottom() - area.top() + 1) / 10 - height / 2;
    y = std::max(std::min(y, area.bottom() + 1 - height - below - barHeight), area.top());
    const int rowX = x;
    for (int i = 0; i < mModeButtons.size(); ++i) {
        ScreenShotModeButton *button = mModeButtons.at(i);
        mModeButtonProxies.at(i)->setPos(QPoint(x, y + (height - button->height()) / 2) - mDesktopOrigin);
        mModeButtonProxies.at(i)->show();
        button->update();
        x += button->width() + gap;
    }
    initShellResources();
    mModeCountdownBar->setStyleSheet(
        ZorStyleTheme::instance()->handleQssFile(QStringLiteral(":/qss/ScreenShotModeButton"), r));
    mModeCountdownBar->setFixedSize(width, barHeight);
    mModeCountdownProxy->setPos(QPoint(rowX, y + height + below) - mDesktopOrigin);
}

void ScreenShotView::hideModeButtons()
{
    for (QGraphicsProxyWidget *proxy : mModeButtonProxies)
        proxy->hide();
    if (mModeCountdownProxy)
        mModeCountdownProxy->hide();
}

void ScreenShotView::updateModeButtonSelection(int mode)
{
    for (int i = 0; i < mModeButtons.size(); ++i)
        mModeButtons.at(i)->setSelected(i == mode);
}

bool ScreenShotView::switchSelectModeFromShortcut(int step)
{
    if (mShotStatus == ShotExited || !mSelectItem)
        return false;
    SelectModeSwitcher *switcher = modeSwitcher();
    if (!switcher->isPending()) {
        if (!mSelectItem->canSwitchSelectMode())
            return false;
        mSelectItem->suspendUiDetectionForModeSwitch();
    }
    ensureModeButtons();
    switcher->step(int(mSelectItem->selectMode()), step);
    showModeButtons();
    return true;
}

void ScreenShotView::cancelPendingSelectMode()
{
    if (mModeSwitcher)
        mModeSwitcher->cancel();
    hideModeButtons();
}

void ScreenShotView::applySelectMode(int mode)
{
    hideModeButtons();
    if (!mSelectItem)
        return;
    const auto oldMode = mSelectItem->selectMode();
    const auto regionEdit = mSelectItem->regionOperation();
    QPointer<ScreenShotView> self(this);
    QPointer<TrigerGraphicRectSelectItem> item(mSelectItem);
    const int result = mSelectItem->setSelectMode(ZorMultiScreenShot::SelectMode(mode));
    if (!self || !item) {
        qWarning("[ScreenShotView::commitPendingSelectMode] View or selection item was destroyed while applying "
                 "select mode");
        return;
    }
    if (result == TrigerGraphicRectSelectItem::OperationSuperseded
        || result == TrigerGraphicRectSelectItem::OperationItemDestroyed) {
        qWarning("[ScreenShotView::commitPendingSelectMode] Select-mode operation was superseded");
        return;
    }
    if (mode == int(oldMode) || result == TrigerGraphicRectSelectItem::OperationRefused) {
        item->resumeUiDetectionAfterModeSwitch();
        if (!self || !item) {
            qWarning("[ScreenShotView::commitPendingSelectMode] View or selection item was destroyed while resuming "
                     "UI detection");
            return;
        }
    } else if (regionEdit == ZorMultiScreenShot::RegionNone) {
        mSelectModeChosen = mode != 0;
        if (mode == 0)
            TrigerGraphicRectSelectItem::saveDefaultSelectMode(ZorMultiScreenShot::SelectRect);
    }
    if (QGraphicsItem *focus = scene()->focusItem())
        focus->clearFocus();
    setFocus(Qt::OtherFocusReason);
}
