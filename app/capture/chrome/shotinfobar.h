#pragma once

// The small bar next to the capture selection: the selection's position and
// size as button text (a hover panel picks what the text holds and its
// unit; a click opens the rectangle dialog), and the two buttons that add or
// cut capture areas in multi-window mode, with a one-time guide to them.

#include "floatpanel.h"
#include "zorinfobar.h"

#include <QPointer>
#include <QRect>

class ButtonWithFloatPanel;
class QLabel;
class QRadioButton;
class ScreenShotView;
class ZorFeatureGuidePanel;
class ZorSliderSwitch;

// What the rectangle text holds ("Screenshot.SizeDisplayItems") and its unit.
class FloatRectInfo : public FloatPanel
{
    Q_OBJECT
public:
    explicit FloatRectInfo(QWidget *parent);
    void refreshUnitWidgetsVisible();

Q_SIGNALS:
    void sigRectInfoParamsUpdated();

protected:
    void updateQSS() override;

private:
    QRadioButton *mPx = nullptr;
    QRadioButton *mDp = nullptr;
    QLabel *mDesc = nullptr;
    ZorSliderSwitch *mPosSwitch = nullptr;
    ZorSliderSwitch *mUnitSwitch = nullptr;
};

class ShotInfoBar : public ZorInfoBar
{
    Q_OBJECT
public:
    static constexpr const char *kGuideDismissedKey = "ScreenShot.MultiWindowRegionEditGuideDismissed";

    ShotInfoBar(ScreenShotView *view, QWidget *parent);

    // The selection's global logical rectangle (where the bar goes) and its
    // device pixels (what the label tells); without the device rectangle,
    // the logical one's.
    void setInfoRect(const QRect &rect, const QRect &deviceRect, bool panelEnabled);
    void setInfoRect(const QRect &rect, bool panelEnabled);
    void refreshRectInfo();
    void setRectInfoVisible(bool visible);
    void setRegionEditButtonsVisible(bool visible);
    void showMultiWindowGuide();
    void dismissMultiWindowGuide();

    QRect infoRect() const { return mInfoRect; }
    QRect deviceRect() const { return mDeviceRect; }
    QString rectText() const;
    QPushButton *addAreaButton() const { return mAddAreaButton; }
    QPushButton *removeAreaButton() const { return mRemoveAreaButton; }
    FloatRectInfo *rectInfoPanel() const { return mRectInfoPanel; }

    // The text for a rectangle of device pixels with these display bits and
    // unit; dp divide by scale.
    static QString rectInfoText(const QRect &rect, int items, int unit, double scale);
    // The text for a selection of these device pixels on today's screens:
    // px count them, dp divide them by the screen's whole scale (its device
    // pixel ratio times its interface scale).
    static QString selectionInfoText(const QRect &deviceRect, int items, int unit);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void rememberGuideDismissed();

    QRect mInfoRect;
    QRect mDeviceRect;
    QPointer<ScreenShotView> mView;
    ButtonWithFloatPanel *mRectInfoButton = nullptr;
    QPushButton *mAddAreaButton = nullptr;
    QPushButton *mRemoveAreaButton = nullptr;
    QPointer<ZorFeatureGuidePanel> mGuidePanel;
    bool mGuideShown = false;
    FloatRectInfo *mRectInfoPanel = nullptr;
    bool mPanelDisplayEnabled = false;
};
