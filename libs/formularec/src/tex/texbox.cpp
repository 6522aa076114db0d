#include "texbox_p.h"

#include <algorithm>

namespace tex {

void Box::add(const BoxPtr &child, double x, double y)
{
    children.push_back(Child{child, x, y});
    height = std::max(height, child->height - y);
    depth = std::max(depth, child->depth + y);
}

void Box::append(const BoxPtr &child, double y)
{
    add(child, width, y);
    width += child->width;
}

void Box::appendSpace(double space)
{
    width += space;
}

void Box::draw(Graphics2D &g, double x, double y) const
{
    if (hidden)
        return;
    const quint32 saved = g.getColor();
    if (background) {
        g.setColor(background->rgba());
        g.fillRect(float(x), float(y - height), float(width), float(height + depth));
        g.setColor(saved);
    }
    if (color)
        g.setColor(color->rgba());
    switch (kind) {
    case Kind::Glyph:
        g.setFont(font);
        g.drawGlyph(glyph, float(x), float(y));
        break;
    case Kind::Text:
        g.setFont(textFont.get());
        g.drawText(text.toStdWString(), float(x), float(y));
        break;
    case Kind::Rule:
        g.fillRect(float(x), float(y - height), float(width), float(height + depth));
        break;
    case Kind::Frame:
        g.setStrokeWidth(float(thickness));
        g.drawRect(float(x + thickness / 2), float(y - height + thickness / 2), float(width - thickness),
                   float(height + depth - thickness));
        break;
    case Kind::Line:
        g.setStrokeWidth(float(thickness));
        g.drawLine(float(x + line.x1()), float(y + line.y1()), float(x + line.x2()), float(y + line.y2()));
        break;
    case Kind::List:
        break;
    }
    for (const Child &child : children)
        child.box->draw(g, x + child.x, y + child.y);
    if (color)
        g.setColor(saved);
}

} // namespace tex
