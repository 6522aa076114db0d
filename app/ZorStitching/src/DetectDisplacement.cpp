#include "DetectDisplacement.h"

#include <QDebug>

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxMatchWidth = 512;
// Two pixels differ when their grey values are more than this apart.
constexpr int kDiffThreshold = 10;
// Less of the frame than this changed: the content did not move.
constexpr double kMinChangedShare = 0.3;
// The best offset is accepted only below this mismatch share.
constexpr float kMaxMismatch = 0.3f;
constexpr float kNoScore = FLT_MAX;

void thresholdInPlace(cv::Mat &image)
{
    cv::threshold(image, image, kDiffThreshold, 255, cv::THRESH_BINARY);
}

// First and last non-zero element of a one-row or one-column vector.
bool nonZeroSpan(const cv::Mat &vector, bool alongColumns, int *first, int *last)
{
    std::vector<cv::Point> points;
    cv::findNonZero(vector, points);
    if (points.empty())
        return false;
    *first = alongColumns ? points.front().x : points.front().y;
    *last = alongColumns ? points.back().x : points.back().y;
    return true;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i load(const uchar *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// The 32-byte form of the counting loop below, for processors with AVX2.
// Returns how many pixels it counted (whole 32-pixel steps).
__attribute__((target("avx2"))) std::size_t countRunAvx2(const uchar *a, const uchar *b, const uchar *maskA,
                                                         const uchar *maskB, std::size_t count,
                                                         std::uint64_t *compared, std::uint64_t *mismatched)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i threshold = _mm256_set1_epi8(char(kDiffThreshold));
    __m256i comparedTotal = zero;
    __m256i mismatchedTotal = zero;
    std::size_t c = 0;
    while (c + 32 <= count) {
        const std::size_t steps = std::min<std::size_t>((count - c) / 32, 255);
        __m256i comparedLanes = zero;
        __m256i mismatchedLanes = zero;
        for (std::size_t i = 0; i < steps; ++i, c += 32) {
            const __m256i inMask = _mm256_min_epu8(_mm256_or_si256(load(maskA + c), load(maskB + c)), one);
            const __m256i va = load(a + c);
            const __m256i vb = load(b + c);
            const __m256i diff = _mm256_or_si256(_mm256_subs_epu8(va, vb), _mm256_subs_epu8(vb, va));
            const __m256i differs = _mm256_min_epu8(_mm256_subs_epu8(diff, threshold), one);
            comparedLanes = _mm256_add_epi8(comparedLanes, inMask);
            mismatchedLanes = _mm256_add_epi8(mismatchedLanes, _mm256_and_si256(inMask, differs));
        }
        comparedTotal = _mm256_add_epi64(comparedTotal, _mm256_sad_epu8(comparedLanes, zero));
        mismatchedTotal = _mm256_add_epi64(mismatchedTotal, _mm256_sad_epu8(mismatchedLanes, zero));
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), comparedTotal);
    *compared += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), mismatchedTotal);
    *mismatched += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    return c;
}

bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

// Counts the compared pixels, and those of them that disagree, over a run of
// pixels of img1 and the matching run of img2. Vector lanes count 0 or 1 per
// pixel in bytes and are emptied every 255 steps, before they can wrap.
class MismatchCounter
{
public:
    void addRun(const uchar *a, const uchar *b, const uchar *maskA, const uchar *maskB, std::size_t count)
    {
        std::size_t c = 0;
#if defined(__x86_64__)
        if (hasAvx2())
            c = countRunAvx2(a, b, maskA, maskB, count, &compared, &mismatched);
#endif
#if CV_SIMD128
        const cv::v_uint8x16 one = cv::v_setall_u8(1);
        const cv::v_uint8x16 threshold = cv::v_setall_u8(uchar(kDiffThreshold));
        while (c + 16 <= count) {
            const std::size_t steps = std::min<std::size_t>((count - c) / 16, 255);
            cv::v_uint8x16 comparedLanes = cv::v_setzero_u8();
            cv::v_uint8x16 mismatchedLanes = cv::v_setzero_u8();
            for (std::size_t i = 0; i < steps; ++i, c += 16) {
                // 1 where either frame changed; 1 where the values are more
                // than the threshold apart (saturating subtraction).
                const cv::v_uint8x16 inMask = cv::v_min(cv::v_load(maskA + c) | cv::v_load(maskB + c), one);
                const cv::v_uint8x16 differs =
                    cv::v_min(cv::v_absdiff(cv::v_load(a + c), cv::v_load(b + c)) - threshold, one);
                comparedLanes = cv::v_add_wrap(comparedLanes, inMask);
                mismatchedLanes = cv::v_add_wrap(mismatchedLanes, inMask & differs);
            }
            compared += cv::v_reduce_sum(comparedLanes);
            mismatched += cv::v_reduce_sum(mismatchedLanes);
        }
#endif
        for (; c < count; ++c) {
            if ((maskA[c] | maskB[c]) == 0)
                continue;
            ++compared;
            mismatched += std::abs(int(a[c]) - int(b[c])) > kDiffThreshold ? 1 : 0;
        }
    }

    std::uint64_t compared = 0;
    std::uint64_t mismatched = 0;
};

struct Candidate
{
    int offset;
    float score;
};

// Runs `body` over [0, count) in contiguous ranges, one per hardware thread.
// Plain threads rather than OpenCV's loop, whose body type ties the caller
// to OpenCV's type information (the library loads on first use).
void forRangesInParallel(int count, const std::function<void(int, int)> &body)
{
    const int threads = std::max(1, std::min(count, int(std::thread::hardware_concurrency())));
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(threads - 1));
    const int step = (count + threads - 1) / std::max(1, threads);
    for (int start = step; start < count; start += step)
        workers.emplace_back(body, start, std::min(count, start + step));
    body(0, std::min(count, step));
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace

void normalizeDisplacementInput(cv::Mat &image)
{
    if (image.channels() == 4)
        cv::cvtColor(image, image, cv::COLOR_BGRA2GRAY);
    else if (image.channels() == 3)
        cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
    if (image.cols > kMaxMatchWidth)
        cv::resize(image, image, cv::Size(kMaxMatchWidth, image.rows), 0, 0, cv::INTER_AREA);
}

cv::Rect findDiffRect(const cv::Mat &img1, const cv::Mat &img2, cv::Mat *crop)
{
    cv::Mat diff;
    cv::absdiff(img1, img2, diff);
    thresholdInPlace(diff);

    cv::Mat changedColumns;
    cv::Mat changedRows;
    cv::reduce(diff, changedColumns, 0, cv::REDUCE_MAX);
    cv::reduce(diff, changedRows, 1, cv::REDUCE_MAX);
    int firstColumn = 0;
    int lastColumn = 0;
    int firstRow = 0;
    int lastRow = 0;
    if (!nonZeroSpan(changedColumns, true, &firstColumn, &lastColumn)
        || !nonZeroSpan(changedRows, false, &firstRow, &lastRow))
        return cv::Rect(0, 0, 0, 0);

    const cv::Rect rect(firstColumn, firstRow, lastColumn - firstColumn + 1, lastRow - firstRow + 1);
    if (crop)
        *crop = diff(rect).clone();
    return rect;
}

float matchImageFast(const cv::Mat &img1, const cv::Mat &img2, const cv::Mat &cmpMask, int offset)
{
    CV_Assert(img1.type() == CV_8UC1 && img2.type() == CV_8UC1 && cmpMask.type() == CV_8UC1);
    CV_Assert(img1.size() == img2.size() && img1.size() == cmpMask.size());
    if (img1.empty())
        return kNoScore;

    const int rows = img1.rows;
    const int cols = img1.cols;
    const int firstRow = std::max(0, -offset);
    const int endRow = std::min(rows, rows - offset);
    if (firstRow >= endRow || cols < 1)
        return kNoScore;

    MismatchCounter counter;
    if (img1.isContinuous() && img2.isContinuous() && cmpMask.isContinuous()) {
        // Row y + offset follows row y by offset whole rows: all overlapping
        // rows form one run, with no per-row work.
        const std::size_t start = std::size_t(firstRow) * std::size_t(cols);
        const std::ptrdiff_t shift = std::ptrdiff_t(offset) * cols;
        counter.addRun(img1.ptr<uchar>() + start, img2.ptr<uchar>() + start + shift, cmpMask.ptr<uchar>() + start,
                       cmpMask.ptr<uchar>() + start + shift, std::size_t(endRow - firstRow) * std::size_t(cols));
    } else {
        for (int y = firstRow; y < endRow; ++y) {
            counter.addRun(img1.ptr<uchar>(y), img2.ptr<uchar>(y + offset), cmpMask.ptr<uchar>(y),
                           cmpMask.ptr<uchar>(y + offset), std::size_t(cols));
        }
    }
    if (counter.compared == 0)
        return kNoScore;
    return float(counter.mismatched) / float(counter.compared);
}

cv::Mat calcOffsetScoreMat(cv::Mat &img1, cv::Mat &img2, cv::Mat &cmpMask, cv::Mat &offsetMask, cv::Size size)
{
    cv::Mat image1 = img1;
    cv::Mat image2 = img2;
    cv::Mat mask = cmpMask;
    if (img1.size() != size) {
        cv::resize(img1, image1, size, 0, 0, cv::INTER_LINEAR);
        cv::resize(img2, image2, size, 0, 0, cv::INTER_LINEAR);
        cv::resize(cmpMask, mask, size, 0, 0, cv::INTER_LINEAR);
        thresholdInPlace(mask);
    }

    const int n = 2 * size.height;
    cv::Mat liveOffsets = offsetMask;
    if (offsetMask.rows != n) {
        cv::resize(offsetMask, liveOffsets, cv::Size(1, n), 0, 0, cv::INTER_LINEAR);
        thresholdInPlace(liveOffsets);
    }

    cv::Mat score = cv::Mat::zeros(n, 1, CV_32F);
    const int middle = liveOffsets.rows / 2;
    forRangesInParallel(n, [&](int start, int end) {
        for (int i = start; i < end; ++i) {
            const int offset = i - size.height;
            const int maskRow = middle + offset;
            const bool live = maskRow >= 0 && maskRow < liveOffsets.rows && liveOffsets.at<uchar>(maskRow) != 0;
            score.at<float>(i) = live ? matchImageFast(image1, image2, mask, offset) : kNoScore;
        }
    });

    if (score.rows != offsetMask.rows)
        cv::resize(score, score, cv::Size(1, offsetMask.rows), 0, 0, cv::INTER_LINEAR);
    return score;
}

void clearOffsetMaskByScore(cv::Mat &offsetMask, cv::Mat &score, double dropRatio, int *bestOffset, float *bestScore)
{
    if (score.rows != offsetMask.rows)
        cv::resize(score, score, cv::Size(1, offsetMask.rows), 0, 0, cv::INTER_LINEAR);

    const int n = cv::countNonZero(offsetMask);
    const int middle = offsetMask.rows / 2;
    std::vector<Candidate> candidates;
    candidates.reserve(std::size_t(n));
    for (int i = -middle; i < middle; ++i) {
        if (offsetMask.at<uchar>(middle + i) != 0)
            candidates.push_back({i, score.at<float>(middle + i)});
    }
    // Equal scores go to the smaller move (a scroll step is more likely short),
    // then to the lower offset, so the answer never depends on the sort.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.score != b.score)
            return a.score < b.score;
        if (std::abs(a.offset) != std::abs(b.offset))
            return std::abs(a.offset) < std::abs(b.offset);
        return a.offset < b.offset;
    });

    if (candidates.empty()) {
        qWarning() << "[DetectDisplacement::clearOffsetMaskByScore] No valid offset candidates"
                   << "maskRows:" << offsetMask.rows << "scoreRows:" << score.rows;
        if (bestOffset)
            *bestOffset = 0;
        if (bestScore)
            *bestScore = kNoScore;
        return;
    }

    const int keep = std::max(1, int((1.0 - dropRatio) * n));
    for (std::size_t i = std::size_t(keep); i < candidates.size(); ++i)
        offsetMask.at<uchar>(middle + candidates[i].offset) = 0;
    if (bestOffset)
        *bestOffset = candidates.front().offset;
    if (bestScore)
        *bestScore = candidates.front().score;
}

namespace {

// Coarse levels blur small details (digits, punctuation) into their
// neighbours, so offsets that line up look-alike rows score as well as the
// true one there. Every candidate this close to a level's best survives the
// level, whatever the share the level keeps.
constexpr float kCoarseTolerance = 0.02f;
// At full width, candidates this close to the best fit equally well; the
// likelier move among them wins.
constexpr float kEqualFit = 0.005f;
// A move explains a frame whose changes covered a small area only when it
// leaves at most this share of the differing pixels unexplained.
constexpr double kExplainedShare = 0.1;

// The compared images at full width and narrowed by half, again and again,
// down to about a 32nd of the width.
struct Level
{
    cv::Mat img1;
    cv::Mat img2;
    cv::Mat mask;
};

// Columns averaged in pairs: every column counts at every level (sampling a
// few would lose the narrow details, digits, that tell look-alike rows
// apart), and a narrowed mask column is set where either column was. An odd
// last column is left out; the full width is the first level.
Level narrowedByHalf(const Level &wide)
{
    const int columns = wide.img1.cols / 2;
    const cv::Rect even(0, 0, 2 * columns, wide.img1.rows);
    const cv::Size size(columns, wide.img1.rows);
    Level narrow;
    cv::resize(wide.img1(even), narrow.img1, size, 0, 0, cv::INTER_AREA);
    cv::resize(wide.img2(even), narrow.img2, size, 0, 0, cv::INTER_AREA);
    cv::resize(wide.mask(even), narrow.mask, size, 0, 0, cv::INTER_AREA);
    cv::threshold(narrow.mask, narrow.mask, 0, 255, cv::THRESH_BINARY);
    return narrow;
}

std::vector<Level> narrowingLevels(const cv::Mat &img1, const cv::Mat &img2, const cv::Mat &mask)
{
    std::vector<Level> levels{{img1, img2, mask}};
    const int coarsest = std::max(1, img1.cols / 32);
    while (levels.back().img1.cols / 2 >= coarsest)
        levels.push_back(narrowedByHalf(levels.back()));
    return levels;
}

// Share of the overlapping pixels that disagree at offset, over the whole
// frames: every row and column counts, changed or not.
double wholeFrameMismatch(const cv::Mat &img1, const cv::Mat &img2, int offset)
{
    static thread_local cv::Mat everywhere;
    if (everywhere.size() != img1.size())
        everywhere = cv::Mat(img1.size(), CV_8UC1, cv::Scalar(255));
    const float share = matchImageFast(img1, img2, everywhere, offset);
    return share == kNoScore ? 1.0 : double(share);
}

// Rows of the overlap at offset.
int overlapRows(int rows, int offset) { return std::max(0, rows - std::abs(offset)); }

// The live candidate at full width that fits about as well as the best and
// lies nearest the expected offset; farther from it, the shorter move.
int likeliestFit(const cv::Mat &offsetMask, const cv::Mat &score, float bestScore, int expected, int bestOffset)
{
    const int middle = offsetMask.rows / 2;
    int chosen = bestOffset;
    for (int i = -middle; i < middle; ++i) {
        if (offsetMask.at<uchar>(middle + i) == 0 || score.at<float>(middle + i) > bestScore + kEqualFit)
            continue;
        const int distance = std::abs(i - expected);
        const int chosenDistance = std::abs(chosen - expected);
        if (distance < chosenDistance
            || (distance == chosenDistance
                && (std::abs(i) < std::abs(chosen) || (std::abs(i) == std::abs(chosen) && i < chosen))))
            chosen = i;
    }
    return chosen;
}

struct Fit
{
    int offset = 0;
    float score = kNoScore;
};

// The best offset of the two frames inside area, within half its height,
// searched from a 32nd of its width to the full width.
Fit searchArea(const cv::Mat &img1, const cv::Mat &img2, const cv::Mat &cmpMask, const cv::Rect &area,
               SlideDirection direction, int expectedOffset)
{
    // Continuous copies let the comparison run over whole blocks of rows.
    const cv::Mat view1 = img1(area).clone();
    const cv::Mat view2 = img2(area).clone();
    const cv::Mat mask = cmpMask(area).clone();
    const int height = area.height;

    cv::Mat offsetMask = cv::Mat::zeros(2 * height, 1, CV_8UC1);
    const int reach = int(height * 0.5);
    const int first = direction == SlideDirection::Down ? 1 : -reach;
    const int last = direction == SlideDirection::Up ? -1 : reach;
    for (int offset = first; offset <= last; ++offset) {
        if (offset != 0)
            offsetMask.at<uchar>(height + offset) = 255;
    }

    Fit fit;
    cv::Mat score;
    std::vector<Level> levels = narrowingLevels(view1, view2, mask);
    for (auto level = levels.rbegin(); level != levels.rend() && height > 0; ++level) {
        score = calcOffsetScoreMat(level->img1, level->img2, level->mask, offsetMask, level->img1.size());
        const bool finest = level + 1 == levels.rend();
        cv::Mat nearBest;
        if (!finest) {
            double levelBest = kNoScore;
            cv::minMaxLoc(score, &levelBest, nullptr, nullptr, nullptr, offsetMask);
            nearBest = offsetMask & (score <= levelBest + kCoarseTolerance);
        }
        clearOffsetMaskByScore(offsetMask, score, finest ? 0.0 : 0.5, &fit.offset, &fit.score);
        // No live offset left (a one-row rectangle has none): finer levels
        // would only repeat the warning.
        if (finest || fit.score == kNoScore)
            break;
        offsetMask |= nearBest;
    }
    if (fit.score < kMaxMismatch)
        fit.offset = likeliestFit(offsetMask, score, fit.score, expectedOffset, fit.offset);
    return fit;
}

} // namespace

int DetectDisplacement(cv::Mat &img1, cv::Mat &img2, SlideDirection direction, int expectedOffset)
{
    normalizeDisplacementInput(img1);
    normalizeDisplacementInput(img2);

    cv::Mat changed;
    const cv::Rect rect = findDiffRect(img1, img2, &changed);
    if (rect.area() == 0)
        return 0;
    cv::Mat cmpMask = cv::Mat::zeros(img1.size(), CV_8UC1);
    changed.copyTo(cmpMask(rect));

    // Changes in a small area are mostly a caret or an animation, but a
    // scroll by whole lines changes no more when the lines differ in a few
    // characters only (numbered lines), and between look-alike lines the
    // changed rows can be fewer than the rows moved. Such a change is
    // searched over the frame's whole height and counts as a move only when
    // the move explains the whole frame far better than standing still.
    const bool smallChange = kMinChangedShare * img1.cols * img1.rows > double(rect.width) * rect.height;
    if (!smallChange) {
        const Fit fit = searchArea(img1, img2, cmpMask, rect, direction, expectedOffset);
        return fit.score < kMaxMismatch ? fit.offset : img1.rows;
    }
    const Fit fit =
        searchArea(img1, img2, cmpMask, cv::Rect(rect.x, 0, rect.width, img1.rows), direction, expectedOffset);
    if (!(fit.score < kMaxMismatch))
        return 0;
    const double still = wholeFrameMismatch(img1, img2, 0) * img1.rows;
    const double moved = wholeFrameMismatch(img1, img2, fit.offset) * overlapRows(img1.rows, fit.offset);
    return moved <= kExplainedShare * still ? fit.offset : 0;
}
