#include "zortranslucency.h"

#include "zorcompositor.h"
#include "zorstyletheme.h"

#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <algorithm>

namespace ZorWidget {

namespace {

const char kPaintedBodyCutter[] = "ZorPaintedBodyCutter";

// Qt gives the native window its shape in device pixels by the ratio of the
// screen it is on when the mask is set, and takes the same region again for
// no change: a window moved onto a monitor of another ratio is shaped anew.
void setMaskAgain(QWidget *window, const QRegion &mask)
{
    window->clearMask();
    window->setMask(mask);
}

// The run of fully opaque pixels of each line, as one region.
QRegion opaqueRuns(const QImage &alpha, const QPoint &origin)
{
    QRegion region;
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *line = alpha.constScanLine(y);
        int x = 0;
        while (x < alpha.width()) {
            while (x < alpha.width() && line[x] != 0xff)
                ++x;
            const int start = x;
            while (x < alpha.width() && line[x] == 0xff)
                ++x;
            if (x > start)
                region += QRect(origin.x() + start, origin.y() + y, x - start, 1);
        }
    }
    return region;
}

// One value a point of `size`: opaque where every device pixel of the point
// in `alpha` (at `ratio` pixels a point) is.
QImage opaquePoints(const QImage &alpha, const QSize &size, qreal ratio)
{
    if (qFuzzyCompare(ratio, 1.0))
        return alpha;
    QImage points(size, QImage::Format_Alpha8);
    points.fill(0);
    for (int y = 0; y < size.height(); ++y) {
        const int top = qFloor(y * ratio);
        const int bottom = std::min(alpha.height(), qCeil((y + 1) * ratio));
        uchar *out = points.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const int left = qFloor(x * ratio);
            const int right = std::min(alpha.width(), qCeil((x + 1) * ratio));
            bool opaque = top < bottom && left < right;
            for (int row = top; opaque && row < bottom; ++row) {
                const uchar *line = alpha.constScanLine(row);
                for (int column = left; opaque && column < right; ++column)
                    opaque = line[column] == 0xff;
            }
            out[x] = opaque ? 0xff : 0;
        }
    }
    return points;
}

class PaintedBodyCutter : public QObject
{
public:
    explicit PaintedBodyCutter(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QLatin1String(kPaintedBodyCutter));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show)
            cut();
        // On another screen its painting has another ratio and its shape
        // other device pixels: a menu shown from the primary monitor onto a
        // scaled one would keep the primary's device shape, a quarter of it.
        if (event->type() == QEvent::ScreenChangeInternal)
            m_screenChanged = true;
        // Once the window has handled the event: a window may set its own
        // mask as it resizes (a drop-down's list clears it).
        if (event->type() == QEvent::Show
            || ((event->type() == QEvent::Resize || event->type() == QEvent::ScreenChangeInternal)
                && m_window->isVisible()))
            cutLater();
        return false;
    }

private:
    void cutLater()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                if (m_window->isVisible())
                    cut();
            },
            Qt::QueuedConnection);
    }

    void cut()
    {
        if (TranslucencyAvailable()) {
            // Only the cut this filter made; a mask of the window's own stays.
            if (!m_cut.isEmpty() && m_window->mask() == m_cut)
                m_window->clearMask();
            m_cut = QRegion();
            return;
        }
        const QRegion body = PaintedBodyRegion(m_window);
        if (!body.isEmpty() && m_screenChanged)
            setMaskAgain(m_window, body);
        else if (!body.isEmpty() && m_window->mask() != body)
            m_window->setMask(body);
        m_screenChanged = false;
        m_cut = body;
    }

    QWidget *m_window;
    QRegion m_cut;
    bool m_pending = false;
    bool m_screenChanged = false;
};

} // namespace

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
    return opaqueRuns(coverage, bounds.topLeft());
}

QRegion PaintedBodyRegion(QWidget *window)
{
    if (!window || window->size().isEmpty())
        return QRegion();
    // Its own background is left out: an opaque window without a compositor
    // fills it with the palette, which is not part of the drawn shape.
    // Painted at the screen's device pixels, as the window shows: on a
    // scaled screen a point drawn opaque at one pixel a point may be edged
    // with clear device pixels, which would show black.
    const qreal ratio = std::max<qreal>(1.0, window->devicePixelRatioF());
    QImage painted(QSize(qCeil(window->width() * ratio), qCeil(window->height() * ratio)),
                   QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(ratio);
    painted.fill(Qt::transparent);
    // A masked window renders only inside its mask, with the mask's corner at
    // the target's origin: the cut it had would shift and bound the new one.
    // It is painted whole, unmasked, and its mask is put back.
    const QRegion mask = window->mask();
    if (!mask.isEmpty())
        window->clearMask();
    window->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    if (!mask.isEmpty())
        window->setMask(mask);
    return opaqueRuns(opaquePoints(painted.convertToFormat(QImage::Format_Alpha8), window->size(), ratio), QPoint());
}

void CutToPaintedBody(QWidget *window)
{
    if (!window || window->findChild<QObject *>(QLatin1String(kPaintedBodyCutter), Qt::FindDirectChildrenOnly))
        return;
    new PaintedBodyCutter(window);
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
    // Moved onto a monitor of another ratio, the window is shaped again there.
    QWindow *handle = window->windowHandle();
    if (handle && !handle->property("zorMaskFollowsScreen").toBool()) {
        handle->setProperty("zorMaskFollowsScreen", true);
        QObject::connect(handle, &QWindow::screenChanged, window, [window] {
            const QRegion mask = window->mask();
            if (!mask.isEmpty())
                setMaskAgain(window, mask);
        });
    }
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
    CutToPaintedBody(popup);
    if (!popup || popup->testAttribute(Qt::WA_WState_Created) || !popup->testAttribute(Qt::WA_TranslucentBackground))
        return;
    if (!TranslucencyAvailable())
        popup->setAttribute(Qt::WA_TranslucentBackground, false);
}

void PrepareThemedMenu(QMenu *menu, bool secondary)
{
    if (!menu)
        return;
    ZorStyleTheme::instance()->preProcess(menu, secondary);
    PreparePopupWindow(menu);
}

} // namespace ZorWidget
