#pragma once

#include "zortex.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tex {

class Box;
using BoxPtr = std::shared_ptr<Box>;

// A laid-out piece in pixels: width, height above and depth below its
// baseline, drawn content and children placed relative to its origin
// (y grows downwards).
class Box
{
public:
    enum class Kind { List, Glyph, Text, Rule, Frame, Line };

    explicit Box(Kind k = Kind::List) : kind(k) {}

    void add(const BoxPtr &child, double x, double y);
    // Appends `child` at the current right end and widens the box.
    void append(const BoxPtr &child, double y = 0);
    void appendSpace(double width);
    void draw(Graphics2D &g, double x, double y) const;

    Kind kind;
    double width = 0;
    double height = 0;
    double depth = 0;
    double italic = 0;
    double topAccent = -1;
    quint32 glyph = 0;
    const Font_qt *font = nullptr;
    QString text;
    std::shared_ptr<Font_qt> textFont;
    QLineF line;
    double thickness = 0;
    std::optional<QColor> color;
    std::optional<QColor> background;
    bool hidden = false;

    struct Child
    {
        BoxPtr box;
        double x;
        double y;
    };
    std::vector<Child> children;
};

} // namespace tex
