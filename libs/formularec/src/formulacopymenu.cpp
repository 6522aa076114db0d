#include "formulacopymenu.h"

#include <zorbelicon.h>
#include <zorstyletheme.h>
#include <zortranslucency.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>

FormulaCopyMenu::FormulaCopyMenu(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("formulaCopyMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    m_entries = {{CopyLatexCode, IconForCopyType(CopyLatexCode), tr("Copy LaTeX code")},
                 {CopyText, IconForCopyType(CopyText), tr("Copy text")},
                 {CopyFormulaImage, IconForCopyType(CopyFormulaImage), tr("Copy formula image")},
                 {CopyMathML, IconForCopyType(CopyMathML), tr("Copy as MathML")},
                 {CopyAsciiMath, IconForCopyType(CopyAsciiMath), tr("Copy as AsciiMath")},
                 {CopyTypst, IconForCopyType(CopyTypst), tr("Copy as Typst")}};
    resize(menuSize());
}

QChar FormulaCopyMenu::IconForCopyType(CopyType type)
{
    switch (type) {
    case CopyText:
        return QChar(0xE6BE);
    case CopyFormulaImage:
        return QChar(0xE6BD);
    case CopyMathML:
        return QChar(0xE6B9);
    case CopyAsciiMath:
        return QChar(0xE6B8);
    case CopyTypst:
        return QChar(0xE6BF);
    default:
        return QChar(0xE6BC);
    }
}

QFont FormulaCopyMenu::labelFont() const
{
    QFont font = ZorStyleTheme::instance()->mainFont();
    font.setPixelSize(m_textFontSize);
    return font;
}

QSize FormulaCopyMenu::menuSize() const
{
    const QFontMetrics metrics(labelFont());
    int widest = 0;
    for (const Entry &entry : m_entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry.text));
    const int width = std::max(m_menuWidth, widest + m_iconSize + m_iconLeftPadding + m_checkSize + m_checkRightPadding
                                                + 2 * (m_sidePadding + m_textIconGap));
    return QSize(width, m_topPadding + m_pointerHeight + m_bottomPadding + 6 * m_entryHeight);
}

void FormulaCopyMenu::setCurrentType(CopyType type)
{
    if (type == m_currentType)
        return;
    m_currentType = type;
    update();
}

void FormulaCopyMenu::setPointerCenterX(int x)
{
    const int half = m_pointerWidth / 2;
    const int value = std::max(half, std::min(x, width() - half));
    if (value == m_pointerCenterX)
        return;
    m_pointerCenterX = value;
    updateBodyMask();
    update();
}

void FormulaCopyMenu::setPixelRatio(double)
{
    update();
}

void FormulaCopyMenu::setMetricValue(int &member, int value, int minimum)
{
    value = std::max(value, minimum);
    if (value == member)
        return;
    member = value;
    resize(menuSize());
    update();
}

void FormulaCopyMenu::setColorValue(QColor &member, const QColor &value)
{
    if (!value.isValid() || value == member)
        return;
    member = value;
    update();
}

QRect FormulaCopyMenu::entryRect(int i) const
{
    const int top = m_topPadding + m_pointerHeight + i * m_entryHeight;
    return QRect(QPoint(m_sidePadding, top), QPoint(width() - 1 - m_sidePadding, top + m_entryHeight - 1));
}

QRect FormulaCopyMenu::checkRect(const QRect &entry) const
{
    const int centre = (entry.top() + entry.bottom()) / 2;
    return QRect(entry.right() - m_checkRightPadding - m_checkSize, centre - m_checkSize / 2, m_checkSize, m_checkSize);
}

int FormulaCopyMenu::entryIndexAt(const QPoint &pos) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (entryRect(i).contains(pos))
            return i;
    }
    return -1;
}

void FormulaCopyMenu::drawCheckMark(QPainter *painter, const QRect &rect) const
{
    painter->save();
    painter->setPen(QPen(m_checkColor, std::max(2, m_checkSize / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    const double x = rect.left(), y = rect.top(), w = rect.width(), h = rect.height();
    const QPointF points[] = {{x + 0.2 * w, y + 0.54 * h}, {x + 0.42 * w, y + 0.76 * h}, {x + 0.82 * w, y + 0.3 * h}};
    painter->drawPolyline(points, 3);
    painter->restore();
}

QPainterPath FormulaCopyMenu::bodyPath() const
{
    const double w = width(), ph = m_pointerHeight, hb = height() - ph;
    const double r = std::min<double>(m_panelRadius, std::min(w, hb) / 2);
    const double hw = m_pointerWidth / 2.0;
    double cx = w / 2;
    if (w - r - hw >= r + hw)
        cx = std::max(r + hw, std::min(m_pointerCenterX >= 0 ? double(m_pointerCenterX) : w / 2, w - r - hw));
    QPainterPath path;
    path.moveTo(r, ph);
    path.lineTo(cx - hw, ph);
    path.lineTo(cx, 0);
    path.lineTo(cx + hw, ph);
    path.lineTo(w - r, ph);
    path.quadTo(w, ph, w, ph + r);
    path.lineTo(w, ph + hb - r);
    path.quadTo(w, ph + hb, w - r, ph + hb);
    path.lineTo(r, ph + hb);
    path.quadTo(0, ph + hb, 0, ph + hb - r);
    path.lineTo(0, ph + r);
    path.quadTo(0, ph, r, ph);
    path.closeSubpath();
    return path;
}

void FormulaCopyMenu::updateBodyMask()
{
    QPainterPath body = bodyPath();
    // The border line, centred on the outline, paints half a pixel beyond it.
    if (m_panelBorderColor.alpha() > 0) {
        QPainterPathStroker stroker;
        stroker.setWidth(1);
        stroker.setJoinStyle(Qt::BevelJoin);
        body = body.united(stroker.createStroke(body));
    }
    ZorWidget::ApplyBodyMask(this, body, ZorWidget::TranslucencyAvailable());
}

void FormulaCopyMenu::showEvent(QShowEvent *event)
{
    updateBodyMask();
    QWidget::showEvent(event);
}

void FormulaCopyMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateBodyMask();
}

void FormulaCopyMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPainterPath path = bodyPath();
    painter.fillPath(path.translated(0, 2), m_shadowColor);
    painter.fillPath(path, m_panelColor);
    if (m_panelBorderColor.alpha() > 0) {
        painter.setPen(QPen(m_panelBorderColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    const QFont font = labelFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        const QRect row = entryRect(i);
        const bool current = entry.type == m_currentType;
        if (current || i == m_hoverIndex) {
            painter.setBrush(current ? m_selectedBackgroundColor : m_hoverBackgroundColor);
            if (current && m_selectedBorderWidth > 0)
                painter.setPen(QPen(m_selectedBorderColor, m_selectedBorderWidth, Qt::SolidLine, Qt::SquareCap,
                                    Qt::BevelJoin));
            else
                painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(QRect(m_sidePadding, row.top(), row.right() - m_sidePadding, m_entryHeight - 1),
                                    m_entryRadius, m_entryRadius);
        }
        const int centre = (row.top() + row.bottom()) / 2;
        const QRect glyph(m_sidePadding + m_iconLeftPadding, centre - m_iconSize / 2, m_iconSize, m_iconSize);
        painter.drawPixmap(glyph, ZorbelIcon::Pixmap(entry.icon, m_iconColor, m_iconSize));
        const int left = m_sidePadding + m_iconLeftPadding + m_iconSize + m_textIconGap - 1;
        const int available = std::max(0, row.right() - (m_textIconGap + m_checkRightPadding + left + m_checkSize));
        const int advance = metrics.horizontalAdvance(entry.text);
        painter.setPen(m_textColor);
        painter.drawText(QRect(left, centre - m_textLineHeight / 2, std::min(advance, available), m_textLineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.text);
        if (current)
            drawCheckMark(&painter, checkRect(row));
    }
}

void FormulaCopyMenu::mousePressEvent(QMouseEvent *event)
{
    const int index = entryIndexAt(event->localPos().toPoint());
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    const CopyType type = m_entries.at(index).type;
    setCurrentType(type);
    emit sigCopyRequested(type);
    hide();
    event->accept();
}

void FormulaCopyMenu::mouseMoveEvent(QMouseEvent *event)
{
    const int index = entryIndexAt(event->localPos().toPoint());
    if (index != m_hoverIndex) {
        m_hoverIndex = index;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void FormulaCopyMenu::leaveEvent(QEvent *event)
{
    m_hoverIndex = -1;
    update();
    QWidget::leaveEvent(event);
}

void FormulaCopyMenu::hideEvent(QHideEvent *event)
{
    m_hoverIndex = -1;
    QWidget::hideEvent(event);
}
