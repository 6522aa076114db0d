#include "editactionsregistry.h"

#include "arrowactions.h"
#include "automosaicactions.h"
#include "brokenlineactions.h"
#include "edititemmagnifier.h"
#include "edititemmeta.h"
#include "eraseractions.h"
#include "geometryactions.h"
#include "highlightactions.h"
#include "magnifieractions.h"
#include "markeractions.h"
#include "mosaicactions.h"
#include "pencilactions.h"
#include "serialactions.h"
#include "texteditactions.h"
#include "trigergraphiceditmanage.h"
#include "watermarkactions.h"

namespace {

template <typename Actions>
QObject *makeActions(QObject *parent)
{
    return new Actions(parent);
}

// While the link type list is open the session's lenses step behind it.
QObject *makeMagnifierActions(QObject *parent)
{
    auto *actions = new MagnifierActions(parent);
    if (auto *session = qobject_cast<TrigerGraphicEditManage *>(parent)) {
        QObject::connect(actions, &MagnifierActions::sigHideMagnifierChildren, session,
                         [session] { EditItemMagnifier::setAllChildrenVisible(session->scene(), false); });
        QObject::connect(actions, &MagnifierActions::sigShowMagnifierChildren, session,
                         [session] { EditItemMagnifier::setAllChildrenVisible(session->scene(), true); });
    }
    return actions;
}

struct ActionsRow
{
    const char *tool;
    QObject *(*create)(QObject *parent);
};

const ActionsRow kActionsRows[] = {
    {"Geometry", &makeActions<GeometryActions>},
    {"BrokenLine", &makeActions<BrokenLineActions>},
    {"Arrow", &makeActions<ArrowActions>},
    {"Pencil", &makeActions<PencilActions>},
    {"Marker", &makeActions<MarkerActions>},
    {"Mosaic", &makeActions<MosaicActions>},
    {"AutoMosaic", &makeActions<AutoMosaicActions>},
    {"Text", &makeActions<TextEditActions>},
    {"Eraser", &makeActions<EraserActions>},
    {"HighLight", &makeActions<HighLightActions>},
    {"Watermark", &makeActions<WatermarkActions>},
    {"Magnifier", &makeMagnifierActions},
    {"Serial", &makeActions<SerialActions>},
};

} // namespace

void fillEditActionsCreators()
{
    for (const ActionsRow &row : kActionsRows) {
        if (EditItemMeta *meta = getEditItemMeta(QString::fromLatin1(row.tool)))
            meta->createActions = row.create;
    }
}
