#include "zortranslucency.h"

#include "zorcompositor.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace ZorWidget {

bool TranslucencyAvailable()
{
    return ZorHasCompositor();
}

QRegion OpaqueBodyRegion(const QPainterPath &shape)
{
    // Rasterised as the window paints it, so the kept pixels are exactly the
    // fully covered ones: a polygon region rounds curves its own way.
    const QRect bounds = shape.boundingRect().toAlignedRect();
    if (bounds.isEmpty())
        return QRegion();
    QImage coverage(bounds.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    QPainter painter(&coverage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-bounds.topLeft());
    painter.fillPath(shape, Qt::black);
    painter.end();
    QRegion region;
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar *line = coverage.constScanLine(y);
        int x = 0;
        while (x < coverage.width()) {
            while (x < coverage.width() && line[x] != 0xff)
                ++x;
            const int start = x;
            while (x < coverage.width() && line[x] == 0xff)
                ++x;
            if (x > start)
                region += QRect(bounds.left() + start, bounds.top() + y, x - start, 1);
        }
    }
    return region;
}

void ApplyBodyMask(QWidget *window, const QPainterPath &body, bool composited)
{
    if (!window)
        return;
    if (composited || body.isEmpty()) {
        if (!window->mask().isEmpty())
            window->clearMask();
        return;
    }
    const QRegion region = OpaqueBodyRegion(body);
    if (window->mask() != region)
        window->setMask(region);
}

void SetWindowOpacitySafe(QWidget *window, double opacity, bool composited)
{
    if (!window)
        return;
    if (composited) {
        window->setWindowOpacity(opacity);
        return;
    }
    if (opacity <= 0.0) {
        window->hide();
        return;
    }
    window->setWindowOpacity(1.0);
}

void PreparePopupWindow(QWidget *popup)
{
    if (!popup || popup->testAttribute(Qt::WA_WState_Created) || !popup->testAttribute(Qt::WA_TranslucentBackground))
        return;
    if (!TranslucencyAvailable())
        popup->setAttribute(Qt::WA_TranslucentBackground, false);
}

} // namespace ZorWidget
