#include "mousethroughctrl.h"

#include "actionsbar.h"
#include "pinwindowtransfer.h"
#include "zorfeatureguidepanel.h"
#include "zorsettings.h"
#include "zorslider.h"
#include "zorwindowlevel.h"

#include <QAbstractButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSliderHeight = 32;
constexpr int kSliderMinWidth = 120;

int sliderValueFor(double opacity)
{
    return int(std::lround(opacity * 100.0));
}

} // namespace

MouseThroughCtrl::MouseThroughCtrl(PinWindowTransfer *owner)
    : QObject(owner)
    , m_owner(owner)
{
}

MouseThroughCtrl::~MouseThroughCtrl()
{
    if (m_guidePanel)
        m_guidePanel->deleteLater();
    if (m_toolBar)
        m_toolBar->deleteLater();
}

ActionsBar *MouseThroughCtrl::toolBar() const
{
    return m_toolBar;
}

ZorFeatureGuidePanel *MouseThroughCtrl::guidePanel() const
{
    return m_guidePanel;
}

void MouseThroughCtrl::ensureToolBar()
{
    if (m_toolBar || !m_owner)
        return;
    PinWindowTransfer *owner = m_owner;
    auto *bar = new ActionsBar(owner->pixelRatio(), ActionsBar::ActionsBarModeSubWindow, owner);
    m_toolBar = bar;
    bar->setObjectName(QStringLiteral("MouseThroughCtrlToolBar"));
    if (owner->isStaysOnTop())
        SetWindowTopmost(bar, true, ToolBar);

    bar->clearLayerActions(0);
    m_moveControl = bar->addMoveControl(owner, 0);
    m_moveControl->setIconfont(QChar(0xE614), QChar(0xE605), QChar(0xE606));
    // A pin locked against moves stays where it is, as it does for drags.
    connect(bar, &ActionsBar::sigMove, owner, [owner](const QPoint &topLeft) {
        if (owner->shouldAdjustByMouse())
            owner->move(topLeft);
    });

    auto *guide = new ZorFeatureGuidePanel(bar);
    m_guidePanel = guide;
    guide->setAnchorWidgets(bar, m_moveControl);
    guide->setTitleText(tr("<b>Mouse Penetration</b>"));
    guide->setDescriptionText(tr("After it is enabled, you can use the mouse directly on the controls beneath the "
                                 "pinned image for temporary operations or comparison."));
    guide->setHighlightText(tr("<b>Press and drag the mouse</b> to move the pinned image."));
    guide->setNoShowText(tr("Don't show again"), QString::fromLatin1(kNoShowGuideKey));
    guide->setButtonTexts(tr("Enable"), tr("Cancel"));
    connect(guide, &ZorFeatureGuidePanel::sigAccepted, guide, &ZorFeatureGuidePanel::dismiss);
    connect(guide, &ZorFeatureGuidePanel::sigCancelled, this, [this] {
        if (m_guidePanel)
            m_guidePanel->dismiss();
        exitPenetration();
    });

    bar->addGapLine(0, 2, 4, 0.5);
    bar->addLabel(tr("Opacity"), 0, 0);
    auto *slider = new ZorSlider(bar->getLayer(0));
    m_slider = slider;
    slider->setObjectName(QStringLiteral("MouseThroughCtrlOpacitySlider"));
    slider->setMouseTracking(false);
    slider->setTicksVisible(false);
    slider->setTickPosition(ZorSlider::NoTicks);
    slider->setFixedHeight(kSliderHeight);
    slider->setMinimumWidth(kSliderMinWidth);
    slider->setRange(sliderValueFor(PinWindowTransfer::kMinOpacity), 100);
    slider->setSingleStep(1);
    slider->setToolTip(tr("Mouse penetration opacity"));
    bar->addWidget(slider, 0);
    // The bar's own change: no read-out over the pin while dragging.
    connect(slider, &ZorSlider::valueChanged, this, [this](double value) {
        if (m_owner)
            m_owner->setWindowOpacity(std::round(value) / 100.0, false);
    });

    m_exitButton = bar->addButton(QChar(0xE62E), tr("Exit mouse penetration"), 0);
    m_exitButton->setObjectName(QStringLiteral("MouseThroughCtrlExitButton"));
    connect(m_exitButton, &QAbstractButton::clicked, this, &MouseThroughCtrl::exitPenetration);

    bar->addGap(8, 0);
    connect(owner, &PinWindowTransfer::sigOpacityChanged, this, &MouseThroughCtrl::syncSliderFromOwnerOpacity);
    bar->prepareReAdjustSize(true);
}

void MouseThroughCtrl::exitPenetration()
{
    if (m_owner)
        m_owner->setMousePenetration(false);
}

void MouseThroughCtrl::setEnabled(bool on)
{
    if (on == m_enabled) {
        updateToolBarVisible();
        if (on)
            syncSliderFromOwnerOpacity();
        return;
    }
    m_enabled = on;
    if (on) {
        ensureToolBar();
        syncSliderFromOwnerOpacity();
        if (m_guidePanel)
            presentGuideLater();
    } else if (m_guidePanel) {
        m_guidePanel->dismiss();
    }
    updateToolBarVisible();
}

void MouseThroughCtrl::syncSliderFromOwnerOpacity()
{
    if (!m_slider || !m_owner)
        return;
    const bool blocked = m_slider->blockSignals(true);
    m_slider->setValue(sliderValueFor(m_owner->windowOpacityValue()));
    m_slider->blockSignals(blocked);
}

void MouseThroughCtrl::showGuidePanelIfNeeded()
{
    presentGuideLater();
}

// The panel itself stays away once "Don't show again" was ticked.
void MouseThroughCtrl::presentGuideLater()
{
    QTimer::singleShot(0, this, [this] {
        if (m_guidePanel && m_enabled && m_ownerVisible && m_owner)
            m_guidePanel->present();
    });
}

void MouseThroughCtrl::updateToolBarVisible()
{
    if (!m_toolBar)
        return;
    const bool visible = m_enabled && m_ownerVisible && m_owner;
    if (visible == m_toolBar->isVisible())
        return;
    m_toolBar->setVisible(visible);
    if (visible)
        m_toolBar->raise();
}

void MouseThroughCtrl::syncOwnerVisible(bool visible)
{
    m_ownerVisible = visible;
    updateToolBarVisible();
}

void MouseThroughCtrl::raiseToolbar()
{
    if (m_toolBar && m_toolBar->isVisible())
        m_toolBar->raise();
}

QPoint MouseThroughCtrl::toolbarPosition(const QRect &pinRect, const QSize &bar, const QRect &screenRect)
{
    int x = pinRect.left();
    int y = pinRect.top() - bar.height();
    if (screenRect.isEmpty())
        return QPoint(x, y);
    const int screenEnd = screenRect.left() + screenRect.width();
    if (x < screenRect.left())
        x = screenRect.left();
    else if (x + bar.width() > screenEnd)
        x = screenEnd - bar.width();
    // No room above the pin: the bar hangs below it.
    if (y < screenRect.top())
        y = pinRect.top() + pinRect.height();
    y = std::max(screenRect.top(), std::min(y, screenRect.top() + screenRect.height() - bar.height()));
    return QPoint(x, y);
}

void MouseThroughCtrl::syncToolbarGeometry(const QRect &pinRect, const QRect &screenRect, double pixelRatio)
{
    updateToolBarVisible();
    if (!m_toolBar)
        return;
    ActionsBar *bar = m_toolBar;
    if (std::fabs(bar->pixelRatio() - pixelRatio) > 0.01)
        bar->resetPixelRatio(float(pixelRatio));
    bar->setPosMode(ActionsBar::PosModeManual);
    bar->prepareReAdjustSize(true);
    QRect real = bar->calcRealGlobalGeometry();
    if (real.isEmpty())
        real = QRect(bar->getPosGlobal(), bar->sizeHint());
    const QPoint target = toolbarPosition(pinRect, real.size(), screenRect);
    bar->setPosGlobal(target - (real.topLeft() - bar->getPosGlobal()));
    if (bar->isVisible()) {
        bar->prepareReAdjustSize(true);
        if (m_guidePanel && m_guidePanel->isVisible())
            m_guidePanel->alignToAnchorWidgets();
    }
    updateToolBarVisible();
}
