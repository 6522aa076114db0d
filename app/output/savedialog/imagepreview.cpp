#include "imagepreview.h"

#include "zortogglebutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Page thumbnails sit in columns chosen so the pages come out largest.
struct PageGrid
{
    int columns = 1;
    double scale = 1.0;
};

PageGrid fitPages(const QSize &area, const QSize &page, int count)
{
    PageGrid best;
    if (count <= 0 || page.isEmpty() || area.isEmpty())
        return best;
    best.scale = 0;
    for (int columns = 1; columns <= count; ++columns) {
        const int rows = (count + columns - 1) / columns;
        const double scale = std::min(double(area.width()) / (columns * page.width() * 1.04),
                                      double(area.height()) / (rows * page.height() * 1.04));
        if (scale > best.scale)
            best = {columns, scale};
    }
    return best;
}

} // namespace

ZorImagePreview::ZorImagePreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imagePreviewArea"));
    m_busyTimer.setInterval(120);
    connect(&m_busyTimer, &QTimer::timeout, this, [this] {
        m_busyPhase = (m_busyPhase + 1) % 12;
        update();
    });
}

bool ZorImagePreview::isImageTransparent(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) < 255)
                return true;
    }
    return false;
}

void ZorImagePreview::setSourceImage(const QImage &image)
{
    m_source = image;
    update();
    notifyZoom();
}

void ZorImagePreview::setEncodedImage(const QImage &image)
{
    m_encoded = image;
    update();
    notifyZoom();
}

void ZorImagePreview::setPreviewMode(ZorPreviewKind kind)
{
    m_kind = kind;
    update();
    notifyZoom();
}

void ZorImagePreview::setPdfPreviewMode(bool on, const QVector<QImage> &pages)
{
    m_pdf = on;
    m_pages = on ? pages : QVector<QImage>();
    update();
}

void ZorImagePreview::showEncodingAnimation()
{
    m_busy = true;
    m_busyTimer.start();
    update();
}

void ZorImagePreview::hideEncodingAnimation()
{
    m_busy = false;
    m_busyTimer.stop();
    update();
}

void ZorImagePreview::setFitTopReserve(int pixels)
{
    m_topReserve = pixels;
    update();
    notifyZoom();
}

QImage ZorImagePreview::shownImage() const
{
    return m_kind == ZorPreviewKind::EncodedPreview && !m_encoded.isNull() ? m_encoded : m_source;
}

int ZorImagePreview::zoomPercent() const
{
    const QImage image = shownImage();
    if (image.isNull())
        return 100;
    const QSizeF logical = QSizeF(image.size()) / image.devicePixelRatio();
    const QRect area = rect().adjusted(16, 16 + m_topReserve, -16, -16);
    if (area.width() <= 0 || area.height() <= 0)
        return 100;
    const double scale = std::min({1.0, area.width() / logical.width(), area.height() / logical.height()});
    return int(std::lround(scale * 100));
}

void ZorImagePreview::notifyZoom()
{
    const int zoom = zoomPercent();
    if (zoom != m_lastZoom) {
        m_lastZoom = zoom;
        emit zoomLevelChanged(zoom);
    }
}

void ZorImagePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    notifyZoom();
}

void ZorImagePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect().adjusted(16, 16 + m_topReserve, -16, -16);
    if (m_pdf) {
        if (!m_pages.isEmpty()) {
            const QSize page = m_pages.constFirst().size();
            const PageGrid grid = fitPages(area.size(), page, m_pages.size());
            const QSizeF drawn = QSizeF(page) * grid.scale;
            const int rows = (m_pages.size() + grid.columns - 1) / grid.columns;
            const double gap = drawn.width() * 0.04;
            const double totalW = grid.columns * drawn.width() + (grid.columns - 1) * gap;
            const double totalH = rows * drawn.height() + (rows - 1) * gap;
            const QPointF origin(area.left() + (area.width() - totalW) / 2,
                                 area.top() + (area.height() - totalH) / 2);
            for (int i = 0; i < m_pages.size(); ++i) {
                const QRectF target(origin.x() + (i % grid.columns) * (drawn.width() + gap),
                                    origin.y() + (i / grid.columns) * (drawn.height() + gap), drawn.width(),
                                    drawn.height());
                painter.fillRect(target.translated(2, 2), QColor(0, 0, 0, 40));
                painter.drawImage(target, m_pages.at(i));
            }
        }
    } else {
        const QImage image = shownImage();
        if (!image.isNull() && area.width() > 0 && area.height() > 0) {
            const QSizeF logical = QSizeF(image.size()) / image.devicePixelRatio();
            const double scale = std::min({1.0, area.width() / logical.width(), area.height() / logical.height()});
            const QSizeF drawn = logical * scale;
            const QRectF target(area.left() + (area.width() - drawn.width()) / 2,
                                area.top() + (area.height() - drawn.height()) / 2, drawn.width(), drawn.height());
            // A checkerboard shows where the image is transparent.
            if (image.hasAlphaChannel()) {
                painter.save();
                painter.setClipRect(target);
                const int cell = 8;
                for (int y = int(target.top()); y < target.bottom(); y += cell)
                    for (int x = int(target.left()); x < target.right(); x += cell)
                        painter.fillRect(x, y, cell, cell,
                                         ((x / cell + y / cell) % 2) ? QColor(0xCC, 0xCC, 0xCC) : Qt::white);
                painter.restore();
            }
            painter.drawImage(target, image);
        }
    }
    if (m_busy) {
        const QPointF centre = rect().center();
        for (int i = 0; i < 12; ++i) {
            const double angle = (i * 30.0) * M_PI / 180.0;
            QColor dot = palette().color(QPalette::Highlight);
            dot.setAlpha(40 + ((i + 12 - m_busyPhase) % 12) * 18);
            painter.setBrush(dot);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * 16, 3, 3);
        }
    }
}

ZorImagePreviewMode::ZorImagePreviewMode(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewModeBlock"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toggle = new ZorToggleButton({tr("Original"), tr("Output preview")}, this);
    m_toggle->setObjectName(QStringLiteral("previewModeToggle"));
    m_toggle->setProperty("NoWindowDrag", true);
    layout->addWidget(m_toggle);
    connect(m_toggle, &ZorToggleButton::sigCurrentIndexChanged, this, &ZorImagePreviewMode::previewModeChanged);
}

int ZorImagePreviewMode::mode() const
{
    return m_toggle->currentIndex();
}

void ZorImagePreviewMode::setMode(int mode)
{
    if (mode == this->mode())
        return;
    m_toggle->setCurrentIndex(mode);
    emit previewModeChanged(mode);
}

ZorSaveImageStatusBar::ZorSaveImageStatusBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusBarWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("statusBarLabel"));
    layout->addWidget(m_label);
    refresh();
}

void ZorSaveImageStatusBar::setZoomLevel(int percent)
{
    m_zoom = percent;
    refresh();
}

void ZorSaveImageStatusBar::setOriginalResolution(const QSize &size)
{
    m_original = size;
    refresh();
}

void ZorSaveImageStatusBar::setOutputResolution(const QSize &size)
{
    m_output = size;
    refresh();
}

void ZorSaveImageStatusBar::setPreviewMode(ZorPreviewKind kind)
{
    m_kind = kind;
    refresh();
}

QString ZorSaveImageStatusBar::text() const
{
    return m_label->text();
}

void ZorSaveImageStatusBar::refresh()
{
    const QSize shown = m_kind == ZorPreviewKind::EncodedPreview && m_output.isValid() ? m_output : m_original;
    m_label->setText(tr("%1%   %2 × %3 px").arg(m_zoom).arg(shown.width()).arg(shown.height()));
}
