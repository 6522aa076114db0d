// Cost of the ignore-list check that answers every mouse event while a
// global mouse combination is held. Run inside scripts/test-session.sh, so
// that the window watcher reads a real desktop (a window of this program is
// in front).
#include "zorglobalmouse.h"

#include <QGuiApplication>
#include <QWindow>

#include <benchmark/benchmark.h>

namespace {

// Entries of the kinds people write; none names this program.
QString ignoreList(int entries)
{
    static const char *const kinds[] = {"Safari", "*Terminal*", "/usr/bin/firefox*", "*/steam/*", "gimp-2.?",
                                        "*[Kk]eePass*", "/opt/*/bin/code", "vlc", "*obs", "blender*"};
    QStringList list;
    for (int i = 0; i < entries; ++i)
        list << QString::fromLatin1(kinds[i % 10]);
    return list.join(QLatin1Char(';'));
}

void ignoreCheckPerMouseEvent(benchmark::State &state)
{
    ZorGloabalMouse mouse;
    mouse.setIgnoreProcessList(ignoreList(int(state.range(0))));
    ZorMouseEvent event;
    event.type = 4;
    event.position = QPoint(100, 100);
    for (auto _ : state) {
        event.position.rx() ^= 1;
        benchmark::DoNotOptimize(mouse.ShouldIgnoreMouseEvent(event));
    }
    state.counters["entries"] = double(state.range(0));
}

} // namespace

BENCHMARK(ignoreCheckPerMouseEvent)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QWindow window;
    window.setGeometry(100, 100, 200, 200);
    window.show();
    window.requestActivate();
    for (int i = 0; i < 50 && !window.isActive(); ++i)
        app.processEvents(QEventLoop::AllEvents, 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
