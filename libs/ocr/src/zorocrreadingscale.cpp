#include "zorocrreadingscale_p.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZorOcr {

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double shortSide(const TextBox &box)
{
    const RotatedRectF rect = box.toRotatedRect();
    return std::min(rect.rect.width(), rect.rect.height());
}

} // namespace

double medianLineHeight(const TextBoxList &boxes)
{
    std::vector<double> heights;
    heights.reserve(size_t(boxes.size()));
    for (const TextBox &box : boxes)
        heights.push_back(shortSide(box));
    return median(heights);
}

double medianLineHeight(const TextBlockList &layout)
{
    std::vector<double> heights;
    for (const TextBlock &block : layout.blocks) {
        for (const TextLine &line : block.textLines)
            heights.push_back(shortSide(line.box));
    }
    return median(heights);
}

double readingScale(double lineHeight)
{
    if (!(lineHeight >= kLargestReadLineHeight))
        return 1.0;
    return 1.0 / (std::floor(lineHeight / kLargestReadLineHeight) + 1.0);
}

} // namespace ZorOcr
