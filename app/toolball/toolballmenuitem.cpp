#include "toolballmenuitem.h"

#include "toolballmenu.h"

#include "zorbelicon.h"
#include "zorstyletheme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

void PaintGlyph(QPainter &painter, const QString &glyph, const QRectF &square, const QColor &color)
{
    if (glyph.isEmpty() || square.width() < 0 || square.height() < 0)
        return;
    QPainterPath path = getZorbelIconFontPath(glyph.at(0), square.width());
    if (path.isEmpty())
        return;
    path.translate(square.center() - path.boundingRect().center());
    painter.fillPath(path, color);
}

ToolBallMenuItem::ToolBallMenuItem(const ZorDesktopBar::ActionInfo &action, QWidget *parent)
    : QAbstractButton(parent), m_action(action)
{
    setObjectName(QStringLiteral("ToolBallMenuItem"));
    setCursor(Qt::PointingHandCursor);
    if (!action.toolTip.isEmpty())
        setToolTip(action.toolTip);
    else if (!action.title.isEmpty())
        setToolTip(action.title);
    // The button shows only its icon.
    setAccessibleName(action.title);
    connect(this, &QAbstractButton::clicked, this, &ToolBallMenuItem::sigClicked);
}

void ToolBallMenuItem::setIconSize(int size)
{
    m_iconSize = size;
    update();
}

void ToolBallMenuItem::setPadding(int padding)
{
    m_padding = padding;
    update();
}

void ToolBallMenuItem::setIconColor(const QColor &color)
{
    m_iconColor = color;
    update();
}

void ToolBallMenuItem::setCheckedColor(const QColor &color)
{
    m_checkedColor = color;
    update();
}

void ToolBallMenuItem::setItemOpacity(double opacity)
{
    m_itemOpacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

void ToolBallMenuItem::resetLook()
{
    setDown(false);
    setAttribute(Qt::WA_UnderMouse, false);
    update();
}

QColor ToolBallMenuItem::glyphColor() const
{
    if (isDown())
        return m_checkedColor.isValid() ? m_checkedColor : QColor(Qt::white);
    if (testAttribute(Qt::WA_UnderMouse))
        return m_checkedColor.isValid() ? m_checkedColor : ZorStyleTheme::instance()->mainColor();
    return m_iconColor.isValid() ? m_iconColor : ZorStyleTheme::instance()->color(QStringLiteral("ColorFgIcon"));
}

QSize ToolBallMenuItem::sizeHint() const
{
    const int side = 2 * m_padding + m_iconSize;
    return QSize(side, side);
}

bool ToolBallMenuItem::event(QEvent *event)
{
    auto *menu = qobject_cast<ToolBallMenu *>(parentWidget());
    if (event->type() == QEvent::Enter) {
        update();
        if (menu)
            menu->setMouseOverItem(true);
    } else if (event->type() == QEvent::Leave) {
        setAttribute(Qt::WA_UnderMouse, false);
        update();
        if (menu)
            menu->setMouseOverItem(false);
    }
    return QAbstractButton::event(event);
}

void ToolBallMenuItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_itemOpacity);
    paintLinearMode(painter);
}

void ToolBallMenuItem::paintLinearMode(QPainter &painter)
{
    const QRectF square((width() - m_iconSize) / 2, (height() - m_iconSize) / 2, m_iconSize, m_iconSize);
    PaintGlyph(painter, m_action.icon, square, glyphColor());
}
