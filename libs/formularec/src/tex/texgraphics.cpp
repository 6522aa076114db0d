#include "zortex.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>

namespace tex {

Font_qt::Font_qt(const QFont &font, const QRawFont &rawFont) : m_font(font), m_rawFont(rawFont) {}

Graphics2D::~Graphics2D() = default;

Graphics2D_qt::Graphics2D_qt(QPainter *painter) : m_painter(painter)
{
    if (m_painter)
        m_color = m_painter->pen().color().rgba();
}

void Graphics2D_qt::setColor(quint32 argb)
{
    m_color = argb;
    if (!m_painter)
        return;
    QPen pen = m_painter->pen();
    pen.setColor(QColor::fromRgba(argb));
    m_painter->setPen(pen);
}

void Graphics2D_qt::setStrokeWidth(float width)
{
    m_strokeWidth = width;
    if (!m_painter)
        return;
    QPen pen = m_painter->pen();
    pen.setWidthF(width);
    m_painter->setPen(pen);
}

void Graphics2D_qt::translate(float dx, float dy)
{
    if (m_painter)
        m_painter->translate(dx, dy);
}

void Graphics2D_qt::scale(float sx, float sy)
{
    if (m_painter)
        m_painter->scale(sx, sy);
}

void Graphics2D_qt::drawChar(wchar_t c, float x, float y)
{
    drawText(std::wstring(1, c), x, y);
}

void Graphics2D_qt::drawText(const std::wstring &text, float x, float y)
{
    if (!m_painter || !m_font)
        return;
    m_painter->setFont(m_font->getQFont());
    m_painter->drawText(QPointF(x, y), QString::fromStdWString(text));
}

void Graphics2D_qt::drawGlyph(quint32 glyph, float x, float y)
{
    if (!m_painter || !m_font || !m_font->rawFont().isValid())
        return;
    QGlyphRun run;
    run.setRawFont(m_font->rawFont());
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    m_painter->drawGlyphRun(QPointF(x, y), run);
}

void Graphics2D_qt::drawLine(float x1, float y1, float x2, float y2)
{
    if (m_painter)
        m_painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void Graphics2D_qt::drawRect(float x, float y, float w, float h)
{
    if (!m_painter)
        return;
    m_painter->save();
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRectF(x, y, w, h));
    m_painter->restore();
}

void Graphics2D_qt::fillRect(float x, float y, float w, float h)
{
    if (m_painter)
        m_painter->fillRect(QRectF(x, y, w, h), QColor::fromRgba(m_color));
}

void Graphics2D_qt_svg::drawChar(wchar_t c, float x, float y)
{
    drawText(std::wstring(1, c), x, y);
}

void Graphics2D_qt_svg::drawText(const std::wstring &text, float x, float y)
{
    QPainter *painter = getQPainter();
    if (!painter || !getFont())
        return;
    QPainterPath path;
    path.addText(QPointF(x, y), getFont()->getQFont(), QString::fromStdWString(text));
    painter->fillPath(path, painter->pen().brush());
}

void Graphics2D_qt_svg::drawGlyph(quint32 glyph, float x, float y)
{
    QPainter *painter = getQPainter();
    if (!painter || !getFont() || !getFont()->rawFont().isValid())
        return;
    QPainterPath path = getFont()->rawFont().pathForGlyph(glyph);
    path.translate(x, y);
    painter->fillPath(path, painter->pen().brush());
}

} // namespace tex
