#include "presetcolumn.h"

#include <QEvent>

void PresetColumn::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
        retranslateUi();
        break;
    case QEvent::FontChange:
    case QEvent::EnabledChange:
        restyle();
        break;
    default:
        break;
    }
}
