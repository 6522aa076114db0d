#include "zortranslatelayeritem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>

namespace {

// Shorter drags select nothing, so a shaky click does not pick blocks.
constexpr qreal kMinSelectDistance = 32;

} // namespace

TranslateBlockItem::TranslateBlockItem(const TranslateBlock &block, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_points(block.points)
    , m_text(block.text)
    , m_srcText(block.srcText)
{
    m_path.moveTo(m_points[0]);
    for (int i : {1, 2, 3, 0})
        m_path.lineTo(m_points[size_t(i)]);
    m_bounds = m_path.boundingRect();
    setCursor(Qt::IBeamCursor);
    // The layer below handles the mouse.
    setAcceptedMouseButtons(Qt::NoButton);
}

TranslateBlockItem::~TranslateBlockItem() = default;

QRectF TranslateBlockItem::boundingRect() const
{
    return m_bounds;
}

QPainterPath TranslateBlockItem::shape() const
{
    return m_path;
}

void TranslateBlockItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_selected)
        painter->fillPath(m_path, QBrush(m_selectionColor));
}

void TranslateBlockItem::setTextSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

TranslateLayerItem::TranslateLayerItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
    setFlag(ItemHasNoContents);
}

TranslateLayerItem::~TranslateLayerItem() = default;

void TranslateLayerItem::setTranslateBlockList(const TranslateBlockList &list)
{
    language = list.lang;
    qDeleteAll(blockItems);
    blockItems.clear();
    for (const TranslateBlock &block : list.blocks)
        blockItems.append(new TranslateBlockItem(block, this));
}

void TranslateLayerItem::clearSelectedArea()
{
    for (TranslateBlockItem *block : qAsConst(blockItems))
        block->setTextSelected(false);
}

void TranslateLayerItem::selectedAllText()
{
    for (TranslateBlockItem *block : qAsConst(blockItems))
        block->setTextSelected(true);
}

QString TranslateLayerItem::getSelectedText() const
{
    QStringList texts;
    for (const TranslateBlockItem *block : blockItems) {
        if (block->isTextSelected())
            texts << block->text();
    }
    return texts.join(QLatin1Char('\n'));
}

QString TranslateLayerItem::getAllText() const
{
    QStringList texts;
    for (const TranslateBlockItem *block : blockItems)
        texts << block->text();
    return texts.join(QLatin1Char('\n'));
}

bool TranslateLayerItem::hasSelectedText() const
{
    for (const TranslateBlockItem *block : blockItems) {
        if (block->isTextSelected())
            return true;
    }
    return false;
}

QRectF TranslateLayerItem::boundingRect() const
{
    const QRectF parentRect = parentItem() ? parentItem()->boundingRect() : QRectF();
    return QRectF(0, 0, parentRect.width(), parentRect.height());
}

void TranslateLayerItem::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

bool TranslateLayerItem::filtered(QGraphicsSceneMouseEvent *event) const
{
    return mouseEventFilter && mouseEventFilter(event);
}

TranslateBlockItem *TranslateLayerItem::blockAt(const QPointF &scenePos) const
{
    for (TranslateBlockItem *block : blockItems) {
        if (block->containsScenePoint(scenePos))
            return block;
    }
    return nullptr;
}

void TranslateLayerItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (filtered(event) || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    moved = false;
    pressedOnSelected = false;
    TranslateBlockItem *block = blockAt(event->scenePos());
    if (!block) {
        clearSelectedArea();
        event->ignore();
        return;
    }
    event->accept();
    pressed = true;
    if (block->isTextSelected())
        pressedOnSelected = true;
    else
        pressPos = event->scenePos();
}

void TranslateLayerItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (filtered(event) || event->buttons() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    moved = true;
    if (pressedOnSelected) {
        if (dragTextHandler)
            dragTextHandler();
        return;
    }
    if (!pressed) {
        event->ignore();
        return;
    }
    const QPointF current = event->scenePos();
    QRectF band(pressPos, QSizeF(current.x() - pressPos.x(), current.y() - pressPos.y()));
    if (QLineF(pressPos, current).length() < kMinSelectDistance)
        band = QRectF();
    for (TranslateBlockItem *block : qAsConst(blockItems))
        block->setTextSelected(band.intersects(block->boundingRect()));
    event->accept();
}

void TranslateLayerItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (filtered(event) || event->button() != Qt::LeftButton || !pressed) {
        event->ignore();
        return;
    }
    pressed = false;
    if (!moved)
        clearSelectedArea();
    moved = false;
    event->accept();
}

void TranslateLayerItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (filtered(event)) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    TranslateBlockItem *block = blockAt(event->scenePos());
    if (!block) {
        event->ignore();
        return;
    }
    event->accept();
    block->setTextSelected(true);
    moved = true;
}
