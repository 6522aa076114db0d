#include "editctrlsizectrl.h"

#include "zoriconlabel.h"
#include "zorkeymouseutils.h"
#include "zorpixelratio.h"
#include "zorsettings.h"
#include "zorslider.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace EditCtrl {

namespace {
constexpr int kWheelGapMs = 50;
}

bool sameValue(double a, double b)
{
    return qFuzzyCompare(a, b);
}

SizeCtrl::SizeCtrl(QWidget *parent)
    : WidgetWithFloatPanel(parent)
{
}

void SizeCtrl::setParams(const Params &params)
{
    if (mLayout)
        return;
    mParams = params;
    mLayout = new QHBoxLayout(this);
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(0);

    if (mParams.icon.isNull() && !mParams.mainTitle.isEmpty()) {
        mMainTitleLabel = new QLabel(mParams.mainTitle, this);
        mMainTitleLabel->setObjectName(QStringLiteral("EditCtrlSizeCtrlMainTitleLabel"));
        mMainTitleLabel->setAlignment(Qt::AlignCenter);
        mMainTitleLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        mLayout->addWidget(mMainTitleLabel);
    } else {
        mIconLabel = new ZorIconLabel(this);
        mIconLabel->setObjectName(QStringLiteral("EditCtrlSizeCtrlIcon"));
        mIconLabel->setIconChar(mParams.icon);
        mLayout->addWidget(mIconLabel);
    }

    if (mParams.showValueLabel) {
        mValueLabel = new QLabel(this);
        mValueLabel->setObjectName(QStringLiteral("EditCtrlSizeCtrlLabel"));
        mValueLabel->setAlignment(Qt::AlignCenter);
        mValueLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        mValueLabel->setMinimumWidth(static_cast<int>(getPixelRatio(this) * 32));
        mLayout->addWidget(mValueLabel);
    }
    mLayout->addStretch();

    // The label is written here; setValue would skip it for an equal value.
    const double initial = mParams.value;
    mParams.value = std::nan("");
    setValue(initial);

    if (mParams.hasFloatPanel) {
        auto *panel = new FloatPanelSizeCtrl(this);
        panel->setParams(mParams);
        connect(panel, &FloatPanelSizeCtrl::sigValueChanged, this, [this](double value) {
            setValue(value);
            emit sigValueChanged(value);
        });
        setPanel(panel);
    }
}

void SizeCtrl::setValue(double value)
{
    if (sameValue(value, mParams.value))
        return;
    mParams.value = value;
    if (auto *panel = qobject_cast<FloatPanelSizeCtrl *>(this->panel()))
        panel->setValue(value);
    if (mValueLabel) {
        const QString number = mParams.decimals <= 0 ? QString::number(static_cast<long long>(value))
                                                     : QString::number(value, 'f', mParams.decimals);
        mValueLabel->setText(number + mParams.suffix);
    }
}

void SizeCtrl::applyWheelEvent(QWheelEvent *event)
{
    // A switched-off control (a pen width in rectangle mode) keeps its value.
    if (!isVisible() || !isEnabled() || WheelEventLimit(event, kWheelGapMs, false))
        return;
    const int delta = event->angleDelta().y();
    double next = mParams.value;
    if (delta > 0)
        next += mParams.singleStep;
    else if (delta < 0)
        next -= mParams.singleStep;
    next = std::clamp(next, mParams.minimum, mParams.maximum);
    if (sameValue(next, mParams.value))
        return;
    setValue(next);
    // A panel's slider already announced the new value.
    if (!qobject_cast<FloatPanelSizeCtrl *>(panel()))
        emit sigValueChanged(mParams.value);
}

void SizeCtrl::wheelEvent(QWheelEvent *event)
{
    applyWheelEvent(event);
    event->accept();
}

FloatPanelSizeCtrl::FloatPanelSizeCtrl(SizeCtrl *sizeCtrl)
    : FloatPanel(sizeCtrl, FloatPanel::Normal)
    , mSizeCtrl(sizeCtrl)
{
}

void FloatPanelSizeCtrl::setUI()
{
    if (mVLayout)
        return;
    auto *central = new QWidget(this);
    mVLayout = new QVBoxLayout(central);
    mVLayout->setContentsMargins(0, 0, 0, 0);
    mVLayout->setSpacing(0);
    mHLayout = new QHBoxLayout();
    mHLayout->setContentsMargins(0, 0, 0, 0);
    mHLayout->setSpacing(0);
    mVLayout->addLayout(mHLayout);
    mSliderWidgets = setupFloatPanelSlider(central, mHLayout, mParams.suffix);
    mExtraTextLabel = new QLabel(central);
    mExtraTextLabel->setObjectName(QStringLiteral("FloatPanelSizeCtrlExtraText"));
    mExtraTextLabel->setWordWrap(true);
    mVLayout->addWidget(mExtraTextLabel);
    setCentralWidget(central);
    connect(mSliderWidgets.slider, &ZorSlider::valueChanged, this, &FloatPanelSizeCtrl::sigValueChanged);
}

void FloatPanelSizeCtrl::setParams(const SizeCtrl::Params &params)
{
    mParams = params;
    setUI();
    mSliderWidgets.title->setText(mParams.title);
    {
        // The control already shows these values; only user moves are news.
        const QSignalBlocker blocker(mSliderWidgets.slider);
        mSliderWidgets.slider->setRangeFloat(mParams.minimum, mParams.maximum);
        mSliderWidgets.slider->setSingleStep(mParams.singleStep);
        mSliderWidgets.slider->setValueFloat(mParams.value);
    }
    setSliderLabelText(mSliderWidgets.value, mParams.value, mParams.decimals, mParams.suffix);
    mExtraTextLabel->setText(mParams.tips);
    mExtraTextLabel->setVisible(!mParams.tips.isEmpty());
}

void FloatPanelSizeCtrl::setValue(double value)
{
    if (sameValue(value, mParams.value))
        return;
    mParams.value = value;
    if (mSliderWidgets.slider)
        mSliderWidgets.slider->setValueFloat(value);
    setSliderLabelText(mSliderWidgets.value, value, mParams.decimals, mParams.suffix);
}

void FloatPanelSizeCtrl::wheelEvent(QWheelEvent *event)
{
    mSizeCtrl->applyWheelEvent(event);
    event->accept();
}

PenSizeCtrl::PenSizeCtrl(QWidget *parent)
    : SizeCtrl(parent)
{
    Params params;
    params.minimum = 1;
    params.maximum = gSet.markMaxPencilWidth;
    params.value = 2;
    params.icon = QChar(0xE631);
    params.title = QCoreApplication::translate("EditCtrl::PenSizeCtrl", "Pencil");
    params.tips = QCoreApplication::translate("EditCtrl::PenSizeCtrl", "Can also be adjusted with wheel.");
    setParams(params);
}

RoundedSizeCtrl::RoundedSizeCtrl(QWidget *parent)
    : SizeCtrl(parent)
{
    Params params;
    params.minimum = 0;
    params.maximum = 90;
    params.value = 2;
    params.icon = QChar(0xE640);
    params.title = QCoreApplication::translate("EditCtrl::RoundedSizeCtrl", "Rounded");
    setParams(params);
}

MagnificationSizeCtrl::MagnificationSizeCtrl(QWidget *parent)
    : SizeCtrl(parent)
{
    Params params;
    params.minimum = 1;
    params.maximum = 8;
    params.singleStep = 0.1;
    params.value = 2;
    params.icon = QChar(0xE848);
    params.title = QCoreApplication::translate("EditCtrl::MagnificationSizeCtrl", "Magnification");
    params.decimals = 1;
    params.suffix = QStringLiteral("x");
    setParams(params);
}

} // namespace EditCtrl
