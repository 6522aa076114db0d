#pragma once

// The "Text highlight colors" row of the "Pin" page: one round button per
// colour the text bubble's highlighter offers. The row edits the colours in
// place; it neither adds nor removes any.

#include "configitemwidget.h"

#include <QColor>
#include <QVector>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace KvConf {

class ConfDefWidgetTextHighlightColors : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfDefWidgetTextHighlightColors(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    QWidget *getLabelWidget() override;
    void retranslateUi() override;
    void loadConf() override;

    const QVector<QPushButton *> &colorButtons() const { return mButtons; }
    const QVector<QColor> &colors() const { return mColors; }

    // Shown when the stored text holds no colour; nothing is stored for them.
    static QVector<QColor> fallbackColors();

public Q_SLOTS:
    void onColorButtonClicked();

private:
    void updateColors();
    QPushButton *createColorButton(const QColor &color);
    void saveColors();

    QVector<QColor> mColors;
    QVector<QPushButton *> mButtons;
    QLabel *mTitle = nullptr;
    QWidget *mButtonRow = nullptr;
    QHBoxLayout *mButtonLayout = nullptr;
};

} // namespace KvConf
