// The long-screenshot engine against plain OpenCV and Qt, in one run:
// - stitching 20 frames of a 1920x1080 text page, each scrolled by a random
//   50 … 400 rows, against full-resolution cv::matchTemplate (TM_SQDIFF) on the
//   grey frames, both at 2 and 8 OpenCV threads; the offsets must agree;
// - stitching 20 frames of a 1920x1080 terminal whose lines differ only in
//   their numbers, each scrolled by a random 1 … 35 lines;
// - streaming a 1920x20000 long image to PNG against QImage::save of the same
//   pixels in one image.

#include "../tests/zorlongshottestpage.h"
#include "zorlongimage.h"
#include "zorstitching.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 20;
constexpr int kLongHeight = 20000;

struct Session
{
    QVector<QImage> frames;
    QVector<int> shifts; // rows each frame scrolled past the one before
    std::vector<cv::Mat> grey;
};

constexpr int kTerminalLine = 15;

// kFrames frames of the page render(height) gives, each scrolled by
// step(random) rows past the one before; greyed for the template baseline.
template<typename Step, typename Render>
Session makeSession(quint32 seed, Step step, Render render)
{
    Session s;
    QRandomGenerator random(seed);
    QVector<int> tops{0};
    for (int i = 1; i < kFrames; ++i) {
        s.shifts << step(random);
        tops << tops.last() + s.shifts.last();
    }
    const QImage page = render(tops.last() + kHeight);
    for (int top : tops) {
        s.frames << page.copy(0, top, kWidth, kHeight);
        const QImage &frame = s.frames.last();
        const cv::Mat bgra(kHeight, kWidth, CV_8UC4, const_cast<uchar *>(frame.constBits()),
                           std::size_t(frame.bytesPerLine()));
        cv::Mat grey;
        cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
        s.grey.push_back(grey);
    }
    return s;
}

const Session &session()
{
    static const Session data = makeSession(
        2026, [](QRandomGenerator &random) { return 50 + int(random.bounded(351)); },
        [](int height) { return ZorLongShotTestPage::renderPage(kWidth, height, 9); });
    return data;
}

const Session &terminalSession()
{
    static const Session data = makeSession(
        2027, [](QRandomGenerator &random) { return kTerminalLine * (1 + int(random.bounded(35))); },
        [](int height) {
            return ZorLongShotTestPage::renderNumberedLines(kWidth, height / kTerminalLine + 1, kTerminalLine,
                                                            "Line %03d The quick brown fox %03d");
        });
    return data;
}

// Rows the stitcher moved its frame by, frame after frame.
QVector<int> stitch(const Session &s)
{
    ZorStitching stitching(ZorStitchingDirection::Vertical);
    QVector<int> shifts;
    int offset = 0;
    for (const QImage &frame : s.frames) {
        QImage copy = frame;
        stitching.tryAddImage(copy, ZorStitching::NoHint, 2000000, false);
        if (&frame != &s.frames.first())
            shifts << stitching.frameOffset - offset;
        offset = stitching.frameOffset;
    }
    return shifts;
}

// The top half of the newer frame searched in the older one, full width and
// full resolution.
QVector<int> matchTemplateShifts(const Session &s)
{
    QVector<int> shifts;
    cv::Mat result;
    for (std::size_t i = 1; i < s.grey.size(); ++i) {
        cv::matchTemplate(s.grey[i - 1], s.grey[i].rowRange(0, kHeight / 2), result, cv::TM_SQDIFF);
        cv::Point best;
        cv::minMaxLoc(result, nullptr, nullptr, &best, nullptr);
        shifts << best.y;
    }
    return shifts;
}

void reportFrames(benchmark::State &state)
{
    state.counters["per_frame"] = benchmark::Counter(double(kFrames) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StitchTwentyFrames(benchmark::State &state)
{
    const Session &s = session();
    cv::setNumThreads(int(state.range(0)));
    if (stitch(s) != s.shifts || matchTemplateShifts(s) != s.shifts) {
        state.SkipWithError("offsets differ from the true scroll");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(stitch(s));
    reportFrames(state);
}

void BM_StitchTwentyTerminalFrames(benchmark::State &state)
{
    const Session &s = terminalSession();
    cv::setNumThreads(int(state.range(0)));
    if (stitch(s) != s.shifts) {
        state.SkipWithError("offsets differ from the true scroll");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(stitch(s));
    reportFrames(state);
}

void BM_MatchTemplateBaseline(benchmark::State &state)
{
    const Session &s = session();
    cv::setNumThreads(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(matchTemplateShifts(s));
    reportFrames(state);
}

const QImage &longPixels()
{
    static const QImage image = ZorLongShotTestPage::renderPage(kWidth, kLongHeight, 4);
    return image;
}

void reportPixels(benchmark::State &state)
{
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kLongHeight / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_LongImageEncodePng(benchmark::State &state)
{
    ZorLongImage image({4, kWidth, true});
    // Half-frame bands, the way the stitcher fills it.
    for (int top = 0; top < kLongHeight; top += kHeight / 2)
        image.contactImage(longPixels().copy(0, top, kWidth, std::min(kHeight / 2, kLongHeight - top)), top);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.png"));
    for (auto _ : state) {
        QEventLoop loop;
        bool success = false;
        QObject::connect(&image, &ZorLongImage::sigEncodeFinished, &loop, [&](bool ok) {
            success = ok;
            loop.quit();
        });
        if (!image.startEncodeToFile(path)) {
            state.SkipWithError("encode refused");
            return;
        }
        loop.exec();
        if (!success) {
            state.SkipWithError("encode failed");
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
    reportPixels(state);
}

void BM_QImageSavePng(benchmark::State &state)
{
    const QImage pixels = longPixels().convertToFormat(QImage::Format_RGBA8888);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("qimage.png"));
    for (auto _ : state)
        benchmark::DoNotOptimize(pixels.save(path, "PNG"));
    state.counters["bytes"] = double(QFileInfo(path).size());
    reportPixels(state);
}

} // namespace

BENCHMARK(BM_StitchTwentyFrames)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StitchTwentyTerminalFrames)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatchTemplateBaseline)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LongImageEncodePng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_QImageSavePng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
