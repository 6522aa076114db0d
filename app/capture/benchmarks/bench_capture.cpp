// The capture road of the real program on a private 1920x1080 Xvfb showing a
// fixed screenshot-like picture:
// - captureShows: from the capture hot key (the screenshot command with the
//   default action) to the first root GetImage that reads the dimmed colour
//   at a probe pixel;
// - copyWholeScreen: from the hot key of the script
//   "zorbel.screenShot(ShotAction.Copy); zorbel.setScreenShotRect(0, 0, 1920, 1080)"
//   until "xclip -o -t image/png", started when the clipboard owner changes,
//   has written the file;
// - xwdRoot: "xwd -root" of the same screen, the yardstick for the copy;
// - copyWholeScreenHistoryOff: the copy again, by a program started anew
//   with the screenshot history off, against the first copy's (history at
//   its default count of 100).
// - firstCaptureShows: captureShows for the first capture of a session, by
//   a program started anew and come to rest.
// - captureAfterQuietMinute: captureShows for a capture a quiet minute
//   (65 s) after the last, when the program has given back what it keeps
//   for the next capture; its resident memory after a capture and after the
//   quiet minute beside it.
// Each runs 20 times (the first capture 5, after a quiet minute 2); the medians and the copy / xwd
// and history on / off ratios are printed.
// The capture's timing peer is ksnip, another screenshot tool, running on the
// same screen: after each capture the two time its rectangle capture the same
// way, from its own hot key to its dimmed frozen desktop at the probe (and
// its first capture after a start at rest), so that a busy machine weighs on
// both alike. Its medians are printed beside the program's, which should be
// no slower: each row says met or missed, with the program's own step times
// (its log's "Step times ms" line: leaving windows, screens, grab and
// window, view, first frame), a first capture's beside a later one's, and a
// missed row prints the time left. With ZORBEL_BENCH_MONITORS=2 the
// screen is 3840x1080 with two RandR monitors side by side, the picture on
// both, and a capture shows once both are dimmed.
// Run it inside scripts/test-session.sh (the program wants a session bus).
#include "zorcapturedesktop_x11.h"
#include "zorxinput_x11.h"

#include <QCryptographicHash>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>

#include <benchmark/benchmark.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <tuple>

using namespace ZorCaptureDesktop;

namespace {

constexpr int kRuns = 20;
constexpr int kFirstRuns = 5;
constexpr int kQuietRuns = 2;
constexpr int kQuietMs = 65 * 1000;
const QPoint kProbe(1300, 700);
const QSize kMonitor(1920, 1080);
const char kScriptHotKey[] = "Meta+F12";

// ksnip with its global hot key for a rectangle capture on, in a home of
// its own; it needs no tray and no second instance.
class Ksnip
{
public:
    ~Ksnip() { stop(); }

    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("ksnip")).isEmpty(); }

    bool start(const QByteArray &display)
    {
        stop();
        const QString config = m_home.filePath(QStringLiteral(".config/ksnip/ksnip.conf"));
        QDir().mkpath(QFileInfo(config).absolutePath());
        QFile file(config);
        if (!m_home.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write("[Application]\nUseSingleInstance=false\nUseTrayIcon=false\n"
                   "[HotKeys]\nGlobalHotKeysEnabled=true\nRectAreaHotKey=Ctrl+Shift+R\n"
                   "[ImageGrabber]\nImplicitCaptureDelay=0\n");
        file.close();
        QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("ksnip.log")));
        m_process.start(QStringLiteral("ksnip"), QStringList());
        return m_process.waitForStarted(10000);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    qint64 processId() const { return m_process.processId(); }

    QByteArray log() const
    {
        QFile file(m_home.filePath(QStringLiteral("ksnip.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

struct Bench
{
    PrivateXvfb xvfb;
    std::unique_ptr<PatternWindow> picture;
    std::unique_ptr<RunningZorbel> zorbel;
    std::unique_ptr<Ksnip> ksnip;
    xcb_key_symbols_t *symbols = nullptr;
    QTemporaryDir files;
    QRgb probeColour = 0;
    int monitors = 1;
    QVector<double> captureMs, firstCaptureMs, ksnipCaptureMs, ksnipFirstCaptureMs;
    QVector<double> quietCaptureMs, ksnipQuietCaptureMs, residentAfterCaptureMiB, residentAfterQuietMiB;
    // The program's own step times of each timed capture, from its log.
    using Steps = QVector<QPair<QString, double>>;
    QVector<Steps> captureSteps, firstCaptureSteps, quietCaptureSteps;
    QVector<double> copyMs;
    QVector<double> copyHistoryOffMs;
    // The program's own CPU time and minor page faults over each copy run,
    // less sensitive to a busy machine than the wall time.
    struct ProgramCost
    {
        double cpuMs = 0;
        double guiCpuMs = 0;
        double minorFaults = 0;
        double guiMinorFaults = 0;
        int copies = 0;
    } copyCost, copyHistoryOffCost;
    int historyRecords = 0;
    QVector<double> xwdMs;
};

Bench &bench()
{
    static Bench b;
    return b;
}

// A desktop with windows, title bars, text and a photo-like gradient.
QImage screenshotLikePicture()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 1920, 1080);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(200, 120, 60));
    p.fillRect(image.rect(), sky);
    const QRect windows[] = {QRect(80, 60, 900, 620), QRect(700, 300, 1000, 650), QRect(1200, 80, 620, 420)};
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    p.setFont(font);
    int n = 0;
    for (const QRect &w : windows) {
        p.fillRect(w, QColor(250, 250, 250));
        p.fillRect(QRect(w.topLeft(), QSize(w.width(), 32)), QColor(60 + 40 * n, 60, 70));
        p.setPen(Qt::white);
        p.drawText(w.adjusted(12, 8, 0, 0), QStringLiteral("Window %1 - Document.txt").arg(++n));
        p.setPen(QColor(30, 30, 30));
        for (int line = 0; line * 20 + 50 < w.height() - 10; ++line)
            p.drawText(QPoint(w.left() + 16, w.top() + 56 + line * 20),
                       QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog 0123456789").arg(line));
    }
    p.end();
    return image;
}

xcb_keycode_t keycode(uint32_t keysym)
{
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(bench().symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    return code;
}

// Modifiers with one key, through XTest on the picture's connection.
void chord(std::initializer_list<uint32_t> modifiers, uint32_t keysym)
{
    xcb_connection_t *c = bench().picture->connection();
    for (uint32_t modifier : modifiers)
        zorFakeKey(c, keycode(modifier), true);
    zorFakeKey(c, keycode(keysym), true);
    zorFakeKey(c, keycode(keysym), false);
    for (uint32_t modifier : modifiers)
        zorFakeKey(c, keycode(modifier), false);
    xcb_flush(c);
}

void superChord(uint32_t keysym)
{
    chord({0xffeb}, keysym); // Super_L
}

// ksnip's rectangle capture.
void ksnipChord()
{
    chord({0xffe3, 0xffe1}, 'r'); // Control_L, Shift_L
}

void tapKey(uint32_t keysym)
{
    xcb_connection_t *c = bench().picture->connection();
    zorFakeKey(c, keycode(keysym), true);
    zorFakeKey(c, keycode(keysym), false);
    xcb_flush(c);
}

// The probe point on every monitor: the picture is the same on each.
bool waitForProbe(const std::function<bool(QRgb)> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        bool all = true;
        for (int m = 0; m < bench().monitors && all; ++m)
            all = done(bench().picture->rootPixel(kProbe + QPoint(m * kMonitor.width(), 0)));
        if (all)
            return true;
        usleep(500);
    }
    return false;
}

// The capture's mask darkens the picture; black would be an unpainted window.
bool isDimmed(QRgb seen)
{
    const int original = qGray(bench().probeColour);
    const int now = qGray(seen);
    return seen != bench().probeColour && now >= original / 5 && now <= original * 9 / 10;
}

xcb_window_t clipboardOwner()
{
    xcb_connection_t *c = bench().picture->connection();
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr), &std::free);
    if (!atom)
        return XCB_NONE;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
    return owner ? owner->owner : XCB_NONE;
}

// Hands the clipboard to a text holder, so that the next copy changes the owner.
xcb_window_t resetClipboard()
{
    const xcb_window_t previous = clipboardOwner();
    QProcess::execute(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("printf reset | DISPLAY=%1 xclip -selection clipboard -i")
                                                 .arg(QString::fromLatin1(bench().xvfb.display))});
    // xclip's background child takes the selection a moment after its parent ended.
    QElapsedTimer wait;
    wait.start();
    while (clipboardOwner() == previous && wait.elapsed() < 2000)
        usleep(500);
    return clipboardOwner();
}

QMap<QString, QByteArray> benchDataFiles(bool history);
bool startZorbel(const QMap<QString, QByteArray> &dataFiles);
bool startZorbelAtRest(const QMap<QString, QByteArray> &dataFiles);
bool waitForRest(qint64 pid);
bool startKsnipAtRest();

// The step times of the program's last shown capture, as its log tells
// them: "[Zorbel::screenShot] Step times ms: leaving windows 0.4, ..., total 9.1".
Bench::Steps lastCaptureSteps()
{
    const QString log = bench().zorbel->log(20000);
    const QString key = QStringLiteral("Step times ms: ");
    const int at = log.lastIndexOf(key);
    Bench::Steps steps;
    if (at < 0)
        return steps;
    const QString line = log.mid(at + key.size()).section(QLatin1Char('\n'), 0, 0);
    for (QString part : line.split(QStringLiteral(", "))) {
        part.remove(QRegularExpression(QStringLiteral(" \\(.*\\)")));
        const int space = part.lastIndexOf(QLatin1Char(' '));
        if (space > 0)
            steps.append({part.left(space), part.mid(space + 1).toDouble()});
    }
    return steps;
}

// Milliseconds from the hot key to the dimmed probe on every monitor, the
// capture closed again by Escape (on release); negative when none showed.
double timeCapture(const std::function<void()> &hotKey)
{
    if (!waitForProbe([](QRgb c) { return c == bench().probeColour; }, 5000))
        return -1;
    QElapsedTimer timer;
    timer.start();
    hotKey();
    const bool shown = waitForProbe(isDimmed, 10000);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!shown)
        return -1;
    tapKey(0xff1b);
    return ms;
}

void timePeerCapture(QVector<double> *times)
{
    if (!bench().ksnip)
        return;
    const double ms = timeCapture(ksnipChord);
    if (ms >= 0)
        times->append(ms);
    else
        std::fprintf(stderr, "bench_capture: ksnip showed no dimmed capture\n%s\n", bench().ksnip->log().constData());
}

void captureShows(benchmark::State &state)
{
    for (auto _ : state) {
        const double ms = timeCapture([] { superChord('1'); });
        if (ms < 0) {
            // A repetition that stops here is left out of the aggregates only.
            std::fprintf(stderr, "bench_capture: no dimmed capture appeared, or the previous one did not close\n");
            state.SkipWithError("no dimmed capture appeared, or the previous one did not close");
            return;
        }
        state.SetIterationTime(ms / 1000);
        bench().captureMs.append(ms);
        timePeerCapture(&bench().ksnipCaptureMs);
        bench().captureSteps.append(lastCaptureSteps());
    }
}

void firstCaptureShows(benchmark::State &state)
{
    for (auto _ : state) {
        bench().zorbel.reset();
        if (!startZorbelAtRest(benchDataFiles(true))) {
            state.SkipWithError("Zorbel did not start");
            return;
        }
        const double ms = timeCapture([] { superChord('1'); });
        if (ms < 0) {
            std::fprintf(stderr, "bench_capture: no dimmed first capture appeared\n");
            state.SkipWithError("no dimmed capture appeared");
            return;
        }
        state.SetIterationTime(ms / 1000);
        bench().firstCaptureMs.append(ms);
        if (bench().ksnip && startKsnipAtRest())
            timePeerCapture(&bench().ksnipFirstCaptureMs);
        bench().firstCaptureSteps.append(lastCaptureSteps());
        waitForProbe([](QRgb c) { return c == bench().probeColour; }, 5000);
    }
}

double residentMiB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

void captureAfterQuietMinute(benchmark::State &state)
{
    for (auto _ : state) {
        if (timeCapture([] { superChord('1'); }) < 0) {
            state.SkipWithError("no dimmed capture appeared");
            return;
        }
        const qint64 pid = bench().zorbel->processId();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        bench().residentAfterCaptureMiB.append(residentMiB(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs - 1000));
        bench().residentAfterQuietMiB.append(residentMiB(pid));
        const double ms = timeCapture([] { superChord('1'); });
        if (ms < 0) {
            std::fprintf(stderr, "bench_capture: no dimmed capture appeared after a quiet minute\n");
            state.SkipWithError("no dimmed capture appeared");
            return;
        }
        state.SetIterationTime(ms / 1000);
        bench().quietCaptureMs.append(ms);
        // ksnip was as quiet over the same minute.
        timePeerCapture(&bench().ksnipQuietCaptureMs);
        bench().quietCaptureSteps.append(lastCaptureSteps());
    }
}

// utime + stime (ms) and minor faults of a process, from /proc/<pid>/stat.
std::pair<double, double> processCost(qint64 pid, bool mainThreadOnly = false)
{
    QFile file(mainThreadOnly ? QStringLiteral("/proc/%1/task/%1/stat").arg(pid) : QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray text = file.readAll();
    // Fields after the command name, which sits in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return {0, 0};
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    return {(fields.at(11).toDouble() + fields.at(12).toDouble()) * tick, fields.at(7).toDouble()};
}

void measureCopies(benchmark::State &state, QVector<double> *times, Bench::ProgramCost *cost)
{
    const auto [cpuBefore, faultsBefore] = processCost(bench().zorbel->processId());
    const auto [guiBefore, guiFaultsBefore] = processCost(bench().zorbel->processId(), true);
    const QString file = bench().files.filePath(QStringLiteral("copy.png"));
    for (auto _ : state) {
        waitForProbe([](QRgb c) { return c == bench().probeColour; }, 5000);
        const xcb_window_t before = resetClipboard();
        QFile::remove(file);
        QElapsedTimer timer;
        timer.start();
        superChord(0xffc9); // F12
        QElapsedTimer wait;
        wait.start();
        while (clipboardOwner() == before && wait.elapsed() < 10000)
            usleep(500);
        QProcess xclip;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(bench().xvfb.display));
        xclip.setProcessEnvironment(env);
        xclip.setStandardOutputFile(file);
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
        xclip.waitForFinished(10000);
        const double ms = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        QImage copied(file, "PNG");
        if (copied.size() != QSize(1920, 1080)) {
            std::fprintf(stderr, "copy gave %dx%d\n%s\n", copied.width(), copied.height(),
                         qPrintable(bench().zorbel->log()));
            state.SkipWithError("the clipboard did not get the whole screen");
            return;
        }
        times->append(ms);
        ++cost->copies;
    }
    const auto [cpuAfter, faultsAfter] = processCost(bench().zorbel->processId());
    cost->cpuMs += cpuAfter - cpuBefore;
    const auto [guiAfter, guiFaultsAfter] = processCost(bench().zorbel->processId(), true);
    cost->guiCpuMs += guiAfter - guiBefore;
    cost->guiMinorFaults += guiFaultsAfter - guiFaultsBefore;
    cost->minorFaults += faultsAfter - faultsBefore;
}

void copyWholeScreen(benchmark::State &state)
{
    measureCopies(state, &bench().copyMs, &bench().copyCost);
}

void copyWholeScreenHistoryOff(benchmark::State &state)
{
    static bool restarted = false;
    if (!restarted) {
        restarted = true;
        // The copies so far were kept: the comparison is worth nothing otherwise.
        const QDir records(QDir(bench().zorbel->home()).filePath(QStringLiteral("data/Zorbel/History/_ScreenshotRecord")));
        bench().historyRecords = records.entryList({QStringLiteral("*.his")}, QDir::Files).size();
        bench().zorbel.reset();
        if (!startZorbel(benchDataFiles(false))) {
            state.SkipWithError("Zorbel did not start again with the history off");
            return;
        }
    }
    measureCopies(state, &bench().copyHistoryOffMs, &bench().copyHistoryOffCost);
}

void xwdRoot(benchmark::State &state)
{
    const QString file = bench().files.filePath(QStringLiteral("root.xwd"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        run(bench().xvfb.display, QStringLiteral("xwd"),
            {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-out"), file});
        const double ms = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        bench().xwdMs.append(ms);
    }
}

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each step's median over the captures, in the order the log names them.
Bench::Steps medianSteps(const QVector<Bench::Steps> &captures)
{
    Bench::Steps result;
    if (captures.isEmpty())
        return result;
    for (const auto &step : captures.first()) {
        QVector<double> values;
        for (const Bench::Steps &capture : captures) {
            for (const auto &other : capture) {
                if (other.first == step.first)
                    values.append(other.second);
            }
        }
        result.append({step.first, median(values)});
    }
    return result;
}

QString stepsText(const Bench::Steps &steps, const Bench::Steps &beside = {})
{
    QStringList parts;
    for (const auto &step : steps) {
        QString part = QStringLiteral("%1 %2").arg(step.first, QString::number(step.second, 'f', 1));
        for (const auto &other : beside) {
            if (other.first == step.first && step.first != QLatin1String("total"))
                part += QStringLiteral(" (%1%2)").arg(step.second >= other.second ? "+" : "")
                            .arg(QString::number(step.second - other.second, 'f', 1));
        }
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

// The extra global action in the settings file (entries are {"v": value,
// "t": seconds}), approved beforehand in the local store as a user would.
QMap<QString, QByteArray> benchDataFiles(bool history)
{
    const QByteArray title = "Bench copy";
    const QByteArray script = "zorbel.screenShot(ShotAction.Copy); zorbel.setScreenShotRect(0, 0, 1920, 1080)";
    const QByteArray settings = "{\"Action." + title + "\": {\"t\": 1700000000, \"v\": {\"title\": \"" + title
        + "\", \"shortCut\": \"" + kScriptHotKey + "\", \"script\": \"" + script
        + "\", \"type\": 256, \"enable\": true, \"showOnTray\": false, \"isSystemAction\": false}}"
        + (history ? "" : ", \"Screenshot.MaxHistoryScreenshotCount\": {\"t\": 1700000000, \"v\": 0}") + "}";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(title);
    hash.addData(QByteArray(1, '\0'));
    hash.addData("256");
    hash.addData(QByteArray(1, '\0'));
    hash.addData(script);
    const QByteArray approval = "[ActionApproval]\n" + hash.result().toHex() + "=true\n";
    return {{QStringLiteral("Config/ZorbelConfig.json"), settings}, {QStringLiteral("LocalStorage.data"), approval}};
}

// The program is ready once its hot key opens a capture.
bool startZorbel(const QMap<QString, QByteArray> &dataFiles)
{
    Bench &b = bench();
    b.zorbel = std::make_unique<RunningZorbel>();
    if (!b.zorbel->start(b.xvfb.display, dataFiles))
        return false;
    QElapsedTimer ready;
    ready.start();
    bool up = false;
    while (!up && ready.elapsed() < 30000) {
        superChord('1');
        up = waitForProbe(isDimmed, 1000);
    }
    if (!up) {
        std::fprintf(stderr, "bench_capture: Zorbel never opened a capture\n%s\n", qPrintable(b.zorbel->log()));
        return false;
    }
    tapKey(0xff1b);
    return true;
}

// Started, its start-up done and its threads at rest (no CPU time over
// 300 ms), without a capture yet.
bool startZorbelAtRest(const QMap<QString, QByteArray> &dataFiles)
{
    Bench &b = bench();
    b.zorbel = std::make_unique<RunningZorbel>();
    if (!b.zorbel->start(b.xvfb.display, dataFiles) || !b.zorbel->waitUntilReady())
        return false;
    return waitForRest(b.zorbel->processId());
}

// A process's CPU time holds still over 300 ms.
bool waitForRest(qint64 pid)
{
    QElapsedTimer rest;
    rest.start();
    double before = processCost(pid).first;
    while (rest.elapsed() < 30000) {
        usleep(300000);
        const double now = processCost(pid).first;
        if (now == before)
            return true;
        before = now;
    }
    return false;
}

// ksnip started anew, its main window shown (as it shows at every start
// without a tray) and at rest, without a capture yet.
bool startKsnipAtRest()
{
    Bench &b = bench();
    if (!b.ksnip->start(b.xvfb.display))
        return false;
    const QStringList search{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(b.ksnip->processId())};
    QElapsedTimer shown;
    shown.start();
    while (run(b.xvfb.display, QStringLiteral("xdotool"), search).trimmed().isEmpty()) {
        if (shown.elapsed() > 30000)
            return false;
        usleep(50000);
    }
    return waitForRest(b.ksnip->processId());
}

// The picture on every monitor of the screen.
QImage desktopPicture(int monitors)
{
    const QImage one = screenshotLikePicture();
    QImage whole(kMonitor.width() * monitors, kMonitor.height(), QImage::Format_RGB32);
    QPainter p(&whole);
    for (int m = 0; m < monitors; ++m)
        p.drawImage(m * kMonitor.width(), 0, one);
    return whole;
}

} // namespace

BENCHMARK(captureShows)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(firstCaptureShows)->Iterations(1)->Repetitions(kFirstRuns)->UseManualTime()->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(captureAfterQuietMinute)->Iterations(1)->Repetitions(kQuietRuns)->UseManualTime()
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(copyWholeScreen)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(xwdRoot)->Iterations(1)->Repetitions(kRuns)->UseManualTime()->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(copyWholeScreenHistoryOff)->Iterations(1)->Repetitions(kRuns)->UseManualTime()
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Bench &b = bench();
    b.monitors = qEnvironmentVariableIntValue("ZORBEL_BENCH_MONITORS") == 2 ? 2 : 1;
    const QByteArray size = QByteArray::number(kMonitor.width() * b.monitors) + 'x'
        + QByteArray::number(kMonitor.height()) + "x24";
    if (!b.xvfb.start(size.constData())) {
        std::fprintf(stderr, "bench_capture: could not start a private Xvfb\n");
        return 1;
    }
    QList<QRect> monitors;
    for (int m = 0; m < b.monitors; ++m)
        monitors << QRect(QPoint(m * kMonitor.width(), 0), kMonitor);
    if (b.monitors > 1 && !splitIntoMonitors(b.xvfb.display, monitors)) {
        std::fprintf(stderr, "bench_capture: could not set the monitors\n");
        return 1;
    }
    b.picture = std::make_unique<PatternWindow>(b.xvfb.display);
    if (!b.picture->show(desktopPicture(b.monitors))) {
        std::fprintf(stderr, "bench_capture: could not show the picture\n");
        return 1;
    }
    b.symbols = xcb_key_symbols_alloc(b.picture->connection());
    b.probeColour = b.picture->rootPixel(kProbe);
    if (!startZorbel(benchDataFiles(true))) {
        std::fprintf(stderr, "bench_capture: could not start Zorbel\n");
        return 1;
    }
    if (Ksnip::installed()) {
        b.ksnip = std::make_unique<Ksnip>();
        if (!startKsnipAtRest() || timeCapture(ksnipChord) < 0) {
            std::fprintf(stderr, "bench_capture: ksnip never opened its capture\n");
            return 1;
        }
    } else {
        std::fprintf(stderr, "bench_capture: no ksnip, the captures are timed without their peer\n");
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Bench::Steps laterSteps = medianSteps(b.captureSteps);
    for (const auto &[name, ours, peer, steps] :
         {std::tuple{"captureShows", b.captureMs, b.ksnipCaptureMs, b.captureSteps},
          std::tuple{"firstCaptureShows", b.firstCaptureMs, b.ksnipFirstCaptureMs, b.firstCaptureSteps},
          std::tuple{"captureAfterQuietMinute", b.quietCaptureMs, b.ksnipQuietCaptureMs, b.quietCaptureSteps}}) {
        if (ours.isEmpty())
            continue;
        const double mine = median(ours);
        const double theirs = median(peer);
        const bool judged = !peer.isEmpty();
        const bool met = judged && mine <= theirs;
        std::printf("%s on %d monitor(s): median %.1f ms (%d runs), ksnip median %.1f ms (%d runs) "
                    "(target <= ksnip)%s\n",
                    name, b.monitors, mine, ours.size(), theirs, peer.size(),
                    judged ? (met ? ": met" : ": missed") : ": no peer");
        const Bench::Steps medians = medianSteps(steps);
        const bool later = std::string(name) == "captureShows";
        if (!medians.isEmpty())
            std::printf("  the program's steps, medians in ms%s: %s\n", later ? "" : " (beside a later capture's)",
                        qPrintable(stepsText(medians, later ? Bench::Steps() : laterSteps)));
        if (judged && !met)
            std::printf("  left: %.1f ms, %.0f %% of ksnip's time; the steps above say where the program's time goes "
                        "(the rest, hot key to command and frame to screen, lies outside them)\n",
                        mine - theirs, 100.0 * (mine - theirs) / theirs);
    }
    if (!b.residentAfterCaptureMiB.isEmpty())
        std::printf("resident memory %.1f MiB 1 s after a capture, %.1f MiB after a quiet minute\n",
                    median(b.residentAfterCaptureMiB), median(b.residentAfterQuietMiB));
    const double copy = median(b.copyMs);
    const double xwd = median(b.xwdMs);
    std::printf("copyWholeScreen median %.1f ms, xwd -root median %.1f ms, ratio %.2f (target <= 2)\n", copy, xwd,
                xwd > 0 ? copy / xwd : 0.0);
    const double historyOff = median(b.copyHistoryOffMs);
    std::printf("copyWholeScreen with history (100, %d records kept) median %.1f ms, history off median %.1f ms, "
                "ratio %.2f (target <= 1.15)\n",
                b.historyRecords, copy, historyOff, historyOff > 0 ? copy / historyOff : 0.0);
    for (const auto &[name, cost] : {std::pair{"history on", b.copyCost}, std::pair{"history off", b.copyHistoryOffCost}}) {
        if (cost.copies > 0)
            std::printf("program per copy, %s: %.1f ms CPU, %.0f minor page faults (GUI thread: %.1f ms, %.0f faults)\n",
                        name, cost.cpuMs / cost.copies, cost.minorFaults / cost.copies, cost.guiCpuMs / cost.copies,
                        cost.guiMinorFaults / cost.copies);
    }
    xcb_key_symbols_free(b.symbols);
    b.ksnip.reset();
    b.zorbel.reset();
    return 0;
}
