#include "zorocrdet_p.h"
#include "zorocrimage_p.h"
#include "zorocrmodelfiles_p.h"
#include "zorocrparallel_p.h"
#include "zorocrprofile_p.h"
#include "zorocrrec_p.h"

#include "zormodelrunner.h"

#include <QDebug>

#include <clipper.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace ZorOcr {
namespace {

constexpr int kSingleTileLimit = 1440;
constexpr int kTileSide = 960;
constexpr int kLastTileLimit = 1248;
constexpr int kTileOverlap = 96;
// A tall picture (a long screenshot) runs in smaller tiles: the model's
// working memory grows with the tile's area, about 250 MB at 960x960
// (512 reads as fast as 640 and holds 40 MB less).
constexpr int kTallTileSide = 512;
constexpr int kTallLastTileLimit = 672;
constexpr int kTallRatio = 3; // height over width

int floorTo32(int side)
{
    return side > 32 && side % 32 != 0 ? side / 32 * 32 : side;
}

cv::Scalar cornerMean(const cv::Mat &image)
{
    const int w = image.cols, h = image.rows;
    cv::Scalar sum;
    for (const cv::Point corner : { cv::Point(0, 0), cv::Point(w - 1, 0), cv::Point(0, h - 1), cv::Point(w - 1, h - 1) }) {
        const cv::Vec3b pixel = image.at<cv::Vec3b>(corner);
        for (int c = 0; c < 3; ++c)
            sum[c] += pixel[c];
    }
    return cv::Scalar(sum[0] / 4.0, sum[1] / 4.0, sum[2] / 4.0, 0.0);
}

// The model's input of one tile: the normalised channel planes (CHW). Each
// byte's value is looked up and written straight into its plane, the same
// float steps as a conversion, a subtraction and a division: one pass and
// one buffer instead of four passes and three tile-sized buffers, each of
// them pages the kernel handed over anew for every tile.
ZorModelTensor tileInput(const cv::Mat &padded, const cv::Rect &tile)
{
    static const std::array<std::array<float, 256>, 3> values = [] {
        const float mean[3] = { 0.485f, 0.456f, 0.406f };
        const float deviation[3] = { 0.229f, 0.224f, 0.225f };
        std::array<std::array<float, 256>, 3> tables{};
        for (size_t c = 0; c < 3; ++c) {
            for (int v = 0; v < 256; ++v) {
                const float scaled = float(v) * (1.0f / 255.0f);
                tables[c][size_t(v)] = (scaled - mean[c]) / deviation[c];
            }
        }
        return tables;
    }();
    if (padded.type() != CV_8UC3)
        throw std::runtime_error("Detection reads pictures of three 8-bit channels.");
    const qint64 plane = qint64(tile.width) * tile.height;
    QVector<float> data(int(3 * plane));
    float *out = data.data();
    for (int y = 0; y < tile.height; ++y) {
        const uchar *row = padded.ptr<uchar>(tile.y + y) + qint64(tile.x) * 3;
        for (int c = 0; c < 3; ++c) {
            const std::array<float, 256> &table = values[size_t(c)];
            float *target = out + c * plane + qint64(y) * tile.width;
            const uchar *source = row + c;
            for (int x = 0; x < tile.width; ++x)
                target[x] = table[source[x * 3]];
        }
    }
    ZorModelTensor set;
    set.addData({ 1, 3, tile.height, tile.width }, data);
    return set;
}

// One tile's probabilities as 8-bit values, read where the runtime wrote
// them; the map must be the tile's size.
cv::Mat tileMap(const cv::Rect &tile, const ZorModelRunner::OutputView &output)
{
    const QVector<qint64> &shape = output.shape;
    if (shape.size() != 4 || shape.at(2) != tile.height || shape.at(3) != tile.width
        || output.count < qint64(tile.height) * tile.width) {
        QStringList dims;
        for (qint64 dim : shape)
            dims << QString::number(dim);
        throw std::runtime_error(QStringLiteral("Detection output [%1] does not match its %2x%3 tile.")
                                     .arg(dims.join(QLatin1Char(',')))
                                     .arg(tile.width)
                                     .arg(tile.height)
                                     .toStdString());
    }
    const cv::Mat probabilities(tile.height, tile.width, CV_32F, const_cast<float *>(output.values));
    cv::Mat map8;
    probabilities.convertTo(map8, CV_8U, 255.0);
    return map8;
}

// Where two neighbouring rows or columns of tiles hand over: the line in the
// middle half of their overlap [from, to) that crosses the least text (the
// first of equals nearest the middle), so that a line of text comes whole
// from one tile, and no tile's cut edge, where it saw nothing beyond, is used.
int seam(const cv::Mat &text, int from, int to)
{
    const int quarter = (to - from) / 4;
    const int middle = (from + to) / 2;
    int best = middle;
    for (int at = from + quarter; at < to - quarter; ++at) {
        const double here = text.at<double>(at), least = text.at<double>(best);
        if (here < least || (here == least && std::abs(at - middle) < std::abs(best - middle)))
            best = at;
    }
    return best;
}

// The starts of the grid's columns (or rows) and the seams between them.
struct GridCuts
{
    std::vector<int> starts, seams;
};

GridCuts gridCuts(const std::vector<int> &tileStarts, int span, const cv::Mat &text)
{
    GridCuts cuts;
    cuts.starts = tileStarts;
    std::sort(cuts.starts.begin(), cuts.starts.end());
    cuts.starts.erase(std::unique(cuts.starts.begin(), cuts.starts.end()), cuts.starts.end());
    for (size_t i = 0; i + 1 < cuts.starts.size(); ++i)
        cuts.seams.push_back(seam(text, cuts.starts[i + 1], cuts.starts[i] + span));
    return cuts;
}

// The picture's map from the maps of a grid of equal tiles, each pixel from
// one tile, the tiles handing over at the seams.
void composeTiles(cv::Mat &canvas, const std::vector<cv::Rect> &tiles, const std::vector<cv::Mat> &maps)
{
    cv::Mat columnText = cv::Mat::zeros(canvas.cols, 1, CV_64F), rowText = cv::Mat::zeros(canvas.rows, 1, CV_64F);
    std::vector<int> xs, ys;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const cv::Rect &tile = tiles[i];
        xs.push_back(tile.x);
        ys.push_back(tile.y);
        cv::Mat columns, rows;
        cv::reduce(maps[i], columns, 0, cv::REDUCE_SUM, CV_64F);
        cv::reduce(maps[i], rows, 1, cv::REDUCE_SUM, CV_64F);
        columnText.rowRange(tile.x, tile.br().x) += columns.t();
        rowText.rowRange(tile.y, tile.br().y) += rows;
    }
    const GridCuts across = gridCuts(xs, tiles.front().width, columnText);
    const GridCuts down = gridCuts(ys, tiles.front().height, rowText);
    auto ownRange = [](const GridCuts &cuts, int start, int end) {
        const size_t k = size_t(std::find(cuts.starts.begin(), cuts.starts.end(), start) - cuts.starts.begin());
        return std::make_pair(k == 0 ? 0 : cuts.seams[k - 1], k + 1 == cuts.starts.size() ? end : cuts.seams[k]);
    };
    for (size_t i = 0; i < tiles.size(); ++i) {
        const cv::Rect &tile = tiles[i];
        const auto [left, right] = ownRange(across, tile.x, canvas.cols);
        const auto [top, bottom] = ownRange(down, tile.y, canvas.rows);
        const cv::Rect own(left, top, right - left, bottom - top);
        maps[i](own - tile.tl()).copyTo(canvas(own));
    }
}

bool isFinite(const cv::RotatedRect &r)
{
    return std::isfinite(r.center.x) && std::isfinite(r.center.y) && std::isfinite(r.size.width)
        && std::isfinite(r.size.height) && std::isfinite(r.angle);
}

// The candidate of step "long side first, angle within ±45, near-level boxes axis-aligned".
cv::RotatedRect candidateRect(const cv::RotatedRect &raw, const std::vector<cv::Point> &contour)
{
    float a = raw.size.width < raw.size.height ? raw.angle + 90.0f : raw.angle;
    while (a > 45.0f)
        a -= 90.0f;
    while (a <= -45.0f)
        a += 90.0f;
    cv::RotatedRect rect(raw.center,
                         cv::Size2f(std::max(raw.size.width, raw.size.height), std::min(raw.size.width, raw.size.height)),
                         a);
    if (std::fabs(a) <= 3.0f) {
        rect.angle = 0.0f;
        const cv::Rect bounds = cv::boundingRect(contour);
        if (bounds.width >= 1 && bounds.height >= 1) {
            rect.center = cv::Point2f(bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f);
            rect.size = cv::Size2f(float(bounds.width), float(bounds.height));
        }
    }
    return rect;
}

bool unclip(const std::vector<cv::Point2f> &corners, float unclipRatio, cv::RotatedRect &out)
{
    const float distance = getContourArea(corners, unclipRatio);
    ClipperLib::Path path;
    for (const cv::Point2f &p : corners)
        path.emplace_back(ClipperLib::cInt(p.x), ClipperLib::cInt(p.y));
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, distance);
    std::vector<cv::Point2f> points;
    for (const auto &polygon : grown) {
        for (const auto &p : polygon)
            points.emplace_back(float(p.X), float(p.Y));
    }
    out = points.empty() ? cv::RotatedRect(cv::Point2f(0, 0), cv::Size2f(1, 1), 0) : cv::minAreaRect(points);
    return !(out.size.width < 1.001f && out.size.height < 1.001f);
}

} // namespace

namespace DetDetail {

bool isTall(int width, int height)
{
    return height > kTallRatio * width;
}

double detectionScale(int width, int height, double letterHeight)
{
    // A scaled copy of a long screenshot and its map would hold more memory
    // than its smaller tiles save.
    const int longSide = std::max(width, height);
    if (longSide <= kDetectionSide || isTall(width, height))
        return 1.0;
    const double smallest = double(kDetectionSide) / double(longSide);
    const double scale = std::max(smallest, kMinDetectionScale);
    if (letterHeight <= 0 || qint64(width) * height <= kMeasuredLetterPixels)
        return scale;
    return std::clamp(kDetectionLetterHeight / letterHeight, smallest, scale);
}

double letterHeight(const cv::Mat &image)
{
    // Half the size is plenty to measure letters of print, at a quarter of the cost.
    cv::Mat gray, small;
    cv::cvtColor(image, gray, image.channels() == 4 ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGB2GRAY);
    cv::resize(gray, small, cv::Size(std::max(1, gray.cols / 2), std::max(1, gray.rows / 2)), 0, 0, cv::INTER_AREA);
    gray.release();
    // Ink is whichever side of the threshold has fewer pixels.
    cv::Mat ink;
    cv::threshold(small, ink, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    if (qint64(cv::countNonZero(ink)) * 2 > qint64(ink.total()))
        cv::bitwise_not(ink, ink);
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    std::vector<int> heights;
    const int tallest = std::max(4, small.rows / 20);
    for (int i = 1; i < count; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (h >= 3 && h <= tallest && w <= 2 * h + 2 && stats.at<int>(i, cv::CC_STAT_AREA) >= 4)
            heights.push_back(h);
    }
    constexpr size_t kFewestLetters = 200;
    if (heights.size() < kFewestLetters)
        return 0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return 2.0 * heights[heights.size() / 2];
}

bool detectsAgain(const cv::Size &picture, const DetectionRead &read, double scale)
{
    const int width = std::max(1, int(std::lround(picture.width * scale)));
    const int height = std::max(1, int(std::lround(picture.height * scale)));
    const double again = scale * detectionScale(width, height, read.letterHeight * scale);
    if (!(again > 0) || !(read.scale > 0))
        return true;
    const double ratio = read.scale / again;
    return ratio > kSameReadingRatio || ratio < 1.0 / kSameReadingRatio;
}

cv::Size detectionSize(int width, int height, double letterHeight)
{
    const double scale = detectionScale(width, height, letterHeight);
    return { std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale))) };
}

cv::Size paddedSize(int width, int height)
{
    return { (std::max(width, 128) + 31) / 32 * 32, (std::max(height, 128) + 31) / 32 * 32 };
}

std::vector<cv::Rect> tileLayout(int W, int H)
{
    return tileLayout(W, H, isTall(W, H));
}

std::vector<cv::Rect> tileLayout(int W, int H, bool tall)
{
    std::vector<cv::Rect> tiles;
    if (W < kSingleTileLimit && H < kSingleTileLimit) {
        tiles.emplace_back(0, 0, W, H);
        return tiles;
    }
    const int side = tall ? kTallTileSide : kTileSide;
    const int last = tall ? kTallLastTileLimit : kLastTileLimit;
    int x = 0, y = 0;
    for (;;) {
        const int width = floorTo32(W - x < last ? W - x : side);
        const int height = floorTo32(H - y < last ? H - y : side);
        if (x + width > W)
            x = std::max(W - width, 0);
        if (y + height > H)
            y = std::max(H - height, 0);
        tiles.emplace_back(x, y, width, height);
        if (x + width < W - 1) {
            x = x + width - kTileOverlap;
        } else if (y + height < H - 1) {
            x = 0;
            y = y + height - kTileOverlap;
        } else {
            break;
        }
    }
    for (cv::Rect &tile : tiles) {
        tile.width = std::min(tile.width, W - tile.x);
        tile.height = std::min(tile.height, H - tile.y);
        if (tile.width > 32 && tile.width % 32 != 0) {
            tile.width = tile.width / 32 * 32;
            tile.x = std::max(std::min(tile.x, W - tile.width), 0);
        }
        if (tile.height > 32 && tile.height % 32 != 0) {
            tile.height = tile.height / 32 * 32;
            tile.y = std::max(std::min(tile.y, H - tile.height), 0);
        }
    }
    std::stable_sort(tiles.begin(), tiles.end(),
                     [](const cv::Rect &a, const cv::Rect &b) { return a.area() < b.area(); });
    return tiles;
}

namespace {

// Parallel tiles narrower than this pay more for their overlap than they gain.
constexpr int kMinParallelTileSide = 448;
// What a model run costs beside its pixels (input, output, session), in pixels.
constexpr qint64 kTileRunPixels = 16384;
// The tiles together read at most this many times the picture's pixels: the
// overlaps of finer grids cost more work than their rounds save.
constexpr double kMaxTiledWork = 1.5;

// The side of `parts` tiles over `side` pixels that overlap by at least
// kTileOverlap: a multiple of 32, at most `side`.
int partSide(int side, int parts)
{
    if (parts == 1)
        return side;
    const int needed = (side + (parts - 1) * kTileOverlap + parts - 1) / parts;
    return std::min(side, (needed + 31) / 32 * 32);
}

// Where `parts` tiles of `span` start over `side`, spread evenly.
std::vector<int> partStarts(int side, int span, int parts)
{
    std::vector<int> starts;
    for (int i = 0; i < parts; ++i)
        starts.push_back(parts == 1 ? 0 : int(qint64(i) * (side - span) / (parts - 1)));
    return starts;
}

// The parts a side may be cut into: none narrower than kMinParallelTileSide
// unless the side is, and none the same as one part fewer.
std::vector<int> partCounts(int side)
{
    std::vector<int> counts{ 1 };
    for (int parts = 2; partSide(side, parts) >= kMinParallelTileSide && partSide(side, parts) < side; ++parts) {
        if (partSide(side, parts) < partSide(side, parts - 1))
            counts.push_back(parts);
    }
    return counts;
}

} // namespace

qint64 runningTilePixels(int W, int H)
{
    if (W > kSingleTileLimit || H > kSingleTileLimit)
        return kRunningTilePixels;
    const auto tiled = qint64(double(W) * double(H) * kMaxTiledWork);
    return std::clamp(tiled, kRunningTilePixels, kMaxRunningTilePixels);
}

bool readsAsOneTile(int W, int H)
{
    return W <= kSingleTileLimit && H <= kSingleTileLimit && qint64(W) * H > kRunningTilePixels;
}

std::vector<cv::Rect> readingTiles(int W, int H, bool smallTiles)
{
    if (smallTiles)
        return tileLayout(W, H, smallTiles);
    if (readsAsOneTile(W, H))
        return { cv::Rect(0, 0, W, H) };
    const qint64 budget = runningTilePixels(W, H);
    struct Grid
    {
        int columns = 0, rows = 0, width = 0, height = 0;
        qint64 cost = 0;
    } best;
    for (const int columns : partCounts(W)) {
        for (const int rows : partCounts(H)) {
            const int width = partSide(W, columns), height = partSide(H, rows);
            const qint64 area = qint64(width) * height;
            if (area > budget)
                continue;
            const qint64 tiles = qint64(columns) * rows;
            if (tiles > 1 && double(tiles * area) > kMaxTiledWork * double(W) * double(H))
                continue;
            const qint64 atOnce = std::min<qint64>({ kTileWorkers, tiles, std::max<qint64>(1, budget / area) });
            const qint64 rounds = (tiles + atOnce - 1) / atOnce;
            const qint64 cost = rounds * (area + kTileRunPixels);
            const bool better = best.columns == 0 || cost < best.cost
                || (cost == best.cost && tiles < qint64(best.columns) * best.rows);
            if (better)
                best = { columns, rows, width, height, cost };
        }
    }
    if (best.columns == 0) // no grid within the budget and the work
        return tileLayout(W, H, smallTiles);
    std::vector<cv::Rect> tiles;
    for (const int y : partStarts(H, best.height, best.rows)) {
        for (const int x : partStarts(W, best.width, best.columns))
            tiles.emplace_back(x, y, best.width, best.height);
    }
    return tiles;
}

// A band of a long screenshot is read in the small tiles of the whole, one
// at a time. Another picture's grid runs on workers of one thread each,
// together holding at most runningTilePixels().
cv::Mat probabilityMap(const cv::Mat &image, const DetParams &params, bool smallTiles, const std::function<bool()> &cancel)
{
    const int w = image.cols, h = image.rows;
    const cv::Size padded = DetDetail::paddedSize(w, h);
    const int left = (padded.width - w) / 2, right = padded.width - w - left;
    const int top = (padded.height - h) / 2, bottom = padded.height - h - top;
    cv::Mat paddedImage = image;
    const bool grew = padded.width > w || padded.height > h;
    if (grew)
        cv::copyMakeBorder(image, paddedImage, top, bottom, left, right, cv::BORDER_CONSTANT, cornerMean(image));

    const int threads = smallTiles ? 1 : ZorModelRunner::threadCount();
    const std::vector<cv::Rect> tiles = DetDetail::readingTiles(padded.width, padded.height, smallTiles);
    const int workers = std::min(threads, int(tiles.size()));
    ZorModelRunner::Params call = modelFileCall(params.modelPath);
    // Tiles enough for every thread run one thread each; fewer (a screen of
    // two tiles) share the runtime's pool, which a 1280x720 screen read in
    // a fifth less time than on two threads of their own.
    call.singleThreaded = threads > 1 && int(tiles.size()) >= threads;
    // Each worker's last tile hands the working memory back. Runs that end
    // while others use the shared memory cannot, though: a picture beyond
    // one tile's size has a smallest tile alone do it once all have ended
    // (a 4K screen's tiles left 250 MB behind). Done after every screenshot,
    // the next one's tiles took 20 ms more to fetch the memory again.
    const bool tiled = padded.width >= kSingleTileLimit || padded.height >= kSingleTileLimit;
    // The background road reads the pictures of new pins one after another:
    // a tiled one up to a screen's size keeps the memory for the next too,
    // which fetched it again page by page (five 1080p pins spent a third of
    // their system time on it).
    const bool queuedPictures = ZorModelRunner::isBackgroundThread() && !smallTiles
        && qint64(padded.width) * padded.height <= kHandBackPixels;
    const bool handsBack = threads > 1 && tiled && !queuedPictures && tiles.size() > 1;
    // A picture of one tile keeps it for the next picture, which spent two
    // fifths of its detection time fetching it again; the runner hands it
    // back once no picture follows. A long screenshot's bands hand it back
    // tile by tile, as their bound needs.
    const bool keptForNext = (!tiled && !smallTiles) || queuedPictures;
    cv::Mat canvas = cv::Mat::zeros(padded, CV_8UC1);
    // A long screenshot's small tiles OR their maps into the canvas; a grid
    // keeps them for the seams.
    const bool seams = !smallTiles;
    std::vector<cv::Mat> maps(seams ? tiles.size() : 0);
    RunBudget running(DetDetail::runningTilePixels(padded.width, padded.height));
    // One tile's input and map per worker at a time: a long screenshot has
    // dozens of tiles, and all of them at once took gigabytes. The runtime
    // keeps its working memory from one tile to the next: handed back after
    // every tile, it came back in pieces the next tile did not fill, 70 MB
    // more over a long screenshot's band.
    runJobs(int(tiles.size()), workers, [&](int index) {
        const cv::Rect &tile = tiles.at(size_t(index));
        const RunBudgetShare held(running, qint64(tile.area()));
        const StageTimer timer("detection: tiles");
        ZorModelRunner::Params run = call;
        run.inputTensors = { tileInput(paddedImage, tile) };
        run.keepWorkingMemory = handsBack || keptForNext || index + workers < int(tiles.size());
        cv::Mat map;
        run.readOutputs = [&](const QVector<ZorModelRunner::OutputView> &outputs) {
            if (outputs.isEmpty())
                throw std::runtime_error("Detection gave no output.");
            map = tileMap(tile, outputs.first());
        };
        ZorModelRunner::getInstance()->inference(run);
        if (map.empty())
            return;
        if (seams) {
            maps[size_t(index)] = map; // each job its own entry: no lock
            return;
        }
        cv::Mat region = canvas(tile);
        cv::bitwise_or(region, map, region);
    }, cancel);
    if (handsBack) {
        ZorModelRunner::Params last = call;
        last.inputTensors = { tileInput(paddedImage, cv::Rect(0, 0, 32, 32)) };
        ZorModelRunner::getInstance()->inference(last);
    }
    if (tiles.size() > 1 && !keptForNext)
        ZorModelRunner::releaseFreedMemory();
    if (cancel && cancel())
        return cv::Mat();
    if (seams)
        composeTiles(canvas, tiles, maps);
    if (grew)
        canvas = canvas(cv::Rect(left, top, w, h)).clone();
    return canvas;
}

std::vector<Band> bandLayout(int height)
{
    std::vector<Band> bands;
    int top = 0;
    for (;;) {
        const int bottom = height - top <= kBandRows + kBandOverlap ? height : top + kBandRows;
        Band band;
        band.top = top;
        band.bottom = bottom;
        band.ownTop = top == 0 ? 0 : top + kBandOverlap / 2;
        band.ownBottom = bottom == height ? height : bottom - kBandOverlap / 2;
        bands.push_back(band);
        if (bottom == height)
            return bands;
        top = bottom - kBandOverlap;
    }
}

std::vector<cv::Point2f> orderedCorners(const cv::RotatedRect &rect)
{
    std::vector<cv::Point2f> p(4);
    rect.points(p.data());
    std::stable_sort(p.begin(), p.end(), [](const cv::Point2f &a, const cv::Point2f &b) {
        return std::nearbyint(a.x) < std::nearbyint(b.x);
    });
    const bool leftDown = p[1].y > p[0].y;
    const cv::Point2f topLeft = leftDown ? p[0] : p[1];
    const cv::Point2f bottomLeft = leftDown ? p[1] : p[0];
    const bool rightDown = p[3].y > p[2].y;
    const cv::Point2f topRight = rightDown ? p[2] : p[3];
    const cv::Point2f bottomRight = rightDown ? p[3] : p[2];
    return { topLeft, topRight, bottomRight, bottomLeft };
}

cv::RotatedRect normaliseFinalRect(cv::RotatedRect rect)
{
    if (rect.size.width < rect.size.height) {
        std::swap(rect.size.width, rect.size.height);
        rect.angle -= 90.0f;
    }
    const float q = 90.0f * float(roundHalfAway(rect.angle / 90.0));
    if (std::fabs(rect.angle - q) <= 2.0f)
        rect.angle = q;
    return rect;
}

} // namespace DetDetail

QString detectionSizeError(int width, int height)
{
    if (qint64(width) * qint64(height) <= kMaxDetectionPixels)
        return QString();
    return QStringLiteral("Picture of %1x%2 pixels is too large to read: at most %3 pixels")
        .arg(width)
        .arg(height)
        .arg(kMaxDetectionPixels);
}

namespace {

// A long screenshot, band by band: its maps, and the work of finding boxes in
// them, take a band's memory instead of the whole picture's. A band keeps
// the boxes whose centre lies in its own rows; its overlap with the next
// holds any line that crosses from one to the other.
TextBoxList detectBands(const cv::Mat &image, const DetParams &params, const std::function<bool()> &cancel)
{
    TextBoxList boxes;
    for (const DetDetail::Band &band : DetDetail::bandLayout(image.rows)) {
        cv::Mat canvas;
        {
            const StageTimer timer("detection model");
            canvas = DetDetail::probabilityMap(image.rowRange(band.top, band.bottom), params, true, cancel);
        }
        if (canvas.empty())
            return {};
        const StageTimer timer("detection boxes");
        TextBoxList found;
        calcTextBox(canvas, params.textBoxParams, found);
        canvas.release();
        for (TextBox &box : found) {
            double centre = 0;
            for (const QPointF &corner : box)
                centre += corner.y() / box.size();
            if (centre + band.top < band.ownTop || centre + band.top >= band.ownBottom)
                continue;
            for (QPointF &corner : box)
                corner.ry() += band.top;
            boxes.append(box);
        }
    }
    return boxes;
}

} // namespace

TextBoxList ZorOcrDetSplitRaw(cv::Mat image, DetParams params, const std::function<bool()> &cancel,
                              DetectionRead *read)
{
    const QString sizeError = detectionSizeError(image.cols, image.rows);
    if (!sizeError.isEmpty())
        throw std::invalid_argument(sizeError.toStdString());
    if (read)
        *read = DetectionRead();
    if (DetDetail::isTall(image.cols, image.rows) && image.rows > DetDetail::kBandRows + DetDetail::kBandOverlap)
        return detectBands(image, params, cancel);
    double letters = 0;
    if (qint64(image.cols) * image.rows > DetDetail::kMeasuredLetterPixels
        && DetDetail::detectionScale(image.cols, image.rows) < 1.0) {
        const StageTimer timer("detection: letter height");
        letters = DetDetail::letterHeight(image);
    }
    std::unique_ptr<StageTimer> modelTimer = std::make_unique<StageTimer>("detection model");
    const cv::Size size = DetDetail::detectionSize(image.cols, image.rows, letters);
    if (read) {
        read->scale = DetDetail::detectionScale(image.cols, image.rows, letters);
        read->letterHeight = letters;
    }
    cv::Mat canvas;
    if (size != image.size()) {
        // The map is brought back to the picture's size, so boxes, their
        // sizes and scores are measured in the picture's own pixels.
        cv::Mat smaller;
        cv::resize(image, smaller, size, 0, 0, cv::INTER_AREA);
        cv::Mat map = DetDetail::probabilityMap(smaller, params, false, cancel);
        smaller.release();
        if (!map.empty())
            cv::resize(map, canvas, image.size(), 0, 0, cv::INTER_LINEAR);
    } else {
        canvas = DetDetail::probabilityMap(image, params, DetDetail::isTall(image.cols, image.rows), cancel);
    }
    modelTimer.reset();
    if (canvas.empty())
        return {};

    const StageTimer boxesTimer("detection boxes");
    TextBoxList boxes;
    calcTextBox(canvas, params.textBoxParams, boxes);
    return boxes;
}

void calcTextBox(cv::Mat &probabilityMap, const TextBoxParams &params, TextBoxList &boxes)
{
    cv::Mat binary;
    cv::threshold(probabilityMap, binary, params.binaryThreshold * 255.0, 255, cv::THRESH_BINARY);
    cv::dilate(binary, binary, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2, 2)));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);

    std::vector<cv::RotatedRect> candidates;
    for (size_t i = 0; i < contours.size(); ++i) {
        const std::vector<cv::Point> &contour = contours[i];
        if (contour.size() < 3)
            continue;
        const cv::RotatedRect raw = cv::minAreaRect(contour);
        if (!isFinite(raw)) {
            qWarning() << "calcTextBox: Invalid minAreaRect at contour" << i << ", width:" << raw.size.width
                       << ", height:" << raw.size.height << ", center:(" << raw.center.x << "," << raw.center.y
                       << ")" << ", angle:" << raw.angle << ", contour size:" << contour.size();
            continue;
        }
        const cv::RotatedRect rect = candidateRect(raw, contour);
        const std::vector<cv::Point2f> corners = DetDetail::orderedCorners(rect);
        const float longSide = std::max(rect.size.width, rect.size.height);
        if (longSide < float(params.minBoxSize))
            continue;
        const int shortSide = int(std::min(rect.size.width, rect.size.height));
        if (shortSide <= 0) {
            qWarning() << "calcTextBox: Invalid shortSize:" << shortSide << "at contour" << i << ", width:"
                       << rect.size.width << ", height:" << rect.size.height;
            continue;
        }
        const float score = boxScoreFast(corners, probabilityMap);
        if (double(shortSide) / double(longSide) >= params.thinBoxAspectRatio && score < params.boxScoreThreshold)
            continue;
        cv::RotatedRect grown;
        if (!unclip(corners, float(params.unclipRatio), grown))
            continue;
        candidates.push_back(DetDetail::normaliseFinalRect(grown));
    }

    for (const cv::RotatedRect &rect : candidates) {
        if (std::max(rect.size.width, rect.size.height) < float(params.minBoxSize + 2))
            continue;
        TextBox box;
        for (const cv::Point2f &p : DetDetail::orderedCorners(rect))
            box.append(QPointF(p.x, p.y));
        boxes.append(box);
    }
}

} // namespace ZorOcr

float getContourArea(const std::vector<cv::Point2f> &polygon, float unclipRatio)
{
    const size_t n = polygon.size();
    float area = 0.0f, perimeter = 0.0f;
    for (size_t k = 0; k < n; ++k) {
        const cv::Point2f &a = polygon[k];
        const cv::Point2f &b = polygon[(k + 1) % n];
        area += a.x * b.y - b.x * a.y;
        perimeter += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    }
    area = std::fabs(area / 2.0f);
    return area * unclipRatio / perimeter;
}

float boxScoreFast(const std::vector<cv::Point2f> &boxes, const cv::Mat &probabilityMap)
{
    if (boxes.size() < 4) {
        qWarning() << "boxScoreFast: Invalid boxes size:" << boxes.size() << ", expected at least 4";
        return 0.0f;
    }
    if (probabilityMap.empty() || probabilityMap.cols == 0 || probabilityMap.rows == 0) {
        qWarning() << "boxScoreFast: Invalid rawMask, empty:" << probabilityMap.empty() << ", cols:"
                   << probabilityMap.cols << ", rows:" << probabilityMap.rows;
        return 0.0f;
    }
    for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(boxes[size_t(k)].x) || !std::isfinite(boxes[size_t(k)].y)) {
            qWarning() << "boxScoreFast: Invalid coordinate at index" << k << ", x:" << boxes[size_t(k)].x << ", y:"
                       << boxes[size_t(k)].y;
            return 0.0f;
        }
    }
    float lowX = boxes[0].x, highX = boxes[0].x, lowY = boxes[0].y, highY = boxes[0].y;
    for (int k = 1; k < 4; ++k) {
        lowX = std::min(lowX, boxes[size_t(k)].x);
        highX = std::max(highX, boxes[size_t(k)].x);
        lowY = std::min(lowY, boxes[size_t(k)].y);
        highY = std::max(highY, boxes[size_t(k)].y);
    }
    const int minX = std::clamp(int(std::floor(lowX)), 0, probabilityMap.cols - 1);
    const int maxX = std::clamp(int(std::ceil(highX)), 0, probabilityMap.cols - 1);
    const int minY = std::clamp(int(std::floor(lowY)), 0, probabilityMap.rows - 1);
    const int maxY = std::clamp(int(std::ceil(highY)), 0, probabilityMap.rows - 1);
    const int width = maxX - minX + 1, height = maxY - minY + 1;
    if (width <= 0 || height <= 0) {
        qWarning() << "boxScoreFast: Invalid ROI size, width:" << width << ", height:" << height << ", minX:" << minX
                   << ", maxX:" << maxX << ", minY:" << minY << ", maxY:" << maxY;
        return 0.0f;
    }
    const cv::Mat region = probabilityMap(cv::Rect(minX, minY, width, height));
    if (region.empty()) {
        qWarning() << "boxScoreFast: Failed to create ROI, rect:(" << minX << "," << minY << "," << width << ","
                   << height << ")" << ", mask size:(" << probabilityMap.cols << "," << probabilityMap.rows << ")";
        return 0.0f;
    }
    if (cv::countNonZero(region) == 0)
        return 0.0f;
    cv::Mat dilated;
    cv::dilate(region, dilated, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    return float(cv::mean(region, dilated != 0)[0] / 255.0);
}
