#include "zorresourcepicture.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cstring>

namespace ZorResourcePicture {

namespace {

// Enough for any signature below, and for an SVG's byte order mark and
// leading blank lines.
constexpr qint64 kHeadSize = 256;

bool hasAt(const QByteArray &bytes, const char *signature, int length, int at = 0)
{
    return bytes.size() >= at + length && std::memcmp(bytes.constData() + at, signature, size_t(length)) == 0;
}

bool isSvgText(QByteArray text)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    text = text.trimmed();
    return text.startsWith("<?xml") || text.startsWith("<svg");
}

// Draws the resource afresh for each size asked, so an SVG stays sharp at
// any device pixel ratio.
class ResourceIconEngine : public QIconEngine
{
public:
    explicit ResourceIconEngine(const QString &path) : m_path(path) {}

    QIconEngine *clone() const override { return new ResourceIconEngine(m_path); }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const quint64 key = (quint64(size.width()) << 32) | quint64(size.height());
        auto found = m_cache.find(key);
        if (found == m_cache.end())
            found = m_cache.insert(key, ZorResourcePicture::pixmap(m_path, size));
        const QPixmap normal = found.value();
        if (mode == QIcon::Normal || normal.isNull() || !qApp)
            return normal;
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, normal, &option);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap drawn = pixmap(size, mode, state);
        return drawn.isNull() ? QSize() : drawn.size();
    }

private:
    QString m_path;
    QHash<quint64, QPixmap> m_cache;
};

} // namespace

QByteArray formatOf(const QByteArray &head)
{
    if (hasAt(head, "\x89PNG\r\n\x1A\n", 8))
        return "png";
    if (hasAt(head, "\xFF\xD8\xFF", 3))
        return "jpeg";
    if (hasAt(head, "RIFF", 4) && hasAt(head, "WEBP", 4, 8))
        return "webp";
    if (hasAt(head, "GIF87a", 6) || hasAt(head, "GIF89a", 6))
        return "gif";
    // "BM" alone is too common a start for text; a bitmap has a 14-byte
    // file header at least.
    if (hasAt(head, "BM", 2) && head.size() >= 14)
        return "bmp";
    if (hasAt(head, "\x1F\x8B", 2))
        return "svgz";
    if (isSvgText(head))
        return "svg";
    return QByteArray();
}

QImage image(const QString &path, const QSize &fitInto)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "picture" << path << "cannot be opened:" << file.errorString();
        return QImage();
    }
    const QByteArray format = formatOf(file.peek(kHeadSize));
    if (format.isEmpty()) {
        qWarning() << "picture" << path << "is of no known picture format";
        return QImage();
    }
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (fitInto.isValid()) {
        const QSize natural = reader.size();
        if (natural.isValid())
            reader.setScaledSize(natural.scaled(fitInto, Qt::KeepAspectRatio));
    }
    const QImage read = reader.read();
    if (read.isNull())
        qWarning() << "picture" << path << "cannot be read as" << format << ":" << reader.errorString();
    return read;
}

QPixmap pixmap(const QString &path, const QSize &fitInto)
{
    return QPixmap::fromImage(image(path, fitInto));
}

QPixmap pixmapForScreen(const QString &path, const QSize &logicalSize, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QSize logical = logicalSize;
    if (!logical.isValid()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QImageReader natural(&file, formatOf(file.peek(kHeadSize)));
            natural.setAutoDetectImageFormat(false);
            logical = natural.size();
        }
    }
    QPixmap drawn = pixmap(path, logical.isValid() ? logical * ratio : QSize());
    drawn.setDevicePixelRatio(ratio);
    return drawn;
}

QIcon icon(const QString &path)
{
    return QIcon(new ResourceIconEngine(path));
}

} // namespace ZorResourcePicture
