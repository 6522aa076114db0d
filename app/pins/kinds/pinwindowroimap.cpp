#include "pinwindowroimap.h"

#include <QWidget>

PinWindowRoiMap::PinWindowRoiMap(const QRect &region, QRect *adjusted, QWidget *parent)
    : m_region(region)
    , m_destination(parent)
    , m_valid(region.right() >= region.left() && region.bottom() >= region.top())
{
    if (adjusted)
        *adjusted = region;
}

QPixmap PinWindowRoiMap::captureRoiImage(bool) const
{
    return QPixmap();
}
