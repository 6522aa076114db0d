#include "zorbelicon.h"

#include "zorbeliconfontdata_p.h"
#include "zorsvgpathdata_p.h"

#include <QDebug>
#include <QFontDatabase>
#include <QMap>
#include <QPainter>
#include <QTransform>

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

QIcon Icon(const QChar &ch, const QColor &color, int size, QMargins margins)
{
    return QIcon(Pixmap(ch, color, size, margins));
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
