#include "embeddedtextactions.h"

#include "actionsbar.h"
#include "actionsbaritems.h"
#include "editactionsbuilders.h"
#include "zorcombobox.h"
#include "zorfontcombobox.h"
#include "zoriconbutton.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

QString trText(const char *text)
{
    return QCoreApplication::translate("EmbeddedTextActions", text);
}

struct SizeFactor
{
    const char *text;
    double factor;
};

constexpr SizeFactor kSizeFactors[] = {
    {"Smallest", 0.2}, {"Small", 0.4}, {"Medium", 0.6}, {"Large", 0.8}, {"Largest", 1.0},
};

} // namespace

EmbeddedTextActions::EmbeddedTextActions(ActionsBar *bar, int layer, bool advanced,
                                         const std::function<void()> &addOwnControls)
    : QObject(bar)
    , mBar(bar)
    , mLayer(layer)
{
    QList<QWidget *> added;
    added << bar->addIconLabel(QChar(0xE611), layer);
    mFontCombo = addFontFamilyCombox(bar, layer, false);
    added << mFontCombo;
    added << bar->addGapLine(layer, 2, 8, 1.0);
    auto *outline = bar->addButton(QChar(0xE619), trText("Outline"), layer);
    outline->setCheckable(true);
    mOutlineButton = outline;
    added << outline;
    if (addOwnControls)
        addOwnControls();
    added << bar->addIconLabel(QChar(0xE60B), layer);
    mSizeCombo = new ZorComboBox(bar->getLayer(layer), 1, false);
    ComboBoxWheelSwitcher::Install(mSizeCombo, 40);
    mSizeCombo->setEditable(false);
    mSizeCombo->setFocusPolicy(Qt::NoFocus);
    for (const SizeFactor &size : kSizeFactors)
        mSizeCombo->addItem(trText(size.text), size.factor);
    mSizeCombo->setToolTip(trText("Font size"));
    mSizeCombo->setFixedSize(100, bar->buttonHeight());
    bar->addWidget(mSizeCombo, layer, nullptr, false);
    added << mSizeCombo;
    if (advanced) {
        for (QWidget *widget : added)
            bar->setWidgetToAdvanced(widget, layer, true);
    }
    connect(mFontCombo, &QComboBox::currentTextChanged, this,
            [this](const QString &family) { Q_EMIT sigEmbeddedTextFontChanged(QFont(family)); });
    connect(mSizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            Q_EMIT sigEmbeddedTextSizeFactorChanged(mSizeCombo->itemData(index).toDouble());
    });
    connect(outline, &QAbstractButton::clicked, this, [this](bool checked) { Q_EMIT sigEmbeddedTextOutlineChanged(checked); });
}

void EmbeddedTextActions::setEmbeddedTextFont(const QFont &font) { mFontCombo->setCurrentText(font.family()); }

void EmbeddedTextActions::setEmbeddedTextSizeFactor(double factor)
{
    mSizeCombo->setCurrentIndex(mSizeCombo->findData(factor));
}

void EmbeddedTextActions::setEmbeddedTextOutline(bool outline) { mOutlineButton->setChecked(outline); }
