#include "watermarkactions.h"

#include "actionsbar.h"
#include "editactionsbuilders.h"
#include "floatpanelhosts.h"
#include "floatpanelwatermarkstyle.h"
#include "trigergraphiceditmanage.h"
#include "watermarkconfig.h"
#include "watermarkitem.h"
#include "watermarklineedit.h"
#include "zorcombobox.h"
#include "zorfontcombobox.h"
#include "zorkeymouseutils.h"

#include <QDialog>
#include <QPointer>
#include <QWheelEvent>

#include <iterator>

namespace {

constexpr int kWheelGapMs = 50;
constexpr int kComboWheelGapMs = 40;

const char *const kPositions[] = {"Tile",     "BottomRight", "BottomLeft",   "TopRight",
                                  "TopLeft",  "TopCenter",   "BottomCenter", "Center"};

} // namespace

WatermarkActions::WatermarkActions(QObject *parent)
    : EditActions(parent)
    , mSession(qobject_cast<TrigerGraphicEditManage *>(parent))
{
}

void WatermarkActions::setActionsBar(ActionsBar *bar, int layer)
{
    QWidget *layerWidget = bar->getLayer(layer);
    if (WatermarkItem *item = WatermarkItem::getRelateItem(mSession, true))
        item->coverConfig();

    mTextField = new WatermarkLineEdit(layerWidget);
    bar->addWidget(mTextField, layer);
    connect(mTextField, &WatermarkLineEdit::sigTextChange, this, &WatermarkActions::configSetText);
    // In a capture the dialog must sit above the capture and take the keyboard.
    mTextField->setDialogPresenter([self = QPointer<WatermarkActions>(this)](QDialog *dialog) {
        if (self && self->mSession)
            self->mSession->showWindowAboveView(dialog);
        else
            dialog->open();
    });
    bar->addGap(4, layer);
    bar->addGapLine(layer);
    bar->addGap(4, layer);

    mPositionBox = new ZorComboBox(layerWidget, 1, false);
    ComboBoxWheelSwitcher::Install(mPositionBox, kComboWheelGapMs);
    for (int i = 0; i < int(std::size(kPositions)); ++i)
        mPositionBox->addItem(tr(kPositions[i]), i);
    mPositionBox->setEditable(false);
    mPositionBox->setFocusPolicy(Qt::NoFocus);
    mPositionBox->setToolTip(tr("Position"));
    bar->addWidget(mPositionBox, layer);
    connect(mPositionBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WatermarkActions::configSetPosition);

    mStyleLabel = new IconLabelWithFloatPanel(layerWidget);
    mStyleLabel->setIconChar(QChar(0xE831));
    mStyleLabel->setIconSize(23);
    mStyleLabel->setFixedSize(31, 38);
    mStyleLabel->setProperty("PloverIcon", QStringLiteral("1"));
    mStyleLabel->setToolTip(tr("Watermark Style"));
    bar->addWidget(mStyleLabel, layer);
    mStylePanel = new FloatPanelWatermarkStyle(mStyleLabel);
    connect(mStylePanel, &FloatPanelWatermarkStyle::sigOpacityChanged, this, &WatermarkActions::configSetOpacity);
    connect(mStylePanel, &FloatPanelWatermarkStyle::sigSizeChanged, this, &WatermarkActions::configSetFontSize);
    connect(mStylePanel, &FloatPanelWatermarkStyle::sigGapChanged, this, &WatermarkActions::configSetGap);
    connect(mStylePanel, &FloatPanelWatermarkStyle::sigColorChanged, this, &WatermarkActions::configSetColor);
    mStyleLabel->setPanel(mStylePanel);

    ZorIconButton *outline = bar->addButton(QChar(0xE619), tr("Outline"), layer);
    outline->setCheckable(true);
    mOutlineButton = outline;
    connect(outline, &QAbstractButton::clicked, this, [this] {
        WatermarkConfigApp.setOutline(mOutlineButton->isChecked());
        applyItemRule();
    });

    mFamilyBox = addFontFamilyCombox(bar, layer, true);
    connect(mFamilyBox, &QComboBox::currentTextChanged, this, &WatermarkActions::configSetFontFamily);
    connect(bar, &ActionsBar::sigWheelEvent, this, &WatermarkActions::configSetSizeByWheel);
}

void WatermarkActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    const WatermarkConfig &config = WatermarkConfigApp;
    if (mFamilyBox->findText(config.fontFamily) >= 0)
        mFamilyBox->setCurrentText(config.fontFamily);
    mPositionBox->setCurrentIndex(config.position);
    mStylePanel->setOpacity(WatermarkConfig::clampOpacity(config.opacity));
    mStylePanel->setSize(WatermarkConfig::clampFontSize(config.fontSize));
    mStylePanel->setGap(WatermarkConfig::clampGap(config.gap));
    mStylePanel->setColor(config.colorInEffect());
    mTextField->setText(config.text);
    mOutlineButton->setChecked(config.outline);
}

bool WatermarkActions::applyPickedColor(const QColor &color)
{
    if (!mStylePanel)
        return false;
    mStylePanel->setColor(color);
    configSetColor(color);
    return true;
}

void WatermarkActions::applyItemRule()
{
    const bool hasText = !WatermarkConfigApp.text.isEmpty();
    WatermarkItem *item = WatermarkItem::getRelateItem(mSession, hasText);
    if (!item)
        return;
    if (hasText)
        item->onConfigUpdate();
    else
        item->deleteThisItem();
}

void WatermarkActions::configSetText(const QString &text)
{
    WatermarkConfigApp.setText(text);
    applyItemRule();
}

void WatermarkActions::configSetPosition(int position)
{
    WatermarkConfigApp.setPosition(position);
    applyItemRule();
}

void WatermarkActions::configSetOpacity(double opacity)
{
    WatermarkConfigApp.setOpacity(opacity);
    applyItemRule();
}

void WatermarkActions::configSetFontSize(double size)
{
    WatermarkConfigApp.setFontSize(size);
    applyItemRule();
}

void WatermarkActions::configSetGap(double gap)
{
    WatermarkConfigApp.setGap(gap);
    applyItemRule();
}

void WatermarkActions::configSetColor(const QColor &color)
{
    WatermarkConfigApp.setColor(color);
    applyItemRule();
}

void WatermarkActions::configSetFontFamily(const QString &family)
{
    WatermarkConfigApp.setFontFamily(family);
    applyItemRule();
}

void WatermarkActions::configSetSizeByWheel(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || WheelEventLimit(event, kWheelGapMs, false))
        return;
    const double size = WatermarkConfig::clampFontSize(WatermarkConfigApp.fontSize + (delta > 0 ? 1 : -1));
    if (size == WatermarkConfigApp.fontSize)
        return;
    mStylePanel->setSize(size);
    configSetFontSize(size);
}
