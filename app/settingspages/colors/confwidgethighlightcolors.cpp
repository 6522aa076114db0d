#include "confwidgethighlightcolors.h"

#include "confstorage.h"
#include "zordialogutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KvConf {

namespace {

void showColor(QPushButton *button, const QColor &color)
{
    button->setProperty("color", color);
    button->setStyleSheet(QStringLiteral("QPushButton {   background-color: %1;   border: 2px solid #888;   "
                                         "border-radius: 20px;}QPushButton:hover {   border: 2px solid #fff;}")
                              .arg(color.name()));
}

} // namespace

ConfDefWidgetTextHighlightColors::ConfDefWidgetTextHighlightColors(ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    mTitle = new QLabel(this);
    mButtonRow = new QWidget(this);
    mButtonLayout = new QHBoxLayout(mButtonRow);
    mButtonLayout->setContentsMargins(0, 0, 0, 0);
    mButtonLayout->setSpacing(8);
    mButtonLayout->addStretch();
    layout->addWidget(mTitle);
    layout->addWidget(mButtonRow);
    mLabelWidget = mTitle;
    retranslateUi();
    loadConf();
}

ConfigItemWidget *ConfDefWidgetTextHighlightColors::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfDefWidgetTextHighlightColors(item, parent);
}

QWidget *ConfDefWidgetTextHighlightColors::getLabelWidget() { return mTitle; }

void ConfDefWidgetTextHighlightColors::retranslateUi() { mTitle->setText(labelText()); }

QVector<QColor> ConfDefWidgetTextHighlightColors::fallbackColors()
{
    return {QColor(QStringLiteral("#FFFF00")), QColor(QStringLiteral("#00FF00")), QColor(QStringLiteral("#00FFFF")),
            QColor(QStringLiteral("#FF00FF")), QColor(QStringLiteral("#FFA500"))};
}

void ConfDefWidgetTextHighlightColors::loadConf()
{
    mColors.clear();
    const QString text = ConfStorage::instance()->get<QString>(mItem->key());
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QColor color(part.trimmed());
        if (color.isValid())
            mColors.append(color);
    }
    if (mColors.isEmpty())
        mColors = fallbackColors();
    updateColors();
}

void ConfDefWidgetTextHighlightColors::updateColors()
{
    for (QPushButton *button : qAsConst(mButtons)) {
        mButtonLayout->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    mButtons.clear();
    for (const QColor &color : qAsConst(mColors)) {
        QPushButton *button = createColorButton(color);
        mButtonLayout->insertWidget(mButtonLayout->count() - 1, button);
        mButtons.append(button);
    }
}

QPushButton *ConfDefWidgetTextHighlightColors::createColorButton(const QColor &color)
{
    auto *button = new QPushButton(mButtonRow);
    button->setFixedSize(40, 40);
    showColor(button, color);
    connect(button, &QPushButton::clicked, this, &ConfDefWidgetTextHighlightColors::onColorButtonClicked);
    return button;
}

void ConfDefWidgetTextHighlightColors::onColorButtonClicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QColor initial = button->property("color").value<QColor>();
    bool cancelled = false;
    const QColor chosen = getColorByDialog(
        initial, this, tr("Select highlight color"), [button](const QColor &color) { showColor(button, color); },
        QColorDialog::ShowAlphaChannel, &cancelled);
    if (cancelled) {
        showColor(button, initial);
        return;
    }
    if (!chosen.isValid())
        return;
    const int index = mButtons.indexOf(button);
    if (index < 0 || index >= mColors.size())
        return;
    mColors[index] = chosen;
    showColor(button, chosen);
    saveColors();
}

// Stored without alpha: the bubble's colour row reads "#RRGGBB" names.
void ConfDefWidgetTextHighlightColors::saveColors()
{
    QStringList names;
    for (const QColor &color : qAsConst(mColors))
        names.append(color.name().toUpper());
    ConfStorage::instance()->set<QString>(mItem->key(), names.join(QLatin1Char(',')));
    refreshLabelState();
}

} // namespace KvConf
