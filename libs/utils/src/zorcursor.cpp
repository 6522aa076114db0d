#include "zorcursor.h"

#include "zorresourcepicture.h"
#include "zorscreenutils.h"

#include <QGuiApplication>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <memory>

namespace {

struct CursorEntry
{
    int type;
    QCursor cursor;
    double scale;
};

struct ImageCursor
{
    const char *resource;
    double hotX;
    double hotY;
};

// Indexed by type - 1.
constexpr ImageCursor kImageCursors[] = {
    {":/Cursor/RotateAngle0", 0.5, 0.5},   {":/Cursor/RotateAngle45", 0.5, 0.5},
    {":/Cursor/RotateAngle90", 0.5, 0.5},  {":/Cursor/RotateAngle135", 0.5, 0.5},
    {":/Cursor/RotateAngle180", 0.5, 0.5}, {":/Cursor/RotateAngle225", 0.5, 0.5},
    {":/Cursor/RotateAngle270", 0.5, 0.5}, {":/Cursor/RotateAngle315", 0.5, 0.5},
    {":/Cursor/RectRound", 1.0 / 12, 1.0 / 12},
    {":/Cursor/DragCopy", 0.0703125, 0.23478260869565218},
};

// Entries are kept by pointer so a returned reference survives other kinds
// being added to the list.
using CursorCache = QList<std::shared_ptr<CursorEntry>>;
Q_GLOBAL_STATIC(CursorCache, cursorCache)

double screenScaleUnderMouse()
{
    QScreen *screen = ZorScreenAt(QCursor::pos());
    // Interface scale on the same 96 DPI base as the style library.
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

QCursor crossCursor(double scale)
{
    const int h = qRound(11 * scale);
    const int l = h | 1;
    const int a = h & ~1;
    const int b = l + 1;
    const int c = 2 * l;
    QPixmap pixmap(2 * l + 1, 2 * l + 1);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::white);
    const QPoint outline[] = {{0, a}, {a, a}, {a, 0}, {b, 0}, {b, a}, {c, a},
                              {c, b}, {b, b}, {b, c}, {a, c}, {a, b}, {0, b}};
    painter.drawPolygon(outline, 12);
    painter.end();
    return QCursor(pixmap, l, l);
}

QCursor imageCursor(const ImageCursor &source, double scale)
{
    const QPixmap image = ZorResourcePicture::pixmap(QString::fromLatin1(source.resource));
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    const int w = qRound(qRound(image.width() * scale) * 0.25);
    const int h = qRound(qRound(image.height() * scale) * 0.25);
    const QPixmap scaled = image.scaled(qMax(1, w), qMax(1, h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QCursor(scaled, int(source.hotX * scaled.width()), int(source.hotY * scaled.height()));
}

} // namespace

QCursor &ZorCursor::getZorCursor(CursorType type, double scale)
{
    if (scale <= 0)
        scale = screenScaleUnderMouse();
    CursorCache &cache = *cursorCache();
    for (int i = 0; i < cache.size(); ++i) {
        if (cache.at(i)->type != type)
            continue;
        if (cache.at(i)->scale == scale)
            return cache.at(i)->cursor;
        cache.removeAt(i);
        break;
    }
    QCursor cursor(Qt::ArrowCursor);
    if (type == Cross)
        cursor = crossCursor(scale);
    else if (type >= RotateAngle0 && type <= DragCopy)
        cursor = imageCursor(kImageCursors[type - 1], scale);
    cache.append(std::make_shared<CursorEntry>(CursorEntry{type, cursor, scale}));
    return cache.last()->cursor;
}
