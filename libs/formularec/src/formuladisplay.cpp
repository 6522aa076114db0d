#include "formuladisplay.h"

#include "formulamenustyle_p.h"
#include "zorformularender.h"
#include "zortex.h"

#include <zorstyletheme.h>
#include <zorwidgetutils.h>

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

void drawInBlack(QPainter &painter, tex::TeXRender *layout)
{
    layout->setForeground(0xff000000);
    tex::Graphics2D_qt graphics(&painter);
    layout->draw(graphics, 0, 0);
}

// Serial numbers of the items alive now: a copy menu's nested loop may
// outlive its item when the display rebuilds its scene meanwhile, and a new
// item may then sit at the old one's address.
QSet<quint64> &liveItems()
{
    static QSet<quint64> items;
    return items;
}

quint64 nextItemSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

// One formula on white at a scale, with its item's padding as the margin.
QImage itemImage(const QRectF &bounds, tex::TeXRender *layout, float scale)
{
    QImage image(int(bounds.width() * scale), int(bounds.height() * scale), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    const float offset = float((bounds.width() - layout->getWidth()) / 2);
    painter.translate(offset, offset);
    drawInBlack(painter, layout);
    return image;
}

} // namespace

// ---- ZorLatexGraphicsItem ----

ZorLatexGraphicsItem::ZorLatexGraphicsItem(ZorFormulaRender *render, double pixelRatio, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_render(render)
    , m_pixelRatio(pixelRatio)
    , m_formulaDistance(10 * pixelRatio)
    , m_highlightRadius(5 * pixelRatio)
    , m_paddingPercent(0.15f * float(pixelRatio))
{
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    m_highlightColor = theme->color(theme->ColorBg2);
    m_foregroundColor = theme->color(theme->ColorFg0);
    m_outlineColor = theme->color(theme->ColorMainHover);
    m_outlineColor.setAlphaF(0.5);
    m_serial = nextItemSerial();
    liveItems().insert(m_serial);
    setAcceptHoverEvents(true);
    setFlag(ItemIsSelectable);
    setCacheMode(DeviceCoordinateCache);
    if (m_render) {
        m_aboutToChange = QObject::connect(m_render, &ZorFormulaRender::sigLatexFormulaAboutToChange, m_render,
                                           [this] { prepareRenderCacheChange(); }, Qt::DirectConnection);
        m_changed = QObject::connect(m_render, &ZorFormulaRender::sigLatexFormulaChanged, m_render,
                                     [this] { invalidateRenderCache(); }, Qt::DirectConnection);
    }
}

ZorLatexGraphicsItem::~ZorLatexGraphicsItem()
{
    liveItems().remove(m_serial);
    QObject::disconnect(m_aboutToChange);
    QObject::disconnect(m_changed);
}

bool ZorLatexGraphicsItem::hasLayout() const
{
    const tex::TeXRender *layout = m_render ? m_render->getTeXRender() : nullptr;
    return layout && layout->getWidth() > 0 && layout->getHeight() > 0;
}

float ZorLatexGraphicsItem::padding() const
{
    const tex::TeXRender *layout = m_render->getTeXRender();
    return float(std::min(layout->getWidth(), layout->getHeight())) * m_paddingPercent;
}

QRectF ZorLatexGraphicsItem::boundingRect() const
{
    if (!hasLayout())
        return QRectF(0, 0, 100, 30);
    const tex::TeXRender *layout = m_render->getTeXRender();
    const double pad = padding();
    return QRectF(0, 0, layout->getWidth() + 2 * pad, layout->getHeight() + 2 * pad);
}

QPainterPath ZorLatexGraphicsItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void ZorLatexGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const bool highlighted = isHighlighted();
    if (hasLayout()) {
        painter->setRenderHint(QPainter::Antialiasing);
        if (highlighted)
            painter->fillRect(boundingRect(), m_highlightColor);
        painter->save();
        const double pad = padding();
        painter->translate(pad, pad);
        tex::TeXRender *layout = m_render->getTeXRender();
        layout->setForeground(m_foregroundColor.rgba());
        tex::Graphics2D_qt graphics(painter);
        layout->draw(graphics, 0, 0);
        painter->restore();
    }
    if (highlighted) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(m_outlineColor, 10 * m_pixelRatio));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(boundingRect(), m_highlightRadius, m_highlightRadius);
        painter->restore();
    }
}

void ZorLatexGraphicsItem::copyLatexToClipboard()
{
    if (m_render)
        QApplication::clipboard()->setText(m_render->latexFormula());
}

void ZorLatexGraphicsItem::copyImageToClipboard()
{
    if (!hasLayout())
        return;
    QApplication::clipboard()->setImage(itemImage(boundingRect(), m_render->getTeXRender(), 2.5f));
}

void ZorLatexGraphicsItem::invalidateRenderCache()
{
    setCacheMode(DeviceCoordinateCache);
    update();
}

void ZorLatexGraphicsItem::prepareRenderCacheChange()
{
    prepareGeometryChange();
    setCacheMode(NoCache);
}

void ZorLatexGraphicsItem::runCopyMenu(const QPoint &screenPos)
{
    m_menuOpen = true;
    update();
    QMenu menu;
    styleFormulaContextMenu(&menu, m_pixelRatio);
    QAction *text = menu.addAction(QObject::tr("copy LaTex text"));
    QAction *image = menu.addAction(QObject::tr("copy LaTex image"));
    const quint64 serial = m_serial;
    QAction *chosen = menu.exec(screenPos);
    if (!liveItems().contains(serial))
        return;
    if (chosen == text)
        copyLatexToClipboard();
    else if (chosen == image)
        copyImageToClipboard();
    m_menuOpen = false;
    update();
}

void ZorLatexGraphicsItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    runCopyMenu(event->screenPos());
    event->accept();
}

void ZorLatexGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = true;
    update();
}

void ZorLatexGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = false;
    update();
}

void ZorLatexGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->ignore();
}

void ZorLatexGraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    event->ignore();
}

void ZorLatexGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->ignore();
}

void ZorLatexGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    runCopyMenu(event->screenPos());
    event->accept();
}

// ---- ZorDividerItem ----

ZorDividerItem::ZorDividerItem(double length, double y, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_length(length)
{
    setY(y);
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    m_themeColor = theme->color(theme->ColorFg0);
}

ZorDividerItem::~ZorDividerItem() = default;

QRectF ZorDividerItem::boundingRect() const
{
    return QRectF(0, -m_lineWidth / 2, m_length, m_lineWidth);
}

void ZorDividerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QColor transparent = m_color;
    transparent.setAlpha(0);
    QLinearGradient gradient(0, 0, m_length, 0);
    gradient.setColorAt(0, transparent);
    gradient.setColorAt(m_fadePercentage / 100, m_color);
    gradient.setColorAt(0.5, m_color);
    gradient.setColorAt(1 - m_fadePercentage / 100, m_color);
    gradient.setColorAt(1, transparent);
    painter->setPen(QPen(QBrush(gradient), m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter->drawLine(QPointF(0, 0), QPointF(m_length, 0));
}

void ZorDividerItem::setLength(double length)
{
    if (length == m_length)
        return;
    prepareGeometryChange();
    m_length = length;
    update();
}

void ZorDividerItem::setLineWidth(double width)
{
    if (width == m_lineWidth)
        return;
    prepareGeometryChange();
    m_lineWidth = width;
    update();
}

void ZorDividerItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ZorDividerItem::setFadePercentage(double percentage)
{
    percentage = std::max(0.0, std::min(percentage, 50.0));
    if (percentage == m_fadePercentage)
        return;
    m_fadePercentage = percentage;
    update();
}

// ---- ZorFormulaDisplayWidget ----

ZorFormulaDisplayWidget::ZorFormulaDisplayWidget(QWidget *parent)
    : QGraphicsView(parent)
    , m_scene(new QGraphicsScene(this))
    , m_layoutTimer(new QTimer(this))
    , m_lastViewportSize(-1, -1)
{
    setScene(m_scene);
    setDragMode(NoDrag);
    setTransformationAnchor(AnchorUnderMouse);
    setResizeAnchor(AnchorUnderMouse);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(MinimalViewportUpdate);
    m_layoutTimer->setSingleShot(true);
    m_layoutTimer->setInterval(16);
    connect(m_layoutTimer, &QTimer::timeout, this, &ZorFormulaDisplayWidget::layoutFormulas);
}

void ZorFormulaDisplayWidget::NewDisplayWidget(const QList<ZorFormulaRender *> &renders)
{
    m_renders = renders;
    if (!renders.isEmpty() && renders.first())
        m_pixelRatio = renders.first()->renderScale;
    clearFormulas();
    for (ZorFormulaRender *render : renders) {
        if (!render)
            continue;
        auto *item = new ZorLatexGraphicsItem(render, m_pixelRatio);
        m_formulaItems.append(item);
        m_scene->addItem(item);
    }
    layoutFormulas();
}

void ZorFormulaDisplayWidget::clearFormulas()
{
    m_layoutTimer->stop();
    m_scene->clear();
    m_formulaItems.clear();
    m_dividerItems.clear();
    m_lastViewportSize = QSize(-1, -1);
    m_singleMode = false;
    m_singleIndex = -1;
}

bool ZorFormulaDisplayWidget::layoutPending() const
{
    return m_layoutTimer->isActive();
}

void ZorFormulaDisplayWidget::layoutFormulas()
{
    if (m_formulaItems.isEmpty() || m_singleMode)
        return;
    m_lastViewportSize = viewport()->size();
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    const double vw = visible.width();
    const double margin = 25 * m_pixelRatio;
    double y = margin;
    QRectF united;
    int used = 0;
    for (int i = 0; i < m_formulaItems.size(); ++i) {
        ZorLatexGraphicsItem *item = m_formulaItems.at(i);
        const QRectF bounds = item->boundingRect();
        const double x = std::max((vw - bounds.width()) / 2, margin);
        item->setPos(x, y);
        united = i == 0 ? bounds.translated(x, y) : united.united(bounds.translated(x, y));
        y += bounds.height() + item->styleFormulaDistance();
        if (i == m_formulaItems.size() - 1)
            break;
        const double length = std::min(0.8 * vw, std::max(100 * m_pixelRatio, bounds.width()));
        const double dx = std::max((vw - length) / 2, margin);
        ZorDividerItem *divider;
        if (used < m_dividerItems.size()) {
            divider = m_dividerItems.at(used);
            divider->setLength(length);
        } else {
            divider = new ZorDividerItem(length, y);
            m_scene->addItem(divider);
            m_dividerItems.append(divider);
        }
        divider->setPos(dx, y);
        divider->setLineWidth(1 / m_viewScale);
        divider->setColor(divider->themeColor());
        divider->setVisible(true);
        united = united.united(divider->boundingRect().translated(dx, y));
        ++used;
        y += item->styleFormulaDistance();
    }
    while (m_dividerItems.size() > used) {
        ZorDividerItem *surplus = m_dividerItems.takeLast();
        m_scene->removeItem(surplus);
        delete surplus;
    }
    const double grow = 10 * m_pixelRatio;
    m_scene->setSceneRect(united.adjusted(-grow, -grow, grow, grow));
}

void ZorFormulaDisplayWidget::scheduleLayoutFormulas()
{
    if (m_formulaItems.isEmpty() || viewport()->size() == m_lastViewportSize)
        return;
    m_layoutTimer->start();
}

void ZorFormulaDisplayWidget::forceLayout()
{
    m_lastViewportSize = QSize(-1, -1);
    scheduleLayoutFormulas();
}

void ZorFormulaDisplayWidget::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (m_singleMode)
        centerSingleFormula();
    else
        scheduleLayoutFormulas();
}

void ZorFormulaDisplayWidget::showFormulaAtIndex(int index)
{
    m_layoutTimer->stop();
    if (index < 0 || index >= m_formulaItems.size()) {
        qWarning() << "[ZorFormulaDisplayWidget::showFormulaAtIndex] Index out of range:" << index;
        return;
    }
    if (m_singleMode && m_singleIndex == index)
        return;
    m_singleMode = true;
    m_singleIndex = index;
    for (int i = 0; i < m_formulaItems.size(); ++i) {
        if (m_formulaItems.at(i)->isVisible() != (i == index))
            m_formulaItems.at(i)->setVisible(i == index);
    }
    for (ZorDividerItem *divider : qAsConst(m_dividerItems)) {
        if (divider->isVisible())
            divider->setVisible(false);
    }
    centerSingleFormula();
    viewport()->update();
}

void ZorFormulaDisplayWidget::centerSingleFormula()
{
    if (m_singleIndex < 0 || m_singleIndex >= m_formulaItems.size() || !m_formulaItems.at(m_singleIndex))
        return;
    ZorLatexGraphicsItem *item = m_formulaItems.at(m_singleIndex);
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    const QRectF bounds = item->boundingRect();
    item->setPos(visible.x() + visible.width() / 2 - bounds.width() / 2,
                 visible.y() + visible.height() / 2 - bounds.height() / 2);
}

void ZorFormulaDisplayWidget::showAllFormulas()
{
    if (!m_singleMode)
        return;
    m_singleMode = false;
    m_singleIndex = -1;
    for (ZorLatexGraphicsItem *item : qAsConst(m_formulaItems)) {
        if (!item->isVisible())
            item->setVisible(true);
    }
    for (ZorDividerItem *divider : qAsConst(m_dividerItems)) {
        if (!divider->isVisible())
            divider->setVisible(true);
    }
    forceLayout();
}

void ZorFormulaDisplayWidget::deleteFormulaItemAtIndex(int index)
{
    if (index < 0 || index >= m_formulaItems.size())
        return;
    const bool last = index == m_formulaItems.size() - 1;
    ZorLatexGraphicsItem *item = m_formulaItems.takeAt(index);
    m_scene->removeItem(item);
    delete item;
    if (!last && index < m_dividerItems.size()) {
        ZorDividerItem *divider = m_dividerItems.takeAt(index);
        m_scene->removeItem(divider);
        delete divider;
    }
    if (!m_singleMode && !m_formulaItems.isEmpty())
        forceLayout();
}

void ZorFormulaDisplayWidget::removeFormulaItem(ZorLatexGraphicsItem *item)
{
    if (!item)
        return;
    m_scene->removeItem(item);
    m_formulaItems.removeOne(item);
    delete item;
}

void ZorFormulaDisplayWidget::updateFormulaItem(ZorFormulaRender *render)
{
    if (!render)
        return;
    for (int i = 0; i < m_formulaItems.size(); ++i) {
        if (m_formulaItems.at(i)->getmFormulaRender() != render)
            continue;
        m_formulaItems.at(i)->update();
        if (!m_singleMode)
            forceLayout();
        else if (i == m_singleIndex)
            centerSingleFormula();
        return;
    }
}

QImage ZorFormulaDisplayWidget::allFormulasImage() const
{
    const float scale = 2.5f / float(m_pixelRatio);
    double widest = 0, height = 0;
    for (int i = 0; i < m_formulaItems.size(); ++i) {
        const QRectF bounds = m_formulaItems.at(i)->boundingRect();
        widest = std::max(widest, bounds.width());
        height += bounds.height();
        if (i + 1 < m_formulaItems.size())
            height += m_formulaItems.at(i)->styleFormulaDistance();
    }
    const int imageWidth = int(widest * scale);
    QImage image(imageWidth + 40, int(height * scale) + 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    double y = 20 / scale;
    for (int i = 0; i < m_formulaItems.size(); ++i) {
        ZorLatexGraphicsItem *item = m_formulaItems.at(i);
        const QRectF bounds = item->boundingRect();
        ZorFormulaRender *render = item->getmFormulaRender();
        tex::TeXRender *layout = render ? render->getTeXRender() : nullptr;
        if (layout) {
            painter.save();
            painter.translate(20 / scale, y);
            painter.translate((widest - bounds.width()) / 2, 0);
            const float pad = item->stylePaddingPercent() * float(std::min(layout->getWidth(), layout->getHeight()));
            painter.translate(pad, pad);
            drawInBlack(painter, layout);
            painter.restore();
        }
        y += bounds.height();
        if (i + 1 < m_formulaItems.size()) {
            const double distance = item->styleFormulaDistance();
            painter.setPen(QPen(Qt::black, 1 / scale));
            const int lineY = int(y + distance / 2);
            painter.drawLine(int(20 / scale), lineY, int((imageWidth + 20) / scale), lineY);
            y += distance;
        }
    }
    painter.end();
    return image;
}

QImage ZorFormulaDisplayWidget::singleFormulaImage(int index) const
{
    if (index < 0 || index >= m_formulaItems.size() || !m_formulaItems.at(index))
        return QImage();
    ZorLatexGraphicsItem *item = m_formulaItems.at(index);
    ZorFormulaRender *render = item->getmFormulaRender();
    tex::TeXRender *layout = render ? render->getTeXRender() : nullptr;
    if (!layout)
        return QImage();
    return itemImage(item->boundingRect(), layout, 2.5f / float(m_pixelRatio));
}

void ZorFormulaDisplayWidget::copyAllFormulasImageToClipboard()
{
    QApplication::clipboard()->setImage(allFormulasImage());
}

void ZorFormulaDisplayWidget::copySingleFormulasImageToClipboard(int index)
{
    const QImage image = singleFormulaImage(index);
    if (!image.isNull())
        QApplication::clipboard()->setImage(image);
}

void ZorFormulaDisplayWidget::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    if ((m_viewScale <= 0.5 && dy < 0) || (m_viewScale >= 20 && dy > 0)) {
        event->ignore();
        return;
    }
    if (dy > 0) {
        scale(1.15, 1.15);
        m_viewScale *= 1.15;
    } else {
        scale(0.8695652173913044, 0.8695652173913044);
        m_viewScale /= 1.15;
    }
    if (!m_singleMode)
        adjustDividerItems();
    event->accept();
}

void ZorFormulaDisplayWidget::adjustDividerItems()
{
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    for (ZorDividerItem *divider : qAsConst(m_dividerItems)) {
        divider->setX(visible.x());
        divider->setLength(visible.width());
        divider->setLineWidth(1 / m_viewScale);
    }
}

void ZorFormulaDisplayWidget::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (!m_singleMode)
        adjustDividerItems();
}

void ZorFormulaDisplayWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_lastDragPos = event->localPos().toPoint();
    setCursor(ZorWidget::CreateDpiAwareCursor(Qt::ClosedHandCursor,
                                              ZorWidget::ResolveCursorPixelRatio(this, m_pixelRatio)));
    event->accept();
}

void ZorFormulaDisplayWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->localPos().toPoint();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + m_lastDragPos.x() - pos.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + m_lastDragPos.y() - pos.y());
    m_lastDragPos = pos;
}

void ZorFormulaDisplayWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        setCursor(Qt::ArrowCursor);
    }
    QGraphicsView::mouseReleaseEvent(event);
}
