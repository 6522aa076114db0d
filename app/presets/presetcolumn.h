#pragma once

// A column of the preset manager (the list panel, the form): its texts
// follow the language, its metrics and colours the font and enabled state.

#include "zw2basewidget.h"

class PresetColumn : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    using BaseWidget::BaseWidget;

protected:
    void changeEvent(QEvent *event) override;
    virtual void retranslateUi() = 0;
    // Metrics and colours again, after a font or enabled change.
    virtual void restyle() = 0;
};
