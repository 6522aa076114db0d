#include "embedtextinputdialog.h"

#include "colorbtn.h"
#include "floatpanelhosts.h"
#include "zorcombobox.h"
#include "zorfontfamilies.h"
#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kWheelGapMs = 40;
constexpr int kSmallestListedSize = 5;
constexpr int kLargestListedSize = 71;

QColor opaqueIfTransparent(QColor color)
{
    if (color.isValid() && color.alpha() == 0)
        color.setAlpha(255);
    return color;
}

QHBoxLayout *colourRow(const QString &label, ColorBtn *button)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label));
    row->addStretch();
    row->addWidget(button);
    return row;
}

} // namespace

FloatPanelEmbedTextStyle::FloatPanelEmbedTextStyle(QWidget *parent)
    : FloatPanel(parent)
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    mTextBtn = new ColorBtn(QStringLiteral("T"), central);
    mBackgroundBtn = new ColorBtn(QStringLiteral("B"), central);
    const std::pair<ColorBtn *, QString> buttons[] = {{mTextBtn, tr("Text Color")},
                                                      {mBackgroundBtn, tr("Background Color")}};
    for (const auto &button : buttons) {
        button.first->setCheckable(true);
        button.first->setChecked(true);
        button.first->setProperty("IconFontButton", "1");
        button.first->setToolTip(button.second);
        layout->addLayout(colourRow(button.second, button.first));
    }
    mTextBtn->setColor(mTextColor);
    mBackgroundBtn->setColor(mBackgroundColor);
    setCentralWidget(central);

    connect(mTextBtn, &ColorBtn::sigColorChanged, this, [this](const QColor &picked) {
        mTextColor = opaqueIfTransparent(picked);
        mTextBtn->setColor(mTextColor);
        if (mTextBtn->isChecked())
            Q_EMIT sigTextColorChanged(mTextColor);
    });
    connect(mBackgroundBtn, &ColorBtn::sigColorChanged, this, [this](const QColor &picked) {
        mBackgroundColor = opaqueIfTransparent(picked);
        mBackgroundBtn->setColor(mBackgroundColor);
        if (mBackgroundBtn->isChecked())
            Q_EMIT sigBackgroundColorChanged(mBackgroundColor);
    });
    connect(mTextBtn, &QPushButton::toggled, this, [this](bool checked) {
        if (!checked) {
            // The text always has a colour.
            mTextBtn->setChecked(true);
            return;
        }
        Q_EMIT sigTextColorEnableChanged(true);
        Q_EMIT sigTextColorChanged(mTextColor);
    });
    connect(mBackgroundBtn, &QPushButton::toggled, this, [this](bool checked) {
        Q_EMIT sigBackgroundColorEnableChanged(checked);
        if (checked)
            Q_EMIT sigBackgroundColorChanged(mBackgroundColor);
    });
}

void FloatPanelEmbedTextStyle::setTextColor(const QColor &color)
{
    const QSignalBlocker blocker(this);
    mTextColor = color.isValid() ? opaqueIfTransparent(color) : QColor(Qt::black);
    if (mTextBtn->color() != mTextColor)
        mTextBtn->setColor(mTextColor);
}

void FloatPanelEmbedTextStyle::setBackgroundColor(const QColor &color)
{
    const QSignalBlocker blocker(this);
    mBackgroundColor = color.isValid() ? color : QColor(Qt::transparent);
    mBackgroundBtn->setColor(mBackgroundColor);
}

void FloatPanelEmbedTextStyle::setTextColorEnabled(bool)
{
    const QSignalBlocker blocker(this);
    mTextBtn->setChecked(true);
}

void FloatPanelEmbedTextStyle::setBackgroundColorEnabled(bool enabled)
{
    const QSignalBlocker blocker(this);
    mBackgroundBtn->setChecked(enabled);
}

EmbedTextInputDialog::EmbedTextInputDialog(const QPoint &position, const QString &text,
                                           const EmbedTextParams &params, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , mParams(params)
    , mText(text)
    , mPosition(position)
{
    mParams.isTextColorEnabled = true;
    mParams.textColor = opaqueIfTransparent(mParams.textColor);
    mParams.backgroundColor = opaqueIfTransparent(mParams.backgroundColor);
    setObjectName(QStringLiteral("EmbedTextInputDialog"));
    setWindowTitle(tr("Comment Text"));
    setWindowModality(Qt::WindowModal);
    resize(385, 131);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *header = new QHBoxLayout;
    header->setObjectName(QStringLiteral("commentHeaderLayout"));
    auto *label = new QLabel(tr("Enter comment text:"), this);
    label->setObjectName(QStringLiteral("label"));
    header->addWidget(label);
    header->addStretch();
    auto *directionLabel = new QLabel(tr("Direction:"), this);
    directionLabel->setObjectName(QStringLiteral("labelDirection"));
    header->addWidget(directionLabel);
    mDirection = new QComboBox(this);
    mDirection->setObjectName(QStringLiteral("cmbDirection"));
    mDirection->addItem(tr("Follow"), true);
    mDirection->addItem(tr("Flat"), false);
    header->addWidget(mDirection);
    layout->addLayout(header);

    mComment = new QLineEdit(this);
    mComment->setObjectName(QStringLiteral("txtComment"));
    layout->addWidget(mComment);

    auto *fontRow = new QHBoxLayout;
    fontRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto *fontLabel = new QLabel(tr("Font:"), this);
    fontLabel->setObjectName(QStringLiteral("label_2"));
    fontRow->addWidget(fontLabel);
    mFontFamily = new QComboBox(this);
    mFontFamily->setObjectName(QStringLiteral("cmbFontFamily"));
    fontRow->addWidget(mFontFamily, 1);
    mFontSize = new QComboBox(this);
    mFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    fontRow->addWidget(mFontSize);
    layout->addLayout(fontRow);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("fontButtonLayout0"));
    mButtonRow = new QWidget(this);
    auto *buttons = new QHBoxLayout(mButtonRow);
    buttons->setObjectName(QStringLiteral("fontButtonLayout"));
    buttons->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(mButtonRow);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    box->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(box);
    layout->addLayout(bottom);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    updateQss();

    mBoldButton = addCtrlBtn(QChar(0xE62C), tr("Blod"));
    mBoldButton->setChecked(mParams.font.weight() > 57);
    mItalicButton = addCtrlBtn(QChar(0xE610), tr("Italics"));
    mItalicButton->setChecked(mParams.font.style() != QFont::StyleNormal);

    mStyleButton = new ButtonWithFloatPanel(mButtonRow);
    mStyleButton->setProperty("IconFontButton", "1");
    mStyleButton->setText(QString(QChar(0xE619)));
    mStyleButton->setToolTip(tr("Text Style"));
    mStyleButton->setAccessibleName(mStyleButton->toolTip());
    mStyleButton->setCheckable(true);
    mStyleButton->setChecked(mParams.isOutline);
    connect(mStyleButton, &QPushButton::toggled, this, [this](bool checked) {
        mParams.isOutline = checked;
        mParamsChanged = true;
    });
    mStylePanel = new FloatPanelEmbedTextStyle(mStyleButton);
    mStylePanel->placementMode = 1;
    mStylePanel->placementFixed = true;
    mStylePanel->setArrowSize(0);
    mStylePanel->setTextColor(mParams.textColor.isValid() ? mParams.textColor : QColor(Qt::black));
    mStylePanel->setBackgroundColor(mParams.backgroundColor.isValid() ? mParams.backgroundColor
                                                                      : QColor(Qt::transparent));
    mStylePanel->setTextColorEnabled(true);
    mStylePanel->setBackgroundColorEnabled(mParams.isBackgroundColorEnabled);
    mStyleButton->setPanel(mStylePanel);
    buttons->addWidget(mStyleButton);
    buttons->addStretch();
    connect(mStylePanel, &FloatPanelEmbedTextStyle::sigTextColorChanged, this, [this](const QColor &color) {
        mParams.textColor = opaqueIfTransparent(color);
        mParams.isTextColorEnabled = true;
        mParamsChanged = true;
    });
    connect(mStylePanel, &FloatPanelEmbedTextStyle::sigBackgroundColorChanged, this, [this](const QColor &color) {
        mParams.backgroundColor = opaqueIfTransparent(color);
        mParamsChanged = true;
    });
    connect(mStylePanel, &FloatPanelEmbedTextStyle::sigBackgroundColorEnableChanged, this, [this](bool enabled) {
        mParams.isBackgroundColorEnabled = enabled;
        mParamsChanged = true;
    });

    mFontFamily->addItems(GetAvailableFontFamilies());
    ComboBoxWheelSwitcher::Install(mFontFamily, kWheelGapMs);
    mFontFamily->setEditable(false);
    mFontFamily->setCurrentText(mParams.font.family());
    connect(mFontFamily, &QComboBox::currentTextChanged, this, &EmbedTextInputDialog::onFontParamsChanged);

    ComboBoxWheelSwitcher::Install(mDirection, kWheelGapMs);
    mDirection->setCurrentIndex(mParams.followArrow ? 0 : 1);
    connect(mDirection, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        mParams.followArrow = mDirection->itemData(index).toBool();
        mParamsChanged = true;
    });

    mComment->setText(mText);
    connect(mComment, &QLineEdit::textEdited, this, &EmbedTextInputDialog::onTextChange);
    connect(mComment, &QLineEdit::returnPressed, this, &QDialog::accept);

    initFontSizeComboBox();
    mComment->setFocus();
    mComment->selectAll();
}

QPushButton *EmbedTextInputDialog::addCtrlBtn(const QChar &glyph, const QString &tooltip)
{
    auto *button = new QPushButton(QString(glyph), mButtonRow);
    button->setCheckable(true);
    button->setProperty("IconFontButton", "1");
    button->setToolTip(tooltip);
    // The glyph says nothing to a screen reader.
    button->setAccessibleName(tooltip);
    connect(button, &QPushButton::clicked, this, &EmbedTextInputDialog::onFontParamsChanged);
    mButtonRow->layout()->addWidget(button);
    return button;
}

void EmbedTextInputDialog::initFontSizeComboBox()
{
    ComboBoxWheelSwitcher::Install(mFontSize, kWheelGapMs);
    mFontSize->setEditable(true);
    mFontSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), mFontSize));
    mFontSize->addItem(tr("Auto"));
    for (int size = kSmallestListedSize; size <= kLargestListedSize; ++size)
        mFontSize->addItem(QString::number(size));
    if (!mParams.isAutoSize) {
        const int size = qRound(mParams.font.pointSizeF());
        const int index = mFontSize->findText(QString::number(size));
        if (index > 0) {
            mFontSize->setCurrentIndex(index);
        } else if (size > 0) {
            // A size the list does not hold gets its own entry, so that the
            // next font edit reads it back instead of "Auto".
            const int at = size < kSmallestListedSize ? 1 : mFontSize->count();
            mFontSize->insertItem(at, QString::number(size));
            mFontSize->setCurrentIndex(at);
        }
    }
    mFontSize->setEditable(false);
    mFontSize->setToolTip(tr("Font size"));
    connect(mFontSize, &QComboBox::currentTextChanged, this, &EmbedTextInputDialog::onFontParamsChanged);
}

void EmbedTextInputDialog::onFontParamsChanged()
{
    mParams.font.setFamily(mFontFamily->currentText());
    mParams.font.setWeight(mBoldButton->isChecked() ? QFont::Bold : QFont::Normal);
    mParams.font.setStyle(mItalicButton->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
    mParams.isAutoSize = mFontSize->currentIndex() == 0;
    if (!mParams.isAutoSize)
        mParams.font.setPointSizeF(mFontSize->currentText().toDouble());
    mParamsChanged = true;
}

void EmbedTextInputDialog::onTextChange(const QString &text)
{
    mText = text;
    mTextChanged = true;
    Q_EMIT sigTextChange(text);
}

QRect EmbedTextInputDialog::placement(const QPoint &position, const QSize &size)
{
    QRect rect(position.x() - (size.width() - 1) / 2, position.y() - (size.height() - 1) / 2, size.width(),
               size.height());
    const QRect area = ZorMonitors::at(position).available;
    if (!area.isEmpty() && !area.contains(rect))
        rect.moveCenter(area.center());
    return rect;
}

void EmbedTextInputDialog::updateQss()
{
    ZorStyleTheme::instance()->appleStyleTo(this, AppleStyleParams());
    const int width = int(320 * getPixelRatio(QCursor::pos()));
    setGeometry(placement(mPosition, QSize(width, sizeHint().height())));
}
