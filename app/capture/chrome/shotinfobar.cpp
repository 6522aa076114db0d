#include "shotinfobar.h"

#include "floatpanelhosts.h"
#include "screenshotview.h"
#include "zorfeatureguidepanel.h"
#include "zorlocalstorage.h"
#include "zorpixelratio.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "zortogglebutton.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

enum DisplayItem { ItemPosition = 1, ItemSize = 2, ItemUnit = 4 };

// Halves away from zero, as the text promises.
int roundedDiv(int value, double ratio)
{
    return int(std::round(value / ratio));
}

void restyle(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

ZorSliderSwitch *addSwitchRow(QVBoxLayout *rows, const QString &name, const QString &objectName)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("RectInfoSwitchRow"));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *label = new QLabel(name);
    label->setObjectName(QStringLiteral("RectInfoSwitchLabel"));
    row->addWidget(label);
    row->addStretch();
    auto *toggle = new ZorSliderSwitch;
    toggle->setObjectName(objectName);
    row->addWidget(toggle);
    rows->addLayout(row);
    return toggle;
}

} // namespace

// --- FloatRectInfo ------------------------------------------------------------

FloatRectInfo::FloatRectInfo(QWidget *parent) : FloatPanel(parent, FloatPanel::InfoBar)
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *layout = new QVBoxLayout(central);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto *unitSection = new QVBoxLayout;
    unitSection->setObjectName(QStringLiteral("unitSectionLayout"));
    unitSection->setContentsMargins(0, 0, 0, 0);
    unitSection->setSpacing(0);
    auto *radios = new QHBoxLayout;
    radios->setObjectName(QStringLiteral("horizontalLayout"));
    radios->setContentsMargins(0, 0, 0, 0);
    mPx = new QRadioButton(tr("px"), central);
    mPx->setObjectName(QStringLiteral("radUnitPx"));
    mDp = new QRadioButton(tr("dp"), central);
    mDp->setObjectName(QStringLiteral("radUnitDp"));
    radios->addWidget(mPx);
    radios->addWidget(mDp);
    unitSection->addLayout(radios);
    mDesc = new QLabel(tr("* dp = px(pixel) ÷ Scren Scale"), central);
    mDesc->setObjectName(QStringLiteral("lblDesc"));
    unitSection->addWidget(mDesc);
    layout->addLayout(unitSection);

    auto *switches = new QVBoxLayout;
    switches->setObjectName(QStringLiteral("horizontalLayout_2"));
    switches->setSpacing(8);
    mPosSwitch = addSwitchRow(switches, tr("Position"), QStringLiteral("RectInfoDisplayPosSwitch"));
    mUnitSwitch = addSwitchRow(switches, tr("Unit"), QStringLiteral("RectInfoDisplayUnitSwitch"));
    layout->addLayout(switches);
    setCentralWidget(central);

    mPosSwitch->setChecked(gSet.screenshotSizeDisplayItems & ItemPosition);
    mUnitSwitch->setChecked(gSet.screenshotSizeDisplayItems & ItemUnit);
    (gSet.screenshotSizeUnit == 1 ? mDp : mPx)->setChecked(true);
    refreshUnitWidgetsVisible();

    connect(mPx, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        setScreenshotSizeUnit(0);
        Q_EMIT sigRectInfoParamsUpdated();
    });
    connect(mDp, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        setScreenshotSizeUnit(1);
        Q_EMIT sigRectInfoParamsUpdated();
    });
    connect(mPosSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        setScreenshotSizeDisplayItem(ItemPosition, on);
        Q_EMIT sigRectInfoParamsUpdated();
    });
    connect(mUnitSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        setScreenshotSizeDisplayItem(ItemUnit, on);
        refreshUnitWidgetsVisible();
        Q_EMIT sigRectInfoParamsUpdated();
    });
}

void FloatRectInfo::refreshUnitWidgetsVisible()
{
    const bool unit = mUnitSwitch->isChecked();
    mPx->setVisible(unit);
    mDp->setVisible(unit);
    mDesc->setVisible(unit);
    const QRect before = geometry();
    centralWidget()->adjustSize();
    adjustSize();
    if (isVisible()) {
        // Grows or shrinks upwards: the bottom edge stays on the button.
        const int height = sizeHint().height();
        setGeometry(QRect(QPoint(before.left(), before.bottom() - height + 1), QPoint(before.right(), before.bottom())));
    }
}

void FloatRectInfo::updateQSS()
{
    FloatPanel::updateQSS();
    if (!centralWidget() || !centralWidget()->layout())
        return;
    const double r = stylePixelRatio() > 0 ? stylePixelRatio() : 1.0;
    QLayout *layout = centralWidget()->layout();
    layout->setContentsMargins(qRound(6 * r), qRound(2 * r), qRound(6 * r), qRound(2 * r));
    layout->setSpacing(qRound(2 * r));
}

// --- ShotInfoBar --------------------------------------------------------------

ShotInfoBar::ShotInfoBar(ScreenShotView *view, QWidget *parent) : ZorInfoBar(parent), mView(view)
{
    setProperty("NoBackground", true);
    restyle(this);

    mRectInfoButton = new ButtonWithFloatPanel(this);
    mRectInfoButton->setCheckable(false);
    mRectInfoButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    mRectInfoButton->setDispalyArrow(false);
    mRectInfoButton->setProperty("panelVisible", false);
    mRectInfoPanel = new FloatRectInfo(mRectInfoButton);
    mRectInfoButton->setPanel(mRectInfoPanel);
    mRectInfoPanel->setDisplayEnable(false);
    addButton(tr("Current screenshot area, click to set manually"), mRectInfoButton);
    connect(mRectInfoButton, &QPushButton::clicked, this, [this] {
        if (mView)
            mView->showAdjustRectDialog();
    });
    connect(mRectInfoPanel, &FloatRectInfo::sigRectInfoParamsUpdated, this, &ShotInfoBar::refreshRectInfo);
    connect(mRectInfoPanel, &FloatPanel::sigVisibleChanged, this, [this](bool visible) {
        mRectInfoButton->setProperty("panelVisible", visible);
        restyle(mRectInfoButton);
    });

    auto makeAreaButton = [this](QChar glyph, const QString &tip, bool remove) {
        QPushButton *button = addIconButton(glyph, tip);
        button->setProperty("CaptureAreaButton", true);
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        connect(button, &QPushButton::clicked, this, [this, remove] {
            dismissMultiWindowGuide();
            if (!mView)
                return;
            if (remove)
                mView->removeCaptureArea();
            else
                mView->addCaptureArea();
        });
        return button;
    };
    mAddAreaButton = makeAreaButton(QChar(0xE6E5), tr("Add capture area"), false);
    mRemoveAreaButton = makeAreaButton(QChar(0xE6E6), tr("Remove capture area"), true);
    resize(sizeHint());
}

QString ShotInfoBar::rectInfoText(const QRect &rect, int items, int unit, double scale)
{
    const double r = unit == 1 && scale > 0 ? scale : 1.0;
    QString text;
    if (items & ItemPosition)
        text += QStringLiteral("%1,%2  ").arg(roundedDiv(rect.left(), r)).arg(roundedDiv(rect.top(), r));
    if (items & ItemSize)
        text += QStringLiteral("%1 × %2 ").arg(roundedDiv(rect.width(), r)).arg(roundedDiv(rect.height(), r));
    if (items & ItemUnit)
        text += unit == 1 ? QStringLiteral(" dp") : QStringLiteral(" px");
    return text;
}

QString ShotInfoBar::rectText() const { return mRectInfoButton->text(); }

QString ShotInfoBar::selectionInfoText(const QRect &deviceRect, int items, int unit)
{
    const QPoint centre = zorLogicalFromDevice(deviceRect).center();
    const double scale = getDevicePixelRatio(centre) * getPixelRatio(centre);
    return rectInfoText(deviceRect, items, unit, scale);
}

void ShotInfoBar::refreshRectInfo()
{
    const QString text = selectionInfoText(mDeviceRect, gSet.screenshotSizeDisplayItems, gSet.screenshotSizeUnit);
    if (text != mRectInfoButton->text())
        mRectInfoButton->setText(text);
}

void ShotInfoBar::setInfoRect(const QRect &rect, bool panelEnabled)
{
    setInfoRect(rect, zorDeviceFromLogical(rect), panelEnabled);
}

void ShotInfoBar::setInfoRect(const QRect &rect, const QRect &deviceRect, bool panelEnabled)
{
    mInfoRect = rect;
    if (deviceRect != mDeviceRect) {
        mDeviceRect = deviceRect;
        refreshRectInfo();
    }
    if (mRectInfoPanel && panelEnabled != mPanelDisplayEnabled) {
        mRectInfoPanel->setDisplayEnable(panelEnabled);
        mPanelDisplayEnabled = panelEnabled;
    }
}

void ShotInfoBar::setRectInfoVisible(bool visible)
{
    mRectInfoButton->setVisible(visible);
}

void ShotInfoBar::setRegionEditButtonsVisible(bool visible)
{
    mAddAreaButton->setVisible(visible);
    mRemoveAreaButton->setVisible(visible);
}

void ShotInfoBar::showMultiWindowGuide()
{
    if (!mAddAreaButton->isVisible() || LocalStorage.get(QLatin1String(kGuideDismissedKey), false).toBool())
        return;
    if (!mGuidePanel) {
        mGuidePanel = new ZorFeatureGuidePanel(mAddAreaButton);
        mGuidePanel->setAnchorWidgets(mAddAreaButton, mAddAreaButton);
        mGuidePanel->setTitleText(tr("<b>Multi-window screenshot</b>"));
        mGuidePanel->setDescriptionText(
            tr("Add or remove windows here, or fine-tune the screenshot by adding or removing any area."));
        mGuidePanel->setHighlightText(QString());
        mGuidePanel->setNoShowText(QString(), QLatin1String(kGuideDismissedKey));
        mGuidePanel->setButtonTexts(QString(), QString());
        connect(mGuidePanel, &FloatPanel::sigVisibleChanged, this, [this](bool visible) {
            if (visible)
                mGuideShown = true;
            else if (mGuideShown)
                rememberGuideDismissed();
        });
    }
    QTimer::singleShot(0, this, [this] {
        if (mGuidePanel && mAddAreaButton->isVisible())
            mGuidePanel->present();
    });
}

void ShotInfoBar::dismissMultiWindowGuide()
{
    if (!mGuidePanel)
        return;
    rememberGuideDismissed();
    mGuidePanel->dismiss();
}

void ShotInfoBar::rememberGuideDismissed()
{
    if (LocalStorage.get(QLatin1String(kGuideDismissedKey), false).toBool())
        return;
    LocalStorage.set(QLatin1String(kGuideDismissedKey), true);
    LocalStorage.save();
}

bool ShotInfoBar::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && size() != sizeHint())
        resize(sizeHint());
    return ZorInfoBar::event(event);
}

void ShotInfoBar::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
