// bench_startup: what the program costs at rest, beside a minimal Qt 5
// program that shows a QSystemTrayIcon (bench_startup_minimaltray) and
// Flameshot at its defaults where it is installed, started in turns on the
// test session's display with trayer as the tray host.
// Each round and program: exec to the icon on screen (and the CPU time it
// took), resident, proportional (PSS) and private memory and threads 10 s
// after the start, the heavy libraries and any OpenGL driver mapped then,
// the context switches (wakeups) of all its threads over the next 30 s idle,
// and resident and proportional memory 60 s after the start. The targets
// for the program at rest, printed with the medians: at most 60 MiB resident
// at 10 s on a 1280x800 screen, and at most 0.8 of Flameshot's resident
// memory at 10 s on 1920x1080 (ZORBEL_TEST_SCREEN=1920x1080x24 for the test
// session's screen). Each round also says where the resident memory at
// 10 s lies (anonymous memory, the program's files, Qt, other libraries,
// other files), and a target missed prints what is left and where the
// median program's memory lies. For the program also:
// the hot key to the dimmed capture, the resident memory after the first of
// 10 copies and after all of them, and then a second start's `-r` script to
// the dimmed capture. Prints every round and the medians.
//   scripts/test-session.sh build/benchmarks/bench_startup [rounds [idle seconds [Zorbel binary...]]]
// Several binaries (two builds to compare) take their turns in each round.

#include "zorprogramhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

const QStringList kHeavyLibraries{QStringLiteral("libgdal"),     QStringLiteral("libavfilter"),
                                  QStringLiteral("libavcodec"),  QStringLiteral("libonnxruntime"),
                                  QStringLiteral("libopencv_imgcodecs"), QStringLiteral("libpoppler"),
                                  QStringLiteral("librsvg"),     QStringLiteral("libQt5Qml")};
const QStringList kOpenGlLibraries{QStringLiteral("libGLX_mesa"), QStringLiteral("libEGL_mesa"),
                                   QStringLiteral("_dri.so"), QStringLiteral("libgallium")};

class Display
{
public:
    Display() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~Display()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    int width() const { return m_screen->width_in_pixels; }
    int height() const { return m_screen->height_in_pixels; }

    // The pixels of a rectangle of the root window, 32 bits each.
    std::vector<uint32_t> pixels(int x, int y, int width, int height) const
    {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, int16_t(x), int16_t(y),
                          uint16_t(width), uint16_t(height), ~0u),
            nullptr);
        std::vector<uint32_t> result;
        if (reply) {
            const auto *data = reinterpret_cast<const uint32_t *>(xcb_get_image_data(reply));
            result.assign(data, data + xcb_get_image_data_length(reply) / 4);
            free(reply);
        }
        return result;
    }
    uint32_t pixel(int x, int y) const
    {
        const std::vector<uint32_t> one = pixels(x, y, 1, 1);
        return one.empty() ? 0 : one.front();
    }

    // A yellow icon in the tray host's strip at the top right.
    bool iconDocked() const
    {
        for (const uint32_t pixel : pixels(width() - 400, 0, 400, 64)) {
            const int red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
            if (red > 220 && green > 180 && green < 235 && blue < 120)
                return true;
        }
        return false;
    }

    void key(xcb_keysym_t symbol, bool press)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, symbol);
        if (!codes)
            return;
        xcb_test_fake_input(m_connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        free(codes);
        xcb_flush(m_connection);
    }
    void tap(std::initializer_list<xcb_keysym_t> chord)
    {
        for (const xcb_keysym_t symbol : chord)
            key(symbol, true);
        for (auto it = std::rbegin(chord); it != std::rend(chord); ++it)
            key(*it, false);
        xcb_aux_sync();
    }
    void moveTo(int x, int y)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_screen->root, int16_t(x),
                            int16_t(y), 0);
        xcb_aux_sync();
    }
    void button(bool press)
    {
        xcb_test_fake_input(m_connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    }

private:
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
    xcb_screen_t *m_screen;
    xcb_key_symbols_t *m_symbols;
};

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::usleep(1000);
    }
    return false;
}

QString procValue(qint64 pid, const char *file, const QString &key)
{
    QFile text(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!text.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : text.readAll().split('\n')) {
        if (line.startsWith(key.toLatin1() + ':'))
            return QString::fromLatin1(line.mid(key.size() + 1)).trimmed().section(QLatin1Char(' '), 0, 0);
    }
    return QString();
}

double mib(const QString &kib)
{
    return kib.toDouble() / 1024.0;
}

double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

qint64 contextSwitches(qint64 pid)
{
    qint64 total = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const QByteArray status = QStringLiteral("task/%1/status").arg(task).toLatin1();
        total += procValue(pid, status.constData(), QStringLiteral("voluntary_ctxt_switches")).toLongLong();
        total += procValue(pid, status.constData(), QStringLiteral("nonvoluntary_ctxt_switches")).toLongLong();
    }
    return total;
}

QStringList mapped(qint64 pid, const QStringList &names)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    const QByteArray text = maps.readAll();
    for (const QString &name : names) {
        if (text.contains(name.toLatin1()))
            found << name;
    }
    return found;
}

using Figures = std::map<QString, double>;

// Where a process's resident memory lies, from /proc/<pid>/smaps: anonymous
// memory (heap, stacks, arenas), the program's own image and libraries (in
// `programFolder`), Qt's libraries and plug-ins, other libraries, and the
// files and shared memory left; each as "RSS in <where> MiB".
void residentByKind(qint64 pid, const QString &programFolder, Figures *figures)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    std::map<QString, double> kb;
    QString kind;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && line.left(dash).toULongLong(nullptr, 16) > 0) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            const QString path = fields.size() > 5 ? QString::fromLocal8Bit(fields.mid(5).join(' ')) : QString();
            if (path.isEmpty() || path.startsWith(QLatin1Char('[')))
                kind = QStringLiteral("anonymous memory");
            else if (path.startsWith(programFolder + QLatin1Char('/')))
                kind = QStringLiteral("the program's files");
            else if (path.contains(QLatin1String("libQt5")) || path.contains(QLatin1String("/qt5/plugins/")))
                kind = QStringLiteral("Qt");
            else if (path.contains(QLatin1String(".so")))
                kind = QStringLiteral("other libraries");
            else
                kind = QStringLiteral("other files and shared memory");
        } else if (line.startsWith("Rss:") && !kind.isEmpty()) {
            kb[kind] += line.mid(4).trimmed().split(' ').first().toDouble();
        }
    }
    for (const auto &part : kb)
        (*figures)[QStringLiteral("RSS in %1 MiB").arg(part.first)] = part.second / 1024;
}

class Bench
{
public:
    Bench() : m_home(std::make_unique<QTemporaryDir>()) {}

    QProcessEnvironment environment()
    {
        m_home = std::make_unique<QTemporaryDir>();
        return zorProgramEnvironment(m_home->path());
    }

    // One program's round; `program`: also the capture figures.
    Figures round(const QString &binary, bool program, int idleSeconds)
    {
        Figures figures;
        const QProcessEnvironment env = environment();
        QProcess process;
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer sinceStart;
        sinceStart.start();
        process.start(binary, {});
        if (!process.waitForStarted(5000))
            return figures;
        const qint64 pid = process.processId();
        if (waitFor([&] { return m_display.iconDocked(); }, 15000)) {
            figures[QStringLiteral("dock ms")] = double(sinceStart.nsecsElapsed()) / 1e6;
            figures[QStringLiteral("dock CPU ms")] = cpuMs(pid);
        }
        QThread::msleep(ulong(std::max<qint64>(0, 10000 - sinceStart.elapsed())));
        const QString state = procValue(pid, "status", QStringLiteral("State"));
        if (state.isEmpty() || state.startsWith(QLatin1Char('Z'))) {
            std::fprintf(stderr, "bench_startup: %s ended before its 10 s reading\n", qPrintable(binary));
            return Figures();
        }
        figures[QStringLiteral("RSS MiB")] = mib(procValue(pid, "status", QStringLiteral("VmRSS")));
        residentByKind(pid, QFileInfo(binary).absolutePath(), &figures);
        figures[QStringLiteral("Pss_Anon MiB")] = mib(procValue(pid, "smaps_rollup", QStringLiteral("Pss_Anon")));
        figures[QStringLiteral("PSS MiB")] = mib(procValue(pid, "smaps_rollup", QStringLiteral("Pss")));
        figures[QStringLiteral("threads")] = procValue(pid, "status", QStringLiteral("Threads")).toDouble();
        figures[QStringLiteral("heavy libraries")] = mapped(pid, kHeavyLibraries).size();
        figures[QStringLiteral("OpenGL mapped")] = mapped(pid, kOpenGlLibraries).isEmpty() ? 0 : 1;
        const qint64 before = contextSwitches(pid);
        QThread::sleep(ulong(idleSeconds));
        figures[QStringLiteral("wakeups idle")] = double(contextSwitches(pid) - before);
        QThread::msleep(ulong(std::max<qint64>(0, 60000 - sinceStart.elapsed())));
        figures[QStringLiteral("RSS 60 s MiB")] = mib(procValue(pid, "status", QStringLiteral("VmRSS")));
        figures[QStringLiteral("PSS 60 s MiB")] = mib(procValue(pid, "smaps_rollup", QStringLiteral("Pss")));
        if (program)
            captureFigures(binary, env, pid, &figures);
        ::kill(pid_t(pid), SIGTERM);
        if (!process.waitForFinished(10000)) {
            ::kill(pid_t(pid), SIGKILL);
            process.waitForFinished(5000);
        }
        return figures;
    }

    QSize screenSize() const { return QSize(m_display.width(), m_display.height()); }

private:
    QPoint probe() const { return QPoint(m_display.width() * 3 / 4, m_display.height() * 3 / 4); }

    // Milliseconds from `trigger` to the dimmed capture, -1 when none came.
    double toCapture(const std::function<void()> &trigger)
    {
        const uint32_t desktop = m_display.pixel(probe().x(), probe().y());
        QElapsedTimer timer;
        timer.start();
        trigger();
        if (!waitFor([&] { return m_display.pixel(probe().x(), probe().y()) != desktop; }, 10000))
            return -1;
        return double(timer.nsecsElapsed()) / 1e6;
    }

    bool closeCapture(std::initializer_list<xcb_keysym_t> chord, uint32_t desktop)
    {
        m_display.tap(chord);
        return waitFor([&] { return m_display.pixel(probe().x(), probe().y()) == desktop; }, 5000);
    }

    void captureFigures(const QString &binary, const QProcessEnvironment &env, qint64 pid, Figures *figures)
    {
        m_display.moveTo(40, 300);
        const uint32_t desktop = m_display.pixel(probe().x(), probe().y());
        (*figures)[QStringLiteral("hot key ms")] = toCapture([&] { m_display.tap({XK_Super_L, XK_1}); });
        closeCapture({XK_Escape}, desktop);
        QThread::msleep(500);
        int copies = 0;
        for (int i = 0; i < 10; ++i) {
            if (toCapture([&] { m_display.tap({XK_Super_L, XK_1}); }) < 0)
                continue;
            QThread::msleep(200);
            m_display.moveTo(100 + i * 10, 100);
            m_display.button(true);
            m_display.moveTo(300, 250);
            m_display.moveTo(700 - i * 10, 500);
            m_display.button(false);
            QThread::msleep(200);
            if (closeCapture({XK_Return}, desktop))
                ++copies;
            QThread::msleep(300);
            // The first copy pages in the capture's code and fills caches for
            // good; what the later ones add is what stays per copy.
            if (i == 0) {
                QThread::sleep(2);
                (*figures)[QStringLiteral("RSS after 1 copy MiB")] = mib(procValue(pid, "status", QStringLiteral("VmRSS")));
            }
        }
        QThread::sleep(3);
        (*figures)[QStringLiteral("copies made")] = copies;
        (*figures)[QStringLiteral("RSS after 10 copies MiB")] = mib(procValue(pid, "status", QStringLiteral("VmRSS")));
        (*figures)[QStringLiteral("Pss_Anon after 10 copies MiB")]
            = mib(procValue(pid, "smaps_rollup", QStringLiteral("Pss_Anon")));
        // The script comes last: it brings the script engine, which stays
        // and is no part of what copies cost.
        QProcess second;
        second.setProcessEnvironment(env);
        (*figures)[QStringLiteral("-r script ms")] = toCapture([&] {
            second.start(binary, {QStringLiteral("-r"), QStringLiteral("zorbel.screenShotAndEdit()")});
        });
        second.waitForFinished(5000);
        closeCapture({XK_Escape}, desktop);
    }

    Display m_display;
    std::unique_ptr<QTemporaryDir> m_home;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QString();
}

using AllFigures = std::map<QString, std::map<QString, std::vector<double>>>;

// The program's median at rest against its target on this screen size.
void printTargets(const AllFigures &all, const QSize &screen)
{
    const auto medianOf = [&all](const QString &program, const QString &figure) {
        const auto p = all.find(program);
        if (p == all.end())
            return -1.0;
        const auto f = p->second.find(figure);
        return f == p->second.end() ? -1.0 : median(f->second);
    };
    for (const auto &program : all) {
        if (!program.first.startsWith(QLatin1String("Zorbel")))
            continue;
        const double rss = medianOf(program.first, QStringLiteral("RSS MiB"));
        const double rss60 = medianOf(program.first, QStringLiteral("RSS 60 s MiB"));
        // Where the resident memory at 10 s lies, by the medians.
        QStringList where;
        for (const auto &figure : program.second) {
            if (figure.first.startsWith(QLatin1String("RSS in ")))
                where << QStringLiteral("%1 %2").arg(figure.first.mid(7).chopped(4),
                                                     QString::number(median(figure.second), 'f', 1));
        }
        const QString whereText = where.join(QStringLiteral(", ")) + QStringLiteral(" MiB");
        if (screen == QSize(1280, 800)) {
            const bool met = rss >= 0 && rss <= 60 && rss60 <= 60;
            std::printf("target %s at rest on 1280x800: RSS at 10 s %.1f MiB, at 60 s %.1f MiB (target <= 60 MiB): %s\n",
                        qPrintable(program.first), rss, rss60, met ? "met" : "missed");
            if (!met)
                std::printf("  left: %.1f MiB; at 10 s it lies in %s\n", std::max(rss, rss60) - 60,
                            qPrintable(whereText));
        }
        const double peer = medianOf(QStringLiteral("Flameshot"), QStringLiteral("RSS MiB"));
        const double peer60 = medianOf(QStringLiteral("Flameshot"), QStringLiteral("RSS 60 s MiB"));
        if (peer > 0) {
            const double ratio = rss / peer;
            const double ratio60 = peer60 > 0 ? rss60 / peer60 : -1;
            const bool judged = screen == QSize(1920, 1080);
            const bool met = ratio <= 0.8 && ratio60 <= 0.8;
            std::printf("target %s at rest on %dx%d: RSS at 10 s %.2f x Flameshot's %.1f MiB, at 60 s %.2f x (target <= 0.8 "
                        "on 1920x1080)%s\n",
                        qPrintable(program.first), screen.width(), screen.height(), ratio, peer, ratio60,
                        judged ? (met ? ": met" : ": missed") : "");
            if (judged && !met)
                std::printf("  left: %.1f MiB; at 10 s it lies in %s\n",
                            std::max(rss - 0.8 * peer, peer60 > 0 ? rss60 - 0.8 * peer60 : 0.0), qPrintable(whereText));
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 30;
    QProcess trayer;
    trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                            QStringLiteral("right"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
    if (!trayer.waitForStarted(5000)) {
        std::fputs("bench_startup: trayer is missing\n", stderr);
        return 1;
    }
    QThread::sleep(1);
    Bench bench;
    const QSize screen = bench.screenSize();
    std::printf("load before: %s, %d rounds, %d s idle, screen %dx%d\n", qPrintable(loadAverage()), rounds, idleSeconds,
                screen.width(), screen.height());
    std::map<QString, std::map<QString, std::vector<double>>> all;
    std::vector<std::pair<QString, QString>> programs{{QStringLiteral("minimal tray"), QStringLiteral(MINIMAL_TRAY_BINARY)}};
    const QString flameshot = QStandardPaths::findExecutable(QStringLiteral("flameshot"));
    if (!flameshot.isEmpty())
        programs.emplace_back(QStringLiteral("Flameshot"), flameshot);
    else
        std::printf("no flameshot installed: measured without it\n");
    for (int i = 3; i < argc; ++i) {
        const QString label = argc > 4 ? QStringLiteral("Zorbel %1").arg(i - 2) : QStringLiteral("Zorbel");
        programs.emplace_back(label, QString::fromLocal8Bit(argv[i]));
        std::printf("%s: %s\n", qPrintable(label), argv[i]);
    }
    if (argc <= 3)
        programs.emplace_back(QStringLiteral("Zorbel"), QStringLiteral(ZORBEL_BINARY));
    for (int round = 0; round < rounds; ++round) {
        for (const auto &program : programs) {
            const Figures figures = bench.round(program.second, program.first.startsWith(QLatin1String("Zorbel")), idleSeconds);
            std::printf("round %d %-12s", round + 1, qPrintable(program.first));
            for (const auto &figure : figures) {
                std::printf("  %s %.1f", qPrintable(figure.first), figure.second);
                all[program.first][figure.first].push_back(figure.second);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::printf("load after: %s\nmedians:\n", qPrintable(loadAverage()));
    for (const auto &program : all) {
        std::printf("%-12s", qPrintable(program.first));
        for (const auto &figure : program.second)
            std::printf("  %s %.1f", qPrintable(figure.first), median(figure.second));
        std::printf("\n");
    }
    printTargets(all, screen);
    ::kill(pid_t(trayer.processId()), SIGTERM);
    trayer.waitForFinished(5000);
    return 0;
}
