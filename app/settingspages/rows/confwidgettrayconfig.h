#pragma once

// The "Tray Icon" row of the "Appearance" page: the icon that follows the
// theme, the coloured program icon, the icon in a colour of the user's, or
// no icon (confirmed first: the tray is the program's main entry).

#include "configitemwidget.h"

class ColorSelectButton;
class QRadioButton;

namespace KvConf {

class ConfWidgetTrayConfig : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetTrayConfig(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    void retranslateUi() override;
    void loadConf() override;
    void onRadioClicked(bool checked);
    void onColorChanged(const QColor &color);

    QRadioButton *radio(const QString &value) const;
    ColorSelectButton *colorButton() const { return mColorButton; }

private:
    QString colorKey() const;
    bool hasColor() const;

    QRadioButton *mAuto = nullptr;
    QRadioButton *mSrc = nullptr;
    QRadioButton *mColor = nullptr;
    QRadioButton *mHide = nullptr;
    ColorSelectButton *mColorButton = nullptr;
};

} // namespace KvConf
