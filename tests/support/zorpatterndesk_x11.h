#pragma once

// A desk for tests that drive the real program over a known picture: one
// 3000x1920 screen under QT_SCALE_FACTOR, or the two-output Xorg of the
// dummy driver in one of its layouts with QT_SCREEN_SCALE_FACTORS (the
// layouts of ZorPrivateXorgDummy and two whose high-ratio monitor's logical
// points are no whole device pixels), the position pattern of PatternWindow
// over the root, and a Zorbel started on it with a configuration of the
// test's. Everything it starts stops when it goes.

#include "zorartifactpng.h"
#include "zorcapturedesktop_x11.h"

#include <QMap>
#include <QtTest>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ZorPatternDesk {

using Layout = ZorPrivateXorgDummy::Layout;

inline QList<Layout> layouts()
{
    return ZorPrivateXorgDummy::layouts()
        + QList<Layout>{{"1|1.25", QRect(0, 0, 1920, 1080), QRect(1920, 0, 1080, 1920), 1.25},
                        {"1.75|1", QRect(1080, 0, 1920, 1080), QRect(0, 0, 1080, 1920), 1.75}};
}

inline Layout layout(const QByteArray &name)
{
    for (const Layout &l : layouts()) {
        if (name == l.name)
            return l;
    }
    return {};
}

struct Desk
{
    std::unique_ptr<ZorPrivateXorgDummy> xorg;
    std::unique_ptr<ZorPrivateXvfb> xvfb;
    QByteArray display;
    std::unique_ptr<ZorCaptureDesktop::PatternWindow> desktop;
    // The root before the program started: the pattern.
    QImage plain;
    QList<QRect> monitors;
    ZorCaptureDesktop::RunningZorbel zorbel;
    // The windows of the capture openCapture() opened last.
    QList<xcb_window_t> captureWindowIds;

    // "scale=F": one 3000x1920 screen at QT_SCALE_FACTOR F; otherwise the
    // name of a layout. `config`: the program's ZorbelConfig.json.
    bool start(const QByteArray &name, const QByteArray &config, QString *why)
    {
        return start(name, {{QStringLiteral("Config/ZorbelConfig.json"), config}}, why);
    }

    // The same with the program's data files (ZorbelConfig.json under
    // "Config/", LocalStorage.data, …) by their path in its data folder.
    bool start(const QByteArray &name, const QMap<QString, QByteArray> &dataFiles, QString *why)
    {
        if (name.startsWith("scale=")) {
            xvfb = std::make_unique<ZorPrivateXvfb>();
            if (!xvfb->start("3000x1920x24")) {
                *why = QStringLiteral("could not start a private Xvfb");
                return false;
            }
            display = xvfb->display;
            monitors = {QRect(0, 0, 3000, 1920)};
            zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(name.mid(6)));
        } else {
            const Layout desk = layout(name);
            if (!desk.name) {
                *why = QStringLiteral("no desk layout named %1").arg(QString::fromLatin1(name));
                return false;
            }
            xorg = std::make_unique<ZorPrivateXorgDummy>();
            if (!xorg->start()) {
                *why = QStringLiteral("could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
                return false;
            }
            if (!xorg->arrange(desk)) {
                *why = QStringLiteral("the desk %1 never showed").arg(QString::fromLatin1(name));
                return false;
            }
            display = xorg->display;
            monitors = {desk.landscape, desk.portrait};
            zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), desk.factors());
        }
        desktop = std::make_unique<ZorCaptureDesktop::PatternWindow>(display);
        if (!desktop->show()) {
            *why = QStringLiteral("the desktop's pattern did not show");
            return false;
        }
        plain = desktop->rootImage().convertToFormat(QImage::Format_RGB32);
        if (!zorbel.start(display, dataFiles) || !zorbel.waitUntilReady()) {
            *why = QStringLiteral("Zorbel did not start: ") + zorbel.log();
            return false;
        }
        return true;
    }

    // The capture opened with the pointer at `at`, its windows shown.
    bool openCapture(const QPoint &at)
    {
        ZorCaptureDesktop::putOldTextOnClipboard(display);
        ZorCaptureDesktop::run(display, QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        const QList<xcb_window_t> before = desktop->overlayWindowIds();
        if (ZorCaptureDesktop::openCaptureByHotKey(display, *desktop, monitors.size()).size() != monitors.size())
            return false;
        captureWindowIds.clear();
        for (const xcb_window_t window : desktop->overlayWindowIds()) {
            if (!before.contains(window))
                captureWindowIds << window;
        }
        return true;
    }

    // The frame the capture handed its selection `area` to (a long
    // screenshot's or a recording's) has taken over: every window of the
    // capture has gone and the screen shows the frame's ring at `border`.
    // While the capture closes, its windows show the same border round the
    // selection without the size label, and a press or a key meant for the
    // frame lands on them; the ring alone is no sign. With `keyboard` the
    // frame also holds the keyboard (it takes it once shown), which its
    // shortcuts need. The screen last looked at goes to `seen`.
    // Callers: test_longshot_devicepixels_x11, test_capture_devicepixels_x11
    // (its frame rows), before they drag the frame or press its keys.
    bool frameTookOver(const QRect &area, const QPoint &border, bool keyboard, QImage *seen, int ceilingMs = 15000)
    {
        return ZorCaptureDesktop::waitFor(
            [&] {
                *seen = desktop->rootImage();
                const QList<xcb_window_t> shown = desktop->overlayWindowIds();
                const bool captureGone = std::none_of(captureWindowIds.cbegin(), captureWindowIds.cend(),
                                                      [&](xcb_window_t window) { return shown.contains(window); });
                return captureGone && (seen->pixel(border) & 0xffffff) != (plain.pixel(border) & 0xffffff)
                       && (!keyboard || desktop->inputFocusRect().contains(area));
            },
            ceilingMs);
    }

    void pointerTo(const QPoint &at) const
    {
        ZorCaptureDesktop::run(display, QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }

    void key(const QString &keys) const
    {
        ZorCaptureDesktop::run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    }
};

// Where a layout's two monitors meet: the monitor at the root's origin
// first, the other beside it (x) or below it (y) from `at` on, so that a
// row is written once for every layout.
struct Seam
{
    bool sideBySide = true;
    int at = 0;
    QRect first;
    QRect second;

    explicit Seam(const Layout &l)
    {
        first = l.landscape.topLeft() == QPoint(0, 0) ? l.landscape : l.portrait;
        second = first == l.landscape ? l.portrait : l.landscape;
        sideBySide = l.landscape.top() == l.portrait.top();
        at = sideBySide ? second.left() : second.top();
    }
    // A point `across` device pixels from the seam (negative: on the first
    // monitor) and `along` it.
    QPoint point(int across, int along) const
    {
        return sideBySide ? QPoint(at + across, along) : QPoint(along, at + across);
    }
    // A rectangle whose near edge is `across` pixels from the seam, `length`
    // across it and `breadth` along it, from `along` on.
    QRect rect(int across, int along, int length, int breadth) const
    {
        return sideBySide ? QRect(at + across, along, length, breadth) : QRect(along, at + across, breadth, length);
    }
    QPoint step(int across, int along = 0) const { return sideBySide ? QPoint(across, along) : QPoint(along, across); }
};

// The columns of a frame's rows, declared once for every test of them.
inline void addFrameColumns()
{
    QTest::addColumn<QByteArray>("deskName");
    // The selection the frame opens on (even sides, for the encoder).
    QTest::addColumn<QRect>("area");
    // A drag of its ring: with Ctrl it moves the frame, else it moves that
    // edge; none when `from` is null.
    QTest::addColumn<bool>("control");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    // What the frame then holds.
    QTest::addColumn<QRect>("wanted");
}

// The rows of a frame (recording or long screenshot) on a selection by the
// seam, its ring dragged across it: moved across, moved back, resized
// across, for each of `desks`, in the columns of addFrameColumns(), which
// the caller declares first.
inline void addFrameAcrossTheSeamRows(const QList<Layout> &desks)
{
    for (const Layout &l : desks) {
        const Seam seam(l);
        const QRect area = seam.rect(-401, 301, 302, 400);
        // The middle of the ring's side by the seam.
        const QPoint farRing = seam.sideBySide ? QPoint(area.right() + 2, area.center().y())
                                               : QPoint(area.center().x(), area.bottom() + 2);
        const QPoint by = seam.step(251, 31);
        const QPoint widen = seam.step(250);
        QTest::addRow("%s moved across the seam", l.name)
            << QByteArray(l.name) << area << true << farRing << farRing + by << area.translated(by);
        QTest::addRow("%s moved back across the seam", l.name)
            << QByteArray(l.name) << area.translated(by) << true << farRing + by << farRing << area;
        QTest::addRow("%s resized across the seam", l.name)
            << QByteArray(l.name) << area << false << farRing << farRing + widen
            << area.adjusted(0, 0, widen.x(), widen.y());
    }
}

// A drag with the left button through the middle, with Ctrl held when
// `control`; the pointer is moved onto the start first, so that what lies
// there takes the hover (a frame's ring decides there what a press does).
inline void dragFrom(const QByteArray &display, const QPoint &from, const QPoint &to, bool control)
{
    const QPoint middle = (from + to) / 2;
    QStringList arguments;
    if (control)
        arguments << QStringLiteral("keydown") << QStringLiteral("ctrl");
    arguments << QStringLiteral("mousemove") << QString::number(from.x() - 1) << QString::number(from.y())
              << QStringLiteral("mousemove") << QString::number(from.x()) << QString::number(from.y())
              << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("mousemove")
              << QString::number(middle.x()) << QString::number(middle.y()) << QStringLiteral("mousemove")
              << QString::number(to.x()) << QString::number(to.y()) << QStringLiteral("mouseup") << QStringLiteral("1");
    if (control)
        arguments << QStringLiteral("keyup") << QStringLiteral("ctrl");
    ZorCaptureDesktop::run(display, QStringLiteral("xdotool"), arguments);
}

// The desks a test's rows share: a desk is kept while its program runs, so
// the rows of every test function that name it use the one server and
// program; up to `kept` desks stay at once (the one used longest ago goes
// first), so rows that go through the desks in turn, function after
// function, start each desk once. A desk is let go after a row on it failed
// (which may leave a capture open). `DeskType` has start(name, &why).
// Callers: test_capture_devicepixels_x11 (every desk it names kept),
// test_capture_hotkeyrepeat_x11 (one desk, its rows in desk order).
template <typename DeskType>
class SharedDesk
{
public:
    explicit SharedDesk(int kept = 1) : m_kept(std::max(1, kept)) {}

    // The desk called `name`, started when needed; null, with the test
    // failed, when it could not start.
    DeskType *get(const QByteArray &name)
    {
        for (auto it = m_desks.begin(); it != m_desks.end(); ++it) {
            if (it->first != name)
                continue;
            if (!it->second->zorbel.isRunning()) {
                m_desks.erase(it);
                break;
            }
            // The last used goes to the end.
            std::rotate(it, it + 1, m_desks.end());
            return m_desks.back().second.get();
        }
        while (int(m_desks.size()) >= m_kept)
            m_desks.erase(m_desks.begin());
        auto desk = std::make_unique<DeskType>();
        QString why;
        if (!desk->start(name, &why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return nullptr;
        }
        m_desks.emplace_back(name, std::move(desk));
        return m_desks.back().second.get();
    }
    // After each row: the desk the row used goes when it failed.
    void forgetAfterFailure()
    {
        if (QTest::currentTestFailed() && !m_desks.empty())
            m_desks.pop_back();
    }
    void reset() { m_desks.clear(); }

private:
    int m_kept;
    std::vector<std::pair<QByteArray, std::unique_ptr<DeskType>>> m_desks;
};

inline void saveArtifact(const QImage &image, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    zorSaveArtifactPng(image, QDir(artifacts).filePath(name));
}

inline QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A data tag as a file name: "1|2" as "1beside2", "1/2" as "1above2".
inline QString fileStem(const char *tag)
{
    return QString::fromLatin1(tag)
        .replace(QLatin1Char('|'), QStringLiteral("beside"))
        .replace(QLatin1Char('/'), QStringLiteral("above"))
        .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("-"));
}

} // namespace ZorPatternDesk
