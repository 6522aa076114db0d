#include "zorsvgpath.h"

#include "zorsvgpathdata_p.h"

bool ParsePathDataFast(const QStringRef &data, QPainterPath &path)
{
    return ZorSvgPathData::parse(data, path);
}
