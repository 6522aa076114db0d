// Fast PNG codec against Qt's PNG writer on 3840x2160 screenshot-like images
// (opaque, as screen grabs are). The encoder runs on RGBA8888 pixels; the
// save path runs QFPngSaveTo on a grab as the screen hands it over (RGB32)
// and on the two layouts the encoder takes as they are. Reports megapixels
// per second, the output size and its ratio to Qt's output for the same image.

#include "../tests/fastpngtestimages.h"
#include "zorfastpng.h"
#include "zorpngio.h"

#include <QBuffer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <utility>

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// Content 0: windows and text over a gradient quarter; 1: windows and text only.
const QImage &screenshot(int content, QImage::Format format = QImage::Format_RGBA8888)
{
    static std::map<std::pair<int, int>, QImage> images;
    QImage &image = images[{content, int(format)}];
    if (image.isNull())
        image = FastPngTestImages::screenshotLike(kWidth, kHeight, false, content == 0).convertToFormat(format);
    return image;
}

QByteArray savedByQt(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Size of Qt's PNG for the image, written once per image.
double qtBytes(int content, QImage::Format format)
{
    static std::map<std::pair<int, int>, double> sizes;
    double &size = sizes[{content, int(format)}];
    if (size == 0)
        size = double(savedByQt(screenshot(content, format)).size());
    return size;
}

void report(benchmark::State &state, std::size_t bytes, QImage::Format format)
{
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
    state.counters["xQImage"] = double(bytes) / qtBytes(int(state.range(0)), format);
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
    report(state, out.size(), image.format());
}

void BM_FastPngBuiltIn(benchmark::State &state) { encodeFast(state, 0, false); }
void BM_FastPngBuiltInPortable(benchmark::State &state) { encodeFast(state, 0, true); }
void BM_FastPngComputed(benchmark::State &state) { encodeFast(state, FastPngComputedCode, false); }

// The save path callers take: QFPngSaveTo into a buffer, per call as a
// caller sees it (a fresh buffer each time).
void BM_QFPngSaveTo(benchmark::State &state)
{
    const auto format = QImage::Format(state.range(1));
    const QImage &image = screenshot(int(state.range(0)), format);
    QByteArray bytes;
    for (auto _ : state) {
        bytes = QByteArray();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QFPngSaveTo(image, &buffer);
        benchmark::DoNotOptimize(bytes.data());
    }
    report(state, std::size_t(bytes.size()), format);
}

// Qt's PNG writer, the peer of both the encoder and the save path.
void BM_QImageSavePng(benchmark::State &state)
{
    const auto format = QImage::Format(state.range(1));
    const QImage &image = screenshot(int(state.range(0)), format);
    QByteArray bytes;
    for (auto _ : state) {
        bytes = savedByQt(image);
        benchmark::DoNotOptimize(bytes.data());
    }
    report(state, std::size_t(bytes.size()), format);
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
    report(state, png.size(), image.format());
}

// Content, then the image format: the screen's RGB32, and RGB888/RGBA8888
// that the encoder takes without conversion.
void saveArguments(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"textOnly", "format"});
    for (int content : {0, 1})
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_RGBA8888})
            b->Args({content, int(format)});
}

} // namespace

BENCHMARK(BM_FastPngBuiltIn)->Unit(benchmark::kMillisecond)->ArgName("textOnly")->Arg(0)->Arg(1);
BENCHMARK(BM_FastPngBuiltInPortable)->Unit(benchmark::kMillisecond)->ArgName("textOnly")->Arg(0)->Arg(1);
BENCHMARK(BM_FastPngComputed)->Unit(benchmark::kMillisecond)->ArgName("textOnly")->Arg(0)->Arg(1);
BENCHMARK(BM_QFPngSaveTo)->Unit(benchmark::kMillisecond)->Apply(saveArguments);
BENCHMARK(BM_QImageSavePng)->Unit(benchmark::kMillisecond)->Apply(saveArguments);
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
