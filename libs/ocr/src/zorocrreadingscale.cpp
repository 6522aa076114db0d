#include "zorocrreadingscale_p.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ZorOcr {

namespace {

// Heights with their lengths.
using Sides = std::vector<std::pair<double, double>>;

// The height below which three quarters of the text's length lie.
double weightedUpperQuartile(Sides sides)
{
    if (sides.empty())
        return 0;
    std::sort(sides.begin(), sides.end());
    double total = 0;
    for (const auto &side : sides)
        total += side.second;
    double sum = 0;
    for (const auto &side : sides) {
        sum += side.second;
        if (sum * 4 >= total * 3)
            return side.first;
    }
    return sides.back().first;
}

void addSides(Sides &sides, const TextBox &box)
{
    const RotatedRectF rect = box.toRotatedRect();
    const double shortSide = std::min(rect.rect.width(), rect.rect.height());
    sides.emplace_back(shortSide, std::max(rect.rect.width(), rect.rect.height()));
}

} // namespace

double textLineHeight(const TextBoxList &boxes)
{
    Sides sides;
    sides.reserve(size_t(boxes.size()));
    for (const TextBox &box : boxes)
        addSides(sides, box);
    return weightedUpperQuartile(sides);
}

double textLineHeight(const TextBlockList &layout)
{
    Sides sides;
    for (const TextBlock &block : layout.blocks) {
        for (const TextLine &line : block.textLines)
            addSides(sides, line.box);
    }
    return weightedUpperQuartile(sides);
}

double readingScale(double lineHeight, double pixelRatio)
{
    if (!(lineHeight > 0))
        return 1.0;
    // n and n + 1 are as near by ratio where the line is sqrt(n (n + 1))
    // times the height read at.
    int n = 1;
    while (lineHeight > kReadLineHeight * std::sqrt(double(n) * (n + 1)))
        ++n;
    if (n == 1 && pixelRatio > 1.0 && lineHeight >= kReadLineHeight)
        n = 2;
    return 1.0 / n;
}

} // namespace ZorOcr
