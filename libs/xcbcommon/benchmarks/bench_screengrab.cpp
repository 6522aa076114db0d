// Full-screen grabs of the root window: MIT-SHM against plain GetImage.
// Run inside scripts/test-session.sh (Xvfb 1280x800).
#include "zorxcbgrabber_x11.h"

#include <benchmark/benchmark.h>

namespace {

// `afterOffRootGrab`: one grab of a rectangle reaching past the root comes
// first; the session must keep its fast path.
void grabFullScreen(benchmark::State &state, ZorXcbScreenGrabber::Method method, bool afterOffRootGrab)
{
    ZorXcbScreenGrabber grabber(method);
    if (!grabber.isValid()) {
        state.SkipWithError("no X server");
        return;
    }
    const xcb_screen_t *screen = grabber.connection().screen();
    const QRect rect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    if (afterOffRootGrab)
        grabber.grab(QRect(rect.right() - 10, rect.bottom() - 10, 100, 100));
    for (auto _ : state) {
        QImage image = grabber.grab(rect);
        benchmark::DoNotOptimize(image.constBits());
        if (image.isNull()) {
            state.SkipWithError("grab failed");
            return;
        }
    }
    state.SetLabel(grabber.lastGrabWasShared() ? "shm" : "getimage");
    state.counters["width"] = rect.width();
    state.counters["height"] = rect.height();
}

} // namespace

BENCHMARK_CAPTURE(grabFullScreen, shm, ZorXcbScreenGrabber::Method::SharedMemory, false)
    ->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(grabFullScreen, getimage, ZorXcbScreenGrabber::Method::GetImage, false)
    ->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(grabFullScreen, after_off_root_grab, ZorXcbScreenGrabber::Method::Auto, true)
    ->Iterations(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
