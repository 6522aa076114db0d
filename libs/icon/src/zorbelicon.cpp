#include "zorbelicon.h"

#include "zorbeliconfontdata_p.h"
#include "zorsvgpathdata_p.h"

#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QMap>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

struct IconState
{
    QByteArray fontBytes = QByteArray::fromRawData(reinterpret_cast<const char *>(ZorbelIconData::kFontBytes),
                                                   ZorbelIconData::kFontSize);
    QStringList families;
    QFont iconFont;
};

struct CachedOutline
{
    QPainterPath outline;
    double size = 1024.0;
};

Q_GLOBAL_STATIC(IconState, iconState)
using OutlineCache = QMap<QChar, CachedOutline>;
Q_GLOBAL_STATIC(OutlineCache, outlineCache)

constexpr ushort kWindingGlyph = 0xE6EC;

} // namespace

namespace ZorbelIcon {

void Init()
{
    IconState *state = iconState();
    const int id = QFontDatabase::addApplicationFontFromData(state->fontBytes);
    state->families = QFontDatabase::applicationFontFamilies(id);
    qInfo() << "Loaded ZorbelIconfont with font ID:" << id << " Font names:" << state->families;
    QFont font(QStringLiteral("ZorbelIconfont"), -1, -1, false);
    font.setHintingPreference(QFont::PreferNoHinting);
    // A glyph the font lacks stays missing: never one of whatever fonts the
    // system holds for the same private-use code point.
    font.setStyleStrategy(QFont::NoFontMerging);
    state->iconFont = font;
}

QFont IconFont()
{
    return iconState()->iconFont;
}

QString IconFontName()
{
    const QStringList &families = iconState()->families;
    return families.isEmpty() ? QString() : families.first();
}

QPixmap Pixmap(const QChar &ch, const QColor &color, int size, QMargins margins)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color);
    const QRect textRect = pixmap.rect().marginsRemoved(margins);
    QFont font = IconFont();
    font.setPixelSize(qMax(1, textRect.width()));
    painter.setFont(font);
    painter.drawText(textRect, Qt::AlignCenter, QString(ch));
    return pixmap;
}

QPixmap PixmapForScreen(const QChar &ch, const QColor &color, int size, qreal devicePixelRatio, QMargins margins)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const auto device = [ratio](int value) { return int(std::lround(value * ratio)); };
    QPixmap pixmap = Pixmap(ch, color, std::max(1, device(size)),
                            QMargins(device(margins.left()), device(margins.top()), device(margins.right()),
                                     device(margins.bottom())));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

namespace {

// Draws the glyph afresh at each size asked of it, so a scaled screen gets
// it at its own pixels instead of a pixmap made at points and scaled up.
class GlyphIconEngine : public QIconEngine
{
public:
    GlyphIconEngine(const QChar &ch, const QColor &color, int size, const QMargins &margins)
        : m_ch(ch), m_color(color), m_size(std::max(size, 1)), m_margins(margins)
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn(actualSize(size, mode, state).width());
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap glyph = drawn(std::max(1, int(std::lround(std::min(rect.width(), rect.height()) * ratio))));
        glyph.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, glyph);
    }

    // Never larger than its own size at the screen's pixels, as a picture
    // of that size would be.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const qreal ratio = std::max<qreal>(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
        const int side = std::max(1, std::min({size.width(), size.height(), int(std::lround(m_size * ratio))}));
        return QSize(side, side);
    }

    QIconEngine *clone() const override { return new GlyphIconEngine(m_ch, m_color, m_size, m_margins); }

private:
    QPixmap drawn(int side) const
    {
        const double scale = double(side) / m_size;
        const QMargins margins(qRound(m_margins.left() * scale), qRound(m_margins.top() * scale),
                               qRound(m_margins.right() * scale), qRound(m_margins.bottom() * scale));
        return Pixmap(m_ch, m_color, side, margins);
    }

    QChar m_ch;
    QColor m_color;
    int m_size;
    QMargins m_margins;
};

} // namespace

QIcon Icon(const QChar &ch, const QColor &color, int size, QMargins margins)
{
    return QIcon(new GlyphIconEngine(ch, color, size, margins));
}

QByteArray FontBytes()
{
    return iconState()->fontBytes;
}

int GlyphCount()
{
    return ZorbelIconData::kGlyphRowCount;
}

QChar GlyphCode(int row)
{
    return QChar(ZorbelIconData::kGlyphRows[row].code);
}

QString GlyphName(int row)
{
    return QString::fromLatin1(ZorbelIconData::kGlyphRows[row].name);
}

} // namespace ZorbelIcon

const char *getFontPathByChar(const QChar &ch)
{
    for (int i = 0; i < ZorbelIconData::kGlyphRowCount; ++i) {
        if (ZorbelIconData::kGlyphRows[i].code == ch.unicode())
            return ZorbelIconData::kGlyphRows[i].path;
    }
    return nullptr;
}

bool ZorbelIconParsePathDataFast(const QStringRef &data, QPainterPath &path)
{
    return ZorSvgPathData::parse(data, path);
}

QPainterPath getZorbelIconFontPath(const QChar &ch, double size)
{
    // A zero or broken size would poison the cached outline for every later size.
    if (ch.isNull() || !(size > 0) || !qIsFinite(size))
        return QPainterPath();
    QMap<QChar, CachedOutline> &cache = *outlineCache();
    auto it = cache.find(ch);
    if (it == cache.end()) {
        const char *data = getFontPathByChar(ch);
        if (!data) {
            qWarning() << "GetZorbelIconFontPath No path data for character:" << ch;
            return QPainterPath();
        }
        const QString text = QString::fromLatin1(data);
        QPainterPath path;
        if (!ZorbelIconParsePathDataFast(QStringRef(&text), path)) {
            qWarning() << "GetZorbelIconFontPath Parse path data failed for character:" << ch;
            return QPainterPath();
        }
        if (ch.unicode() == kWindingGlyph)
            path.setFillRule(Qt::WindingFill);
        it = cache.insert(ch, CachedOutline{path, 1024.0});
    }
    if (it->size != size) {
        const double factor = size / it->size;
        it->outline = QTransform::fromScale(factor, factor).map(it->outline);
        it->size = size;
    }
    return it->outline;
}
