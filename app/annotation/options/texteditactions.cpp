#include "texteditactions.h"

#include "actionsbar.h"
#include "editactionsbuilders.h"
#include "floatpanelhosts.h"
#include "floatpaneltextbackground.h"
#include "floatpaneltextoutline.h"
#include "marktextconfig.h"
#include "zorcolorpalette.h"
#include "zorcombobox.h"
#include "zorfontcombobox.h"
#include "zorkeymouseutils.h"
#include "zorpixelratio.h"

#include <QCursor>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWheelGapMs = 50;

bool isWhole(double value)
{
    const double rounded = std::round(value);
    return std::abs(value - rounded) <= 1e-12 * std::max(1.0, std::abs(value));
}

IconButtonWithFloatPanel *addPanelButton(ActionsBar *bar, int layer, QChar glyph, const QString &toolTip)
{
    auto *button = new IconButtonWithFloatPanel(bar->getLayer(layer));
    button->setIconChar(glyph);
    button->setCheckable(true);
    button->setToolTip(toolTip);
    bar->addWidget(button, layer);
    return button;
}

} // namespace

TextEditActions::TextEditActions(QObject *parent, double pixelRatio)
    : EditActions(parent)
    , mCursor(Qt::IBeamCursor)
    , mMinimumFontSize(kSmallestWheelSize * (pixelRatio > 0 ? pixelRatio : getPixelRatio(QCursor::pos())))
{
    MarkTextConfigApp.repairSize(mMinimumFontSize);
}

QString TextEditActions::sizeText(double size)
{
    return isWhole(size) ? QString::number(std::llround(size)) : QString::number(size, 'f', 2);
}

void TextEditActions::setActionsBar(ActionsBar *bar, int layer)
{
    ZorIconButton *bold = bar->addButton(QChar(0xE62C), tr("Blod"), layer);
    bold->setCheckable(true);
    mBoldButton = bold;
    connect(bold, &QAbstractButton::toggled, this, &TextEditActions::configSetBlod);
    ZorIconButton *italics = bar->addButton(QChar(0xE610), tr("Italics"), layer);
    italics->setCheckable(true);
    mItalicsButton = italics;
    connect(italics, &QAbstractButton::toggled, this, &TextEditActions::configSetItalics);

    mOutlineButton = addPanelButton(bar, layer, QChar(0xE619), tr("Outline"));
    connect(mOutlineButton, &QAbstractButton::toggled, this, &TextEditActions::configSetOutline);
    mOutlinePanel = new FloatPanelTextOutline(mOutlineButton);
    connect(mOutlinePanel, &FloatPanelTextOutline::sigOutlineSizeChanged, this,
            &TextEditActions::configSetOutlineSize);
    connect(mOutlinePanel, &FloatPanelTextOutline::sigColorChanged, this, &TextEditActions::configSetOutlineColor);
    mOutlineButton->setPanel(mOutlinePanel);

    mBackgroundButton = addPanelButton(bar, layer, QChar(0xE640), tr("Background"));
    connect(mBackgroundButton, &QAbstractButton::toggled, this, &TextEditActions::configSetBackground);
    mBackgroundPanel = new FloatPanelTextBackground(mBackgroundButton);
    connect(mBackgroundPanel, &FloatPanelTextBackground::sigColorChanged, this,
            &TextEditActions::configSetBackgroundColor);
    connect(mBackgroundPanel, &FloatPanelTextBackground::sigOpacityChanged, this,
            &TextEditActions::configSetBackgroundOpacity);
    connect(mBackgroundPanel, &FloatPanelTextBackground::sigRoundedChanged, this,
            &TextEditActions::configSetBackgroundRounded);
    connect(mBackgroundPanel, &FloatPanelTextBackground::sigPaddingChanged, this,
            &TextEditActions::configSetBackgroundPadding);
    mBackgroundButton->setPanel(mBackgroundPanel);

    bar->addGapLine(layer, 2, 4, 0.5);
    mFamilyBox = addFontFamilyCombox(bar, layer, true);
    connect(mFamilyBox, &QComboBox::currentTextChanged, this, &TextEditActions::configSetFamily);
    mSizeBox = addFontSizeCombox(bar, layer);
    connect(mSizeBox, &QComboBox::currentTextChanged, this, &TextEditActions::configSetSize);
    connect(bar, &ActionsBar::sigWheelEvent, this, &TextEditActions::configSetSizeByWheel);
    mColorCtrl = addColorCtrl(bar, layer, this, false);
    connect(mColorCtrl, &ZorColorPalette::sigMainColorChanged, this, &TextEditActions::configSetColor);
}

void TextEditActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    const MarkTextConfig &config = MarkTextConfigApp;
    mBoldButton->setChecked(config.blod);
    mItalicsButton->setChecked(config.italics);
    mOutlineButton->setChecked(config.outline);
    if (mFamilyBox->findText(config.family) >= 0)
        mFamilyBox->setCurrentText(config.family);
    mSizeBox->setCurrentText(sizeText(config.size));
    mColorCtrl->setMainColor(config.color(), false);
    mOutlinePanel->setColor(config.outlineColor);
    mOutlinePanel->setOutlineSize(int(config.outlineSize));
    mBackgroundButton->setChecked(config.background);
    mBackgroundPanel->setColor(config.backgroundColor);
    mBackgroundPanel->setOpacity(int(config.backgroundOpacity));
    mBackgroundPanel->setRounded(int(config.backgroundRounded));
    mBackgroundPanel->setPadding(int(config.backgroundPadding));
}

void TextEditActions::configSetSizeByWheel(QWheelEvent *event)
{
    if (!mSizeBox || WheelEventLimit(event, kWheelGapMs, false))
        return;
    double size = MarkTextConfigApp.size;
    const int delta = event->angleDelta().y();
    if (delta > 0)
        size += 1;
    else if (delta < 0)
        size -= 1;
    size = std::max({std::min(size, kLargestWheelSize), kSmallestWheelSize, mMinimumFontSize});
    mSizeBox->setEditText(sizeText(size));
}

void TextEditActions::configSetSize(const QString &text)
{
    bool number = false;
    const double size = text.toDouble(&number);
    // Text that is no number leaves the stored size as it is.
    if (!number)
        return;
    MarkTextConfigApp.setSize(size);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetBlod(bool value)
{
    MarkTextConfigApp.setBlod(value);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetItalics(bool value)
{
    MarkTextConfigApp.setItalics(value);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetOutline(bool value)
{
    MarkTextConfigApp.setOutline(value);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetOutlineSize(double value)
{
    MarkTextConfigApp.setOutlineSize(value);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetOutlineColor(const QColor &color)
{
    MarkTextConfigApp.setOutlineColor(color);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetBackground(bool value)
{
    MarkTextConfigApp.setBackground(value);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetBackgroundColor(const QColor &color)
{
    MarkTextConfigApp.setBackgroundColor(color);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetBackgroundOpacity(double value)
{
    MarkTextConfigApp.setBackgroundOpacity(value);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetBackgroundRounded(double value)
{
    MarkTextConfigApp.setBackgroundRounded(value);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetBackgroundPadding(double value)
{
    MarkTextConfigApp.setBackgroundPadding(value);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetFamily(const QString &family)
{
    MarkTextConfigApp.setFamily(family);
    Q_EMIT sigConfigUpdated();
}

void TextEditActions::configSetColor(const QColor &color)
{
    MarkTextConfigApp.setColor(color);
    Q_EMIT sigConfigUpdated();
}
