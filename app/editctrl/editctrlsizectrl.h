#pragma once

// A bounded value shown as a glyph and a number on an option bar, with a
// hover panel holding its slider; the presets for pen width, corner rounding
// and magnification.

#include "floatpanel.h"
#include "floatpanelhosts.h"
#include "floatpanelslider.h"

#include <QChar>
#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWheelEvent;
class ZorIconLabel;

namespace EditCtrl {

class SizeCtrl : public WidgetWithFloatPanel
{
    Q_OBJECT
public:
    struct Params
    {
        double minimum = 0;
        double maximum = 100;
        double singleStep = 1;
        double value = 50;
        QChar icon;
        QString title;
        QString tips;
        // Shown instead of the glyph when there is none.
        QString mainTitle;
        bool showValueLabel = true;
        int decimals = 0;
        QString suffix;
        bool hasFloatPanel = true;
    };

    explicit SizeCtrl(QWidget *parent = nullptr);

    // Builds the control; once per control.
    void setParams(const Params &params);
    const Params &params() const { return mParams; }
    void setValue(double value);
    double value() const { return mParams.value; }
    void applyWheelEvent(QWheelEvent *event);

    QLabel *valueLabel() const { return mValueLabel; }
    ZorIconLabel *iconLabel() const { return mIconLabel; }
    QLabel *mainTitleLabel() const { return mMainTitleLabel; }

Q_SIGNALS:
    void sigValueChanged(double value);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QHBoxLayout *mLayout = nullptr;
    ZorIconLabel *mIconLabel = nullptr;
    QLabel *mMainTitleLabel = nullptr;
    QLabel *mValueLabel = nullptr;
    Params mParams;
};

class FloatPanelSizeCtrl : public FloatPanel
{
    Q_OBJECT
public:
    explicit FloatPanelSizeCtrl(SizeCtrl *sizeCtrl);

    void setParams(const SizeCtrl::Params &params);
    void setValue(double value);
    void setUI();
    const FloatPanelSliderWidgets &sliderWidgets() const { return mSliderWidgets; }
    QLabel *extraTextLabel() const { return mExtraTextLabel; }

Q_SIGNALS:
    void sigValueChanged(double value);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    SizeCtrl *mSizeCtrl;
    FloatPanelSliderWidgets mSliderWidgets;
    QLabel *mExtraTextLabel = nullptr;
    QVBoxLayout *mVLayout = nullptr;
    QHBoxLayout *mHLayout = nullptr;
    SizeCtrl::Params mParams;
};

class PenSizeCtrl : public SizeCtrl
{
    Q_OBJECT
public:
    explicit PenSizeCtrl(QWidget *parent = nullptr);
};

class RoundedSizeCtrl : public SizeCtrl
{
    Q_OBJECT
public:
    explicit RoundedSizeCtrl(QWidget *parent = nullptr);
};

class MagnificationSizeCtrl : public SizeCtrl
{
    Q_OBJECT
public:
    explicit MagnificationSizeCtrl(QWidget *parent = nullptr);
};

// Equal within one part in 10^12 of the smaller magnitude.
bool sameValue(double a, double b);

} // namespace EditCtrl
