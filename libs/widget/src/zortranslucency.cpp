#include "zortranslucency.h"

#include "zorcompositor.h"
#include "zorstyletheme.h"

#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QWidget>

namespace ZorWidget {

namespace {

const char kPaintedBodyCutter[] = "ZorPaintedBodyCutter";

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
        // Once the window has handled the event: a window may set its own
        // mask as it resizes (a drop-down's list clears it).
        if (event->type() == QEvent::Show || (event->type() == QEvent::Resize && m_window->isVisible()))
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
        if (!body.isEmpty() && m_window->mask() != body)
            m_window->setMask(body);
        m_cut = body;
    }

    QWidget *m_window;
    QRegion m_cut;
    bool m_pending = false;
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
    QImage painted(window->size(), QImage::Format_ARGB32_Premultiplied);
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
    return opaqueRuns(painted.convertToFormat(QImage::Format_Alpha8), QPoint());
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
