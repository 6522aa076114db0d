#include "confdefwidgets.h"

#include "confstorage.h"

#include <zorcolorbuttons.h>
#include <zordialogutils.h>
#include <zorpixelratio.h>
#include <zorstyletheme.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWheelEvent>

void QSpinBoxDisableWheel::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QSpinBox::wheelEvent(event);
    else
        event->ignore();
}

namespace KvConf {

namespace {

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

bool runFontDialog(const QFont &initial, QWidget *parent, QFont *chosen)
{
    bool ok = false;
    *chosen = getFontrByDialog(initial, parent, QStringLiteral("Select font"), &ok);
    return ok;
}

} // namespace

ConfDefWidgetInt32::ConfDefWidgetInt32(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    auto *layout = rowLayout(this);
    mSpinBox = new QSpinBoxDisableWheel(this);
    mSpinBox->setFocusPolicy(Qt::StrongFocus);
    if (item->params.contains(QStringLiteral("MaxValue")))
        mSpinBox->setMaximum(item->params.value(QStringLiteral("MaxValue")).toInt());
    if (item->params.contains(QStringLiteral("MinValue")))
        mSpinBox->setMinimum(item->params.value(QStringLiteral("MinValue")).toInt());
    const int digits = QString::number(mSpinBox->maximum()).size();
    mSpinBox->setFixedWidth(int(getPixelRatio(window()) * (digits * 12 + 60)));
    layout->addWidget(mSpinBox);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignLeft);
    loadConf();
    // Connected after the first load: a stored value outside the range is
    // clamped for display but only user input writes.
    connect(mSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        ConfStorage *store = ConfStorage::instance();
        if (value == store->get<qint32>(mItem->key()))
            return;
        store->set<qint32>(mItem->key(), value);
        refreshLabelState();
    });
}

ConfigItemWidget *ConfDefWidgetInt32::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfDefWidgetInt32(item, parent);
}

void ConfDefWidgetInt32::loadConf()
{
    {
        const QSignalBlocker blocker(mSpinBox);
        mSpinBox->setValue(ConfStorage::instance()->get<qint32>(mItem->key()));
    }
    refreshLabelState();
}

ConfDefWidgetBool::ConfDefWidgetBool(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    auto *layout = rowLayout(this);
    mCheckBox = new QCheckBox(QCoreApplication::translate("QObject", item->label), this);
    mLabelWidget = mCheckBox;
    layout->addWidget(mCheckBox);
    layout->setSpacing(0);
    connect(mCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
        ConfStorage *store = ConfStorage::instance();
        if (checked == store->get<bool>(mItem->key()))
            return;
        store->set<bool>(mItem->key(), checked);
        refreshLabelState();
    });
    loadConf();
}

ConfigItemWidget *ConfDefWidgetBool::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfDefWidgetBool(item, parent);
}

void ConfDefWidgetBool::retranslateUi() { mCheckBox->setText(QCoreApplication::translate("QObject", mItem->label)); }

void ConfDefWidgetBool::loadConf()
{
    mCheckBox->setChecked(ConfStorage::instance()->get<bool>(mItem->key()));
    refreshLabelState();
}

ConfDefWidgetQColor::ConfDefWidgetQColor(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    auto *layout = rowLayout(this);
    mColorButton = new ColorSelectButton(this);
    mColorButton->setProperty("class", QStringLiteral("ColorSelectButton"));
    mRestoreButton =
        new QPushButton(QCoreApplication::translate("KvConf::ConfDefWidgetQColor", "Restore Default"), this);
    layout->addWidget(mColorButton);
    layout->addWidget(mRestoreButton);
    layout->setAlignment(Qt::AlignLeft);
    connect(mColorButton, &ColorSelectButton::sigColorChanged, this, [this](QColor color) {
        ConfStorage *store = ConfStorage::instance();
        if (color == store->get<QColor>(mItem->key()))
            return;
        store->set<QColor>(mItem->key(), color);
        loadConf();
    });
    connect(mRestoreButton, &QPushButton::clicked, this, [this] { restoreDefault(); });
    loadConf();
}

ConfigItemWidget *ConfDefWidgetQColor::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfDefWidgetQColor(item, parent);
}

QColor ConfDefWidgetQColor::placeholderColor(const QString &key)
{
    const bool dark = ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Dark;
    if (key == QLatin1String("Pin.Text.Color"))
        return dark ? QColor(Qt::white) : QColor(Qt::black);
    if (key == QLatin1String("Pin.Text.BackgroudColor"))
        return dark ? QColor(39, 39, 39) : QColor(Qt::white);
    return QColor();
}

void ConfDefWidgetQColor::loadConf()
{
    const QColor color = ConfStorage::instance()->get<QColor>(mItem->key());
    mColorButton->setDisplayState(color, color.isValid() ? QColor() : placeholderColor(mItem->key()));
    mRestoreButton->setVisible(!mItem->isDefaultValue());
    refreshLabelState();
}

void ConfDefWidgetQColor::restoreDefault()
{
    mItem->restoreDefault();
    loadConf();
}

ConfDefWidgetQFont::FontDialog ConfDefWidgetQFont::fontDialog = runFontDialog;

ConfDefWidgetQFont::ConfDefWidgetQFont(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    auto *layout = rowLayout(this);
    mButton = new QPushButton(this);
    layout->addWidget(mButton);
    layout->setAlignment(Qt::AlignLeft);
    connect(mButton, &QPushButton::clicked, this, &ConfDefWidgetQFont::chooseFont);
    loadConf();
}

ConfigItemWidget *ConfDefWidgetQFont::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfDefWidgetQFont(item, parent);
}

void ConfDefWidgetQFont::loadConf()
{
    const QFont font = ConfStorage::instance()->get<QFont>(mItem->key());
    mButton->setText(QStringLiteral("%1, %2").arg(font.family()).arg(font.pixelSize()));
    refreshLabelState();
}

void ConfDefWidgetQFont::chooseFont()
{
    ConfStorage *store = ConfStorage::instance();
    QFont initial = store->get<QFont>(mItem->key());
    // Settings fonts hold pixel sizes; the dialog shows that number as points.
    initial.setPointSizeF(initial.pixelSize());
    QFont chosen;
    if (!fontDialog || !fontDialog(initial, this, &chosen))
        return;
    chosen.setPixelSize(int(chosen.pointSizeF()));
    if (chosen == store->get<QFont>(mItem->key()))
        return;
    store->set<QFont>(mItem->key(), chosen);
    loadConf();
}

ConfDefWidgetButton::ConfDefWidgetButton(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    auto *layout = rowLayout(this);
    mButton = new QPushButton(this);
    mButton->setProperty("class", QStringLiteral("ColorSelectButton"));
    layout->addWidget(mButton);
    layout->setAlignment(Qt::AlignLeft);
    loadConf();
}

void ConfDefWidgetButton::setColor(const QColor &color)
{
    ConfStorage *store = ConfStorage::instance();
    if (color != store->get<QColor>(mItem->key()))
        store->set<QColor>(mItem->key(), color);
    loadConf();
}

void ConfDefWidgetButton::loadConf() {}

} // namespace KvConf
