// Changes of the local store as the program makes them: a value set, then
// either saved at once (as the dialogs do for "don't ask again") or left to
// the store's own writing, then one pass of the event loop. The store holds
// about 120 KB, as it did with the automatic save's records in it. Reports
// the GUI thread's time per change; the writing the store does elsewhere is
// not counted, but it is waited for between runs.

#include "zorlocalstorage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void fill(ZorLocalStorage &store)
{
    for (int i = 0; i < 2000; ++i)
        store.set(QStringLiteral("Paths/p%1").arg(i), QStringLiteral("/home/user/Pictures/Zorbel/Zorbel_2026-03-04_%1.png").arg(i, 6, 10, QLatin1Char('0')));
    store.save();
}

void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// 100 changes per iteration; the time shown is per change.
void BM_LocalStoreChange(benchmark::State &state)
{
    const bool saved = state.range(0) != 0;
    QTemporaryDir dir;
    ZorLocalStorage store;
    store.init(dir.filePath(QStringLiteral("LocalStorage.data")));
    fill(store);
    settle();
    int next = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 100; ++i) {
            store.set(QStringLiteral("Change.Value"), ++next);
            if (saved)
                store.save();
            QCoreApplication::processEvents();
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds / 100);
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    state.counters["store_KB"] = QFileInfo(dir.filePath(QStringLiteral("LocalStorage.data"))).size() / 1024.0;
}
BENCHMARK(BM_LocalStoreChange)->ArgName("saved")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
