#include "confwidgetcolormode.h"

#include "confstorage.h"
#include "zorcolorbuttons.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>

namespace KvConf {

ConfWidgetSerialOutlineColor::ConfWidgetSerialOutlineColor(ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    mAuto = new QRadioButton(this);
    mColor = new QRadioButton(this);
    mColorButton = new ColorSelectButton(this);
    layout->addWidget(mAuto);
    layout->addWidget(mColor);
    layout->addWidget(mColorButton);
    layout->addStretch();
    connect(mAuto, &QRadioButton::clicked, this, [this] { setColorMode(QStringLiteral("auto")); });
    connect(mColor, &QRadioButton::clicked, this, [this] { setColorMode(QStringLiteral("color")); });
    connect(mColorButton, &ColorSelectButton::sigColorChanged, this, &ConfWidgetSerialOutlineColor::onColorChanged);
    retranslateUi();
    loadConf();
}

ConfigItemWidget *ConfWidgetSerialOutlineColor::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetSerialOutlineColor(item, parent);
}

bool ConfWidgetSerialOutlineColor::hasColor() const { return mItem->subConf.contains(QStringLiteral("color")); }

QString ConfWidgetSerialOutlineColor::colorKey() const { return mItem->key() + QStringLiteral(".color"); }

void ConfWidgetSerialOutlineColor::retranslateUi()
{
    const bool followTheme = mItem->params.value(QStringLiteral("FollowTheme")).toBool();
    mAuto->setText(followTheme ? tr("Follow theme") : tr("Default color"));
    mColor->setText(QString());
    mColorButton->setText(tr("Change color"));
}

void ConfWidgetSerialOutlineColor::loadConf()
{
    const QSignalBlocker quietAuto(mAuto);
    const QSignalBlocker quietColor(mColor);
    const QSignalBlocker quietButton(mColorButton);
    const bool custom = ConfStorage::instance()->get<QString>(mItem->key()) == QLatin1String("color");
    mAuto->setChecked(!custom);
    mColor->setChecked(custom);
    mColorButton->setEnabled(custom);
    if (hasColor()) {
        mColorButton->setColor(ConfStorage::instance()->get<QColor>(colorKey()));
        mColorButton->setText(tr("Change color"));
    }
    refreshLabelState();
}

void ConfWidgetSerialOutlineColor::setColorMode(const QString &mode)
{
    if (ConfStorage::instance()->get<QString>(mItem->key()) != mode)
        ConfStorage::instance()->set<QString>(mItem->key(), mode);
    loadConf();
}

// Without the sub-item there is nowhere to keep the colour: the choice only shows.
void ConfWidgetSerialOutlineColor::onColorChanged(const QColor &color)
{
    mColorButton->setText(tr("Change color"));
    if (!hasColor() || ConfStorage::instance()->get<QColor>(colorKey()) == color)
        return;
    ConfStorage::instance()->set<QColor>(colorKey(), color);
    refreshLabelState();
}

} // namespace KvConf
