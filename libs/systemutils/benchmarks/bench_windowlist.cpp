// The window list with 50 managed windows of other applications: the batched
// reading on the process's connection against the per-window, per-request
// reading on a fresh connection that it replaced (kept here only, as the
// baseline). Run inside scripts/test-session.sh, which starts openbox.
#include "zorforeignwindows_x11.h"
#include "zorwindowlist.h"
#include "zorxcb_x11.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

constexpr int kWindows = 50;

// ---- Baseline: one connection per call, about ten round trips per window.
namespace sequential {

enum Atom { ClientListStacking, WmPid, WmName, FrameExtents, WmState, StateHidden, StateAbove, WindowType,
            TypeDesktop, TypeDock, TypeNotification, WmDesktop, CurrentDesktop, NotRecord, AtomCount };

struct Session
{
    ZorXcbConnection connection;
    std::vector<xcb_atom_t> atoms;
    Session()
    {
        if (connection.isValid())
            atoms = zorInternAtoms(connection.get(),
                                   {"_NET_CLIENT_LIST_STACKING", "_NET_WM_PID", "_NET_WM_NAME", "_NET_FRAME_EXTENTS",
                                    "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE",
                                    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK",
                                    "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP",
                                    "_ZORBEL_WINDOW_NOT_RECORD"});
    }
    bool ok() const { return connection.isValid() && atoms.size() == AtomCount; }
    xcb_connection_t *c() const { return connection.get(); }
    xcb_atom_t operator[](Atom a) const { return atoms[a]; }
};

QString ownerNameOf(const Session &s, xcb_window_t window, int pid)
{
    const std::optional<ZorXcbProperty> wmClass = zorGetProperty(s.c(), window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (wmClass) {
        const QList<QByteArray> parts = wmClass->data.split('\0');
        if (parts.size() >= 2 && !parts.at(1).isEmpty())
            return QString::fromLocal8Bit(parts.at(1));
    }
    if (pid > 0) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly))
            return QString::fromLocal8Bit(comm.readAll().trimmed());
    }
    return QString();
}

QString titleOf(const Session &s, xcb_window_t window)
{
    const QString utf8 = zorGetUtf8String(s.c(), window, s[WmName]);
    if (!utf8.isEmpty())
        return utf8;
    const std::optional<ZorXcbProperty> name = zorGetProperty(s.c(), window, XCB_ATOM_WM_NAME);
    if (!name || name->format != 8)
        return QString();
    return QString::fromLatin1(name->data).remove(QChar(0));
}

std::optional<WinRect> describe(const Session &s, xcb_window_t window, int currentDesktop)
{
    const QVector<uint32_t> states = zorGetCardinals(s.c(), window, s[WmState], XCB_ATOM_ATOM);
    if (states.contains(s[StateHidden]))
        return std::nullopt;
    const QVector<uint32_t> desktop = zorGetCardinals(s.c(), window, s[WmDesktop]);
    if (currentDesktop >= 0 && !desktop.isEmpty() && desktop.first() != 0xffffffffu
        && int(desktop.first()) != currentDesktop)
        return std::nullopt;
    ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(s.c(), xcb_get_window_attributes(s.c(), window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    auto geometryCookie = xcb_get_geometry(s.c(), window);
    auto translateCookie = xcb_translate_coordinates(s.c(), window, s.connection.root(), 0, 0);
    ZorXcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(s.c(), geometryCookie, nullptr));
    ZorXcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(s.c(), translateCookie, nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    WinRect info;
    info.rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    const QVector<uint32_t> extents = zorGetCardinals(s.c(), window, s[FrameExtents]);
    if (extents.size() == 4)
        info.rect.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    const QVector<uint32_t> types = zorGetCardinals(s.c(), window, s[WindowType], XCB_ATOM_ATOM);
    const QVector<uint32_t> pid = zorGetCardinals(s.c(), window, s[WmPid]);
    info.pid = pid.isEmpty() ? 0 : int(pid.first());
    info.title = titleOf(s, window);
    info.ownerName = ownerNameOf(s, window, info.pid);
    if (types.contains(s[TypeDesktop]))
        info.layer = ZorWindowLayer::Desktop;
    else if (types.contains(s[TypeDock]))
        info.layer = ZorWindowLayer::Dock;
    else if (types.contains(s[TypeNotification]))
        info.layer = ZorWindowLayer::Notification;
    else if (states.contains(s[StateAbove]))
        info.layer = ZorWindowLayer::Above;
    if (!zorGetCardinals(s.c(), window, s[NotRecord]).isEmpty())
        return std::nullopt;
    return info;
}

// The EWMH path (what runs under openbox).
QList<WinRect> readWindows()
{
    QList<WinRect> windows;
    Session s;
    if (!s.ok())
        return windows;
    const xcb_window_t root = s.connection.root();
    const QVector<uint32_t> current = zorGetCardinals(s.c(), root, s[CurrentDesktop]);
    const int currentDesktop = current.isEmpty() ? -1 : int(current.first());
    const QVector<uint32_t> stacking = zorGetCardinals(s.c(), root, s[ClientListStacking], XCB_ATOM_WINDOW);
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
        if (std::optional<WinRect> w = describe(s, *it, currentDesktop))
            windows << *w;
    }
    return windows;
}

} // namespace sequential

qint64 g_clock = 0;

void batched(benchmark::State &state)
{
    // A clock that leaps past the cache's lifetime on every call.
    zorSetWindowListClock([] { return g_clock += 1000; });
    for (auto _ : state) {
        const QList<WinRect> list = GrapScreenWindows({});
        if (list.size() < kWindows) {
            state.SkipWithError("windows missing from the list");
            break;
        }
        benchmark::DoNotOptimize(list.constFirst().rect);
    }
    state.counters["windows"] = double(GrapScreenWindows({}).size());
}

void sequentialBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<WinRect> list = sequential::readWindows();
        if (list.size() < kWindows) {
            state.SkipWithError("windows missing from the list");
            break;
        }
        benchmark::DoNotOptimize(list.constFirst().rect);
    }
    state.counters["windows"] = double(sequential::readWindows().size());
}

} // namespace

BENCHMARK(batched)->Iterations(1)->Repetitions(300)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(sequentialBaseline)
    ->Iterations(1)->Repetitions(300)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QVector<ZorForeignWindowSpec> specs;
    for (int i = 0; i < kWindows; ++i) {
        ZorForeignWindowSpec spec;
        spec.title = QStringLiteral("Bench window %1").arg(i);
        spec.className = "BenchApp" + QByteArray::number(i);
        spec.pid = uint32_t(7000 + i);
        spec.geometry = QRect(10 + (i % 10) * 120, 10 + (i / 10) * 150, 100, 80);
        specs << spec;
    }
    ZorForeignWindows windows(specs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!windows.allManaged() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!windows.allManaged()) {
        std::fprintf(stderr, "bench_windowlist: the window manager did not take the %d windows\n", kWindows);
        return 1;
    }
    // Both readers must agree before their speed means anything.
    if (GrapScreenWindows({}) != sequential::readWindows()) {
        std::fprintf(stderr, "bench_windowlist: the batched and the sequential list differ\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
