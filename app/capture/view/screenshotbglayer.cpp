#include "screenshotbglayer.h"

#include "sceneexport.h"
#include "zorcursorpixmap.h"
#include "zorscreenmanager.h"

#include <QDebug>
#include <QPainter>

namespace {

QString geometryText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

} // namespace

ScreenPixmapItem::ScreenPixmapItem(QGraphicsItem *parent) : QGraphicsItem(parent) {}

void ScreenPixmapItem::setScreenRect(const QRect &rect)
{
    if (rect == m_screenRect)
        return;
    prepareGeometryChange();
    m_screenRect = rect;
}

void ScreenPixmapItem::syncPixmap(const ZorScreen &screen)
{
    const QString geometry = geometryText(m_screenRect);
    qDebug().noquote()
        << QStringLiteral("[ScreenPixmapItem::syncPixmap] Screen capture started geometry=%1").arg(geometry);
    prepareGeometryChange();
    m_pixmap = screen.grabWindow(0, 0, -1, -1);
    qDebug().noquote() << QStringLiteral("[ScreenPixmapItem::syncPixmap] Screen capture finished geometry=%1 isNull=%2")
                              .arg(geometry, m_pixmap.isNull() ? QStringLiteral("true") : QStringLiteral("false"));
    setVisible(true);
    update();
}

void ScreenPixmapItem::showPicture(const QRect &rect, const QPixmap &pixmap)
{
    setScreenRect(rect);
    prepareGeometryChange();
    m_pixmap = pixmap;
    setVisible(true);
    update();
}

void ScreenPixmapItem::retire()
{
    prepareGeometryChange();
    m_pixmap = QPixmap();
    setVisible(false);
}

QRectF ScreenPixmapItem::boundingRect() const
{
    // The picture, drawn at its device pixels' size, may reach a fraction
    // of a point past the screen's rounded rectangle.
    const QSizeF size = m_pixmap.isNull() ? QSizeF() : QSizeF(m_pixmap.size()) / m_pixmap.devicePixelRatio();
    const QRectF picture(m_screenRect.topLeft(), size);
    return QRectF(m_screenRect) | picture;
}

// The frozen desktop is no annotation: a pass that draws only those skips it.
static bool drawsOnlyEditItems(const QGraphicsItem *item)
{
    return QPainterFlag::getPaintFlags(item->scene()) & QPainterFlag::OnlyEditItem;
}

void ScreenPixmapItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (drawsOnlyEditItems(this))
        return;
    if (!m_pixmap.isNull())
        painter->drawPixmap(m_screenRect.topLeft(), m_pixmap);
}

ScreenMouseItem::ScreenMouseItem(QGraphicsItem *parent) : QGraphicsItem(parent) {}

void ScreenMouseItem::refreshCursor()
{
    setCursorRecord({});
    hide();
    setCursorRecord(ZorCursorPixmap::GetCursor(QRect()));
}

void ScreenMouseItem::setCursorRecord(QSharedPointer<ZorCursorPixmap> record)
{
    prepareGeometryChange();
    m_cursor = std::move(record);
}

QRectF ScreenMouseItem::boundingRect() const
{
    return m_cursor ? QRectF(m_cursor->rect) : QRectF();
}

void ScreenMouseItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_cursor || !m_cursor->rect.isValid() || drawsOnlyEditItems(this))
        return;
    painter->drawPixmap(m_cursor->rect.topLeft(), m_cursor->getMousePixmap());
}

ScreenShotBgLayer::ScreenShotBgLayer(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setFlag(QGraphicsItem::ItemHasNoContents);
    syncScreens(false);
    m_mouseItem = new ScreenMouseItem(this);
}

ScreenPixmapItem *ScreenShotBgLayer::screenItemAt(int index)
{
    while (m_screenItems.size() < index + 1) {
        m_screenItems << new ScreenPixmapItem(this);
        if (m_mouseItem) // the cursor stays above every screen
            m_screenItems.last()->stackBefore(m_mouseItem);
    }
    return m_screenItems.at(index);
}

void ScreenShotBgLayer::syncScreens(bool grab)
{
    ZorScreenManager *manager = ZorScreenManager::instance();
    const QList<ZorScreen> screens = manager->screenList();
    for (int i = 0; i < screens.size(); ++i) {
        ScreenPixmapItem *item = screenItemAt(i);
        item->setScreenRect(screens.at(i).geometry());
        item->setVisible(true);
        if (grab)
            item->syncPixmap(screens.at(i));
    }
    for (int i = screens.size(); i < m_screenItems.size(); ++i)
        m_screenItems.at(i)->retire();
    setPos(-manager->wholeRect().topLeft());
    if (grab && m_mouseItem)
        m_mouseItem->refreshCursor();
}
