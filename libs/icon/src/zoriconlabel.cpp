#include "zoriconlabel.h"

#include "zoriconglyphpaint_p.h"

ZorIconLabel::ZorIconLabel(QWidget *parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_StyledBackground);
}

ZorIconLabel::~ZorIconLabel() = default;

void ZorIconLabel::setIconChar(const QChar &ch)
{
    if (ZorIconGlyphPaint::assign(this, m_iconChar, ch))
        m_cachedSize = -1;
}

void ZorIconLabel::setIconSize(int size)
{
    ZorIconGlyphPaint::assign(this, m_iconSize, size);
}

void ZorIconLabel::setPadding(int padding)
{
    if (ZorIconGlyphPaint::assign(this, m_padding, padding))
        updateGeometry();
}

void ZorIconLabel::setIconColor(const QColor &color)
{
    ZorIconGlyphPaint::assign(this, m_iconColor, color);
}

QSize ZorIconLabel::sizeHint() const
{
    const int side = m_iconSize + 2 * m_padding;
    return QSize(side, side);
}

void ZorIconLabel::paintEvent(QPaintEvent *)
{
    if (m_iconChar.isNull())
        return;
    QStyleOption option;
    option.initFrom(this);
    ZorIconGlyphPaint::refreshOutline(m_iconChar, m_iconSize, m_outline, m_cachedSize);
    ZorIconGlyphPaint::paint(this, option, m_outline, m_iconSize,
                             m_iconColor.isValid() ? m_iconColor : option.palette.color(QPalette::WindowText));
}
