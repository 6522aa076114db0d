#include "confwidgetintslider.h"

#include "confstorage.h"
#include "zorslider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <cmath>

ConfWidgetIntSlider::ConfWidgetIntSlider(KvConf::ConfItem *item, QWidget *parent)
    : KvConf::ConfigItemWidget(item, parent)
{
    const auto scaled = [this](double length) { return qRound(length * mScale); };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaled(8));
    mSlider = new ZorSlider(this);
    const QVariant min = mItem->params.value(QStringLiteral("MinValue"));
    const QVariant max = mItem->params.value(QStringLiteral("MaxValue"));
    mSlider->setRange(min.isValid() ? min.toInt() : 0, max.isValid() ? max.toInt() : 100);
    mSlider->setSingleStep(1);
    mSlider->setTicksVisible(false);
    mSlider->setFixedSize(scaled(180), scaled(32));
    mSlider->setTrackHeight(scaled(20));
    mSlider->setHandleWidth(scaled(20));
    mSlider->setHandleHeight(scaled(14));
    mValueLabel = new QLabel(this);
    mValueLabel->setAlignment(Qt::AlignCenter);
    mValueLabel->setMinimumWidth(scaled(24));
    layout->addWidget(mSlider);
    layout->addWidget(mValueLabel);
    connect(mSlider, &ZorSlider::valueChanged, this, &ConfWidgetIntSlider::onValueChanged);
    loadConf();
}

KvConf::ConfigItemWidget *ConfWidgetIntSlider::CreatConfWidget(KvConf::ConfItem *item, QWidget *parent)
{
    return new ConfWidgetIntSlider(item, parent);
}

void ConfWidgetIntSlider::onValueChanged(double value)
{
    const int whole = static_cast<int>(std::floor(value + 0.5));
    mValueLabel->setText(QString::number(whole));
    if (whole == ConfStorage::instance()->get<int>(mItem->key()))
        return;
    ConfStorage::instance()->set<int>(mItem->key(), whole);
    refreshLabelState();
}

void ConfWidgetIntSlider::loadConf()
{
    const int value = ConfStorage::instance()->get<int>(mItem->key());
    {
        const QSignalBlocker quiet(mSlider);
        mSlider->setValue(value);
    }
    mValueLabel->setText(QString::number(value));
}
