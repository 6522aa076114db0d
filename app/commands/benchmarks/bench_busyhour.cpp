// A busy hour of the real program, taken by the roads users take: a capture
// opened by the hot key, annotated and copied; one pinned (at most four
// stay open, the oldest closed with Escape, its question turned off); one
// left with Escape; a recognition copied as text, a quick save and a short
// quick recording (these three by script), in a loop for --minutes N (15 by
// default). Every second the program's resident, anonymous and shared
// memory are read from /proc; printed are the floor (the lowest figure) of
// each minute and of each 5-minute window, the rise of the last window's
// floor (and of the highest one) over the floor of the window that starts at
// minute 5, and the slope of the minute floors from minute 5 on, in MiB an
// hour. Target: a rise of at most 30 MiB. The program's own count of
// memory in use (the lowest of its log's memory records, a floor as well)
// is printed beside them, with the slope of its minute floors from minute 5
// on in MB an hour (target: at most 2 MB/h), and its rise per round once the
// round is the same each time: from the second round, and with pins from the
// round after the first pin was closed, the pins on screen no longer adding
// up: the median of the rises between any two of those rounds, so that what
// is made once when first needed counts once (target: at most 16 KB a
// round; the least-squares rise and the whole rise are printed beside it).
// The pins show text, so their first reading loads what every later one
// uses.
// --steps copy,pin,escape,recognise,save,record runs only the steps named,
// to tell which of them keeps memory; --rounds N ends the loop after N
// rounds; --each-round prints the count of every round. The program
// writes its count around pins and readings; for the other steps the
// anonymous memory after each round, from minute 1, says what a round keeps.
// ZORBEL_TEST_ARTIFACTS=<folder> keeps the screen of each step that failed.
// Run it by hand inside scripts/test-session.sh (the program wants the
// session's bus and sound server):
//   scripts/test-session.sh build/benchmarks/bench_busyhour --minutes 15

#include "zorcapturedesktop_x11.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace ZorCaptureDesktop;

namespace {

constexpr double kMiB = 1048576.0;
const QRect kRecordArea(700, 420, 320, 240);
// A point of the desk no step selects: dimmed while a capture is open.
const QPoint kDimProbe(6, 790);

struct Sample
{
    double minute = 0;
    double rss = 0;  // MiB
    double anon = 0; // MiB
    double shmem = 0; // MiB, shared memory segments mapped (pictures shared with the X server)
    int threads = 0;
};

// VmRSS and RssAnon of a process, in MiB; false once it is gone.
bool readMemory(qint64 pid, Sample &sample)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool seen = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "VmRSS:") {
            sample.rss = parts[1].toDouble() * 1024 / kMiB;
            seen = true;
        } else if (parts[0] == "RssAnon:") {
            sample.anon = parts[1].toDouble() * 1024 / kMiB;
        } else if (parts[0] == "Threads:") {
            sample.threads = parts[1].toInt();
        } else if (parts[0] == "RssShmem:") {
            sample.shmem = parts[1].toDouble() * 1024 / kMiB;
        }
    }
    return seen;
}

// Reads the program's memory once a second on a thread of its own, so the
// waits of the loop do not thin the samples.
class MemorySampler
{
public:
    explicit MemorySampler(qint64 pid)
        : m_pid(pid)
    {
        m_clock.start();
        m_thread = std::thread([this] {
            while (!m_stop) {
                Sample sample;
                sample.minute = m_clock.elapsed() / 60000.0;
                if (readMemory(m_pid, sample)) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_samples.append(sample);
                }
                for (int i = 0; i < 10 && !m_stop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~MemorySampler() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    double minutes() const { return m_clock.elapsed() / 60000.0; }
    QVector<Sample> samples() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_samples;
    }

private:
    qint64 m_pid;
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QVector<Sample> m_samples;
};

// The floors of the samples in [from, to) minutes; false when none fell there.
bool floorsIn(const QVector<Sample> &samples, double from, double to, Sample &floor)
{
    bool any = false;
    for (const Sample &s : samples) {
        if (s.minute < from || s.minute >= to)
            continue;
        if (!any) {
            floor = s;
            any = true;
        } else {
            floor.rss = std::min(floor.rss, s.rss);
            floor.anon = std::min(floor.anon, s.anon);
            floor.shmem = std::min(floor.shmem, s.shmem);
            floor.threads = std::max(floor.threads, s.threads);
        }
    }
    floor.minute = from;
    return any;
}

// Least-squares slope of (minute, value) points, in units an hour.
double slopePerHour(const QVector<QPointF> &points)
{
    const int n = points.size();
    if (n < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const QPointF &p : points) {
        sx += p.x();
        sy += p.y();
        sxx += p.x() * p.x();
        sxy += p.x() * p.y();
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d * 60;
}

// The median of the slopes between every two points, in units an x: a
// step once in the run (a model loaded on first need) moves it not at all,
// a rise every round fully.
double medianSlope(const QVector<QPointF> &points)
{
    std::vector<double> slopes;
    for (int i = 0; i < points.size(); ++i) {
        for (int j = i + 1; j < points.size(); ++j) {
            if (points[j].x() != points[i].x())
                slopes.push_back((points[j].y() - points[i].y()) / (points[j].x() - points[i].x()));
        }
    }
    if (slopes.empty())
        return 0;
    std::nth_element(slopes.begin(), slopes.begin() + slopes.size() / 2, slopes.end());
    return slopes[slopes.size() / 2];
}

// A desktop with text to read, coloured windows and a photo-like band.
QImage desktopPicture(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(200, 120, 60));
    painter.fillRect(picture.rect(), sky);
    painter.fillRect(QRect(40, 40, 600, 700), Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QStringList words{QStringLiteral("memory"), QStringLiteral("capture"), QStringLiteral("window"),
                            QStringLiteral("recording"), QStringLiteral("picture"), QStringLiteral("settings")};
    for (int line = 0; line < 24; ++line) {
        QString text;
        for (int w = 0; w < 5; ++w)
            text += words[(line * 3 + w) % words.size()] + QLatin1Char(' ');
        painter.drawText(QPoint(60, 80 + line * 27), text + QString::number(line * 17));
    }
    for (int i = 0; i < 12; ++i)
        painter.fillRect(QRect(680 + (i % 4) * 140, 60 + (i / 4) * 110, 120, 90),
                         QColor::fromHsv((i * 31) % 360, 160, 220));
    return picture;
}

QByteArray settingsFile(const QString &quickRecording)
{
    return QStringLiteral(R"({
        "System.Text Recognition.CopyTextConfirmation": {"v": 6, "t": 1700000000},
        "Pin.ConfirmationFlags": {"v": 0, "t": 1700000000},
        "ZorMovie.record.countdown": {"v": 0, "t": 1700000000},
        "ZorMovie.record.systemAudio": {"v": true, "t": 1700000000},
        "ZorMovie.record.fps": {"v": 25, "t": 1700000000},
        "Save.QuickRecording": {"v": "%1", "t": 1700000000},
        "Save.QuickRecording.enable": {"v": true, "t": 1700000000}})")
        .arg(quickRecording)
        .toUtf8();
}

const QByteArray kLocalStore = "[General]\n"
                               "Recording.RecordMode=1\n"
                               "Recording.QuickModeNoAskAgain=true\n"
                               "Recording.StartRecordingNoAskAgain=true\n"
                               "Recording.ScreenshotNoAskAgain=true\n";

QString clipboard(const QByteArray &display, const char *type)
{
    return QString::fromUtf8(run(display, QStringLiteral("xclip"),
                                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                  QLatin1String(type), QStringLiteral("-o")}));
}

class BusyHour
{
public:
    BusyHour(const QByteArray &display, PatternWindow &pattern, RunningZorbel &zorbel)
        : m_display(display)
        , m_pattern(pattern)
        , m_zorbel(zorbel)
    {
    }

    // The steps of a round; all of them when empty.
    void setSteps(const QStringList &steps) { m_steps = steps; }
    // The first round (from 0) that does what every later one does: with
    // pins, the one after the first that closed the oldest.
    int firstSteadyRound() const { return wanted("pin") ? kOpenPins + 1 : 1; }

    // One round of a user's work; the steps that did not complete are counted.
    void round(int n)
    {
        const int shift = (n * 37) % 120;
        if (wanted("copy"))
            count("copy", annotateAndCopy(QRect(80 + shift, 60 + shift / 2, 420, 300)));
        if (wanted("pin"))
            count("pin", pin(QRect(420 + shift, 50 + shift, 380 - shift, 260)));
        if (wanted("escape"))
            count("escape", leaveWithEscape(QRect(300 + shift, 300, 400, 250)));
        if (wanted("recognise"))
            count("recognise", recognise(QRect(50, 60 + (n % 6) * 80, 560, 160)));
        if (wanted("save"))
            count("save", quickSave(QRect(200 + shift, 200, 600, 400)));
        if (wanted("record"))
            count("record", record());
    }

    QString recordingTarget() const { return m_zorbel.home() + QStringLiteral("/Videos/busy.mp4"); }

    QString failures() const
    {
        QStringList parts;
        for (auto it = m_failures.begin(); it != m_failures.end(); ++it)
            parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
    }

private:
    static constexpr int kOpenPins = 4;

    bool wanted(const char *step) const { return m_steps.isEmpty() || m_steps.contains(QLatin1String(step)); }

    void count(const char *step, bool done)
    {
        if (!done) {
            ++m_failures[QLatin1String(step)];
            // What the screen showed, for the one who reads the figures.
            const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
            if (!folder.isEmpty() && QDir().mkpath(folder))
                m_pattern.rootImage().save(QDir(folder).filePath(
                    QStringLiteral("busyhour-%1-%2.png").arg(QLatin1String(step)).arg(m_failures[QLatin1String(step)])));
            // Whatever the step left open goes before the next one.
            key(QStringLiteral("Escape"));
            waitWithEvents(500);
        }
    }

    bool script(const QString &text) { return m_zorbel.secondStart({QStringLiteral("-r"), text}); }
    void key(const QString &keys) { run(m_display, QStringLiteral("xdotool"), {QStringLiteral("key"), keys}); }

    // The program's pins on screen; it waits out a failed look.
    QStringList pinWindows() const
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            bool ok = false;
            const QByteArray found = run(m_display, QStringLiteral("xdotool"),
                                         {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                          QString::number(m_zorbel.processId()), QStringLiteral("--name"),
                                          QStringLiteral("^Zorbel Pin$")},
                                         &ok);
            // xdotool ends with 1 when it finds none.
            if (ok || found.isEmpty())
                return QString::fromLatin1(found).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QThread::msleep(100);
        }
        return QStringList();
    }

    // A capture opened by the hot key, the area selected in it. The capture
    // is open once the desk shows dimmed, not when a window of the program's
    // is mapped (some are at rest).
    bool captureByHotKey(const QRect &area)
    {
        const QRgb undimmed = m_pattern.rootPixel(kDimProbe);
        key(QStringLiteral("super+1"));
        return waitFor([&] { return m_pattern.rootPixel(kDimProbe) != undimmed; }, 15000)
            && selectAreaInCapture(m_display, m_pattern, area);
    }

    // A rectangle and a pencil line drawn over the selection, then Return
    // copies it.
    bool annotateAndCopy(const QRect &area)
    {
        putOldTextOnClipboard(m_display);
        if (!captureByHotKey(area))
            return false;
        key(QStringLiteral("shift+1"));
        dragWithMouse(m_display, area.topLeft() + QPoint(30, 30), area.center());
        key(QStringLiteral("shift+5"));
        dragWithMouse(m_display, area.center() + QPoint(10, 40), area.bottomRight() - QPoint(30, 20));
        key(QStringLiteral("Return"));
        return !waitForClipboardPng(m_display, 15000).isNull()
            && waitFor([&] { return m_pattern.overlayWindows().isEmpty(); }, 10000);
    }

    // A pin of the area; with four open, the oldest goes first.
    bool pin(const QRect &area)
    {
        const QStringList before = pinWindows();
        if (!captureByHotKey(area))
            return false;
        key(QStringLiteral("ctrl+t"));
        if (!waitFor([&] { return pinWindows().size() > before.size(); }, 15000)) {
            std::fprintf(stderr, "busyhour: no new pin (%d before)\n", int(before.size()));
            return false;
        }
        // Let its text be read, as a pin's is by default.
        waitWithEvents(1500);
        // Oldest first: the pins in the order they came.
        QStringList open = pinWindows();
        m_pins.erase(std::remove_if(m_pins.begin(), m_pins.end(), [&](const QString &w) { return !open.contains(w); }),
                     m_pins.end());
        for (const QString &w : open) {
            if (!m_pins.contains(w))
                m_pins.append(w);
        }
        while (m_pins.size() > kOpenPins) {
            const QString oldest = m_pins.takeFirst();
            run(m_display, QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), oldest, QStringLiteral("key"),
                 QStringLiteral("Escape")});
            if (!waitFor([&] { return !pinWindows().contains(oldest); }, 5000)) {
                std::fprintf(stderr, "busyhour: pin %s stayed after Escape\n", qPrintable(oldest));
                return false;
            }
        }
        return true;
    }

    bool recognise(const QRect &area)
    {
        putOldTextOnClipboard(m_display);
        return script(QStringLiteral("zorbel.screenShot(ShotAction.CopyOcrText); zorbel.setScreenShotRect(%1, %2, %3, %4)")
                          .arg(area.x())
                          .arg(area.y())
                          .arg(area.width())
                          .arg(area.height()))
            && waitFor(
                [&] {
                    const QString text = clipboard(m_display, "UTF8_STRING");
                    return !text.isEmpty() && text != QLatin1String("old");
                },
                30000);
    }

    bool quickSave(const QRect &area)
    {
        QDir desktop(m_zorbel.home() + QStringLiteral("/Desktop"));
        const auto pictures = [&] { return desktop.entryList({QStringLiteral("*.png")}, QDir::Files); };
        for (const QString &old : pictures())
            desktop.remove(old);
        return script(QStringLiteral("zorbel.screenShot(ShotAction.QuickSave); zorbel.setScreenShotRect(%1, %2, %3, %4)")
                          .arg(area.x())
                          .arg(area.y())
                          .arg(area.width())
                          .arg(area.height()))
            && waitFor([&] { return !pictures().isEmpty(); }, 15000);
    }

    // The frame's border just left of the area in a colour.
    bool waitForBorder(const std::function<bool(QRgb)> &colour)
    {
        return waitFor(
            [&] {
                for (int x = kRecordArea.left() - 6; x < kRecordArea.left(); ++x) {
                    if (colour(m_pattern.rootPixel(QPoint(x, kRecordArea.center().y()))))
                        return true;
                }
                return false;
            },
            15000);
    }

    // Two seconds of quick recording: the frame opened by script, Super+1
    // to start and to stop; done once the file is written.
    // A capture opened by the hot key and left with Escape.
    bool leaveWithEscape(const QRect &area)
    {
        const QRgb undimmed = m_pattern.rootPixel(kDimProbe);
        if (!captureByHotKey(area))
            return false;
        key(QStringLiteral("Escape"));
        return waitFor([&] { return m_pattern.rootPixel(kDimProbe) == undimmed; }, 10000);
    }

    bool record()
    {
        const QString target = recordingTarget();
        QFile::remove(target);
        if (!script(QStringLiteral("zorbel.openGifScreenShot(%1,%2,%3,%4)")
                        .arg(kRecordArea.x())
                        .arg(kRecordArea.y())
                        .arg(kRecordArea.width())
                        .arg(kRecordArea.height()))
            || !waitForBorder([](QRgb c) { return qBlue(c) > 180 && qRed(c) < 120; }))
            return false;
        run(m_display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("780")});
        waitWithEvents(800);
        key(QStringLiteral("super+1"));
        if (!waitForBorder([](QRgb c) { return qRed(c) > 200 && qGreen(c) < 100 && qBlue(c) < 100; }))
            return false;
        waitWithEvents(2000);
        key(QStringLiteral("super+1"));
        return waitFor([&] { return QFileInfo(target).size() > 0; }, 30000)
            && waitFor([&] { return m_pattern.overlayWindows().isEmpty(); }, 10000);
    }

    QByteArray m_display;
    PatternWindow &m_pattern;
    RunningZorbel &m_zorbel;
    QStringList m_pins;
    QStringList m_steps;
    QMap<QString, int> m_failures;
};

// The program's own count of memory in use in its log's memory records
// written since `from` (a length of the log, moved on past them): the
// lowest of them, -1 when it wrote none; `last` gets the last one. The
// records of a quiet moment (the background reader's thread ended, its
// models gone) are taken when there are any: the lowest of the others
// depends on what the round was doing.
double lowestInUseSince(const RunningZorbel &zorbel, int &from, double *last = nullptr)
{
    static const QRegularExpression inUse(QStringLiteral("[^\\n]*mallocInUseMB: ([0-9.]+)"));
    const QString log = zorbel.log(-1);
    // A log shorter than before was started again at its size limit.
    QRegularExpressionMatchIterator it = inUse.globalMatch(log, from <= log.size() ? from : 0);
    from = log.size();
    double lowest = -1, lowestQuiet = -1;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const double value = match.captured(1).toDouble();
        lowest = lowest < 0 ? value : std::min(lowest, value);
        if (match.captured(0).contains(QLatin1String("ZorOcrRunner background thread ended")))
            lowestQuiet = lowestQuiet < 0 ? value : std::min(lowestQuiet, value);
        if (last)
            *last = value;
    }
    return lowestQuiet >= 0 ? lowestQuiet : lowest;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption minutesOption(QStringLiteral("minutes"), QStringLiteral("How long the loop runs."),
                                     QStringLiteral("N"), QStringLiteral("15"));
    parser.addOption(minutesOption);
    QCommandLineOption stepsOption(QStringLiteral("steps"),
                                   QStringLiteral("The steps of a round, of copy,pin,escape,recognise,save,record (all by default)."),
                                   QStringLiteral("list"));
    parser.addOption(stepsOption);
    QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Ends the loop after N rounds."),
                                    QStringLiteral("N"));
    parser.addOption(roundsOption);
    QCommandLineOption eachRoundOption(QStringLiteral("each-round"),
                                       QStringLiteral("Prints the lowest count of memory in use of every round."));
    parser.addOption(eachRoundOption);
    parser.process(app);
    const int maxRounds = parser.isSet(roundsOption) ? parser.value(roundsOption).toInt() : 0;
    const double minutes = parser.value(minutesOption).toDouble();
    if (minutes <= 0) {
        std::fprintf(stderr, "--minutes wants a positive number\n");
        return 2;
    }
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        std::fprintf(stderr, "no DISPLAY: run it inside scripts/test-session.sh\n");
        return 2;
    }
    PatternWindow pattern(display);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    if (!pattern.show(desktopPicture(screen))) {
        std::fprintf(stderr, "the desktop picture did not show\n");
        return 1;
    }
    // A desktop: pins and the recording frame show above it.
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(sessionSoundServer()));
    BusyHour hour(display, pattern, zorbel);
    if (parser.isSet(stepsOption))
        hour.setSteps(parser.value(stepsOption).split(QLatin1Char(','), Qt::SkipEmptyParts));
    if (!zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settingsFile(hour.recordingTarget())},
                                {QStringLiteral("LocalStorage.data"), kLocalStore}})
        || !zorbel.waitUntilReady()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    std::printf("program pid %lld\n", zorbel.processId());
    std::fflush(stdout);
    MemorySampler sampler(zorbel.processId());
    QVector<QPointF> inUseOfRounds; // (minute, the lowest count of the round in MB)
    QVector<QPointF> inUseByRound;  // (round from 0, the same count)
    QVector<QPointF> anonByRound;   // (round from 0, anonymous memory in MiB after it), from minute 1
    int logRead = 0;
    int rounds = 0;
    int reported = 0;
    while (sampler.minutes() < minutes && zorbel.isRunning() && (maxRounds <= 0 || rounds < maxRounds)) {
        hour.round(rounds);
        const double inUse = lowestInUseSince(zorbel, logRead);
        if (inUse >= 0) {
            inUseOfRounds.append(QPointF(sampler.minutes(), inUse));
            inUseByRound.append(QPointF(rounds, inUse));
        }
        Sample now;
        if (sampler.minutes() >= 1 && readMemory(zorbel.processId(), now))
            anonByRound.append(QPointF(rounds, now.anon));
        if (parser.isSet(eachRoundOption)) {
            std::printf("round %d: lowest in use %.3f MB, anonymous %.1f MiB\n", rounds + 1, inUse, now.anon);
            std::fflush(stdout);
        }
        ++rounds;
        const int minute = int(sampler.minutes());
        if (minute >= reported + 1) {
            reported = minute;
            Sample floor;
            floorsIn(sampler.samples(), minute - 1, minute, floor);
            std::printf("minute %d: %d rounds, floor: resident %.1f MiB, anonymous %.1f MiB, shared %.1f MiB, %d threads; "
                        "lowest in use of the last round %.2f MB\n",
                        minute, rounds, floor.rss, floor.anon, floor.shmem, floor.threads, inUse);
            std::fflush(stdout);
        }
    }
    sampler.stop();
    const bool running = zorbel.isRunning();
    double inUse = -1;
    int wholeLog = 0;
    lowestInUseSince(zorbel, wholeLog, &inUse);
    const QVector<Sample> samples = sampler.samples();
    zorbel.quit();
    if (!running) {
        std::printf("the program ended during the run\n");
        return 1;
    }

    std::printf("\n%d rounds in %.1f minutes; steps not completed: %s\n", rounds, minutes,
                qPrintable(hour.failures()));
    // The lowest count of memory in use of the rounds in [from, to) minutes.
    const auto inUseFloor = [&](double from, double to) {
        double floor = -1;
        for (const QPointF &p : inUseOfRounds) {
            if (p.x() >= from && p.x() < to)
                floor = floor < 0 ? p.y() : std::min(floor, p.y());
        }
        return floor;
    };
    std::printf("window (min)  resident floor (MiB)  anonymous floor (MiB)  shared floor (MiB)  in use floor (MB)\n");
    QVector<Sample> windows;
    for (double from = 0; from < minutes; from += 5) {
        Sample floor;
        if (!floorsIn(samples, from, from + 5, floor))
            continue;
        windows.append(floor);
        std::printf("%3.0f-%-3.0f       %8.1f              %8.1f               %8.1f            %8.2f\n", from,
                    std::min(from + 5, minutes), floor.rss, floor.anon, floor.shmem, inUseFloor(from, from + 5));
    }
    QVector<QPointF> rssPoints, anonPoints, inUsePoints;
    for (double from = 5; from < minutes; from += 1) {
        Sample floor;
        if (floorsIn(samples, from, from + 1, floor)) {
            rssPoints.append(QPointF(from, floor.rss));
            anonPoints.append(QPointF(from, floor.anon));
        }
        const double inUseMinute = inUseFloor(from, from + 1);
        if (inUseMinute >= 0)
            inUsePoints.append(QPointF(from, inUseMinute));
    }
    if (inUse >= 0)
        std::printf("the program's own count of memory in use at its last record: %.1f MB\n", inUse);
    // Flat after the first of each step: the rise per round once the rounds
    // are alike.
    const int steady = hour.firstSteadyRound();
    QVector<QPointF> byRound;
    for (const QPointF &p : inUseByRound) {
        if (p.x() >= steady)
            byRound.append(p);
    }
    if (byRound.size() >= 2) {
        // MB to KB; the least-squares slope (per 60 of its x) beside it
        // counts the steps that come once as well.
        const double perRoundKB = medianSlope(byRound) * 1000.0;
        std::printf("the program's own count of memory in use rises %+.1f KB a round over rounds %d to %d, the "
                    "median of the rises between rounds (target <= 16 KB): %s; least squares %+.1f KB, "
                    "%+.2f MB from the first of them to the last\n",
                    perRoundKB, steady + 1, int(byRound.last().x()) + 1, perRoundKB <= 16 ? "met" : "missed",
                    slopePerHour(byRound) / 60.0 * 1000.0, byRound.last().y() - byRound.first().y());
    } else {
        // The program writes its records around pins and readings.
        std::printf("too few rounds with the program's count of memory in use after round %d\n", steady);
    }
    // Beside it, without a target (the allocator's pages, not the program's
    // count): the anonymous memory after each round once the first minute
    // has made what a session holds. A round's figure is read as the round
    // ends, before a recording's export has given its buffers back, so a
    // few rounds stand 1-3 MiB high: the median of the rises is the keep,
    // the least-squares rise follows where those rounds fell.
    if (anonByRound.size() >= 2)
        std::printf("anonymous memory rises %+.1f KB a round over rounds %d to %d, the median of the rises between "
                    "rounds; least squares %+.1f KB\n",
                    medianSlope(anonByRound) * kMiB / 1024.0, int(anonByRound.first().x()) + 1,
                    int(anonByRound.last().x()) + 1, slopePerHour(anonByRound) / 60.0 * kMiB / 1024.0);
    if (windows.size() < 2) {
        std::printf("too short a run for a rise after minute 5 (give --minutes 15 or more)\n");
        return 0;
    }
    const Sample &base = windows[1];
    const Sample &end = windows.last();
    const double rise = end.rss - base.rss;
    std::printf("rise of the resident floor after minute 5: %+.1f MiB (anonymous %+.1f MiB), target <= 30 MiB: %s\n",
                rise, end.anon - base.anon, rise <= 30 ? "met" : "missed");
    double highest = base.rss;
    for (int i = 1; i < windows.size(); ++i)
        highest = std::max(highest, windows[i].rss);
    std::printf("highest 5-minute floor after minute 5: %+.1f MiB over the floor at minute 5\n", highest - base.rss);
    std::printf("slope of the minute floors from minute 5: resident %+.1f MiB/h, anonymous %+.1f MiB/h\n",
                slopePerHour(rssPoints), slopePerHour(anonPoints));
    std::printf("slope of the minute floors of the program's own count of memory in use from minute 5: %+.2f MB/h "
                "(target <= 2 MB/h)\n",
                slopePerHour(inUsePoints));
    return 0;
}
