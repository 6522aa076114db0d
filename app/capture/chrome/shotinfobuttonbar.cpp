#include "shotinfobuttonbar.h"

#include "editctrlcheckbox.h"
#include "floatpanelroundradius.h"
#include "floatpanelslider.h"
#include "screenshotview.h"
#include "zorbelicon.h"
#include "zorcolorbuttons.h"
#include "zorpixelratio.h"
#include "zorslider.h"
#include "zorsettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

enum PostProcessModule { ModuleShadow = 1, ModuleBorder = 2 };

void restyle(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// --- RoundedButton --------------------------------------------------------------

RoundedButton::RoundedButton(ScreenShotView *view, QWidget *parent) : ButtonWithFloatPanel(parent), mView(view)
{
    setCheckable(true);
    setDispalyArrow(false);
    mRadiusPanel = new FloatPanelRoundRadius(this, 0, 100, FloatPanel::InfoBar);
    setPanel(mRadiusPanel);
    connect(this, &QPushButton::clicked, this, &RoundedButton::onButtonClicked);
    connect(mRadiusPanel, &FloatPanelRoundRadius::sigRoundRadiusChanged, this, &RoundedButton::onSliderValueChanged);
}

void RoundedButton::applyRoundRadius()
{
    if (!mView)
        return;
    mApplying = true;
    mView->setShotRectRoundRadius(isChecked() ? mRadiusPanel->roundRadius() : 0);
    mApplying = false;
}

void RoundedButton::onButtonClicked()
{
    if (gSet.screenshotEnableRoundRect != isChecked())
        setScreenshotEnableRoundRect(isChecked());
    applyRoundRadius();
    Q_EMIT roundRadiusChanged();
}

void RoundedButton::onSliderValueChanged(double value)
{
    const int radius = int(value);
    if (radius > 0 && !isChecked()) {
        const QSignalBlocker blocker(this);
        setChecked(true);
    }
    if (isChecked() && radius != qRound(gSet.screenshotRoundRectRatio))
        setScreenshotRoundRectRatio(radius);
    applyRoundRadius();
    Q_EMIT roundRadiusChanged();
}

void RoundedButton::setRoundRatio(double radius)
{
    if (mApplying)
        return;
    mApplying = true;
    if (mRadiusPanel->roundRadius() != qRound(radius)) {
        mRadiusPanel->setRoundRadius(qRound(radius));
        if (radius > 0) {
            const QSignalBlocker blocker(this);
            setChecked(true);
        }
        if (mView)
            mView->setShotRectRoundRadius(isChecked() ? mRadiusPanel->roundRadius() : 0);
    }
    mApplying = false;
}

void RoundedButton::loadParams()
{
    mRadiusPanel->setRoundRadius(qRound(gSet.screenshotRoundRectRatio));
    setChecked(gSet.screenshotEnableRoundRect);
    if (mView)
        mView->setShotRectRoundRadius(gSet.screenshotEnableRoundRect ? gSet.screenshotRoundRectRatio : 0.0);
}

int RoundedButton::value() const
{
    return mRadiusPanel ? mRadiusPanel->roundRadius() : 0;
}

void RoundedButton::setValue(int value)
{
    const int clamped = std::max(mRadiusPanel->minimum(), std::min(value, mRadiusPanel->maximum()));
    mRadiusPanel->setRoundRadius(clamped);
    onSliderValueChanged(clamped);
}

void RoundedButton::wheelEvent(QWheelEvent *event)
{
    if (!isChecked()) {
        ButtonWithFloatPanel::wheelEvent(event);
        return;
    }
    setValue(value() + (event->angleDelta().y() > 0 ? 1 : -1));
    event->accept();
}

// --- FloatPanelShadow -------------------------------------------------------------

FloatPanelShadow::FloatPanelShadow(QWidget *parent) : FloatPanel(parent, FloatPanel::InfoBar)
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(12);

    auto *radios = new QHBoxLayout;
    radios->setSpacing(2);
    mShadowRadio = new ColorRadioButton(central);
    mShadowRadio->setObjectName(QStringLiteral("radShadow"));
    mShadowRadio->setText(tr("Shadow"));
    mShadowRadio->setColor(gSet.postProcessBlurColor);
    mBorderRadio = new ColorRadioButton(central);
    mBorderRadio->setObjectName(QStringLiteral("radBorder"));
    mBorderRadio->setText(tr("Border"));
    mBorderRadio->setColor(gSet.postProcessBorderColor);
    radios->addWidget(mShadowRadio);
    radios->addWidget(mBorderRadio);
    layout->addLayout(radios);

    auto *sliderRow = new QHBoxLayout;
    sliderRow->setContentsMargins(0, 0, 0, 0);
    sliderRow->setSpacing(12);
    const FloatPanelSliderWidgets slider = setupFloatPanelSlider(central, sliderRow, QString());
    mStrengthTitleLabel = slider.title;
    mStrengthSlider = slider.slider;
    mStrengthValueLabel = slider.value;
    mStrengthTitleLabel->setText(tr("Strength"));
    mStrengthSlider->setMinimum(1);
    mStrengthSlider->setMaximum(50);
    mStrengthSlider->setTicksVisible(false);
    layout->addLayout(sliderRow);

    mKeepCheckBox = new EditCtrl::CheckBox(tr("Enable every screenshot"), central);
    mKeepCheckBox->setObjectName(QStringLiteral("cboxKeepSettings"));
    mKeepCheckBox->setChecked(gSet.postProcessShotEnableForEveryShot);
    layout->addWidget(mKeepCheckBox);
    setCentralWidget(central);

    if (gSet.postProcessShotModules == ModuleBorder) {
        mBorderRadio->setChecked(true);
        mStrengthSlider->setValue(qRound(gSet.postProcessBorderStrength));
    } else if (gSet.postProcessShotModules == ModuleShadow) {
        mShadowRadio->setChecked(true);
        mStrengthSlider->setValue(qRound(gSet.postProcessBlurStrength));
    }

    connect(mShadowRadio, &ColorRadioButton::sigColorChanged, this, [this](const QColor &color) {
        setPostImageProcessBlurColor(color);
        Q_EMIT sigShadowParamsUpdated();
    });
    connect(mBorderRadio, &ColorRadioButton::sigColorChanged, this, [this](const QColor &color) {
        setPostImageProcessBorderColor(color);
        Q_EMIT sigShadowParamsUpdated();
    });
    connect(mKeepCheckBox, &EditCtrl::CheckBox::sigCheckedChanged, this, [this](bool on) {
        setPostImageProcessAfterShotEnableForEveryShot(on);
        Q_EMIT sigShadowParamsUpdated();
    });
    connect(mStrengthSlider, &ZorSlider::valueChanged, this, [this](double strength) {
        const int value = qRound(strength);
        mStrengthValueLabel->setText(QString::number(value));
        if (mShadowRadio->isChecked())
            setPostImageProcessBlurStrength(value);
        else if (mBorderRadio->isChecked())
            setPostImageProcessBorderStrength(value);
        else
            return;
        Q_EMIT sigShadowParamsUpdated();
    });
    connect(mShadowRadio, &QRadioButton::toggled, this, &FloatPanelShadow::onRadButtonToggle);
    connect(mBorderRadio, &QRadioButton::toggled, this, &FloatPanelShadow::onRadButtonToggle);
}

void FloatPanelShadow::onRadButtonToggle(bool checked)
{
    if (!checked)
        return;
    const bool shadow = mShadowRadio->isChecked();
    setPostImageProcessAfterShotModule(shadow ? ModuleShadow : ModuleBorder);
    {
        const QSignalBlocker blocker(mStrengthSlider);
        mStrengthSlider->setValue(qRound(shadow ? gSet.postProcessBlurStrength : gSet.postProcessBorderStrength));
    }
    mStrengthValueLabel->setText(QString::number(qRound(mStrengthSlider->value())));
    Q_EMIT sigShadowParamsUpdated();
}

void FloatPanelShadow::updateQSS()
{
    FloatPanel::updateQSS();
    if (!centralWidget() || !mStrengthSlider)
        return;
    const double r = stylePixelRatio() > 0 ? stylePixelRatio() : 1.0;
    QLayout *layout = centralWidget()->layout();
    const int margin = qRound(6 * r);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(qRound(12 * r));
    mStrengthSlider->setTrackHeight(qRound(20 * r));
    mStrengthSlider->setHandleWidth(qRound(20 * r));
    mStrengthSlider->setHandleHeight(qRound(14 * r));
}

// --- RefreshButton ----------------------------------------------------------------

RefreshButton::RefreshButton(QWidget *parent) : QPushButton(parent)
{
    setCheckable(true);
}

void RefreshButton::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    setChecked(true);
    startRotation();
    Q_EMIT refreshStarted();
}

void RefreshButton::mouseReleaseEvent(QMouseEvent *event)
{
    QPushButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    setChecked(false);
    stopRotation();
    Q_EMIT refreshStopped();
}

void RefreshButton::startRotation()
{
    if (mSavedText.isEmpty())
        mSavedText = text();
    restyle(this);
    setText(QString());
    if (!mRotation) {
        mRotation = new QVariantAnimation(this);
        mRotation->setDuration(1000);
        mRotation->setStartValue(0.0);
        mRotation->setEndValue(360.0);
        mRotation->setLoopCount(-1);
        connect(mRotation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { updateRotationAngle(value.toDouble()); });
    }
    updateRotationAngle(0);
    mRotation->start();
}

void RefreshButton::stopRotation()
{
    if (mRotation)
        mRotation->stop();
    updateRotationAngle(0);
    if (!mSavedText.isEmpty())
        setText(mSavedText);
}

void RefreshButton::updateRotationAngle(double angle)
{
    mAngle = angle;
    update();
}

bool RefreshButton::isRefreshing() const
{
    return mRotation && mRotation->state() == QAbstractAnimation::Running;
}

void RefreshButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!isRefreshing() || mSavedText.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = 0.6 * std::min(width(), height());
    QPainterPath glyph = getZorbelIconFontPath(mSavedText.at(0), size);
    const QPointF centre = rect().center() + QPointF(0.5, 0.5);
    glyph.translate(centre - glyph.boundingRect().center());
    painter.translate(centre);
    painter.rotate(-mAngle);
    painter.translate(-centre);
    painter.fillPath(glyph, palette().color(QPalette::ButtonText));
}

// --- ShotInfoButtonBar --------------------------------------------------------------

ShotInfoButtonBar::ShotInfoButtonBar(ScreenShotView *view, QWidget *parent) : ZorInfoBar(parent), mView(view)
{
    setProperty("NoBackground", true);
    setFrameShape(QFrame::NoFrame);
    setButtonLayoutDirection(QBoxLayout::TopToBottom);
    setButtonLayoutSpacing(4);
    restyle(this);
}

void ShotInfoButtonBar::applyCloseLikeButtonStyle(QPushButton *button)
{
    const double ratio = getPixelRatio(this);
    const int side = ratio > 0 ? qRound(40 * ratio) : 40;
    button->setFixedSize(side, side);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setProperty("IndependentRoundBtn", true);
}

void ShotInfoButtonBar::initEditBtns()
{
    if (mRoundedButton || !mView)
        return;
    mRoundedButton = new RoundedButton(mView, this);
    addIconButton(QChar(0xE640), tr("Rounded corner screenshot"), mRoundedButton);
    applyCloseLikeButtonStyle(mRoundedButton);

    mRatioButton = addIconButton(QChar(0xF301), tr("Keep aspect ratio"));
    mRatioButton->setCheckable(true);
    mRatioButton->setChecked(mView->getShotRectRatio() > 0);
    applyCloseLikeButtonStyle(mRatioButton);
    initQRCodeButton();
    connect(mRatioButton, &QPushButton::clicked, this, [this](bool checked) {
        if (!mView)
            return;
        double ratio = -1;
        if (checked) {
            const QRect shot = mView->getShotRect();
            ratio = double(shot.right() - shot.left() + 1) / double(shot.bottom() - shot.top() + 1);
        }
        mRatioButton->setToolTip(checked ? tr("Don't Keep aspect ratio") : tr("Keep aspect ratio"));
        mView->setShotRectRatio(ratio);
    });
    mRoundedButton->loadParams();
    initBtnShadow();

    mRefreshButton = new RefreshButton(this);
    addIconButton(QChar(0xE66B), tr("Refresh screenshot (hold to refresh continuously)"), mRefreshButton);
    applyCloseLikeButtonStyle(mRefreshButton);
    connect(mRefreshButton, &RefreshButton::refreshStarted, this, [this] {
        if (mView)
            mView->refreshPreview(true);
    });
    connect(mRefreshButton, &RefreshButton::refreshStopped, this, [this] {
        if (!mView)
            return;
        mView->refreshPreview(false);
        mView->refreshCurrentArea();
    });
    refreshSelectMode();
}

void ShotInfoButtonBar::initQRCodeButton()
{
    if (mQrCodeButton)
        return;
    mQrCodeButton = addIconButton(QChar(0xE76E), tr("Decode QR code"));
    mQrCodeButton->setCheckable(true);
    applyCloseLikeButtonStyle(mQrCodeButton);
    mQrCodeButton->hide();
}

void ShotInfoButtonBar::initBtnShadow()
{
    if (!mView || mShadowButton)
        return;
    mShadowButton = new ButtonWithFloatPanel(this);
    mShadowButton->setCheckable(true);
    mShadowButton->setChecked(gSet.postProcessShotEnable);
    mShadowButton->setDispalyArrow(false);
    auto *panel = new FloatPanelShadow(mShadowButton);
    mShadowButton->setPanel(panel);
    addIconButton(QChar(0xE8C0), tr("Shadow or border"), mShadowButton);
    applyCloseLikeButtonStyle(mShadowButton);
    connect(mShadowButton, &QPushButton::clicked, this,
            [](bool checked) { setPostImageProcessAfterShotEnable(checked); });
    connect(panel, &FloatPanel::sigVisibleChanged, mView, &ScreenShotView::onShadowPreviewPanelVisibleChanged);
    connect(panel, &FloatPanelShadow::sigShadowParamsUpdated, mView, &ScreenShotView::sigUpdatePreviewShadowBoard);
}

void ShotInfoButtonBar::refreshSelectMode()
{
    setEditButtonsVisible(mView && mView->getScreenshotStatus() > ShotProposed);
}

void ShotInfoButtonBar::setEditButtonsVisible(bool visible)
{
    if (mRatioButton && mShadowButton) {
        const bool rectangle = mView && !mView->isPathSelectMode();
        mRoundedButton->setVisible(visible && rectangle);
        mRatioButton->setVisible(visible && rectangle);
        mShadowButton->setVisible(visible);
    }
}

void ShotInfoButtonBar::onShotRectRatioSet()
{
    if (mRatioButton && mView)
        mRatioButton->setChecked(mView->getShotRectRatio() > 0);
}

void ShotInfoButtonBar::setRoundRatio(double radius)
{
    if (mRoundedButton)
        mRoundedButton->setRoundRatio(radius);
}

void ShotInfoButtonBar::loadParams()
{
    if (mRoundedButton)
        mRoundedButton->loadParams();
}

void ShotInfoButtonBar::startRefreshFromShortcut()
{
    if (!mRefreshButton)
        return;
    mRefreshButton->startRotation();
    Q_EMIT mRefreshButton->refreshStarted();
}

void ShotInfoButtonBar::stopRefreshFromShortcut()
{
    if (!mRefreshButton)
        return;
    mRefreshButton->stopRotation();
    Q_EMIT mRefreshButton->refreshStopped();
}

bool ShotInfoButtonBar::isRefreshing() const
{
    return mRefreshButton && mRefreshButton->isRefreshing();
}

int ShotInfoButtonBar::widestPanelWidth() const
{
    int widest = 0;
    for (const ButtonWithFloatPanel *button : findChildren<ButtonWithFloatPanel *>()) {
        if (const FloatPanel *panel = button->panel())
            widest = std::max({widest, panel->sizeHint().width(), panel->minimumSizeHint().width(),
                               panel->minimumWidth()});
    }
    return widest;
}
