#include "actionsbaritems.h"

#include "zorstyletheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtDebug>

namespace {
QPoint roundedGlobalPos(const QMouseEvent *event)
{
    const QPointF p = event->screenPos();
    return QPoint(qRound(p.x()), qRound(p.y()));
}
} // namespace

AdvancedLabel::AdvancedLabel(QWidget *parent, double pixelRatio)
    : QWidget(parent)
    , m_pixelRatio(pixelRatio)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(int(15 * pixelRatio));
}

void AdvancedLabel::setIcon(bool expanded)
{
    m_expanded = expanded;
    update();
}

void AdvancedLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit sigAdvancedLabelClicked();
}

void AdvancedLabel::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    const int dx = int(w * 0.2);
    const int dy = int(h * 0.15);
    const int ex = (w - dx) / 2;
    const int ey = (h - dy) / 2;
    QColor color = ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorFgIcon);
    color.setAlphaF(0.8);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, m_pixelRatio * 1.5, Qt::SolidLine));
    QPolygon line;
    if (m_expanded)
        line << QPoint(ex + dx, ey) << QPoint(ex, ey + dy / 2) << QPoint(ex + dx, ey + dy);
    else
        line << QPoint(ex, ey) << QPoint(ex + dx, ey + dy / 2) << QPoint(ex, ey + dy);
    painter.drawPolyline(line);
}

ActionsGapLine::ActionsGapLine(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool ActionsGapLine::store(int &field, int value)
{
    if (field == value)
        return false;
    field = value;
    updateGeometry();
    update();
    return true;
}

void ActionsGapLine::setLineWidth(int width) { store(m_lineWidth, width); }
void ActionsGapLine::setLineHeight(int height) { store(m_lineHeight, height); }
void ActionsGapLine::setHPadding(int padding) { store(m_hPadding, padding); }

QSize ActionsGapLine::sizeHint() const
{
    return QSize(2 * m_hPadding + m_lineWidth, m_lineHeight);
}

QLine ActionsGapLine::lineGeometry() const
{
    const int x = width() / 2;
    const int y = (height() - m_lineHeight) / 2;
    return QLine(x, y, x, y + m_lineHeight);
}

void ActionsGapLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), m_lineWidth, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    painter.drawLine(lineGeometry());
}

MoveControl::MoveControl(QWidget *boundWidget, QWidget *parent)
    : ZorIconButton(parent)
    , m_boundWidget(boundWidget)
{
    setMouseTracking(true);
    showModeGlyph();
}

void MoveControl::setMoveMode(MoveMode mode)
{
    m_mode = mode;
    showModeGlyph();
}

void MoveControl::setIconfont(QChar freeGlyph, QChar verticalGlyph, QChar horizontalGlyph)
{
    m_freeGlyph = freeGlyph;
    m_verticalGlyph = verticalGlyph;
    m_horizontalGlyph = horizontalGlyph;
    showModeGlyph();
}

void MoveControl::showModeGlyph()
{
    switch (m_mode) {
    case MoveModeFree:
        setIconChar(m_freeGlyph);
        break;
    case MoveModeHorizontal:
        setIconChar(m_horizontalGlyph);
        break;
    case MoveModeVertical:
        setIconChar(m_verticalGlyph);
        break;
    }
}

void MoveControl::mousePressEvent(QMouseEvent *event)
{
    m_pressPoint = roundedGlobalPos(event);
    if (!m_boundWidget) {
        qWarning("[MoveControl::mousePressEvent] Bind widget is null");
        m_pressed = false;
        return;
    }
    m_origin = m_boundWidget->mapToGlobal(QPoint(0, 0));
    m_pressed = true;
    emit sigMoveStart();
}

void MoveControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    QPoint p = m_origin + (roundedGlobalPos(event) - m_pressPoint);
    if (m_mode == MoveModeHorizontal)
        p.setY(m_origin.y());
    else if (m_mode == MoveModeVertical)
        p.setX(m_origin.x());
    emit sigMove(p);
}

void MoveControl::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    emit sigMoveEnd();
}
