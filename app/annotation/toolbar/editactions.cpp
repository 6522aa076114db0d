#include "editactions.h"

#include "zorcolorpalette.h"

EditActions::EditActions(QObject *parent)
    : QObject(parent)
{
}

QCursor *EditActions::getPreEditCursor() { return nullptr; }

bool EditActions::applyPickedColor(const QColor &color)
{
    if (!mPrimaryColorPalette)
        return false;
    mPrimaryColorPalette->setMainColor(color, true);
    return true;
}
