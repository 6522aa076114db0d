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

// The warp places its samples in 32nds of a pixel (OpenCV's INTER_BITS).
constexpr int kSubpixelBits = 5;
constexpr int kSubpixels = 1 << kSubpixelBits;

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

// OpenCV's cubic weights (a = -0.75) of the four samples around a point
// `fraction` of the way past the second.
void cubicWeights(float fraction, float weights[4])
{
    constexpr float a = -0.75f;
    const float x = fraction;
    weights[0] = ((a * (x + 1) - 5 * a) * (x + 1) + 8 * a) * (x + 1) - 4 * a;
    weights[1] = ((a + 2) * x - (a + 3)) * x * x + 1;
    weights[2] = ((a + 2) * (1 - x) - (a + 3)) * (1 - x) * (1 - x) + 1;
    weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
}

// The first of the four samples for output position `i` of a scale mapping
// it to `origin + i * step` (unclamped), and their weights.
int firstTap(double origin, double step, int i, float weights[4])
{
    const long position = std::lrint((origin + double(i) * step) * kSubpixels);
    cubicWeights(float(position & (kSubpixels - 1)) / float(kSubpixels), weights);
    return int((position >> kSubpixelBits) - 1);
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

// An upright box scaled straight from the picture into the tensor: rows
// first (the four source rows of each output row, over the columns the
// output reads, the picture's edge repeated past it), then columns, a
// pixel's three channels at once, rounded to bytes as the warp rounds.
void writeScaled(const cv::Mat &image, const TextCropPlan &plan, int modelHeight, int width, float *out,
                 int rowWidth, LineInputBuffers &buffers)
{
    const cv::Mat source = image(plan.source);
    const double originX = plan.corners[0].x, stepX = double(plan.corners[1].x - plan.corners[0].x) / width;
    const double originY = plan.corners[0].y, stepY = double(plan.corners[3].y - plan.corners[0].y) / modelHeight;

    // Per output column: its first tap (an offset into the row buffer, in
    // values) and the four weights, 16-byte aligned.
    cv::Mat tapTable = LineInputBuffers::view(buffers.taps, width, 8, CV_32S);
    int lo = INT_MAX, hi = INT_MIN;
    for (int x = 0; x < width; ++x) {
        int *entry = tapTable.ptr<int>(x);
        float *weights = reinterpret_cast<float *>(entry + 4);
        entry[0] = firstTap(originX, stepX, x, weights);
        lo = std::min(lo, entry[0]);
        hi = std::max(hi, entry[0] + 3);
    }
    for (int x = 0; x < width; ++x)
        tapTable.ptr<int>(x)[0] = (tapTable.ptr<int>(x)[0] - lo) * 3;
    // Row buffer entry j holds source column clamp(lo + j); one spare value
    // past the end for the last pixel's four lanes.
    const int inFirst = std::clamp(lo, 0, source.cols - 1), inLast = std::clamp(hi, 0, source.cols - 1);
    const int values = (hi - lo + 1) * 3;
    float *row = LineInputBuffers::view(buffers.sourceRow, 1, values + 1, CV_32F).ptr<float>();
    row[values] = 0.0f;
    float *inside = row + (inFirst - lo) * 3;
    const int insideValues = (inLast - inFirst + 1) * 3;
    const qint64 plane = qint64(modelHeight) * rowWidth;
    const Lanes zero = { 0, 0, 0, 0 }, top = { 255, 255, 255, 255 }, half = { 0.5f, 0.5f, 0.5f, 0.5f };
    const Lanes byteScale = { 1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f };
    for (int y = 0; y < modelHeight; ++y) {
        float w[4];
        const int firstRow = firstTap(originY, stepY, y, w);
        const uchar *r[4];
        for (int k = 0; k < 4; ++k)
            r[k] = source.ptr<uchar>(std::clamp(firstRow + k, 0, source.rows - 1)) + inFirst * 3;
        for (int k = 0; k < insideValues; ++k)
            inside[k] = w[0] * float(r[0][k]) + w[1] * float(r[1][k]) + w[2] * float(r[2][k]) + w[3] * float(r[3][k]);
        for (float *p = row; p < inside; p += 3)
            std::copy(inside, inside + 3, p);
        for (float *p = inside + insideValues; p < row + values; p += 3)
            std::copy(inside + insideValues - 3, inside + insideValues, p);
        float *target = out + qint64(y) * rowWidth;
        for (int x = 0; x < width; ++x) {
            const int *entry = tapTable.ptr<int>(x);
            const float *weights = reinterpret_cast<const float *>(entry + 4);
            const float *p = row + entry[0];
            Lanes v = loadLanes(p) * weights[0] + loadLanes(p + 3) * weights[1] + loadLanes(p + 6) * weights[2]
                + loadLanes(p + 9) * weights[3];
            v = v < zero ? zero : v;
            v = v > top ? top : v;
            // The byte's normalised value, as the table of byteValues() holds it.
            const IntLanes bytes = __builtin_convertvector(v + half, IntLanes);
            const Lanes normalised = __builtin_convertvector(bytes, Lanes) * byteScale - half;
            target[x] = normalised[0];
            target[plane + x] = normalised[1];
            target[2 * plane + x] = normalised[2];
        }
    }
}

// The plan's warp as cv::warpPerspective makes it (each output pixel's
// source point in 32nds of a pixel, sixteen cubic taps, edges repeated,
// rounded to bytes) into `warped`, without the buffers OpenCV makes per call.
void warpInto(const cv::Mat &image, const TextCropPlan &plan, cv::Mat &warped)
{
    const cv::Mat source = image(plan.source);
    const cv::Point2f target[4] = { { 0, 0 },
                                    { float(plan.size.width), 0 },
                                    { float(plan.size.width), float(plan.size.height) },
                                    { 0, float(plan.size.height) } };
    double m[9];
    cv::Mat inverse(3, 3, CV_64F, m);
    cv::getPerspectiveTransform(target, plan.corners).copyTo(inverse);
    for (int y = 0; y < warped.rows; ++y) {
        uchar *out = warped.ptr<uchar>(y);
        for (int x = 0; x < warped.cols; ++x) {
            const double w = m[6] * x + m[7] * y + m[8];
            const double scale = w != 0.0 ? double(kSubpixels) / w : 0.0;
            const long px = std::lrint(std::clamp((m[0] * x + m[1] * y + m[2]) * scale, double(INT_MIN), double(INT_MAX)));
            const long py = std::lrint(std::clamp((m[3] * x + m[4] * y + m[5]) * scale, double(INT_MIN), double(INT_MAX)));
            float wx[4], wy[4];
            cubicWeights(float(px & (kSubpixels - 1)) / float(kSubpixels), wx);
            cubicWeights(float(py & (kSubpixels - 1)) / float(kSubpixels), wy);
            int columns[4], rows[4];
            for (int k = 0; k < 4; ++k) {
                columns[k] = int(std::clamp<long>((px >> kSubpixelBits) - 1 + k, 0, source.cols - 1)) * 3;
                rows[k] = int(std::clamp<long>((py >> kSubpixelBits) - 1 + k, 0, source.rows - 1));
            }
            for (int c = 0; c < 3; ++c) {
                float v = 0.0f;
                for (int j = 0; j < 4; ++j) {
                    const uchar *row = source.ptr<uchar>(rows[j]) + c;
                    v += wy[j]
                        * (wx[0] * float(row[columns[0]]) + wx[1] * float(row[columns[1]])
                           + wx[2] * float(row[columns[2]]) + wx[3] * float(row[columns[3]]));
                }
                out[x * 3 + c] = uchar(std::clamp(v, 0.0f, 255.0f) + 0.5f);
            }
        }
    }
}

// Any box: the warp, turn and resize getTextImage and the model's height
// make, into the buffers, then normalised.
void writeWarped(const cv::Mat &image, const TextCropPlan &plan, int modelHeight, int width, float *out,
                 int rowWidth, LineInputBuffers &buffers)
{
    cv::Mat crop = LineInputBuffers::view(buffers.warped, plan.size.height, plan.size.width, CV_8UC3);
    warpInto(image, plan, crop);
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
    if (plan.upright() && plan.size == cv::Size(width, modelHeight)) {
        writeScaled(image, plan, modelHeight, width, out, rowWidth, buffers);
        return LineCut::Scaled;
    }
    writeWarped(image, plan, modelHeight, width, out, rowWidth, buffers);
    return LineCut::Warped;
}

} // namespace ZorOcr
