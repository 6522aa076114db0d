#pragma once

// The floating bar that stays with a pin while clicks pass through it: a
// handle that moves the pin, the pin's opacity on a slider, and the way back
// out. The first time it comes up a guide explains the mode until the user
// asks not to see it again.

#include <QObject>
#include <QPointer>
#include <QRect>

class ActionsBar;
class MoveControl;
class PinWindowTransfer;
class QAbstractButton;
class ZorFeatureGuidePanel;
class ZorSlider;

class MouseThroughCtrl : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kNoShowGuideKey = "MouseThroughCtrl.NoShowGuide";

    explicit MouseThroughCtrl(PinWindowTransfer *owner);
    ~MouseThroughCtrl() override;

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Shown exactly while enabled and the pin exists and is shown.
    void updateToolBarVisible();
    void syncSliderFromOwnerOpacity();
    void ensureToolBar();
    void showGuidePanelIfNeeded();
    // Places the bar above the pin, or below it when there is no room above,
    // kept on the screen (all global).
    void syncToolbarGeometry(const QRect &pinRect, const QRect &screenRect, double pixelRatio);
    void syncOwnerVisible(bool visible);
    void raiseToolbar();

    // Where a bar of that size goes beside the pin on that screen.
    static QPoint toolbarPosition(const QRect &pinRect, const QSize &bar, const QRect &screenRect);

    ActionsBar *toolBar() const;
    ZorSlider *slider() const { return m_slider; }
    ZorFeatureGuidePanel *guidePanel() const;
    QAbstractButton *exitButton() const { return m_exitButton; }

private:
    void presentGuideLater();
    void exitPenetration();

    QPointer<PinWindowTransfer> m_owner;
    QPointer<ActionsBar> m_toolBar;
    MoveControl *m_moveControl = nullptr;
    QPointer<ZorFeatureGuidePanel> m_guidePanel;
    ZorSlider *m_slider = nullptr;
    QAbstractButton *m_exitButton = nullptr;
    bool m_enabled = false;
    bool m_ownerVisible = true;
};
