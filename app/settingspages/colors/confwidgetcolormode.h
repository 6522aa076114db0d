#pragma once

// A colour that is either automatic or the user's own: the numbering
// marker's foreground ("Default color") and the capture selection's border
// ("Follow theme", when the item asks for "FollowTheme"). The mode text is
// "color" for the user's colour, anything else for automatic; the colour is
// the item's sub-item "color".

#include "configitemwidget.h"

class ColorSelectButton;
class QRadioButton;

namespace KvConf {

class ConfWidgetSerialOutlineColor : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetSerialOutlineColor(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    void retranslateUi() override;
    void loadConf() override;

    void setColorMode(const QString &mode);

    QRadioButton *autoRadio() const { return mAuto; }
    QRadioButton *colorRadio() const { return mColor; }
    ColorSelectButton *colorButton() const { return mColorButton; }

public Q_SLOTS:
    void onColorChanged(const QColor &color);

private:
    bool hasColor() const;
    QString colorKey() const;

    QRadioButton *mAuto = nullptr;
    QRadioButton *mColor = nullptr;
    ColorSelectButton *mColorButton = nullptr;
};

} // namespace KvConf
