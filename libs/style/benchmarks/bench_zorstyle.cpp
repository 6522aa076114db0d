// Costs of the paths that run on every restyle or repaint: sheet expansion,
// glyph outlines and background painting from the cache.

#include "zorbackgroundpainter.h"
#include "zorbelicon.h"
#include "zorqssexpander.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QFile>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QString commonSheet()
{
    QFile file(QStringLiteral(":/ZorStyle/CommonWindowQss"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void BM_ExpandCommonSheet(benchmark::State &state)
{
    const QString sheet = commonSheet();
    const QMap<QString, QString> vars = ZorStyleTheme::instance()->darkVarMap;
    for (auto _ : state)
        benchmark::DoNotOptimize(ZorStyle::Detail::expandQss(sheet, 1.25, vars, true));
    state.SetBytesProcessed(state.iterations() * sheet.size() * 2);
}
BENCHMARK(BM_ExpandCommonSheet);

void BM_GlyphOutlineSameSize(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(getZorbelIconFontPath(QChar(0xE607), 24));
}
BENCHMARK(BM_GlyphOutlineSameSize);

void BM_GlyphOutlineNewSize(benchmark::State &state)
{
    double size = 24;
    for (auto _ : state) {
        size = size == 24 ? 32 : 24;
        benchmark::DoNotOptimize(getZorbelIconFontPath(QChar(0xE607), size));
    }
}
BENCHMARK(BM_GlyphOutlineNewSize);

void BM_BackgroundCachedPaint(benchmark::State &state)
{
    ZorStyle::BackgroundPainter painter;
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const QString css = QStringLiteral("background-image: linear-gradient(45deg, red, blue), radial-gradient(circle, white, black)");
    for (auto _ : state)
        painter.paintBackground(&p, QRect(0, 0, 400, 300), css);
}
BENCHMARK(BM_BackgroundCachedPaint);

void BM_BackgroundFirstRender(benchmark::State &state)
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const QString css = QStringLiteral("background-image: linear-gradient(45deg, red, blue), radial-gradient(circle, white, black)");
    for (auto _ : state) {
        ZorStyle::BackgroundPainter painter;
        painter.paintBackground(&p, QRect(0, 0, 400, 300), css);
    }
}
BENCHMARK(BM_BackgroundFirstRender);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ZorbelIcon::Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
