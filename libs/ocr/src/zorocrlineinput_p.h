#pragma once

// A text line's model input: its box cut out of the picture, scaled to the
// model's height and normalised (a byte v gives v / 255 - 0.5), written as
// CHW planes into one row of a batch's tensor.
//
// Invariant: the input is, byte for byte, the one getTextImage's cut gives
// (OpenCV's cubic perspective warp, edges of the cut repeated), then
// OpenCV's cubic resize to the model's height where the cut has another:
// the recognition reads what it read through OpenCV, whose warp cost more
// than half of the engine's time over the bare model. An upright box
// (TextCropPlan::upright) whose map only scales, cut at the model's height,
// is scaled straight from the picture into the tensor: a separable float
// pass at the warp's sample points (in 32nds of a pixel), and where its sum
// lies too near a byte's rounding edge to tell, the warp's own fixed-point
// pixel. Any other box is warped pixel by pixel the warp's way, then turned
// and resized by OpenCV. Either way the working memory is the caller's
// LineInputBuffers, which keep it from line to line: after the widest line
// a reading makes no image buffer per line (OpenCV's warp made some ninety
// per line).
//
// Callers: ZorOcrRec's batches, one LineInputBuffers per worker and reading
// (zorocrrec.cpp); RecDetail::lineInput (the tests, bench_ocr's bare-model
// inputs).

#include "zorocr2_export.h"
#include "zorocrtypes.h"

#include <opencv2/core.hpp>

namespace ZorOcr {

// Working memory of line inputs on one thread: OpenCV buffers that grow to
// the widest line met and stay.
class ZOROCR2_EXPORT LineInputBuffers
{
public:
    // A `rows` x `cols` matrix of `type` over `storage`, which grows when too small.
    static cv::Mat view(cv::Mat &storage, int rows, int cols, int type);

    cv::Mat warped, turned, resized;        // the warp's way
    cv::Mat taps, sampleColumns, sourceRow, unsure; // the upright way: per column, one row of the vertical pass
};

// How writeLineInput made a line's input.
enum class LineCut {
    None,   // the box cannot be cut: nothing written
    Scaled, // upright: scaled straight into the tensor
    Warped, // warped pixel by pixel as getTextImage warps
};

// The width of the line's model input of height `modelHeight`; 0 when the box is too thin to cut.
ZOROCR2_EXPORT int lineInputWidth(const cv::Mat &image, const TextBox &box, int modelHeight, bool vertical);

// Writes the line's input (`modelHeight` x `width`, the width lineInputWidth
// gives) into `out`, whose rows are `rowWidth` values wide; the picture holds
// three 8-bit channels.
ZOROCR2_EXPORT LineCut writeLineInput(const cv::Mat &image, const TextBox &box, int modelHeight, int width,
                                      bool vertical, float *out, int rowWidth, LineInputBuffers &buffers);

} // namespace ZorOcr
