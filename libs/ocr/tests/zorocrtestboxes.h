#pragma once

#include "zorocrtypes.h"

namespace ZorOcrTestBoxes {

// An axis-parallel box in detection's corner order.
inline ZorOcr::TextBox rectBox(double x, double y, double w, double h)
{
    return ZorOcr::TextBox{ { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h } };
}

// One block holding one line per box, the shape recognition reads.
inline ZorOcr::TextBlockList blockOfLines(const QList<ZorOcr::TextBox> &lineBoxes,
                                          int direction = ZorOcr::Horizontal)
{
    ZorOcr::TextBlockList list;
    list.lang = QStringLiteral("en-us");
    list.textDirection = direction;
    ZorOcr::TextBlock block;
    for (const ZorOcr::TextBox &box : lineBoxes) {
        ZorOcr::TextLine line;
        line.box = box;
        block.textLines.append(line);
    }
    list.blocks.append(block);
    return list;
}

} // namespace ZorOcrTestBoxes
