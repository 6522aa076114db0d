#include "edititemsavedkind.h"

#include "edititemcustom.h"
#include "edititemcustomshape.h"

bool editItemSavedAsRectangle(const QMap<QString, QVariant> &params, int currentPathMode)
{
    if (params.contains(QStringLiteral("SelectionRect")))
        return true;
    if (params.contains(EditItemCustom::kPath) || params.contains(EditItemCustom::kStartPt))
        return false;
    return currentPathMode == EditItemCustomShape::RectMode;
}

QPen whiteRoundPen(double width) { return QPen(QBrush(Qt::white), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }
