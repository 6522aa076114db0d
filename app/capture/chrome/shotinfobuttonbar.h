#pragma once

// The column of round option buttons beside a capture selection: rounded
// corners with a radius panel, keep aspect ratio, the QR code toggle, shadow
// or border with its panel, and a refresh that regrabs the screen (held: as
// long as it is held). Every button writes its setting at once, so the
// finishing actions and the next capture see it.

#include "floatpanel.h"
#include "floatpanelhosts.h"
#include "zorinfobar.h"

#include <QPointer>
#include <QPushButton>

class ColorRadioButton;
class FloatPanelRoundRadius;
class QLabel;
class QVariantAnimation;
class ScreenShotView;
class ZorSlider;

namespace EditCtrl {
class CheckBox;
}

class RoundedButton : public ButtonWithFloatPanel
{
    Q_OBJECT
public:
    RoundedButton(ScreenShotView *view, QWidget *parent);

    void applyRoundRadius();
    // A radius set elsewhere (the selection's corner handles).
    void setRoundRatio(double radius);
    void loadParams();
    int value() const;
    void setValue(int value);
    FloatPanelRoundRadius *radiusPanel() const { return mRadiusPanel; }

Q_SIGNALS:
    void roundRadiusChanged();

public Q_SLOTS:
    void onButtonClicked();
    void onSliderValueChanged(double value);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QPointer<ScreenShotView> mView;
    FloatPanelRoundRadius *mRadiusPanel = nullptr;
    bool mApplying = false;
};

class FloatPanelShadow : public FloatPanel
{
    Q_OBJECT
public:
    explicit FloatPanelShadow(QWidget *parent);
    void onRadButtonToggle(bool checked);

    ColorRadioButton *shadowRadio() const { return mShadowRadio; }
    ColorRadioButton *borderRadio() const { return mBorderRadio; }
    ZorSlider *strengthSlider() const { return mStrengthSlider; }

Q_SIGNALS:
    void sigShadowParamsUpdated();

protected:
    void updateQSS() override;

private:
    QLabel *mStrengthTitleLabel = nullptr;
    ZorSlider *mStrengthSlider = nullptr;
    QLabel *mStrengthValueLabel = nullptr;
    ColorRadioButton *mShadowRadio = nullptr;
    ColorRadioButton *mBorderRadio = nullptr;
    EditCtrl::CheckBox *mKeepCheckBox = nullptr;
};

class RefreshButton : public QPushButton
{
    Q_OBJECT
public:
    explicit RefreshButton(QWidget *parent);

    void startRotation();
    void stopRotation();
    void updateRotationAngle(double angle);
    bool isRefreshing() const;

Q_SIGNALS:
    void refreshStarted();
    void refreshStopped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString mSavedText;
    QVariantAnimation *mRotation = nullptr;
    double mAngle = 0;
};

class ShotInfoButtonBar : public ZorInfoBar
{
    Q_OBJECT
public:
    ShotInfoButtonBar(ScreenShotView *view, QWidget *parent);

    void initEditBtns();
    bool isEditInited() const { return mRoundedButton != nullptr; }
    void initQRCodeButton();
    void initBtnShadow();
    void applyCloseLikeButtonStyle(QPushButton *button);
    void refreshSelectMode();
    void setEditButtonsVisible(bool visible);
    void onShotRectRatioSet();
    void setRoundRatio(double radius);
    void loadParams();
    QPushButton *btnQRCode() const { return mQrCodeButton; }
    RoundedButton *roundedButton() const { return mRoundedButton; }
    QPushButton *ratioButton() const { return mRatioButton; }
    ButtonWithFloatPanel *shadowButton() const { return mShadowButton; }
    RefreshButton *refreshButton() const { return mRefreshButton; }
    void startRefreshFromShortcut();
    void stopRefreshFromShortcut();
    bool isRefreshing() const;
    // The widest panel of the column's buttons, 0 without one.
    int widestPanelWidth() const;

private:
    QPointer<ScreenShotView> mView;
    RoundedButton *mRoundedButton = nullptr;
    QPushButton *mRatioButton = nullptr;
    QPushButton *mQrCodeButton = nullptr;
    ButtonWithFloatPanel *mShadowButton = nullptr;
    RefreshButton *mRefreshButton = nullptr;
};
