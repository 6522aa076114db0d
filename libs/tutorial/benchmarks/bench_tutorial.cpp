// One loop of a demonstration in 16 ms steps, each frame rendered into an
// image: as it plays (props repaint only what changed) and with every prop's
// picture thrown away before each frame (the cold path the caches avoid).
// Both run in the same iteration; the counters give the median frame of each
// and their ratio.
//
// Opening the onboarding window (construction, which measures every lesson
// page, then the first paint) with every lesson's demonstration and with the
// demonstration table emptied, alternating in the same iteration: the
// demonstrations may at most double the time.

#include "demonstrationwiring.h"
#include "recognitionanimation.h"
#include "scenegraphic.h"
#include "screenrecordinganimation.h"
#include "tutorialwindow.h"
#include "zw2themecontrol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <class Demonstration>
void BM_DemonstrationLoop(benchmark::State &state)
{
    ZorWidget2::ThemeControl::instance()->setUiScaleFactor(double(state.range(0)));
    std::unique_ptr<Demonstration> demo(new Demonstration);
    demo->resize(demo->sizeHint());
    QImage frame(demo->size(), QImage::Format_ARGB32_Premultiplied);
    const QList<SceneGraphic *> props = demo->template findChildren<SceneGraphic *>();
    std::vector<double> warm;
    std::vector<double> cold;
    QElapsedTimer timer;
    for (auto _ : state) {
        for (int t = 0; t < demo->duration(); t += 16) {
            demo->seek(t);
            timer.start();
            demo->render(&frame);
            warm.push_back(timer.nsecsElapsed() / 1000.0);

            timer.start();
            for (SceneGraphic *prop : props)
                prop->invalidateGraphic();
            demo->render(&frame);
            cold.push_back(timer.nsecsElapsed() / 1000.0);
            benchmark::DoNotOptimize(frame.constBits());
        }
    }
    const double warmMedian = median(warm);
    const double coldMedian = median(cold);
    state.counters["warm_median_us"] = warmMedian;
    state.counters["cold_median_us"] = coldMedian;
    state.counters["ratio"] = coldMedian > 0 ? warmMedian / coldMedian : 0;
    ZorWidget2::ThemeControl::instance()->setUiScaleFactor(1);
}

// Microseconds from construction to the first painted picture.
double openWindow(QImage &frame)
{
    QElapsedTimer timer;
    timer.start();
    ZorTutorial::TutorialWindow window;
    if (frame.size() != window.size())
        frame = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&frame);
    const double elapsed = timer.nsecsElapsed() / 1000.0;
    benchmark::DoNotOptimize(frame.constBits());
    return elapsed;
}

void BM_OpenOnboardingWindow(benchmark::State &state)
{
    ZorWidget2::ThemeControl::instance()->setUiScaleFactor(1);
    QImage frame;
    std::vector<double> wired;
    std::vector<double> emptied;
    for (auto _ : state) {
        wired.push_back(openWindow(frame));
        ZorTutorial::setDemonstrationRowsEmptiedForTesting(true);
        emptied.push_back(openWindow(frame));
        ZorTutorial::setDemonstrationRowsEmptiedForTesting(false);
    }
    const double wiredMedian = median(wired);
    const double emptiedMedian = median(emptied);
    state.counters["wired_median_ms"] = wiredMedian / 1000;
    state.counters["emptied_median_ms"] = emptiedMedian / 1000;
    state.counters["ratio"] = emptiedMedian > 0 ? wiredMedian / emptiedMedian : 0;
}

BENCHMARK(BM_OpenOnboardingWindow)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_TEMPLATE(BM_DemonstrationLoop, ScreenRecordingAnimation)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DemonstrationLoop, TranslationAnimation)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // One logical unit per pixel before the kit's scale factor.
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
