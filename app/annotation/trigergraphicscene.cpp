#include "trigergraphicscene.h"

#include "zorpixelratio.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>

TrigerGraphicsProxyWidget::TrigerGraphicsProxyWidget(QGraphicsItem *parent, Qt::WindowFlags flags)
    : QGraphicsProxyWidget(parent, flags)
{
}

TrigerGraphicsProxyWidget::~TrigerGraphicsProxyWidget() = default;

TrigerGraphicScene::TrigerGraphicScene(bool flag, QGraphicsView *view)
    : QGraphicsScene(view)
    , m_view(view)
{
    Q_UNUSED(flag)
}

TrigerGraphicScene::~TrigerGraphicScene() = default;

void TrigerGraphicScene::refreshMousPos()
{
    if (!m_view)
        return;
    setMousePos(m_view->mapToScene(m_view->mapFromGlobal(QCursor::pos())));
}

void TrigerGraphicScene::clearHoldDown()
{
    m_shiftHeld = false;
    m_spaceHeld = false;
    m_altHeld = false;
}

double TrigerGraphicScene::getPixelRatioByScenePt(const QPointF &scenePoint) const
{
    if (!m_view)
        return getPixelRatio(scenePoint.toPoint());
    return getPixelRatio(m_view->mapToGlobal(m_view->mapFromScene(scenePoint)));
}

TrigerGraphicsProxyWidget *TrigerGraphicScene::addWidgetProxy(QWidget *widget, Qt::WindowFlags flags)
{
    auto *proxy = new TrigerGraphicsProxyWidget(nullptr, flags);
    proxy->setWidget(widget);
    addItem(proxy);
    return proxy;
}

void TrigerGraphicScene::setSourcePixmapProvider(SourcePixmapProvider provider)
{
    m_sourceProvider = std::move(provider);
    clearSourcePixmapCache();
}

QPixmap TrigerGraphicScene::getSourcePixmap()
{
    if (!m_sourceCached && m_sourceProvider) {
        m_sourceCache = m_sourceProvider();
        m_sourceCached = true;
    }
    return m_sourceCache;
}

void TrigerGraphicScene::clearSourcePixmapCache()
{
    m_sourceCache = QPixmap();
    m_sourceCached = false;
}

void TrigerGraphicScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    takeModifiers(event->modifiers());
    setMousePos(event->scenePos());
    QGraphicsScene::mousePressEvent(event);
}

void TrigerGraphicScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    takeModifiers(event->modifiers());
    setMousePos(event->scenePos());
    QGraphicsScene::mouseMoveEvent(event);
}

void TrigerGraphicScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    takeModifiers(event->modifiers());
    setMousePos(event->scenePos());
    QGraphicsScene::mouseReleaseEvent(event);
}

void TrigerGraphicScene::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Shift: m_shiftHeld = true; break;
    case Qt::Key_Alt: m_altHeld = true; break;
    case Qt::Key_Space: m_spaceHeld = true; break;
    default: break;
    }
    QGraphicsScene::keyPressEvent(event);
}

void TrigerGraphicScene::keyReleaseEvent(QKeyEvent *event)
{
    // A repeated key sends release and press pairs; only the last release counts.
    if (!event->isAutoRepeat()) {
        switch (event->key()) {
        case Qt::Key_Shift: m_shiftHeld = false; break;
        case Qt::Key_Alt: m_altHeld = false; break;
        case Qt::Key_Space: m_spaceHeld = false; break;
        default: break;
        }
    }
    QGraphicsScene::keyReleaseEvent(event);
}

void TrigerGraphicScene::setMousePos(const QPointF &pos)
{
    if (pos == m_mousePos)
        return;
    const QPointF old = m_mousePos;
    m_mousePos = pos;
    Q_EMIT sigSceneMouseUpdate(pos, old);
}

// A key pressed or released while another window had the focus shows up in
// the modifiers of the next mouse event.
void TrigerGraphicScene::takeModifiers(Qt::KeyboardModifiers modifiers)
{
    m_shiftHeld = modifiers.testFlag(Qt::ShiftModifier);
    m_altHeld = modifiers.testFlag(Qt::AltModifier);
}
