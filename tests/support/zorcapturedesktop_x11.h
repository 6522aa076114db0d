#pragma once

// A desktop for tests and benchmarks that drive the real program: a private
// Xvfb, a picture that covers the root, helper programs run on the display and
// a Zorbel started with folders of its own.

#include "zorfreshwindowid_x11.h"
#include "zorpastfirstrun.h"
#include "zorprivatexvfb.h"
#include "zorrunhelper.h"
#include "zortesseract.h"
#include "zortesttime.h"
#include "zorwindowbackground_x11.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QImage>
#include <QProcess>
#include <QPair>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QTemporaryDir>
#include <QVector>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace ZorCaptureDesktop {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

using PrivateXvfb = ZorPrivateXvfb;

// Runs a helper program on the display; its standard output.
inline QByteArray run(const QByteArray &display, const QString &program, const QStringList &arguments,
               bool *ok = nullptr)
{
    const ZorHelperRun done = zorRunHelper(program, arguments, {"DISPLAY=" + display}, 10000);
    if (ok)
        *ok = done.succeeded();
    return done.output;
}

// Splits the display's one root into RandR monitors, named MONITOR0, ...
// (about 96 dpi), and turns its one output off, as a desk of several
// monitors shows to programs. False when xrandr refused one.
inline bool splitIntoMonitors(const QByteArray &display, const QList<QRect> &monitors)
{
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect &m = monitors.at(i);
        bool ok = false;
        run(display, QStringLiteral("xrandr"),
            {QStringLiteral("--setmonitor"), QStringLiteral("MONITOR%1").arg(i),
             QStringLiteral("%1/%2x%3/%4+%5+%6")
                 .arg(m.width()).arg(m.width() * 254 / 960).arg(m.height()).arg(m.height() * 254 / 960)
                 .arg(m.x()).arg(m.y()),
             QStringLiteral("none")},
            &ok);
        if (!ok)
            return false;
    }
    run(display, QStringLiteral("xrandr"), {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--off")});
    return true;
}

// A window's geometry as xdotool reports it.
inline QRect windowGeometry(const QByteArray &display, const QString &window)
{
    const QString text = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                 {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                                  window}));
    QMap<QString, int> values;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() == 2)
            values.insert(pair.first(), pair.last().toInt());
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

// The clipboard's PNG as soon as it holds one; a null image after `timeoutMs`
// on the test time scale.
inline QImage waitForClipboardPng(const QByteArray &display, int timeoutMs = 10000)
{
    QByteArray png;
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < zorTestCeiling(timeoutMs)) {
        bool ok = false;
        png = run(display, QStringLiteral("xclip"),
                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                   QStringLiteral("image/png"), QStringLiteral("-o")},
                  &ok);
        if (ok && png.startsWith("\x89PNG"))
            break;
        QThread::msleep(100);
    }
    QImage image;
    image.loadFromData(png, "PNG");
    return image;
}

// The display's picture: every pixel a function of its position, held by an
// override-redirect window's background so the server repaints it itself.
class PatternWindow
{
public:
    explicit PatternWindow(const QByteArray &display)
        : m_conn(xcb_connect(display.constData(), nullptr))
    {
    }
    ~PatternWindow() { xcb_disconnect(m_conn); }

    static QRgb colourAt(int x, int y) { return qRgb((x * 7) % 256, (y * 5) % 256, ((x / 64) * 37 + (y / 64) * 71) % 256); }

    // Shows the picture at the root's top-left; a null picture shows the
    // position pattern of colourAt over the whole root.
    bool show(const QImage &picture = QImage())
    {
        if (xcb_connection_has_error(m_conn))
            return false;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        if (screen->root_depth != 24)
            return false;
        const int width = screen->width_in_pixels;
        const int height = screen->height_in_pixels;
        QImage shown(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<QRgb *>(shown.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const bool inPicture = x < picture.width() && y < picture.height();
                row[x] = inPicture ? picture.pixel(x, y) : colourAt(x, y);
            }
        }
        const xcb_window_t window = zorFreshWindowId(m_conn);
        const uint32_t values[] = {1};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        if (!zorSetWindowBackground(m_conn, window, shown))
            return false;
        keepComposited(window);
        xcb_map_window(m_conn, window);
        Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr),
                                                &std::free);
        m_window = window;
        return bool(sync);
    }

    // Takes the picture off the screen: windows of the program that a window
    // manager stacks below it show then.
    void hide()
    {
        if (m_window == XCB_NONE)
            return;
        xcb_unmap_window(m_conn, m_window);
        Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr),
                                                &std::free);
    }

    // The picture below every other window, as a desktop lies below the
    // windows a window manager stacks: a managed dialog can then show above it.
    void lowerToBottom()
    {
        if (m_window == XCB_NONE)
            return;
        const uint32_t below[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(m_conn, m_window, XCB_CONFIG_WINDOW_STACK_MODE, below);
        Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr),
                                                &std::free);
    }

    xcb_connection_t *connection() const { return m_conn; }
    // The picture's window, for tests that move it below or above others.
    xcb_window_t window() const { return m_window; }

    // What the screen shows now: the root's picture, as any client reads it,
    // at the root's size now (an output turned off shrinks it from the size
    // the connection's setup gave).
    QImage rootImage() const
    {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        Reply<xcb_get_geometry_reply_t> root(
            xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, screen->root), nullptr), &std::free);
        if (!root)
            return QImage();
        const int width = root->width;
        const int height = root->height;
        QImage image(width, height, QImage::Format_RGB32);
        const int band = 64;
        for (int top = 0; top < height; top += band) {
            const int rows = qMin(band, height - top);
            Reply<xcb_get_image_reply_t> part(
                xcb_get_image_reply(m_conn,
                                    xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, int16_t(top),
                                                  uint16_t(width), uint16_t(rows), 0xffffffff),
                                    nullptr),
                &std::free);
            if (!part || xcb_get_image_data_length(part.get()) < width * rows * 4)
                return QImage();
            for (int y = 0; y < rows; ++y)
                memcpy(image.scanLine(top + y), xcb_get_image_data(part.get()) + y * width * 4, size_t(width) * 4);
        }
        return image;
    }

    // The root's pixel at a point, read with GetImage as any client would.
    QRgb rootPixel(const QPoint &point) const
    {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(m_conn,
                                xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(point.x()),
                                              int16_t(point.y()), 1, 1, 0xffffffff),
                                nullptr),
            &std::free);
        if (!image || xcb_get_image_data_length(image.get()) < 4)
            return 0;
        quint32 value = 0;
        memcpy(&value, xcb_get_image_data(image.get()), 4);
        return qRgb(int(value >> 16) & 0xff, int(value >> 8) & 0xff, int(value) & 0xff);
    }

    // Viewable override-redirect windows other than the pattern, by geometry:
    // the capture's own windows. The cursor magnifier, a window marked to be
    // left out of the program's grabs, is not one of them.
    QList<QRect> overlayWindows() const { return rects(bypassingWindows(false)); }
    // The same windows by id, which tells one window from another of the
    // same place (a capture's window from the frame's mask over a monitor).
    QList<xcb_window_t> overlayWindowIds() const
    {
        QList<xcb_window_t> ids;
        for (const auto &window : bypassingWindows(false))
            ids << window.first;
        return ids;
    }
    // The marked ones: the cursor magnifier while it shows.
    QList<QRect> markedWindows() const { return rects(bypassingWindows(true)); }

    // Where the window holding the keyboard stands on the root; null while
    // no window holds it (none, the root, the pointer's).
    QRect inputFocusRect() const
    {
        Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr),
                                                 &std::free);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT
            || focus->focus == screen->root)
            return QRect();
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, focus->focus), nullptr), &std::free);
        Reply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, focus->focus, screen->root, 0, 0),
                                            nullptr),
            &std::free);
        if (!geometry || !at)
            return QRect();
        return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    }

private:
    using Windows = QList<QPair<xcb_window_t, QRect>>;

    static QList<QRect> rects(const Windows &windows)
    {
        QList<QRect> all;
        for (const auto &window : windows)
            all << window.second;
        return all;
    }

    Windows bypassingWindows(bool marked) const
    {
        Windows windows;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, screen->root), nullptr),
                                           &std::free);
        if (!tree)
            return windows;
        const xcb_atom_t notRecord = notRecordAtom();
        xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (children[i] == m_window)
                continue;
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, children[i]), nullptr),
                &std::free);
            // Input-only windows show nothing (xfwm4's strips along the edges).
            if (!attributes || !attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE
                || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
                continue;
            if (notRecord != XCB_ATOM_NONE) {
                Reply<xcb_get_property_reply_t> mark(
                    xcb_get_property_reply(m_conn,
                                           xcb_get_property(m_conn, 0, children[i], notRecord, XCB_ATOM_ANY, 0, 1),
                                           nullptr),
                    &std::free);
                if ((mark && mark->type != XCB_ATOM_NONE) != marked)
                    continue;
            } else if (marked) {
                continue;
            }
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, children[i]), nullptr), &std::free);
            if (geometry && geometry->width > 100)
                windows.append({children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height)});
        }
        return windows;
    }

    // A compositor that paints a screen-sized bypassing window straight to
    // the screen (xfwm4's default) would go on doing so for this one, as for
    // a full-screen game, and show nothing mapped above it; a desktop is
    // never taken off the compositor (_NET_WM_BYPASS_COMPOSITOR 2).
    void keepComposited(xcb_window_t window) const
    {
        static const char name[] = "_NET_WM_BYPASS_COMPOSITOR";
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(sizeof(name) - 1), name), nullptr),
            &std::free);
        if (!atom)
            return;
        const quint32 never = 2;
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &never);
    }

    // The mark SetWindowNotRecord puts on a window; none while no window has
    // ever carried it.
    xcb_atom_t notRecordAtom() const
    {
        static const char name[] = "_ZORBEL_WINDOW_NOT_RECORD";
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 1, uint16_t(sizeof(name) - 1), name), nullptr),
            &std::free);
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t *m_conn;
    xcb_window_t m_window = XCB_NONE;
};

// Lets the test's own events run for `ms` milliseconds.
inline void waitWithEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < zorTestCeiling(ms)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// A text on the clipboard, as a user's copy in another program puts it
// there. xclip stays as the clipboard's owner; its output goes nowhere so
// that it holds no pipe of the test open after the test ends. xclip returns
// before the server has its claim (the copy it leaves behind sends it
// later): the text is read back before the test goes on, or on a busy
// machine the late claim takes the clipboard back from a copy the test then
// waits for. False, with a warning, when the text did not arrive within the
// ceiling.
// Callers: putOldTextOnClipboard, the translation, pin translation, image
// output, recognition, image editor and scripted capture x11 tests,
// bench_capture.
inline bool putTextOnClipboard(const QByteArray &display, const QString &text)
{
    QProcess xclip;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    xclip.setProcessEnvironment(environment);
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (xclip.waitForStarted(zorTestCeiling(10000))) {
        xclip.write(text.toUtf8());
        xclip.closeWriteChannel();
        xclip.waitForFinished(zorTestCeiling(10000));
    }
    QElapsedTimer wait;
    wait.start();
    const QStringList read{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")};
    while (wait.elapsed() < zorTestCeiling(10000)) {
        bool ok = false;
        if (QString::fromUtf8(run(display, QStringLiteral("xclip"), read, &ok)) == text && ok)
            return true;
        QThread::msleep(20);
    }
    qWarning("the clipboard did not take the text \"%s\" within %s", qPrintable(text.left(80)),
             qPrintable(zorTestCeilingText(10000)));
    return false;
}

// Something else on the clipboard first, so an old image cannot pass.
// Callers: the capture, annotation, pin, preset, tutorial and desk bar x11
// tests, ZorPatternDesk (zorpatterndesk_x11.h), bench_ocr, bench_busyhour.
inline bool putOldTextOnClipboard(const QByteArray &display)
{
    return putTextOnClipboard(display, QStringLiteral("old"));
}

// The program may still be starting: the hot key is repeated until a
// capture window appears, and then no more (a second press is a user's
// press on a capture coming up). Windows that were there before the first
// press (a notice of the start) are no sign of the capture. Returns the
// windows once there are `expectedWindows`, or those seen at the ceiling.
inline QList<QRect> openCaptureByHotKey(const QByteArray &display, PatternWindow &pattern, int expectedWindows)
{
    const QList<QRect> before = pattern.overlayWindows();
    const auto anyNew = [&before](const QList<QRect> &windows) {
        return std::any_of(windows.cbegin(), windows.cend(), [&before](const QRect &w) { return !before.contains(w); });
    };
    QList<QRect> windows;
    QElapsedTimer timer;
    timer.start();
    while (!anyNew(windows) && timer.elapsed() < zorTestCeiling(30000)) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < zorTestCeiling(1500) && !anyNew(windows = pattern.overlayWindows()))
            waitWithEvents(50);
    }
    while (anyNew(windows) && windows.size() < expectedWindows && timer.elapsed() < zorTestCeiling(30000)) {
        waitWithEvents(50);
        windows = pattern.overlayWindows();
    }
    return windows;
}

// The capture's bar under the selection: a run of equal pixels where the
// desktop's pattern (and its dimmed form) changes from one pixel to the next.
inline bool actionsBarBelow(const QImage &screen, const QRect &selection)
{
    // Right below the selection, or further down where the size label took
    // that place (a selection with no room above it).
    for (int y = selection.bottom() + 36; y <= selection.bottom() + 100 && y < screen.height(); y += 4) {
        int run = 1;
        for (int x = selection.left() + 1; x < selection.left() + 200; ++x) {
            run = screen.pixel(x, y) == screen.pixel(x - 1, y) ? run + 1 : 1;
            if (run >= 12)
                return true;
        }
    }
    return false;
}

// actionsBarBelow on the screen as it shows now, with the program's marked
// windows left out (their place reads as the desktop's pattern): the cursor
// magnifier's panel holds runs of one colour too, and during a drag it
// follows the pointer to below the moved selection before the program has
// taken the release that shows the bar there.
// Callers: selectAreaInCapture, test_capture_hotkeyrepeat_x11 (the moved
// selection's bar), test_capture_x11, _selectinput_x11, _sessions_x11 and
// _frozendesktop_x11, the pin tests' pine2ex11.h and test_pinplace_e2e_x11.
inline bool actionsBarShownBelow(const PatternWindow &pattern, const QRect &selection)
{
    const QList<QRect> before = pattern.markedWindows();
    QImage screen = pattern.rootImage();
    for (const QRect &marked : before + pattern.markedWindows()) {
        const QRect shown = marked.intersected(screen.rect());
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
            for (int x = shown.left(); x <= shown.right(); ++x)
                screen.setPixel(x, y, PatternWindow::colourAt(x, y));
        }
    }
    return actionsBarBelow(screen, selection);
}

// The box of the capture's size label just above the selection, in device
// pixels of `screen` (its height tells the ratio the program draws that
// monitor at); null when there is none. `light`: whether it is drawn light.
inline QRect sizeLabelBox(const QImage &screen, const QRect &selection, bool *light = nullptr)
{
    const int left = std::max(1, selection.left() - 8);
    const int right = std::min(screen.width() - 1, selection.left() + 450);
    // The box's rows hold a long run of its one colour: light in the light
    // theme; in the dark theme dark, and then bounded on both sides by
    // other colours, as the dimmed black desktop around it is not.
    const auto boxRunIn = [&](int y, bool light) {
        QPair<int, int> best(0, -1);
        int start = left;
        for (int x = left; x <= right + 1; ++x) {
            const bool same = x <= right && screen.pixel(x, y) == screen.pixel(x - 1, y)
                              && (light ? qGray(screen.pixel(x, y)) > 200 : qGray(screen.pixel(x, y)) < 100);
            if (same)
                continue;
            const bool bounded = light || (start > left && x <= right);
            if (bounded && x - start > best.second - best.first)
                best = {start, x - 1};
            start = x;
        }
        return best;
    };
    // Its lowest such row, then up its left padding, which text never enters.
    // The box stands over the selection, shifted at most along it; a run
    // wholly beside the selection is a button of the actions bar standing
    // beside the selection's top.
    const auto overSelection = [&](const QPair<int, int> &run) {
        return run.first <= selection.right() && run.second >= selection.left();
    };
    QRect box;
    bool isLight = true;
    for (const bool shade : {true, false}) {
        for (int y = selection.top() - 3; y > selection.top() - 80 && y >= 0 && box.isNull(); --y) {
            const QPair<int, int> run = boxRunIn(y, shade);
            if (run.second - run.first >= 40 && overSelection(run))
                box = QRect(QPoint(run.first, y), QPoint(run.second, y));
        }
        if (!box.isNull()) {
            isLight = shade;
            break;
        }
    }
    if (box.isNull())
        return QRect();
    // Up its left padding, which text never enters, while it is the box's:
    // light, or dark and not the desktop beside the box.
    const int padding = box.left() + 4;
    const auto inBox = [&](int y) {
        const QRgb pixel = screen.pixel(padding, y);
        return isLight ? qGray(pixel) > 200 : qGray(pixel) < 100 && pixel != screen.pixel(left, y);
    };
    while (box.top() > 0 && inBox(box.top() - 1))
        box.setTop(box.top() - 1);
    if (light)
        *light = isLight;
    return box;
}

// The rectangle the capture's size label tells ("301,80  603 × 441  px"
// in the light box just above the selection), read by Tesseract; null when
// there is no such box or it does not read as four numbers.
inline QRect sizeLabelRect(const QImage &screen, const QRect &selection)
{
    bool light = true;
    QRect box = sizeLabelBox(screen, selection, &light);
    if (box.isNull())
        return QRect();
    box.adjust(3, 2, -3, -2);
    if (box.width() < 20 || box.height() < 8)
        return QRect();
    // Tesseract reads the same pixels the same way: a wait that polls a
    // label which has not changed takes the last reading of it instead of
    // starting Tesseract up to six times again.
    struct Reading
    {
        bool light;
        QImage shown;
        QRect read;
    };
    static QList<Reading> readings;
    const QImage shown = screen.copy(box).convertToFormat(QImage::Format_RGB32);
    for (const Reading &reading : qAsConst(readings)) {
        if (reading.light == light && reading.shown == shown)
            return reading.read;
    }
    const auto remembered = [&](const QRect &read) {
        readings.prepend({light, shown, read});
        if (readings.size() > 16)
            readings.removeLast();
        return read;
    };
    // Tesseract now and then misses the multiplication sign in one scaling
    // of the picture; another one is tried then.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("label.png"));
    QList<int> numbers;
    for (int attempt = 0; attempt < 6; ++attempt) {
        const int scale = 2 + attempt / 2;
        QImage label = screen.copy(box).convertToFormat(QImage::Format_Grayscale8);
        // Dark text on light, as Tesseract reads best.
        if (!light)
            label.invertPixels();
        label
            .scaled(box.size() * scale, Qt::IgnoreAspectRatio,
                    attempt % 2 ? Qt::FastTransformation : Qt::SmoothTransformation)
            .save(file);
        const ZorHelperRun tesseract = zorRunHelper(
            QStringLiteral("tesseract"), {file, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("7")},
            {kZorTesseractOneThread}, 30000);
        if (!tesseract.finished)
            return QRect();
        numbers.clear();
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\d+"))
                                                 .globalMatch(QString::fromUtf8(tesseract.output));
        while (it.hasNext())
            numbers << it.next().captured().toInt();
        if (numbers.size() == 4)
            break;
    }
    return remembered(numbers.size() == 4 ? QRect(numbers.at(0), numbers.at(1), numbers.at(2), numbers.at(3)) : QRect());
}

// A left-button drag from `from` to `to` through the middle of the two.
inline void dragWithMouse(const QByteArray &display, const QPoint &from, const QPoint &to)
{
    const QPoint middle = (from + to) / 2;
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
         QStringLiteral("1"), QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
         QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()), QStringLiteral("mouseup"),
         QStringLiteral("1")});
}

// A desktop picture of `size` in `background` with a white area holding one
// line of black text, large enough for the text reader to read at once.
inline QImage pictureWithLine(const QSize &size, const QColor &background, const QRect &area, const QString &text)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(background);
    QPainter painter(&picture);
    painter.fillRect(area, Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignCenter, text);
    return picture;
}

// The screen once it holds still: two grabs 100 ms apart alike, so a
// repaint, an animation or a window manager's frame still in progress is
// over. A null image when it still changes after `ceilingMs` on the test
// time scale.
inline QImage settledRootImage(const PatternWindow &pattern, int ceilingMs = kZorTestWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    QImage before = pattern.rootImage();
    while (timer.elapsed() < zorTestCeiling(ceilingMs)) {
        waitWithEvents(100);
        const QImage now = pattern.rootImage();
        if (now == before)
            return now;
        before = now;
    }
    return QImage();
}

// Polls `done` with the test's events running; false after `timeoutMs` on
// the test time scale.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > zorTestCeiling(timeoutMs))
            return false;
        waitWithEvents(50);
    }
    return true;
}

// A window's frame once the window manager has placed it and the program
// laid it out: the same at two readings a moment apart. Null if it does not
// rest within `timeoutMs` on the test time scale.
inline QRect settledWindowGeometry(const QByteArray &display, const QString &window, int timeoutMs = 15000)
{
    QRect last = windowGeometry(display, window);
    const bool settled = waitFor(
        [&] {
            // A moment in which a window still being placed moves.
            zorTestPause(200);
            const QRect now = windowGeometry(display, window);
            const bool same = now == last && !now.isNull();
            last = now;
            return same;
        },
        timeoutMs);
    return settled ? last : QRect();
}

// The same, for a check: true once the frame rests, `geometry` then holding it.
inline bool settledWindowGeometry(const QByteArray &display, const QString &window, QRect *geometry)
{
    *geometry = settledWindowGeometry(display, window);
    return !geometry->isNull();
}

// A tray host (trayer) docked at the top right for the program's icon;
// stopped by its own pid.
class TrayHost
{
public:
    bool start()
    {
        // The XFCE desk's panel hosts the tray of its session.
        if (qgetenv("ZORBEL_TEST_WM") == "xfce")
            return true;
        m_process.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                                   QStringLiteral("--align"), QStringLiteral("right"),
                                                   QStringLiteral("--SetDockType"), QStringLiteral("true")});
        return m_process.waitForStarted(zorTestCeiling(5000));
    }
    ~TrayHost()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(zorTestCeiling(5000));
    }

private:
    QProcess m_process;
};

// True once a tray host owns the system tray selection of screen 0.
inline bool trayHasOwner(xcb_connection_t *connection)
{
    const char name[] = "_NET_SYSTEM_TRAY_S0";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr), &std::free);
    if (!atom)
        return false;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

// The program's tray icon: its yellow centre in the tray strip at the top
// right; (-1, -1) while it is not shown.
inline QPoint findTrayIcon(const QImage &screen)
{
    for (int y = 0; y < std::min(64, screen.height()); ++y) {
        for (int x = std::max(0, screen.width() - 400); x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (qRed(pixel) > 220 && qGreen(pixel) > 180 && qGreen(pixel) < 235 && qBlue(pixel) < 120)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

// On an open capture: waits for its paint (the desktop shows dimmed; it
// takes input from then on) and drags out `selection`. False when the
// capture never paints.
inline bool dragAreaInCapture(const QByteArray &display, PatternWindow &pattern, const QRect &selection)
{
    const QPoint outside = selection.topLeft() - QPoint(20, 20);
    if (!waitFor([&] { return pattern.rootImage().pixel(outside) != PatternWindow::colourAt(outside.x(), outside.y()); },
                 10000))
        return false;
    dragWithMouse(display, selection.topLeft(), selection.bottomRight());
    return true;
}

// As dragAreaInCapture, then waits for the actions bar below the selection.
inline bool selectAreaInCapture(const QByteArray &display, PatternWindow &pattern, const QRect &selection)
{
    return dragAreaInCapture(display, pattern, selection)
           && waitFor([&] { return actionsBarShownBelow(pattern, selection); }, 30000);
}

// Where the test session's sound server listens. A running Zorbel has a
// runtime folder of its own, so it is told this address to be heard.
inline QByteArray sessionSoundServer()
{
    const QByteArray given = qgetenv("PULSE_SERVER");
    return given.isEmpty() ? "unix:" + qgetenv("XDG_RUNTIME_DIR") + "/pulse/native" : given;
}

// A Zorbel of its own: private home, config and runtime folders.
class RunningZorbel
{
public:
    // dataFiles: files of the program's data folder as it finds them at its
    // first start, by path within that folder.
    bool start(const QByteArray &display, const QMap<QString, QByteArray> &dataFiles = {})
    {
        if (!m_home.isValid())
            return false;
        const QDir home(this->home());
        for (auto it = dataFiles.begin(); it != dataFiles.end(); ++it) {
            const QString path = home.filePath(QStringLiteral("data/Zorbel/") + it.key());
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                return false;
        }
        if (!m_firstRun && !zorMarkPastFirstRun(home.filePath(QStringLiteral("data/Zorbel"))))
            return false;
        QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("ZORBEL_TEST_ARTIFACTS"));
        for (auto it = m_extraEnvironment.begin(); it != m_extraEnvironment.end(); ++it)
            env.insert(it.key(), it.value());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("zorbel-output.log")));
        m_environment = env;
        m_logAtStart = logBytes().size();
        m_process.setWorkingDirectory(m_workingFolder);
        m_process.start(m_program, m_arguments);
        return m_process.waitForStarted(zorTestCeiling(10000));
    }
    // A variable of the program's environment at the next start(), such as
    // QT_SCALE_FACTOR for a pixel ratio.
    void setEnvironment(const QString &name, const QString &value) { m_extraEnvironment.insert(name, value); }
    // Every online service of the program (its account, translation,
    // speech, update and statistics addresses) at the next start() at `url`.
    void setOnlineServicesAt(const QString &url)
    {
        for (const char *name : {"ZORBEL_API_INTL_URL", "ZORBEL_API_CN_URL", "ZORBEL_UPDATE_URL", "ZORBEL_STAT_CN_URL",
                                 "ZORBEL_STAT_INTL_URL"})
            setEnvironment(QString::fromLatin1(name), url);
    }
    // The program the next start() and second starts run, and the arguments
    // of the first start (an installed Zorbel, as its menu entry names it);
    // the built one by default.
    void setProgram(const QString &program, const QStringList &arguments = {})
    {
        m_program = program;
        m_arguments = arguments;
    }
    // Whether the next start() is the program's first one (the onboarding
    // tutorial opens); off by default.
    void setFirstRun(bool firstRun) { m_firstRun = firstRun; }
    // The program's home at the next start() is this folder (a home on
    // another file system) instead of a fresh one; its runtime folder and
    // output stay in the fresh one, on a local disk as a runtime folder is.
    void setHome(const QString &home) { m_chosenHome = home; }
    // The working folder of the next start() and of second starts; the
    // test's own by default.
    void setWorkingFolder(const QString &folder) { m_workingFolder = folder; }
    // Ends the program at once, as a crash or a forced quit would; start()
    // runs it again on the same home.
    void killNow()
    {
        m_process.kill();
        m_process.waitForFinished(zorTestCeiling(5000));
    }
    // True once the program of the last start() has finished starting (it
    // then owns the single-instance channel that second starts talk to).
    // The log file goes on over the starts in one home: only what this start
    // added counts, so an earlier run's last step is not taken for its own.
    bool waitUntilReady(int timeoutMs = 60000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < zorTestCeiling(timeoutMs)) {
            QByteArray text = logBytes();
            // A log that rotated since holds this start's lines only.
            if (text.size() >= m_logAtStart)
                text.remove(0, m_logAtStart);
            if (text.contains("[Zorbel::startup] settings owner slots filled"))
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    // A second start with arguments, as a user's shell would run it; the
    // running program gets them. True once it has handed them over; else
    // what the second start said is logged, for the failure's message.
    bool secondStart(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(m_environment);
        second.setWorkingDirectory(m_workingFolder);
        QElapsedTimer took;
        took.start();
        second.start(m_program, arguments);
        if (!second.waitForFinished(zorTestCeiling(20000))) {
            // Where it waits: its threads' system calls and states.
            QString where;
            const QString tasks = QStringLiteral("/proc/%1/task").arg(second.processId());
            for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile call(tasks + QLatin1Char('/') + task + QStringLiteral("/syscall"));
                QFile name(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
                if (call.open(QIODevice::ReadOnly) && name.open(QIODevice::ReadOnly))
                    where += QStringLiteral("; %1 (%2): %3")
                                 .arg(task, QString::fromLatin1(name.readAll().trimmed()),
                                      QString::fromLatin1(call.readAll().trimmed().left(60)));
            }
            second.kill();
            second.waitForFinished(zorTestCeiling(2000));
            qWarning().noquote() << QStringLiteral("second start %1 did not end within %2 ms; it said: %3; threads%4")
                                        .arg(arguments.join(QLatin1Char(' ')).left(200))
                                        .arg(took.elapsed())
                                        .arg(QString::fromLocal8Bit(second.readAllStandardError().left(600)))
                                        .arg(where);
            return false;
        }
        if (second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0)
            return true;
        qWarning().noquote() << QStringLiteral("second start %1 %2 with %3 after %4 ms: %5")
                                    .arg(arguments.join(QLatin1Char(' ')).left(200),
                                         second.exitStatus() == QProcess::NormalExit ? QStringLiteral("ended")
                                                                                      : QStringLiteral("crashed"))
                                    .arg(second.exitCode())
                                    .arg(took.elapsed())
                                    .arg(QString::fromLocal8Bit(second.readAllStandardError().left(600)));
        return false;
    }
    // How long a second start `-r 1+1` took to be told "2", in milliseconds;
    // -1 when it was told anything else or did not end within the ceiling.
    // What it was told goes to `told`.
    int answerMs(QString *told) const
    {
        QProcess start;
        start.setProcessEnvironment(m_environment);
        QElapsedTimer timer;
        timer.start();
        start.start(m_program, {QStringLiteral("-r"), QStringLiteral("1+1")});
        if (!start.waitForFinished(zorTestCeiling(30000))) {
            start.kill();
            start.waitForFinished(zorTestCeiling(5000));
            *told = QStringLiteral("(did not end within 30 s)");
            return -1;
        }
        const int elapsed = int(timer.elapsed());
        const QByteArray output = start.readAllStandardOutput();
        *told = QStringLiteral("exit %1 (%2): ")
                    .arg(start.exitCode())
                    .arg(start.exitStatus() == QProcess::NormalExit ? "ended" : "crashed")
            + QString::fromLocal8Bit(output + start.readAllStandardError()).left(400);
        return start.exitCode() == 0 && output == "2\n" ? elapsed : -1;
    }
    // Ends the program as a quit would, so its log holds every line it
    // kept back; start() runs it again on the same home.
    void quit()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(zorTestCeiling(5000)))
                m_process.kill();
            m_process.waitForFinished(zorTestCeiling(2000));
        }
    }
    ~RunningZorbel() { quit(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Once it ended: it exited with 0 rather than crashing.
    bool endedCleanly() const { return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0; }
    qint64 processId() const { return m_process.processId(); }
    // The program's home folder (its Desktop is the default save folder).
    QString home() const { return m_chosenHome.isEmpty() ? m_home.path() : m_chosenHome; }
    // The environment of the last start().
    QProcessEnvironment environment() const { return m_environment; }
    // The tail of the program's log file (its output when it wrote none);
    // a negative length gives all of it.
    QString log(int tailLength = 6000) const
    {
        const QByteArray text = logBytes();
        return QString::fromLocal8Bit(tailLength < 0 ? text : text.right(tailLength));
    }

private:
    QByteArray logBytes() const
    {
        QString path = m_home.filePath(QStringLiteral("zorbel-output.log"));
        // A home laid out as a desktop leaves it keeps the log under ~/.local.
        QDirIterator it(home(), {QStringLiteral("zorbel.log")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        if (it.hasNext())
            path = it.next();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_program = QStringLiteral(ZORBEL_PROGRAM);
    QStringList m_arguments;
    QTemporaryDir m_home;
    QString m_chosenHome;
    QString m_workingFolder;
    QProcess m_process;
    QProcessEnvironment m_environment;
    QMap<QString, QString> m_extraEnvironment;
    bool m_firstRun = false;
    // The log's length when the last start() began.
    int m_logAtStart = 0;
};

} // namespace ZorCaptureDesktop
