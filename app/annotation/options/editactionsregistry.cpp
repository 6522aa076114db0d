#include "editactionsregistry.h"

#include "arrowactions.h"
#include "brokenlineactions.h"
#include "edititemmeta.h"
#include "eraseractions.h"
#include "geometryactions.h"
#include "highlightactions.h"
#include "markeractions.h"
#include "mosaicactions.h"
#include "pencilactions.h"
#include "texteditactions.h"
#include "watermarkactions.h"

namespace {

template <typename Actions>
QObject *makeActions(QObject *parent)
{
    return new Actions(parent);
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
    {"Text", &makeActions<TextEditActions>},
    {"Eraser", &makeActions<EraserActions>},
    {"HighLight", &makeActions<HighLightActions>},
    {"Watermark", &makeActions<WatermarkActions>},
};

} // namespace

void fillEditActionsCreators()
{
    for (const ActionsRow &row : kActionsRows) {
        if (EditItemMeta *meta = getEditItemMeta(QString::fromLatin1(row.tool)))
            meta->createActions = row.create;
    }
}
