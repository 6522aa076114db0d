// Fast PNG encoder against Qt's PNG writer on a 3840x2160 screenshot-like
// RGBA image (opaque, as screen grabs are). Reports megapixels per second and
// the output size of each.

#include "../tests/fastpngtestimages.h"
#include "zorfastpng.h"

#include <QBuffer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// 0: windows and text over a gradient quarter; 1: windows and text only.
const QImage &screenshot(int variant)
{
    static const QImage images[2] = {
        FastPngTestImages::screenshotLike(kWidth, kHeight, false, true).convertToFormat(QImage::Format_RGBA8888),
        FastPngTestImages::screenshotLike(kWidth, kHeight, false, false).convertToFormat(QImage::Format_RGBA8888)};
    return images[variant];
}

void report(benchmark::State &state, std::size_t bytes)
{
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
}

void encodeFast(benchmark::State &state, std::uint32_t options, bool portable)
{
    const QImage &image = screenshot(int(state.range(0)));
    FastPngDetectCpuFeatures();
    FastPngDetail::setPortableOnly(portable);
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        FastPngEncode(image.constBits(), kWidth, kHeight, 4, std::size_t(image.bytesPerLine()), out, options);
        benchmark::DoNotOptimize(out.data());
    }
    FastPngDetail::setPortableOnly(false);
    report(state, out.size());
}

void BM_FastPngBuiltIn(benchmark::State &state) { encodeFast(state, 0, false); }
void BM_FastPngBuiltInPortable(benchmark::State &state) { encodeFast(state, 0, true); }
void BM_FastPngComputed(benchmark::State &state) { encodeFast(state, FastPngComputedCode, false); }

void BM_QImageSavePng(benchmark::State &state)
{
    const QImage &image = screenshot(int(state.range(0)));
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        benchmark::DoNotOptimize(bytes.data());
    }
    report(state, std::size_t(bytes.size()));
}

void BM_FastPngDecode(benchmark::State &state)
{
    const QImage &image = screenshot(int(state.range(0)));
    FastPngDetectCpuFeatures();
    std::vector<std::uint8_t> png, pixels;
    FastPngEncode(image.constBits(), kWidth, kHeight, 4, std::size_t(image.bytesPerLine()), png);
    std::uint32_t w = 0, h = 0, c = 0;
    for (auto _ : state) {
        FastPngDecode(png.data(), png.size(), pixels, &w, &h, &c);
        benchmark::DoNotOptimize(pixels.data());
    }
    report(state, png.size());
}

} // namespace

BENCHMARK(BM_FastPngBuiltIn)->Unit(benchmark::kMillisecond)->ArgName("textOnly")->Arg(0)->Arg(1);
BENCHMARK(BM_FastPngBuiltInPortable)->Unit(benchmark::kMillisecond)->ArgName("textOnly")->Arg(0)->Arg(1);
BENCHMARK(BM_FastPngComputed)->Unit(benchmark::kMillisecond)->ArgName("textOnly")->Arg(0)->Arg(1);
BENCHMARK(BM_QImageSavePng)->Unit(benchmark::kMillisecond)->ArgName("textOnly")->Arg(0)->Arg(1);
BENCHMARK(BM_FastPngDecode)->Unit(benchmark::kMillisecond)->ArgName("textOnly")->Arg(0)->Arg(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the screenshot's text
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
