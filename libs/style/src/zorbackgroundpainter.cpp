#include "zorbackgroundpainter.h"

#include "zorbackgroundtiles_p.h"
#include "zorcssbackground.h"

#include <QDebug>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QVector>

#include <cmath>
#include <cstring>

namespace ZorStyle {

using namespace BackgroundInternal;

namespace {

constexpr int kParseCacheSize = 16;
constexpr int kImageCacheCount = 8;
constexpr qint64 kImageCacheBytes = 33554432;
constexpr qint64 kCachedImageLimit = 134217728;
constexpr qint64 kDirectImageLimit = 33554432;
constexpr qint64 kSinglePassPixels = 8388608;
constexpr int kRenderTile = 2048;

struct ParseCacheEntry
{
    QString text;
    BackgroundStyle style;
    QString error;
    bool ok = false;
    bool warned = false;
};

struct ImageCacheEntry
{
    QString text;
    QSize size{-1, -1};
    qint64 ratioKey = 65536;
    QImage image;
};

qint64 ratioKey(double ratio)
{
    return qint64(std::round(ratio * 65536));
}

struct DeviceImage
{
    bool valid = false;
    double width = 0;
    double height = 0;
    double bytes = 0;
};

DeviceImage deviceImageSize(int w, int h, double sx, double sy)
{
    DeviceImage image;
    image.width = std::ceil(w * sx);
    image.height = std::ceil(h * sy);
    image.bytes = image.width * image.height * 4;
    image.valid = std::isfinite(image.width) && std::isfinite(image.height) && image.width >= 1
        && image.width <= 2147483647.0 && image.height >= 1 && image.height <= 2147483647.0 && std::isfinite(image.bytes);
    return image;
}

QRect insetExcludedRect(const QRect &overlap, double sx, double sy, int n)
{
    if (overlap.isEmpty() || !std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0)
        return QRect();
    const double ex = std::ceil(n / sx);
    const double ey = std::ceil(n / sy);
    if (ex >= overlap.width() / 2.0 || ey >= overlap.height() / 2.0 || ex > 2147483647.0 || ey > 2147483647.0)
        return QRect();
    const int dx = std::max(1, int(ex));
    const int dy = std::max(1, int(ey));
    return overlap.adjusted(dx, dy, -dx, -dy);
}

QImage renderBackgroundImage(const QSize &size, const BackgroundStyle &style, double ratio)
{
    const double w = std::ceil(ratio * size.width());
    const double h = std::ceil(ratio * size.height());
    if (!(std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w <= 2147483647.0 && h <= 2147483647.0)
        || !std::isfinite(w * h * 4))
        return QImage();
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    const QSizeF scale(w / size.width(), h / size.height());
    const QRectF box(0, 0, size.width(), size.height());
    QPainter painter(&image);
    painter.scale(scale.width(), scale.height());
    if (w * h <= kSinglePassPixels) {
        BackgroundRenderer::paint(&painter, box, style, scale, box);
        return image;
    }
    for (int y = 0; y < image.height(); y += kRenderTile) {
        for (int x = 0; x < image.width(); x += kRenderTile) {
            const QRectF tile(x / scale.width(), y / scale.height(), std::min(kRenderTile, image.width() - x) / scale.width(),
                              std::min(kRenderTile, image.height() - y) / scale.height());
            BackgroundRenderer::paint(&painter, box, style, scale, tile);
        }
    }
    return image;
}

void drawImageExcluding(QPainter *painter, const QRect &rect, const QImage &image, const QRect &exclusion)
{
    if (!exclusion.isValid()) {
        painter->drawImage(QRectF(rect), image, QRectF(image.rect()));
        return;
    }
    painter->save();
    clipOutExcluded(painter, rect, exclusion);
    painter->drawImage(QRectF(rect), image, QRectF(image.rect()));
    painter->restore();
}

} // namespace

class BackgroundPainterPrivate
{
public:
    bool parseCached(const QString &text, BackgroundStyle *style, QString *error, bool logFailures);
    QImage lookupImage(const QString &text, const QSize &size, qint64 key);
    void insertImage(const ImageCacheEntry &entry);
    QImage cachedBackgroundImage(const QString &text, const QSize &size, double ratio);

    mutable QMutex mutex;
    QVector<ParseCacheEntry> parseCache;
    QVector<ImageCacheEntry> images;
    ImageCacheEntry largeImage;
    qint64 cachedBytes = 0;
};

bool BackgroundPainterPrivate::parseCached(const QString &text, BackgroundStyle *style, QString *error, bool logFailures)
{
    auto find = [this, &text]() -> int {
        for (int i = parseCache.size() - 1; i >= 0; --i) {
            if (parseCache.at(i).text == text) {
                parseCache.append(parseCache.takeAt(i));
                return parseCache.size() - 1;
            }
        }
        return -1;
    };
    QString warning;
    bool ok = false;
    {
        QMutexLocker lock(&mutex);
        int index = find();
        if (index < 0) {
            lock.unlock();
            ParseCacheEntry entry;
            entry.text = text;
            entry.ok = BackgroundParser::parse(text, &entry.style, &entry.error);
            lock.relock();
            index = find();
            if (index < 0) {
                if (parseCache.size() >= kParseCacheSize)
                    parseCache.removeFirst();
                parseCache.append(entry);
                index = parseCache.size() - 1;
            }
        }
        ParseCacheEntry &entry = parseCache[index];
        ok = entry.ok;
        if (ok && style)
            *style = entry.style;
        if (error)
            *error = entry.error;
        if (!ok && logFailures && !entry.warned) {
            entry.warned = true;
            warning = entry.error;
        }
    }
    if (!warning.isNull())
        qWarning().noquote() << "[BackgroundPainter::paintBackground]" << warning;
    return ok;
}

QImage BackgroundPainterPrivate::lookupImage(const QString &text, const QSize &size, qint64 key)
{
    if (!largeImage.image.isNull() && largeImage.text == text && largeImage.size == size && largeImage.ratioKey == key)
        return largeImage.image;
    for (int i = images.size() - 1; i >= 0; --i) {
        const ImageCacheEntry &entry = images.at(i);
        if (!entry.image.isNull() && entry.text == text && entry.size == size && entry.ratioKey == key) {
            images.append(images.takeAt(i));
            return images.last().image;
        }
    }
    return QImage();
}

void BackgroundPainterPrivate::insertImage(const ImageCacheEntry &entry)
{
    const qint64 bytes = entry.image.sizeInBytes();
    if (bytes > kImageCacheBytes) {
        largeImage = entry;
        return;
    }
    while (!images.isEmpty() && (images.size() >= kImageCacheCount || cachedBytes + bytes > kImageCacheBytes))
        cachedBytes -= images.takeFirst().image.sizeInBytes();
    images.append(entry);
    cachedBytes += bytes;
}

QImage BackgroundPainterPrivate::cachedBackgroundImage(const QString &text, const QSize &size, double ratio)
{
    const qint64 key = ratioKey(ratio);
    {
        QMutexLocker lock(&mutex);
        const QImage hit = lookupImage(text, size, key);
        if (!hit.isNull())
            return hit;
    }
    BackgroundStyle style;
    if (!parseCached(text, &style, nullptr, true))
        return QImage();
    const QImage rendered = renderBackgroundImage(size, style, ratio);
    if (rendered.isNull()) {
        qWarning() << "[BackgroundPainter::paintBackground] Failed to render image for" << size << "at DPR" << ratio;
        return QImage();
    }
    QMutexLocker lock(&mutex);
    const QImage stored = lookupImage(text, size, key);
    if (!stored.isNull())
        return stored;
    insertImage(ImageCacheEntry{text, size, key, rendered});
    return rendered;
}

BackgroundPainter::BackgroundPainter()
    : d(new BackgroundPainterPrivate)
{
}

BackgroundPainter::~BackgroundPainter() = default;

int BackgroundPainter::cachedImageCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->images.size();
}

bool BackgroundPainter::hasLargeImage() const
{
    QMutexLocker lock(&d->mutex);
    return !d->largeImage.image.isNull();
}

bool BackgroundPainter::validateBackground(const QString &text, QString *error)
{
    const QString trimmed = text.trimmed();
    QColor color;
    color.setNamedColor(trimmed);
    if (color.isValid()) {
        if (error)
            *error = QString();
        return true;
    }
    return d->parseCached(trimmed, nullptr, error, false);
}

void BackgroundPainter::paintBackground(QPainter *painter, const QRect &rect, const QColor &color, const QRect &excluded)
{
    if (!painter || !painter->isActive() || !rect.isValid() || !color.isValid())
        return;
    if (excluded.contains(rect))
        return;
    const QRect overlap = rect & excluded;
    if (overlap.isEmpty()) {
        painter->fillRect(rect, color);
        return;
    }
    painter->save();
    clipOutExcluded(painter, rect, excluded);
    painter->fillRect(rect, color);
    painter->restore();
}

void BackgroundPainter::paintBackground(QPainter *painter, const QRect &rect, QLatin1String text, const QRect &excluded)
{
    // The text form tries the colour first.
    paintBackground(painter, rect, QString::fromLatin1(text.data(), text.size()), excluded);
}

void BackgroundPainter::paintBackground(QPainter *painter, const QRect &rect, const char *text, const QRect &excluded)
{
    paintBackground(painter, rect, text ? QString::fromUtf8(text, int(std::strlen(text))) : QString(), excluded);
}

void BackgroundPainter::paintBackground(QPainter *painter, const QRect &rect, const QString &text, const QRect &excluded)
{
    if (!painter || !painter->isActive() || !rect.isValid() || text.isEmpty() || excluded.contains(rect))
        return;
    QColor color;
    color.setNamedColor(text);
    if (color.isValid()) {
        paintBackground(painter, rect, color, excluded);
        return;
    }
    QPaintDevice *device = painter->device();
    double ratio = device ? device->devicePixelRatioF() : 1.0;
    if (!std::isfinite(ratio) || ratio <= 0)
        ratio = 1.0;

    const QTransform m = painter->deviceTransform();
    const double sx = std::hypot(m.m11(), m.m12());
    const double sy = std::hypot(m.m21(), m.m22());
    const DeviceImage imageA = deviceImageSize(rect.width(), rect.height(), ratio, ratio);
    const DeviceImage imageB = deviceImageSize(rect.width(), rect.height(), sx, sy);
    const bool complex = isComplexTransform(m);
    const bool equalsRatio = !complex && std::abs(sx - ratio) <= 1e-6 && std::abs(sy - ratio) <= 1e-6;

    const QRect overlap = rect & excluded;
    const double area = double(rect.width()) * rect.height() * sx * sy;
    const bool renderExclusionWorthIt = !overlap.isEmpty() && std::isfinite(area) && area >= 65536
        && double(overlap.width()) * overlap.height() >= 0.2 * double(rect.width()) * rect.height();
    const QRect renderExclusion = renderExclusionWorthIt ? insetExcludedRect(overlap, sx, sy, 2) : QRect();
    const QRect drawExclusion = (painter->renderHints().testFlag(QPainter::SmoothPixmapTransform) && !equalsRatio)
        ? insetExcludedRect(overlap, sx, sy, 1)
        : overlap;

    if (equalsRatio && imageA.valid && imageA.bytes <= kCachedImageLimit) {
        const QImage image = d->cachedBackgroundImage(text, rect.size(), ratio);
        if (!image.isNull())
            drawImageExcluding(painter, rect, image, drawExclusion);
        return;
    }
    BackgroundStyle style;
    if (complex || !imageB.valid || imageB.bytes > kDirectImageLimit) {
        if (d->parseCached(text, &style, nullptr, true))
            renderTiledDirect(painter, rect, style, drawExclusion, renderExclusion, ratio);
        return;
    }
    if (!d->parseCached(text, &style, nullptr, true))
        return;
    QImage image(int(imageB.width), int(imageB.height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    const QSizeF scale(imageB.width / rect.width(), imageB.height / rect.height());
    {
        QPainter p(&image);
        p.setTransform(QTransform(scale.width(), 0, 0, scale.height(), -rect.left() * scale.width(),
                                  -rect.top() * scale.height()));
        clipOutExcluded(&p, rect, renderExclusion);
        BackgroundRenderer::paint(&p, QRectF(rect), style, scale, QRectF(rect));
    }
    drawImageExcluding(painter, rect, image, drawExclusion);
}

} // namespace ZorStyle
