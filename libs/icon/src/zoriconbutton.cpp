#include "zoriconbutton.h"

#include "zoriconglyphpaint_p.h"

#include <QEvent>

ZorIconButton::ZorIconButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover);
}

ZorIconButton::~ZorIconButton() = default;

void ZorIconButton::setIconChar(const QChar &ch)
{
    if (ZorIconGlyphPaint::assign(this, m_iconChar, ch))
        m_cachedSize = -1;
}

void ZorIconButton::setIconSize(int size)
{
    ZorIconGlyphPaint::assign(this, m_iconSize, size);
}

void ZorIconButton::setPadding(int padding)
{
    if (ZorIconGlyphPaint::assign(this, m_padding, padding))
        updateGeometry();
}

void ZorIconButton::setCheckedColor(const QColor &color)
{
    ZorIconGlyphPaint::assign(this, m_checkedColor, color);
}

void ZorIconButton::setIconColor(const QColor &color)
{
    ZorIconGlyphPaint::assign(this, m_iconColor, color);
}

void ZorIconButton::setHoverColor(const QColor &color)
{
    ZorIconGlyphPaint::assign(this, m_hoverColor, color);
}

void ZorIconButton::setPressedColor(const QColor &color)
{
    ZorIconGlyphPaint::assign(this, m_pressedColor, color);
}

QSize ZorIconButton::sizeHint() const
{
    const int side = m_iconSize + 2 * m_padding;
    return QSize(side, side);
}

bool ZorIconButton::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    // The glyph says nothing to a screen reader: the tooltip names the
    // button unless it was given a name of its own.
    if (event->type() == QEvent::ToolTipChange
        && (accessibleName().isEmpty() || accessibleName() == m_nameFromToolTip)) {
        m_nameFromToolTip = toolTip();
        setAccessibleName(m_nameFromToolTip);
    }
    return QAbstractButton::event(event);
}

QColor ZorIconButton::glyphColor(const QPalette &palette) const
{
    if (isDown() && m_pressedColor.isValid())
        return m_pressedColor;
    if (testAttribute(Qt::WA_UnderMouse) && m_hoverColor.isValid())
        return m_hoverColor;
    if (isChecked() && m_checkedColor.isValid())
        return m_checkedColor;
    if (m_iconColor.isValid())
        return m_iconColor;
    return palette.color(QPalette::WindowText);
}

void ZorIconButton::paintEvent(QPaintEvent *)
{
    if (m_iconChar.isNull())
        return;
    QStyleOption option;
    option.initFrom(this);
    if (isDown())
        option.state |= QStyle::State_Sunken;
    ZorIconGlyphPaint::refreshOutline(m_iconChar, m_iconSize, m_outline, m_cachedSize);
    ZorIconGlyphPaint::paint(this, option, m_outline, m_iconSize, glyphColor(option.palette));
}
