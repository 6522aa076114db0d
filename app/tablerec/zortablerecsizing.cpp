#include "zortablerecsizing.h"

#include <zorwidgetutils.h>

#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace TableRecSizing {

namespace {

int scaled(double value, double ratio)
{
    return int(std::lround(value * std::max(ratio, 0.01)));
}

int capped(qint64 value)
{
    return int(std::min<qint64>(value, kUnbounded));
}

} // namespace

QSize tablePaneNaturalSize(const QWidget *tableFrame, const QWidget *viewFrame, const QTableView *view, double ratio)
{
    const QSize minimum(scaled(280, ratio), scaled(180, ratio));
    if (!view || !view->model())
        return minimum;
    const QHeaderView *columns = view->horizontalHeader();
    const QHeaderView *rows = view->verticalHeader();
    const qint64 frames = 2 * qint64(view->frameWidth());
    const qint64 width = qint64(columns->length()) + std::max(rows->sizeHint().width(), rows->width())
                         + ZorWidget::HorizontalLayoutMargins(tableFrame) + ZorWidget::HorizontalLayoutMargins(viewFrame)
                         + frames;
    const qint64 height = qint64(rows->length()) + std::max(columns->sizeHint().height(), columns->height())
                          + ZorWidget::VerticalLayoutMargins(tableFrame) + ZorWidget::VerticalLayoutMargins(viewFrame)
                          + frames;
    return QSize(std::max(capped(width), minimum.width()), std::max(capped(height), minimum.height()));
}

QSize imagePaneSize(const QSizeF &image, int maxWidth, int maxHeight, double ratio)
{
    const int pad = 2 * std::max(1, scaled(11, ratio));
    const double iw = std::max(1.0, image.width()), ih = std::max(1.0, image.height());
    const double scale = std::min({1.0, std::max(1, maxWidth - pad) / iw, std::max(1, maxHeight - pad) / ih});
    return QSize(pad + std::max(1, int(std::lround(iw * scale))), pad + std::max(1, int(std::lround(ih * scale))));
}

QSize defaultWindowSize(const Inputs &in)
{
    const int maxPaneW = std::max(1, in.available.width() - in.hChrome);
    const int maxPaneH = std::max(1, in.available.height() - in.vChrome);
    const int tw = in.table.width();
    int th = in.table.height();
    if (!in.imageShown) {
        const int width = std::min(std::max(1, std::max(1, 3 * in.available.width() / 4) - in.hChrome), tw);
        return QSize(in.hChrome + width, in.vChrome + std::min(maxPaneH, th));
    }
    const int h = in.handle;
    int contentW = 0, contentH = 0;
    if (in.imageAbove) {
        // The table keeps at most half of the height the picture would take.
        const int room = std::max(1, maxPaneH - h);
        QSize pane = imagePaneSize(in.image, maxPaneW, kUnbounded, in.ratio);
        if (room < th + pane.height()) {
            const int keep = std::min(room / 2, th);
            pane = imagePaneSize(in.image, maxPaneW, std::max(1, room - keep), in.ratio);
            th = std::min(keep, std::min(std::max(1, room - pane.height()), pane.height()));
        }
        contentW = pane.width();
        contentH = th + h + pane.height();
    } else {
        // Beside: the table at most as wide as the picture pane, and at most
        // half of the width when both do not fit.
        const int room = std::max(1, maxPaneW - h);
        QSize pane = imagePaneSize(in.image, kUnbounded, maxPaneH, in.ratio);
        int t = std::min(tw, pane.width());
        if (room < pane.width() + t) {
            const int keep = std::min(t, room / 2);
            pane = imagePaneSize(in.image, std::max(1, room - keep), maxPaneH, in.ratio);
            t = std::min(keep, std::min(std::max(1, room - pane.width()), pane.width()));
        }
        contentW = h + t + pane.width();
        contentH = std::max(th, pane.height());
    }
    return QSize(in.hChrome + std::min(maxPaneW, contentW), in.vChrome + std::min(maxPaneH, contentH));
}

QList<int> splitterSizes(const Inputs &in, const QSize &splitter)
{
    if (!in.imageShown)
        return in.imageAbove ? QList<int>{0, 1} : QList<int>{1, 0};
    const int tw = in.table.width(), th = in.table.height();
    if (in.imageAbove) {
        const int room = splitter.height() - in.handle;
        if (room <= 0)
            return {1, 1};
        const int picture = imagePaneSize(in.image, std::max(1, splitter.width()), kUnbounded, in.ratio).height();
        if (room < th + picture) {
            const int keep = std::min(room / 2, th);
            return {std::max(1, room - keep), std::max(1, keep)};
        }
        return {std::max(1, room - th), std::max(1, th)};
    }
    const int room = splitter.width() - in.handle;
    if (room <= 0)
        return {1, 1};
    const int picture = imagePaneSize(in.image, kUnbounded, std::max(1, splitter.height()), in.ratio).width();
    const int t = std::min({tw, picture, room / 2});
    return {std::max(1, t), std::max(1, room - t)};
}

} // namespace TableRecSizing
