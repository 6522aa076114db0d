#include "zorocrlineinput_p.h"
#include "zorocrcrop_p.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace ZorOcr {

namespace {

// The warp places its samples in 32nds of a pixel and weighs them in
// 32768ths (OpenCV's INTER_BITS and INTER_REMAP_COEF_BITS).
constexpr int kSubpixelBits = 5;
constexpr int kSubpixels = 1 << kSubpixelBits;
constexpr int kWeightBits = 15;
// cv::warpPerspective maps its output in blocks of at most this many pixels.
constexpr int kWarpBlockPixels = 32 * 32;

// The normalised value of each byte.
const std::array<float, 256> &byteValues()
{
    static const std::array<float, 256> values = [] {
        std::array<float, 256> table{};
        for (int v = 0; v < 256; ++v)
            table[size_t(v)] = float(v) * (1.0f / 255.0f) - 0.5f;
        return table;
    }();
    return values;
}

// The cubic weights (a = -0.75) as cv::remap holds them: per fraction the
// four of one direction, and per pair of fractions (row's, column's) the
// sixteen fixed-point ones of a pixel, rounded and then made to sum to one.
// With each pixel's weights, how far below and above the float sum of its
// samples (bytes, weighed by the product of the line weights) its
// fixed-point sum may come out, in bytes.
struct CubicTables
{
    float line[kSubpixels][4];
    short pixel[kSubpixels * kSubpixels][16];
    float below[kSubpixels * kSubpixels];
    float above[kSubpixels * kSubpixels];
    // Per row fraction, the lowest `below` and highest `above` of its pairs.
    float rowBelow[kSubpixels];
    float rowAbove[kSubpixels];
};

const CubicTables &cubicTables()
{
    static const CubicTables tables = [] {
        CubicTables t{};
        constexpr float a = -0.75f;
        for (int i = 0; i < kSubpixels; ++i) {
            const float x = float(i) * (1.0f / float(kSubpixels));
            float *w = t.line[i];
            w[0] = ((a * (x + 1) - 5 * a) * (x + 1) + 8 * a) * (x + 1) - 4 * a;
            w[1] = ((a + 2) * x - (a + 3)) * x * x + 1;
            w[2] = ((a + 2) * (1 - x) - (a + 3)) * (1 - x) * (1 - x) + 1;
            w[3] = 1.0f - w[0] - w[1] - w[2];
        }
        for (int fy = 0; fy < kSubpixels; ++fy) {
            for (int fx = 0; fx < kSubpixels; ++fx) {
                short *w = t.pixel[fy * kSubpixels + fx];
                int sum = 0;
                for (int j = 0; j < 4; ++j) {
                    for (int i = 0; i < 4; ++i) {
                        const float v = t.line[fy][j] * t.line[fx][i] * float(1 << kWeightBits);
                        w[j * 4 + i] = cv::saturate_cast<short>(v);
                        sum += w[j * 4 + i];
                    }
                }
                // The rounding's excess goes to the largest (or from the smallest)
                // of the four weights OpenCV picks, as it does.
                const int excess = sum - (1 << kWeightBits);
                if (excess != 0) {
                    int smallest = 2 * 4 + 2, largest = 2 * 4 + 2;
                    for (int j = 2; j < 4; ++j) {
                        for (int i = 2; i < 4; ++i) {
                            if (w[j * 4 + i] < w[smallest])
                                smallest = j * 4 + i;
                            else if (w[j * 4 + i] > w[largest])
                                largest = j * 4 + i;
                        }
                    }
                    if (excess < 0)
                        w[largest] = short(w[largest] - excess);
                    else
                        w[smallest] = short(w[smallest] - excess);
                }
                // Samples are bytes: each weight's error counts up to 255 times,
                // on its own side; a thousandth more for the float sum's rounding.
                double below = 0, above = 0;
                for (int j = 0; j < 4; ++j) {
                    for (int i = 0; i < 4; ++i) {
                        const double error = double(w[j * 4 + i]) / double(1 << kWeightBits)
                            - double(t.line[fy][j]) * double(t.line[fx][i]);
                        (error < 0 ? below : above) += error * 255.0;
                    }
                }
                t.below[fy * kSubpixels + fx] = float(below) - 1e-3f;
                t.above[fy * kSubpixels + fx] = float(above) + 1e-3f;
            }
            t.rowBelow[fy] = *std::min_element(t.below + fy * kSubpixels, t.below + (fy + 1) * kSubpixels);
            t.rowAbove[fy] = *std::max_element(t.above + fy * kSubpixels, t.above + (fy + 1) * kSubpixels);
        }
        return t;
    }();
    return tables;
}

// The output-to-source map cv::warpPerspective makes of the plan.
void inverseMap(const TextCropPlan &plan, double m[9])
{
    const cv::Point2f target[4] = { { 0, 0 },
                                    { float(plan.size.width), 0 },
                                    { float(plan.size.width), float(plan.size.height) },
                                    { 0, float(plan.size.height) } };
    cv::Mat map(3, 3, CV_64F, m);
    cv::getPerspectiveTransform(plan.corners, target).convertTo(map, CV_64F);
    cv::invert(map, map);
}

// Where cv::warpPerspective samples output pixel (x, y) of an output of
// `width` x `height`, in 32nds of a source pixel before its rounding,
// computed as it does per block of its output.
void sourcePoint(const double m[9], int x, int y, int width, int height, double &fx, double &fy)
{
    const int blockWidth = std::min(kWarpBlockPixels / std::min(kSubpixels / 2, height), width);
    const int blockX = x / blockWidth * blockWidth, inBlock = x - blockX;
    const double x0 = m[0] * blockX + m[1] * y + m[2];
    const double y0 = m[3] * blockX + m[4] * y + m[5];
    const double w0 = m[6] * blockX + m[7] * y + m[8];
    double w = w0 + m[6] * inBlock;
    w = w != 0.0 ? double(kSubpixels) / w : 0.0;
    fx = std::clamp((x0 + m[0] * inBlock) * w, double(INT_MIN), double(INT_MAX));
    fy = std::clamp((y0 + m[3] * inBlock) * w, double(INT_MIN), double(INT_MAX));
}

// A point this near halfway between two 32nds may round the other way at
// another row or column of a map that all but only scales.
bool nearHalfway(double position)
{
    return std::fabs(position - std::floor(position) - 0.5) < 1e-4;
}

// cv::remap's cubic pixel: the sixteen samples of `rows` at `columns` (in
// values), weighed by `weights` in fixed point and rounded.
void exactPixel(const uchar *const rows[4], const int columns[4], const short *weights, uchar out[3])
{
    for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int j = 0; j < 4; ++j) {
            const uchar *row = rows[j] + c;
            sum += int(row[columns[0]]) * weights[j * 4] + int(row[columns[1]]) * weights[j * 4 + 1]
                + int(row[columns[2]]) * weights[j * 4 + 2] + int(row[columns[3]]) * weights[j * 4 + 3];
        }
        out[c] = cv::saturate_cast<uchar>((sum + (1 << (kWeightBits - 1))) >> kWeightBits);
    }
}

// The same from the one sample before `(column, row)` on, the picture's edges repeated.
void exactPixel(const cv::Mat &source, int column, int row, const short *weights, uchar out[3])
{
    int columns[4];
    const uchar *rows[4];
    for (int k = 0; k < 4; ++k) {
        columns[k] = std::clamp(column - 1 + k, 0, source.cols - 1) * 3;
        rows[k] = source.ptr<uchar>(std::clamp(row - 1 + k, 0, source.rows - 1));
    }
    exactPixel(rows, columns, weights, out);
}

// Four lanes of floats: a pixel's three channels and one spare.
typedef float Lanes __attribute__((vector_size(16)));
typedef int IntLanes __attribute__((vector_size(16)));

Lanes loadLanes(const float *values)
{
    Lanes lanes;
    std::memcpy(&lanes, values, sizeof lanes);
    return lanes;
}

// A map that scales and all but nothing else (the solve of the corners
// leaves specks of the rest): its samples stand per column and per row,
// except where one lies near halfway between two 32nds (nearHalfway).
bool scalesOnly(const double m[9])
{
    constexpr double kSpeck = 1e-9;
    return std::fabs(m[1]) < kSpeck && std::fabs(m[3]) < kSpeck && std::fabs(m[6]) < kSpeck && std::fabs(m[7]) < kSpeck
        && std::fabs(m[8] - 1.0) < kSpeck;
}

// Output pixel (x, y) made as the warp makes it, pixel by pixel.
void warpPixel(const cv::Mat &source, const double m[9], int x, int y, int width, int height, uchar out[3])
{
    double fx = 0, fy = 0;
    sourcePoint(m, x, y, width, height, fx, fy);
    const int sx = cv::saturate_cast<int>(fx), sy = cv::saturate_cast<int>(fy);
    const int fraction = (sy & (kSubpixels - 1)) * kSubpixels + (sx & (kSubpixels - 1));
    exactPixel(source, cv::saturate_cast<short>(sx >> kSubpixelBits), cv::saturate_cast<short>(sy >> kSubpixelBits),
               cubicTables().pixel[fraction], out);
}

// An upright box scaled straight from the picture into the tensor, each
// byte the one the warp gives: separable in floats, rows first (the four
// source rows of each output row, over the columns the output reads, the
// picture's edge repeated past it), then columns, a pixel's three channels
// at once; where a float sum lies too near a byte's rounding edge to tell,
// the warp's own fixed-point pixel decides. The map places the samples as
// the warp does, for a map that only scales (`m`).
void writeScaled(const cv::Mat &image, const TextCropPlan &plan, const double m[9], int modelHeight, int width,
                 float *out, int rowWidth, LineInputBuffers &buffers)
{
    const cv::Mat source = image(plan.source);
    const CubicTables &cubic = cubicTables();

    // Per output column: its first sample's offset into the row buffer (in
    // values), the sample it lies past, its fraction, whether it lies near
    // halfway, and the four float weights, 16-byte aligned.
    cv::Mat tapTable = LineInputBuffers::view(buffers.taps, width, 8, CV_32S);
    // Per output column: its four samples' offsets into a source row, for the fixed-point pixel.
    cv::Mat sampleColumns = LineInputBuffers::view(buffers.sampleColumns, width, 4, CV_32S);
    int lo = INT_MAX, hi = INT_MIN;
    for (int x = 0; x < width; ++x) {
        double fx = 0, fy = 0;
        sourcePoint(m, x, 0, width, modelHeight, fx, fy);
        const int sx = cv::saturate_cast<int>(fx);
        int *entry = tapTable.ptr<int>(x);
        entry[3] = nearHalfway(fx);
        entry[1] = sx >> kSubpixelBits;
        entry[2] = sx & (kSubpixels - 1);
        std::copy(cubic.line[entry[2]], cubic.line[entry[2]] + 4, reinterpret_cast<float *>(entry + 4));
        for (int k = 0; k < 4; ++k)
            sampleColumns.ptr<int>(x)[k] = std::clamp(entry[1] - 1 + k, 0, source.cols - 1) * 3;
        lo = std::min(lo, entry[1] - 1);
        hi = std::max(hi, entry[1] + 2);
    }
    for (int x = 0; x < width; ++x)
        tapTable.ptr<int>(x)[0] = (tapTable.ptr<int>(x)[1] - 1 - lo) * 3;
    // Row buffer entry j holds source column clamp(lo + j); one spare value
    // past the end for the last pixel's four lanes.
    const int inFirst = std::clamp(lo, 0, source.cols - 1), inLast = std::clamp(hi, 0, source.cols - 1);
    const int values = (hi - lo + 1) * 3;
    float *row = LineInputBuffers::view(buffers.sourceRow, 1, values + 1, CV_32F).ptr<float>();
    row[values] = 0.0f;
    float *inside = row + (inFirst - lo) * 3;
    const int insideValues = (inLast - inFirst + 1) * 3;
    const qint64 plane = qint64(modelHeight) * rowWidth;
    const Lanes half = { 0.5f, 0.5f, 0.5f, 0.5f }, high = { 255.5f, 255.5f, 255.5f, 255.5f };
    const Lanes byteScale = { 1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f };
    const std::array<float, 256> &byteValue = byteValues();
    uchar *unsure = LineInputBuffers::view(buffers.unsure, 1, width, CV_8U).ptr<uchar>();
    for (int y = 0; y < modelHeight; ++y) {
        double fx = 0, fy = 0;
        sourcePoint(m, 0, y, width, modelHeight, fx, fy);
        const bool rowNearHalfway = nearHalfway(fy);
        const int sy = cv::saturate_cast<int>(fy);
        const int sampleRow = sy >> kSubpixelBits, rowFraction = sy & (kSubpixels - 1);
        const float *w = cubic.line[rowFraction];
        const uchar *sampleRows[4], *r[4];
        for (int k = 0; k < 4; ++k) {
            sampleRows[k] = source.ptr<uchar>(std::clamp(sampleRow - 1 + k, 0, source.rows - 1));
            r[k] = sampleRows[k] + inFirst * 3;
        }
        for (int k = 0; k < insideValues; ++k)
            inside[k] = w[0] * float(r[0][k]) + w[1] * float(r[1][k]) + w[2] * float(r[2][k]) + w[3] * float(r[3][k]);
        for (float *p = row; p < inside; p += 3)
            std::copy(inside, inside + 3, p);
        for (float *p = inside + insideValues; p < row + values; p += 3)
            std::copy(inside + insideValues - 3, inside + insideValues, p);
        // The float sums first, each channel into its own plane of the tensor.
        float *target = out + qint64(y) * rowWidth;
        for (int x = 0; x < width; ++x) {
            const int *entry = tapTable.ptr<int>(x);
            const float *weights = reinterpret_cast<const float *>(entry + 4);
            const float *p = row + entry[0];
            const Lanes v = loadLanes(p) * weights[0] + loadLanes(p + 3) * weights[1] + loadLanes(p + 6) * weights[2]
                + loadLanes(p + 9) * weights[3];
            target[x] = v[0];
            target[plane + x] = v[1];
            target[2 * plane + x] = v[2];
            unsure[x] = uchar(rowNearHalfway || entry[3]);
        }
        // Then each plane's bytes, four columns at once: past the bytes' range
        // the edge byte stands whichever way a sum rounds, and a column whose
        // fixed-point sum may fall past an edge of its byte is marked.
        const float below = cubic.rowBelow[rowFraction], above = cubic.rowAbove[rowFraction];
        for (int c = 0; c < 3; ++c) {
            float *values = target + c * plane;
            int x = 0;
            for (; x + 4 <= width; x += 4) {
                Lanes rounded = loadLanes(values + x) + half;
                rounded = rounded < half ? half : rounded;
                rounded = rounded > high ? high : rounded;
                const IntLanes bytes = __builtin_convertvector(rounded, IntLanes);
                const Lanes fraction = rounded - __builtin_convertvector(bytes, Lanes);
                const IntLanes edge = (fraction + below < 0.0f) | (fraction + above >= 1.0f);
                // The byte's normalised value, as byteValues() holds it.
                const Lanes normalised = __builtin_convertvector(bytes, Lanes) * byteScale - half;
                std::memcpy(values + x, &normalised, sizeof normalised);
                if ((edge[0] | edge[1] | edge[2] | edge[3]) != 0) {
                    for (int k = 0; k < 4; ++k)
                        unsure[x + k] |= uchar(edge[k] != 0);
                }
            }
            for (; x < width; ++x) {
                const float rounded = std::clamp(values[x] + 0.5f, 0.5f, 255.5f);
                const int byte = int(rounded);
                const float fraction = rounded - float(byte);
                unsure[x] |= uchar(fraction + below < 0.0f || fraction + above >= 1.0f);
                values[x] = byteValue[size_t(byte)];
            }
        }
        // The marked columns as the warp makes them.
        for (int x = 0; x < width; ++x) {
            if (!unsure[x])
                continue;
            const int *entry = tapTable.ptr<int>(x);
            uchar exact[3];
            if (rowNearHalfway || entry[3])
                warpPixel(source, m, x, y, width, modelHeight, exact);
            else
                exactPixel(sampleRows, sampleColumns.ptr<int>(x), cubic.pixel[rowFraction * kSubpixels + entry[2]], exact);
            target[x] = byteValue[exact[0]];
            target[plane + x] = byteValue[exact[1]];
            target[2 * plane + x] = byteValue[exact[2]];
        }
    }
}

// The plan's warp as cv::warpPerspective makes it, pixel by pixel, into
// `warped`, without the buffers OpenCV makes per call.
void warpInto(const cv::Mat &image, const TextCropPlan &plan, const double m[9], cv::Mat &warped)
{
    const cv::Mat source = image(plan.source);
    for (int y = 0; y < warped.rows; ++y) {
        uchar *out = warped.ptr<uchar>(y);
        for (int x = 0; x < warped.cols; ++x)
            warpPixel(source, m, x, y, warped.cols, warped.rows, out + x * 3);
    }
}

// Any box: the warp, turn and resize getTextImage and the model's height
// make, into the buffers, then normalised.
void writeWarped(const cv::Mat &image, const TextCropPlan &plan, const double m[9], int modelHeight, int width,
                 float *out, int rowWidth, LineInputBuffers &buffers)
{
    cv::Mat crop = LineInputBuffers::view(buffers.warped, plan.size.height, plan.size.width, CV_8UC3);
    warpInto(image, plan, m, crop);
    if (plan.turned) {
        cv::Mat turned = LineInputBuffers::view(buffers.turned, crop.cols, crop.rows, CV_8UC3);
        cv::rotate(crop, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
        crop = turned;
    }
    if (crop.rows != modelHeight || crop.cols != width) {
        cv::Mat resized = LineInputBuffers::view(buffers.resized, modelHeight, width, CV_8UC3);
        cv::resize(crop, resized, resized.size(), 0, 0, cv::INTER_CUBIC);
        crop = resized;
    }
    // Each byte's value looked up, straight into the channel planes.
    const std::array<float, 256> &values = byteValues();
    for (int y = 0; y < modelHeight; ++y) {
        const uchar *row = crop.ptr<uchar>(y);
        for (int c = 0; c < 3; ++c) {
            float *target = out + (qint64(c) * modelHeight + y) * rowWidth;
            const uchar *source = row + c;
            for (int x = 0; x < width; ++x)
                target[x] = values[source[x * 3]];
        }
    }
}

} // namespace

cv::Mat LineInputBuffers::view(cv::Mat &storage, int rows, int cols, int type)
{
    const size_t bytes = size_t(rows) * size_t(cols) * CV_ELEM_SIZE(type);
    if (storage.empty() || storage.total() * storage.elemSize() < bytes)
        // A half more: lines only a little wider than the widest yet keep the buffer.
        storage.create(1, int(bytes + bytes / 2), CV_8U);
    return cv::Mat(rows, cols, type, storage.data);
}

// Lines keep their full width: the model gives a step per 8 columns, and
// small text has about two per letter. Narrower inputs (squeezed to 85 %, or
// cut with a tenth of the height above and below) lost doubled letters of a
// 4K screen's 12 px text.
int lineInputWidth(const cv::Mat &image, const TextBox &box, int modelHeight, bool vertical)
{
    const cv::Size crop = getTextImageSize(image, box, vertical ? 0 : modelHeight, true, true, vertical);
    if (crop.empty())
        return 0;
    if (crop.height == modelHeight)
        return crop.width;
    const float scale = float(modelHeight) / float(crop.height);
    const int width = int(float(crop.width) * scale);
    const int height = int(float(crop.height) * scale);
    return width < 1 || height < 1 ? 0 : width;
}

LineCut writeLineInput(const cv::Mat &image, const TextBox &box, int modelHeight, int width, bool vertical,
                       float *out, int rowWidth, LineInputBuffers &buffers)
{
    TextCropPlan plan;
    if (image.type() != CV_8UC3 || width < 1
        || !planTextCrop(image, box, vertical ? 0 : modelHeight, true, true, vertical, plan))
        return LineCut::None;
    double m[9];
    inverseMap(plan, m);
    if (plan.upright() && scalesOnly(m) && plan.size == cv::Size(width, modelHeight)) {
        writeScaled(image, plan, m, modelHeight, width, out, rowWidth, buffers);
        return LineCut::Scaled;
    }
    writeWarped(image, plan, m, modelHeight, width, out, rowWidth, buffers);
    return LineCut::Warped;
}

} // namespace ZorOcr
