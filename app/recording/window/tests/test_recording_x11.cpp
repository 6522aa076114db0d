// Recording end to end on a running Zorbel. Quick recording: a window of numbered
// colours changes ten times a second under the recording area while a
// 440 Hz tone plays; a script opens the recording window, Super+1 starts
// and Super+1 stops it, and the MP4 at the quick-recording path is read
// back with ffmpeg: rising colour numbers, no black (with and without a
// compositing manager), the fake camera's pictures in the bottom-right
// corner, and the tone (or, with no sound server, a silent recording and a
// note in the log). Multi-track
// recording of pointer moves, a click and typed keys while the tone plays:
// the folder is read back with the format's readers, the playback window
// opens on it, and Quick Save (Ctrl+Shift+S) writes an MP4 with every
// recorded frame and the tone to the quick-save folder, also when the
// window manager stalls as the playback opens. A flashing, beeping
// window recorded both ways keeps sound and picture within 40 ms, also when
// it begins to sound only after a start on an idle sound server; without a
// compositor the playback bar's shape holds its seek row; the recording
// window's questions show whole and one at a time; a virtual microphone of
// the sound server is heard in the file; starting a recording on an idle
// sound server, and resuming one with a microphone, leave the program's
// GUI thread answering; the first recording after a start on an idle sound
// server holds the whole time between its keys; a 5 s multi-track recording
// quick-saved as GIF has one GIF frame per recorded frame and its length.
#include "zorcapturedesktop_x11.h"
#include "zorcompositor.h"
#include "zorflashbeep.h"
#include "zorguistallprobe_x11.h"
#include "zorprocesspause.h"
#include "zorrecordfolder.h"
#include "zorsettledscreen.h"
#include "zortestcompositor.h"
#include "zortesttone.h"
#include "zortesttime.h"
#include "zorwmstacking_x11.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QScopeGuard>
#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>

using namespace ZorCaptureDesktop;

namespace {

const QRect kArea(100, 100, 320, 240);

// The whole window in one colour whose red channel counts up by 6 per step.
class NumberedColours : public QWidget
{
public:
    NumberedColours()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(kArea.adjusted(-20, -20, 20, 20));
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        m_timer.start(100);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor((m_step * 6) % 256, 160, 60));
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

QByteArray ffmpegOut(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + arguments);
    ffmpeg.waitForFinished(zorTestCeiling(60000));
    return ffmpeg.readAllStandardOutput();
}

// Frames of a video, `perSecond` of them a second, at its stored size.
QList<QImage> decodedFrames(const QString &file, const QSize &size, int perSecond)
{
    const QByteArray rgb = ffmpegOut({QStringLiteral("-i"), file, QStringLiteral("-vf"),
                                      QStringLiteral("fps=%1").arg(perSecond), QStringLiteral("-f"),
                                      QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                                      QStringLiteral("-")});
    const int frameBytes = size.width() * size.height() * 3;
    QList<QImage> frames;
    for (int at = 0; frameBytes > 0 && at + frameBytes <= rgb.size(); at += frameBytes)
        frames << QImage(reinterpret_cast<const uchar *>(rgb.constData() + at), size.width(), size.height(),
                         size.width() * 3, QImage::Format_RGB888)
                      .copy();
    return frames;
}

// The mean colour of the 9x9 block around `at`.
QColor meanColour(const QImage &frame, const QPoint &at)
{
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = at.y() - 4; y <= at.y() + 4; ++y) {
        for (int x = at.x() - 4; x <= at.x() + 4; ++x) {
            const QRgb pixel = frame.pixel(x, y);
            r += qRed(pixel);
            g += qGreen(pixel);
            b += qBlue(pixel);
            ++n;
        }
    }
    return QColor(r / n, g / n, b / n);
}

int colourDistance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// Pixels of the frame, outside `skip`, whose every channel is dark.
int blackPixels(const QImage &frame, const QRect &skip)
{
    int black = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (!skip.contains(x, y) && qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))) < 40)
                ++black;
        }
    }
    return black;
}

void saveFrames(const QList<QImage> &frames, const QString &stem)
{
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return;
    for (int i = 0; i < frames.size(); ++i)
        frames[i].save(QStringLiteral("%1/%2-%3.png").arg(dir, stem).arg(i + 1));
}

// An environment variable back as it was: an empty value is not an unset
// one (paplay, for one, fails on an empty PULSE_SERVER).
void restoreVariable(const char *name, bool wasSet, const QByteArray &value)
{
    if (wasSet)
        qputenv(name, value);
    else
        qunsetenv(name);
}

QString probe(const QString &file, const QString &entries, const QString &stream)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                              stream, QStringLiteral("-show_entries"), entries, QStringLiteral("-of"),
                                              QStringLiteral("default=nw=1:nk=1"), file});
    ffprobe.waitForFinished(zorTestCeiling(30000));
    return QString::fromLatin1(ffprobe.readAllStandardOutput()).trimmed();
}

// Empty when the file's sound holds at least minSamples of the 440 Hz tone.
QString missingTone(const QString &file, int minSamples)
{
    const QByteArray pcm = ffmpegOut({QStringLiteral("-i"), file, QStringLiteral("-vn"), QStringLiteral("-ac"),
                                      QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"),
                                      QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    const QVector<float> samples = ZorTestTone::firstChannel(pcm, 1);
    if (samples.size() <= minSamples)
        return QStringLiteral("%1 samples of sound").arg(samples.size());
    QString profile;
    const int heard = ZorTestTone::toneSamples(samples, 440, 1000, 48000, &profile);
    if (heard >= minSamples)
        return QString();
    return QStringLiteral("440 Hz in %1 of %2 samples, by tenth of a second (# tone, + faint, . none): %3")
        .arg(heard)
        .arg(samples.size())
        .arg(profile);
}

QByteArray config(const QString &target)
{
    const QString text = QStringLiteral(R"({
        "ZorMovie.record.countdown": {"v": 0, "t": 1700000000},
        "ZorMovie.record.systemAudio": {"v": true, "t": 1700000000},
        "ZorMovie.record.fps": {"v": 25, "t": 1700000000},
        "Save.QuickRecording": {"v": "%1", "t": 1700000000},
        "Save.QuickRecording.enable": {"v": true, "t": 1700000000}})")
                             .arg(target);
    return text.toUtf8();
}

const QByteArray kLocalStore = "[General]\n"
                               "Recording.RecordMode=1\n"
                               "Recording.QuickModeNoAskAgain=true\n"
                               "Recording.StartRecordingNoAskAgain=true\n"
                               "Recording.ScreenshotNoAskAgain=true\n";

// The script a second start runs to open the recording frame over the area.
QString openFrameScript()
{
    return QStringLiteral("zorbel.openGifScreenShot(%1,%2,%3,%4)")
        .arg(kArea.x())
        .arg(kArea.y())
        .arg(kArea.width())
        .arg(kArea.height());
}

// The program's recording, playback and recovery lines, for failure reports.
QString recordingLines(const RunningZorbel &zorbel)
{
    QStringList lines = zorbel.log(-1).split(QLatin1Char('\n'));
    lines = lines.filter(QRegularExpression(
        QStringLiteral("Playback|ScreenRecord|Recover|[Tt]rack|[Dd]ecod|frame|Fatal|Screenshot response|Encoder|shortcut")));
    return lines.mid(qMax(0, lines.size() - 40)).join(QLatin1Char('\n'));
}

QString recordingLog(const RunningZorbel &zorbel)
{
    return QStringLiteral("running=%1\n").arg(zorbel.isRunning()) + recordingLines(zorbel);
}

// The playback window over the recorded area has the keyboard: its keys
// (Quick Save, Copy) reach it from then on. It says it plays as it opens,
// before the window manager has mapped it and handed it the focus; a key
// sent before goes to the window that had the focus and is lost.
bool waitForPlaybackKeys(const QByteArray &display, const RunningZorbel &zorbel, QString *report)
{
    if (ZorWmStacking::waitForKeyboardAt(display, zorbel.processId(), kArea, report))
        return true;
    *report += QLatin1Char('\n') + recordingLog(zorbel);
    return false;
}

// The camera overlay at its smallest, a plain rectangle: its 160x120
// pictures (plus the border) sit 7 pixels in from the area's bottom-right
// corner.
const QByteArray kCameraSettings = "        \"ZorMovie.record.camera.enabled\": {\"v\": true, \"t\": 1700000000},\n"
                                   "        \"ZorMovie.record.camera.shape\": {\"v\": 2, \"t\": 1700000000},\n"
                                   "        \"ZorMovie.record.camera.size\": {\"v\": 120, \"t\": 1700000000},\n";
// Within the area: a point of the camera's pictures clear of the numbers
// drawn on them, and a rectangle holding the overlay; the numbered colours
// show everywhere else.
const QPoint kCameraPoint(175, 128);
const QRect kCameraCorner(140, 100, 180, 140);
const QPoint kColoursPoint(70, 60);

// pactl's answer, run against the session's sound server.
QString pactl(const QStringList &arguments)
{
    return QString::fromLatin1(run(qgetenv("DISPLAY"), QStringLiteral("pactl"), arguments)).trimmed();
}

QString soundServerState()
{
    return pactl({QStringLiteral("list"), QStringLiteral("sinks"), QStringLiteral("short")}) + QLatin1Char('\n')
           + pactl({QStringLiteral("list"), QStringLiteral("modules"), QStringLiteral("short")});
}

// A sink's state as the server lists it: RUNNING while a stream plays on
// it, else IDLE or SUSPENDED.
QString sinkState(const QString &sink)
{
    for (const QString &line : pactl({QStringLiteral("list"), QStringLiteral("sinks"), QStringLiteral("short")})
                                   .split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() >= 5 && fields.at(1) == sink)
            return fields.last();
    }
    return QString();
}

QString defaultSinkState()
{
    return sinkState(pactl({QStringLiteral("get-default-sink")}));
}

// The default sink is SUSPENDED, or IDLE on a server that never suspends one.
bool sinkIdles()
{
    const bool suspends = pactl({QStringLiteral("list"), QStringLiteral("modules"), QStringLiteral("short")})
                              .contains(QLatin1String("module-suspend-on-idle"));
    const QString state = defaultSinkState();
    return state == QLatin1String("SUSPENDED") || (!suspends && state == QLatin1String("IDLE"));
}

// A stream plays on the default sink: its sound reaches the monitor that a
// recording takes the system's sound from.
bool sinkPlays()
{
    return defaultSinkState() == QLatin1String("RUNNING");
}

// Microseconds of the monotonic clock, the one ZorFlashBeep times its beeps on.
qint64 steadyNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The pointer is where the X server has it.
QPoint pointerPosition(const QByteArray &display)
{
    const QString location =
        QString::fromLatin1(run(display, QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")}));
    const auto coordinate = [&](const char *name) {
        return QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(name))).match(location).captured(1).toInt();
    };
    return QPoint(coordinate("X"), coordinate("Y"));
}

// Out of the area: the pointer is drawn into a recording.
const QPoint kPointerAway(900, 650);

// The pointer moved to `at`, as the X server has it then.
bool movePointer(const QByteArray &display, const QPoint &at)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    return waitFor([&] { return pointerPosition(display) == at; }, 5000);
}

// A quick recording's surroundings: the numbered colours on screen, a tone
// on the session's sound server (or a socket that is not there), and Zorbel
// started with the recording settings, extra ones first, with the recording
// frame open over the area.
struct QuickRecordingScene
{
    // With the fake camera's overlay in the frame's bottom-right corner.
    bool camera = false;
    // A tone playing keeps the sound server awake; without it the server
    // idles and a new stream waits long for its first samples.
    bool tone = true;
    QByteArray localStore = kLocalStore;
    NumberedColours colours;
    QTemporaryDir tones;
    QProcess player;
    RunningZorbel zorbel;
    QString target;

    bool open(const QByteArray &display, bool soundServer, const QString &fileName,
              const QByteArray &extraSettings = QByteArray())
    {
        colours.show();
        if (!QTest::qWaitForWindowExposed(&colours))
            return false;
        const QString wav = tones.filePath(QStringLiteral("tone.wav"));
        if (!ZorTestTone::writeToneWav(wav, 440, 20) || (soundServer && tone && !ZorTestTone::startPlaying(player, wav)))
            return false;
        // The program gets a runtime folder of its own, so it is told where
        // the session's sound server listens.
        const QByteArray pulse = qgetenv("PULSE_SERVER");
        const bool pulseSet = qEnvironmentVariableIsSet("PULSE_SERVER");
        qputenv("PULSE_SERVER", soundServer && pulse.isEmpty() ? "unix:" + qgetenv("XDG_RUNTIME_DIR") + "/pulse/native"
                                : soundServer                  ? pulse
                                                               : QByteArray("unix:/nonexistent/zorbel-no-sound"));
        target = zorbel.home() + QStringLiteral("/Videos/") + fileName;
        QByteArray settings = config(target);
        settings.replace("{\n", "{\n" + extraSettings + (camera ? kCameraSettings : QByteArray()));
        if (camera)
            qputenv("ZORBEL_CAMERA_BACKEND", "fake");
        const bool started = zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings},
                                                    {QStringLiteral("LocalStorage.data"), localStore}});
        restoreVariable("PULSE_SERVER", pulseSet, pulse);
        qunsetenv("ZORBEL_CAMERA_BACKEND");
        if (!started || !zorbel.waitUntilReady() || !zorbel.secondStart({QStringLiteral("-r"), openFrameScript()})
            || !waitForFrame())
            return false;
        // The recording starts from what it is to hold: the pointer out of
        // the area, the camera's pictures over it, the tone on the sink.
        if (!movePointer(display, kPointerAway) || (camera && !waitForCamera())
            || (soundServer && tone && !waitFor([] { return sinkPlays(); }, 15000)))
            return false;
        settleAfterFrameOpened();
        return true;
    }

    // Started at once after the frame opened, a recording began with 0.3 to
    // 1.8 s of silence (more on a busy machine), and no state of the program
    // shows when its sound is ready: a pause, the recordings start 1.5 s
    // later (on the time scale).
    static void settleAfterFrameOpened() { zorTestPause(1500); }

    // The camera's overlay shows its pictures in the area's corner.
    static bool waitForCamera()
    {
        return waitFor(
            [] {
                const QImage seen = QGuiApplication::primaryScreen()->grabWindow(0, kArea.x(), kArea.y(), kArea.width(),
                                                                                 kArea.height()).toImage();
                return colourDistance(meanColour(seen, kCameraPoint), meanColour(seen, kColoursPoint)) > 60;
            },
            15000);
    }

    // True once the frame's border, just left of the area, shows a pixel of
    // the colour asked for.
    static bool waitForBorder(const std::function<bool(const QColor &)> &colour)
    {
        const QRect border(kArea.left() - 6, kArea.center().y(), 6, 1);
        return waitFor(
            [&] {
                const QImage seen = QGuiApplication::primaryScreen()
                                        ->grabWindow(0, border.x(), border.y(), border.width(), border.height())
                                        .toImage();
                for (int x = 0; x < seen.width(); ++x) {
                    if (colour(seen.pixelColor(x, 0)))
                        return true;
                }
                return false;
            },
            15000);
    }
    // The frame is open: its border in the theme's blue.
    static bool waitForFrame()
    {
        return waitForBorder([](const QColor &c) { return c.blue() > 180 && c.red() < 120; });
    }
    // The program has taken the key and records: the border has turned red.
    static bool waitForRecording()
    {
        return waitForBorder([](const QColor &c) { return c.red() > 200 && c.green() < 100 && c.blue() < 100; });
    }

    // A failed test's report ends with the program's own lines, all of them
    // written out by its quit.
    ~QuickRecordingScene()
    {
        if (!QTest::currentTestFailed())
            return;
        const bool running = zorbel.isRunning();
        zorbel.quit();
        qInfo().noquote() << QStringLiteral("running=%1 until this report\n").arg(running) + recordingLines(zorbel);
    }

    // Waits for the written file (renamed into place once complete), then
    // silences the tone.
    bool waitForFile()
    {
        waitFor([&] { return QFileInfo(target).size() > 0; }, 30000);
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(zorTestCeiling(2000));
        }
        return QFileInfo(target).size() > 0;
    }
};

// How far a recording's sound is from its picture: each beep's onset minus
// its flash's, in seconds (positive: the sound late), and the silence before
// the hum is first heard, counted from the picture's start.
struct SyncFigures
{
    QVector<double> flashes; // from the picture's start
    QVector<double> offsets;
    bool heard = false;
    double leadingSilence = 0;
    QString text;

    double mean() const
    {
        double sum = 0;
        for (double o : offsets)
            sum += o;
        return offsets.isEmpty() ? 0 : sum / offsets.size();
    }
};

// The recording's first seconds as a picture: each frame's brightness above,
// the sound's loudness below, on one time line (400 pixels a second).
void saveSyncPicture(const QString &stem, const QVector<QPair<double, double>> &brightness,
                     const QVector<float> &samples, double audioStart)
{
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return;
    constexpr int kPerSecond = 400;
    QImage picture(kPerSecond * 3, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    for (int i = 0; i < brightness.size(); ++i) {
        const int from = int(brightness[i].first * kPerSecond);
        const int to = i + 1 < brightness.size() ? int(brightness[i + 1].first * kPerSecond) : from + 10;
        const int level = qBound(0, int(brightness[i].second), 255);
        painter.fillRect(QRect(from, 0, qMax(1, to - from), 95), QColor(level, level, level));
    }
    painter.fillRect(QRect(0, 100, picture.width(), 100), Qt::black);
    const int perColumn = ZorFlashBeep::kRate / kPerSecond;
    for (int x = 0; x < picture.width(); ++x) {
        const int first = int((double(x) / kPerSecond - audioStart) * ZorFlashBeep::kRate);
        float loudest = 0;
        for (int i = qMax(0, first); i < qMin(int(samples.size()), first + perColumn); ++i)
            loudest = qMax(loudest, qAbs(samples[i]));
        const int height = qMin(100, int(loudest * 100));
        painter.fillRect(QRect(x, 200 - height, 1, height), Qt::green);
    }
    painter.setPen(Qt::red);
    for (int second = 1; second < 3; ++second)
        painter.drawLine(second * kPerSecond, 0, second * kPerSecond, picture.height());
    painter.end();
    picture.save(QStringLiteral("%1/%2.png").arg(dir, stem));
}

// A frame shows the screen as it was when it was taken, so the flash's
// first frame is on average half a frame after the flash itself.
SyncFigures measureSync(const QString &file, int fps, const QString &stem)
{
    SyncFigures figures;
    // The mean brightness of every frame at its presentation time.
    const QByteArray stats = ffmpegOut({QStringLiteral("-i"), file, QStringLiteral("-an"), QStringLiteral("-vf"),
                                        QStringLiteral("signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-"),
                                        QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    QVector<QPair<double, double>> brightness;
    double at = 0;
    for (const QByteArray &line : stats.split('\n')) {
        const int time = line.indexOf("pts_time:");
        if (time >= 0)
            at = line.mid(time + 9).trimmed().toDouble();
        else if (line.startsWith("lavfi.signalstats.YAVG="))
            brightness << qMakePair(at, line.mid(23).toDouble());
    }
    const double videoStart = probe(file, QStringLiteral("stream=start_time"), QStringLiteral("v:0")).toDouble();
    const double audioStart = probe(file, QStringLiteral("stream=start_time"), QStringLiteral("a:0")).toDouble();
    const QVector<float> samples = ZorTestTone::firstChannel(
        ffmpegOut({QStringLiteral("-i"), file, QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("1"),
                   QStringLiteral("-ar"), QString::number(ZorFlashBeep::kRate), QStringLiteral("-f"),
                   QStringLiteral("s16le"), QStringLiteral("-")}),
        1);
    saveSyncPicture(stem, brightness, samples, audioStart);
    QVector<double> flashes = ZorFlashBeepMeasure::flashOnsets(brightness);
    for (double &flash : flashes)
        flash -= 0.5 / fps;
    const QVector<double> beeps = ZorFlashBeepMeasure::beepOnsets(samples, ZorFlashBeep::kRate, audioStart);
    figures.offsets = ZorFlashBeepMeasure::offsets(flashes, beeps);
    for (double flash : qAsConst(flashes))
        figures.flashes << flash - videoStart;
    const double heard = ZorFlashBeepMeasure::firstSound(samples, ZorFlashBeep::kRate);
    figures.heard = heard >= 0;
    if (figures.heard)
        figures.leadingSilence = audioStart + heard - videoStart;
    const auto join = [](const QVector<double> &values) {
        QStringList l;
        for (double v : values)
            l << QString::number(v, 'f', 3);
        return l.join(QLatin1Char(','));
    };
    figures.text = QStringLiteral("offsets %1 (mean %2 s); leading silence %3 s; flashes %4; beeps %5; "
                                  "video from %6 s, audio from %7 s, %8 frames, %9 samples")
                       .arg(join(figures.offsets))
                       .arg(figures.mean(), 0, 'f', 3)
                       .arg(figures.leadingSilence, 0, 'f', 3)
                       .arg(join(flashes), join(beeps))
                       .arg(videoStart)
                       .arg(audioStart)
                       .arg(brightness.size())
                       .arg(samples.size());
    return figures;
}

} // namespace

class TestRecordingX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quickRecordingByHotKey_data();
    void quickRecordingByHotKey();
    void quickRecordingPausedByShortcut();
    void firstRecordingOnIdleServerHoldsItsKeys();
    void multiTrackKeysAndMouse_data();
    void multiTrackKeysAndMouse();
    void gifExportKeepsEveryFrame_data();
    void gifExportKeepsEveryFrame();
    void soundInStepWithPicture_data();
    void recordingStartStallsNothing_data();
    void recordingStartStallsNothing();
    void playbackBarShapeWithoutCompositor();
    void quickRecordingQuestionInView();
    void virtualMicrophoneHeard();
    void oneStartQuestionForTwoPresses();
    void questionsClearOfToolbar_data();
    void questionsClearOfToolbar();
    void soundInStepWithPicture();
    void interruptedRecordingRecovered_data();
    void interruptedRecordingRecovered();
    void exportedRecordingNotOffered();
    void missingFfmpegIsReported_data();
    void missingFfmpegIsReported();
};

void TestRecordingX11::quickRecordingByHotKey_data()
{
    QTest::addColumn<bool>("soundServer");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("composited");
    QTest::newRow("with sound and camera") << true << true << false;
    QTest::newRow("no sound server") << false << false << false;
    QTest::newRow("xcompmgr, camera") << true << true << true;
}

void TestRecordingX11::quickRecordingByHotKey()
{
    QFETCH(bool, soundServer);
    QFETCH(bool, camera);
    QFETCH(bool, composited);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestCompositor compositor;
    if (composited)
        QVERIFY(compositor.start([] { return ZorHasCompositor(); }));
    QuickRecordingScene scene;
    scene.camera = camera;
    QVERIFY2(scene.open(display, soundServer, QStringLiteral("quick_e2e.mp4")), qPrintable(scene.zorbel.log()));
    RunningZorbel &zorbel = scene.zorbel;
    const QString &target = scene.target;
    const QString stem = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-");
    // The frame, its toolbar and the camera as the user sees them.
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts)) {
        const QRect seen(0, kArea.top() - 40, 1000, kArea.height() + 140);
        QGuiApplication::primaryScreen()
            ->grabWindow(0, seen.x(), seen.y(), seen.width(), seen.height())
            .save(QStringLiteral("%1/recording-quick-screen-%2.png").arg(artifacts, stem));
    }
    // The recording runs for a while from the moment it shows as started.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY(scene.waitForRecording());
    QElapsedTimer held;
    held.start();
    // A pause: the recording's length, timed by the clock.
    zorTestPause(2500);
    const double heldSeconds = held.elapsed() / 1000.0;
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY(scene.waitForFile());

    QCOMPARE(probe(target, QStringLiteral("stream=codec_name"), QStringLiteral("v:0")), QStringLiteral("h264"));
    // From the key to the key: a moment before it showed as started, and
    // the stop's handling after.
    const double seconds = probe(target, QStringLiteral("format=duration"), QStringLiteral("v:0")).toDouble();
    QVERIFY2(seconds > heldSeconds - 1.0 && seconds < heldSeconds + 2.0,
             qPrintable(QStringLiteral("%1 s recorded, %2 s between the keys").arg(seconds).arg(heldSeconds)));
    QCOMPARE(probe(target, QStringLiteral("stream=width,height"), QStringLiteral("v:0")).split(QLatin1Char('\n')),
             QStringList({QString::number(kArea.width()), QString::number(kArea.height())}));

    // Two frames a second across the recording.
    const QList<QImage> frames = decodedFrames(target, kArea.size(), 2);
    QVERIFY(frames.size() >= 2);
    saveFrames(frames, QStringLiteral("recording-quick-%1").arg(stem));
    QList<int> reds;
    int cameraFrames = 0;
    for (const QImage &frame : frames) {
        const QColor colours = meanColour(frame, kColoursPoint);
        QVERIFY2(colours.green() > 100, "a black or foreign frame");
        QVERIFY2(qAbs(colours.green() - 160) < 24 && qAbs(colours.blue() - 60) < 24, "not the numbered colours");
        const int black = blackPixels(frame, camera ? kCameraCorner : QRect());
        QVERIFY2(black == 0, qPrintable(QStringLiteral("%1 black pixels").arg(black)));
        reds << colours.red();
        // The camera's colour turns all the time; now and then it comes
        // close to the numbered colours.
        const int cornerDistance = colourDistance(meanColour(frame, kCameraPoint), colours);
        if (cornerDistance > 60)
            ++cameraFrames;
        else if (!camera)
            QVERIFY2(cornerDistance < 30, qPrintable(QString::number(cornerDistance)));
    }
    if (camera)
        QVERIFY2(cameraFrames >= frames.size() / 2,
                 qPrintable(QStringLiteral("the camera in %1 of %2 frames").arg(cameraFrames).arg(frames.size())));
    else
        QCOMPARE(cameraFrames, 0);
    // The red channel counts on past 255 from 0 again, every 4.3 s: each
    // frame's is a little ahead of the one before, however the count wraps.
    const QString redsText = [&] { QStringList l; for (int r : reds) l << QString::number(r); return l.join(','); }();
    int advance = 0;
    for (int i = 1; i < reds.size(); ++i) {
        const int step = (reds[i] - reds[i - 1] + 256) % 256;
        const int ahead = step > 128 ? step - 256 : step;
        QVERIFY2(ahead >= -8, qPrintable(QStringLiteral("colours do not rise: %1").arg(redsText)));
        advance += ahead;
    }
    QVERIFY2(advance > 0, qPrintable(QStringLiteral("colours stand still: %1").arg(redsText)));

    const QString audioCodec = probe(target, QStringLiteral("stream=codec_name"), QStringLiteral("a:0"));
    if (soundServer) {
        QVERIFY2(audioCodec == QLatin1String("aac"), qPrintable(zorbel.log(20000)));
        const QString missing = missingTone(target, 48000);
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QLatin1Char('\n') + zorbel.log(4000)));
    } else {
        QVERIFY2(zorbel.log(-1).contains(QLatin1String("System audio")), qPrintable(zorbel.log()));
    }
    QVERIFY(zorbel.isRunning());
}

// Record, pause by the configured pause shortcut, go on, stop: the paused
// second is in neither the picture nor the sound.
void TestRecordingX11::quickRecordingPausedByShortcut()
{
    const QByteArray display = qgetenv("DISPLAY");
    QuickRecordingScene scene;
    QVERIFY2(scene.open(display, true, QStringLiteral("paused_e2e.mp4"),
                        "        \"BIShortcut.zorbel.98\": {\"v\": \"Meta+2\", \"t\": 1700000000},\n"),
             qPrintable(scene.zorbel.log()));
    const QString &target = scene.target;
    QElapsedTimer clock;
    const auto press = [&](const char *chord) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(chord)});
        return clock.elapsed();
    };
    clock.start();
    press("super+1");
    QVERIFY(scene.waitForRecording());
    const qint64 start = clock.elapsed();
    // Pauses: a second recorded, a second paused, a second recorded, each
    // timed by the clock.
    zorTestPause(1000);
    const qint64 pause = press("super+2");
    zorTestPause(1000);
    const qint64 resume = press("super+2");
    zorTestPause(1000);
    const qint64 stop = press("super+1");
    QVERIFY(scene.waitForFile());
    const double recorded = double((pause - start) + (stop - resume)) / 1000;
    const double video = probe(target, QStringLiteral("stream=duration"), QStringLiteral("v:0")).toDouble();
    const double audio = probe(target, QStringLiteral("stream=duration"), QStringLiteral("a:0")).toDouble();
    const QString figures = QStringLiteral("recorded %1 s, video %2 s, audio %3 s, wall %4 s")
                                .arg(recorded).arg(video).arg(audio).arg(double(stop - start) / 1000);
    // The paused second is gone from both streams alike; the start is timed
    // from the moment it shows, a little after the recording began.
    QVERIFY2(video < double(stop - start) / 1000 - 0.6, qPrintable(figures));
    QVERIFY2(video > recorded - 1.0, qPrintable(figures));
    QVERIFY2(qAbs(audio - video) < 0.3, qPrintable(figures));
    qInfo().noquote() << figures;
    QVERIFY(scene.zorbel.isRunning());
}

// Nothing plays, so the sound server idles and hands a new stream its first
// samples late: the picture still starts with the key, the sound joins when
// it comes, and the file lasts from key to key.
void TestRecordingX11::firstRecordingOnIdleServerHoldsItsKeys()
{
    const QByteArray display = qgetenv("DISPLAY");
    QuickRecordingScene scene;
    scene.tone = false;
    QVERIFY2(scene.open(display, true, QStringLiteral("first_idle_e2e.mp4")), qPrintable(scene.zorbel.log()));
    // The sink as idle as the server makes it: suspended where the server
    // suspends idle sinks (after 5 s), else idle, with no stream playing.
    QVERIFY2(waitFor([] { return sinkIdles(); }, 30000), qPrintable(soundServerState()));
    QElapsedTimer clock;
    clock.start();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    const qint64 start = clock.elapsed();
    QVERIFY(scene.waitForRecording());
    const qint64 shown = clock.elapsed();
    // A pause: 6 s from key to key, past the idle server's wake-up, timed by the clock.
    zorTestPause(6000 - int(clock.elapsed() - start));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    const qint64 stop = clock.elapsed();
    QVERIFY(scene.waitForFile());
    const double keys = double(stop - start) / 1000;
    const double video = probe(scene.target, QStringLiteral("stream=duration"), QStringLiteral("v:0")).toDouble();
    const QString audioCodec = probe(scene.target, QStringLiteral("stream=codec_name"), QStringLiteral("a:0"));
    const double audio = probe(scene.target, QStringLiteral("stream=duration"), QStringLiteral("a:0")).toDouble();
    const QString figures = QStringLiteral("keys %1 s apart, shown as recording %2 ms after the first, video %3 s, "
                                           "audio %4 (%5 s)")
                                .arg(keys).arg(shown - start).arg(video).arg(audioCodec).arg(audio);
    qInfo().noquote() << figures;
    QVERIFY2(qAbs(video - keys) <= 0.2, qPrintable(figures));
    QVERIFY2(audioCodec == QLatin1String("aac") && qAbs(audio - video) <= 0.2, qPrintable(figures));
    QVERIFY(scene.zorbel.isRunning());
}

// A 5 s multi-track recording of the numbered colours, quick-saved from
// the playback window as GIF: one GIF frame for each recorded frame (a tick
// the recorder missed lengthens the frame before), and the GIF as long as
// the recording within one frame. (That frame i of the GIF
// shows recorded frame i is checked on a recording made frame by frame, in
// test_playbackexport.)
void TestRecordingX11::gifExportKeepsEveryFrame_data()
{
    QTest::addColumn<bool>("busy");
    QTest::newRow("quiet") << false;
    // Under load the recorder misses ticks; the GIF still holds each
    // recorded frame once.
    QTest::newRow("beside a busy process per core") << true;
}

void TestRecordingX11::gifExportKeepsEveryFrame()
{
    QFETCH(bool, busy);
    std::vector<std::unique_ptr<QProcess>> loads;
    auto stopLoads = qScopeGuard([&loads] {
        for (const auto &load : loads) {
            load->kill();
            load->waitForFinished(5000);
        }
    });
    for (int core = 0; busy && core < QThread::idealThreadCount(); ++core) {
        loads.push_back(std::make_unique<QProcess>());
        loads.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        QVERIFY(loads.back()->waitForStarted(5000));
    }
    const QByteArray display = qgetenv("DISPLAY");
    NumberedColours colours;
    colours.show();
    QVERIFY(QTest::qWaitForWindowExposed(&colours));
    RunningZorbel zorbel;
    const QString quickSave = zorbel.home() + QStringLiteral("/Videos/counter_$yyyy-MM-dd_HH-mm-ss$.png");
    const QByteArray settings = QStringLiteral(R"({
        "ZorMovie.record.countdown": {"v": 0, "t": 1700000000},
        "ZorMovie.record.systemAudio": {"v": false, "t": 1700000000},
        "ZorMovie.record.fps": {"v": 25, "t": 1700000000},
        "ZorMovie.encode.format": {"v": 1, "t": 1700000000},
        "ZorMovie.encode.exitRecordAfterEncode": {"v": true, "t": 1700000000},
        "Save.QuickSave": {"v": "%1", "t": 1700000000}})")
                                    .arg(quickSave)
                                    .toUtf8();
    QByteArray store = kLocalStore;
    store.replace("Recording.RecordMode=1", "Recording.RecordMode=0");
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings},
                                   {QStringLiteral("LocalStorage.data"), store}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), openFrameScript()}));
    QVERIFY2(QuickRecordingScene::waitForFrame(), qPrintable(recordingLog(zorbel)));
    QVERIFY(movePointer(display, kPointerAway));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY2(QuickRecordingScene::waitForRecording(), qPrintable(recordingLog(zorbel)));
    // A pause: the recording's 5 s.
    zorTestPause(5000);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("[ScreenPlaybackWindow] Playing")),
                              qPrintable(recordingLog(zorbel)), 20000);
    QString folder;
    QDirIterator it(zorbel.home(), {QStringLiteral("frame_indexes.dat")}, QDir::Files, QDirIterator::Subdirectories);
    if (it.hasNext())
        folder = QFileInfo(it.next()).dir().absolutePath().section(QLatin1Char('/'), 0, -2);
    QVERIFY2(!folder.isEmpty(), qPrintable(recordingLog(zorbel)));
    QString error;
    ZorRecordMeta meta;
    QVERIFY2(ZorRecordMeta::read(folder, &meta, &error), qPrintable(error));
    QVERIFY2(meta.totalFrames > 100, qPrintable(QString::number(meta.totalFrames)));

    QString focus;
    QVERIFY2(waitForPlaybackKeys(display, zorbel, &focus), qPrintable(focus));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
    QString saved;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            const QFileInfoList found = QDir(zorbel.home() + QStringLiteral("/Videos"))
                                            .entryInfoList({QStringLiteral("counter_*.gif")}, QDir::Files);
            saved = found.isEmpty() ? QString() : found.first().absoluteFilePath();
            return !saved.isEmpty();
        }(),
        qPrintable(recordingLog(zorbel)), 60000);
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(folder), qPrintable(zorbel.log()), 30000);
    QImageReader reader(saved);
    int frames = 0;
    int shownMs = 0;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        ++frames;
        shownMs += reader.nextImageDelay();
        QVERIFY2(qAbs(meanColour(frame, kColoursPoint).green() - 160) < 24, "not the numbered colours");
    }
    const QString figures = QStringLiteral("%1 GIF frames shown %2 ms for %3 recorded frames on %4 ticks over %5 ms")
                                .arg(frames).arg(shownMs).arg(meta.actualRecordedFrames).arg(meta.totalFrames)
                                .arg(meta.durationMs);
    qInfo().noquote() << figures;
    QVERIFY2(frames == meta.actualRecordedFrames, qPrintable(figures));
    QVERIFY2(qAbs(shownMs - meta.durationMs) <= 40, qPrintable(figures));
    QVERIFY(zorbel.isRunning());
}

void TestRecordingX11::multiTrackKeysAndMouse_data()
{
    QTest::addColumn<bool>("stalledWindowManager");
    QTest::newRow("window manager at hand") << false;
    // As on a busy machine: the playback window opens long before the
    // window manager maps it and gives it the focus.
    QTest::newRow("window manager stalled as the playback opens") << true;
}

void TestRecordingX11::multiTrackKeysAndMouse()
{
    QFETCH(bool, stalledWindowManager);
    const pid_t windowManager = pid_t(qEnvironmentVariableIntValue("ZORBEL_TEST_WM_PID"));
    if (stalledWindowManager && windowManager <= 0)
        QSKIP("The test session names no window manager process (ZORBEL_TEST_WM_PID)");
    const QByteArray display = qgetenv("DISPLAY");
    NumberedColours colours;
    colours.show();
    QVERIFY(QTest::qWaitForWindowExposed(&colours));
    // The player and the program both reach the session's sound server.
    const QByteArray pulse = qgetenv("PULSE_SERVER");
    const bool pulseSet = qEnvironmentVariableIsSet("PULSE_SERVER");
    if (pulse.isEmpty())
        qputenv("PULSE_SERVER", "unix:" + qgetenv("XDG_RUNTIME_DIR") + "/pulse/native");
    QTemporaryDir tones;
    const QString wav = tones.filePath(QStringLiteral("tone.wav"));
    QVERIFY(ZorTestTone::writeToneWav(wav, 440, 30));
    QProcess player;
    QVERIFY(ZorTestTone::startPlaying(player, wav));

    RunningZorbel zorbel;
    const QString quickSave = zorbel.home() + QStringLiteral("/Videos/playback_$yyyy-MM-dd_HH-mm-ss$.png");
    const QByteArray settings = QStringLiteral(R"({
        "ZorMovie.record.countdown": {"v": 0, "t": 1700000000},
        "ZorMovie.record.keyboard": {"v": true, "t": 1700000000},
        "ZorMovie.record.mouse": {"v": true, "t": 1700000000},
        "ZorMovie.record.systemAudio": {"v": true, "t": 1700000000},
        "ZorMovie.record.fps": {"v": 20, "t": 1700000000},
        "ZorMovie.encode.exitRecordAfterEncode": {"v": true, "t": 1700000000},
        "Save.QuickSave": {"v": "%1", "t": 1700000000}})")
                                    .arg(quickSave)
                                    .toUtf8();
    QByteArray store = kLocalStore;
    store.replace("Recording.RecordMode=1", "Recording.RecordMode=0");
    const bool started = zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings},
                                                {QStringLiteral("LocalStorage.data"), store}});
    restoreVariable("PULSE_SERVER", pulseSet, pulse);
    QVERIFY(started);
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), openFrameScript()}));
    QVERIFY2(QuickRecordingScene::waitForFrame(), qPrintable(recordingLog(zorbel)));
    QVERIFY2(waitFor([] { return sinkPlays(); }, 15000), qPrintable(soundServerState()));
    QuickRecordingScene::settleAfterFrameOpened();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY2(QuickRecordingScene::waitForRecording(), qPrintable(recordingLog(zorbel)));
    // The input tap is in place once the recording shows as started. The
    // pointer stays where the click was: the frames after it find it there.
    QVERIFY(movePointer(display, QPoint(150, 150)));
    QVERIFY(movePointer(display, QPoint(250, 200)));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                             QStringLiteral("80"), QStringLiteral("HELLO")});
    // The recording begins with the key, its sound when the server hands it
    // over: the player, just started, plays well ahead, so what sounded in
    // the recording's first second was handed over before the recording's
    // stream opened and is silence in the file. A pause: the tone fills the
    // rest of the recording's length.
    zorTestPause(1500);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> server(xcb_connect(display.constData(), nullptr),
                                                                              &xcb_disconnect);
    std::unique_ptr<ProcessPause> stall;
    if (stalledWindowManager) {
        stall = std::make_unique<ProcessPause>(windowManager, server.get());
        QVERIFY(stall->stopped());
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});

    // The folder goes to the playback window, which plays it from the Temp folder.
    QString folder;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            QDirIterator it(zorbel.home(), {QStringLiteral("keyboard.keymeta")}, QDir::Files, QDirIterator::Subdirectories);
            if (it.hasNext())
                folder = QFileInfo(it.next()).dir().absolutePath().section(QLatin1Char('/'), 0, -2);
            return !folder.isEmpty();
        }(),
        qPrintable(zorbel.log()), 20000);
    QVERIFY(folder.contains(QLatin1String("/RecordTempFile/")));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("[ScreenPlaybackWindow] Playing")),
                              qPrintable(recordingLog(zorbel)), 15000);
    // The window manager goes on a while after the playback opened: the
    // stall played, not a wait, so off the time scale.
    QTimer resume;
    resume.setSingleShot(true);
    connect(&resume, &QTimer::timeout, [&stall] { stall.reset(); });
    if (stall)
        resume.start(3000);
    if (player.state() != QProcess::NotRunning) {
        player.kill();
        player.waitForFinished(zorTestCeiling(2000));
    }

    QString error;
    ZorRecordMeta meta;
    QVERIFY2(ZorRecordMeta::read(folder, &meta, &error), qPrintable(error));
    QCOMPARE(meta.recordArea, kArea);
    QVERIFY(meta.keyboardTrack);
    QVERIFY(meta.mouseTrack);
    QVERIFY(meta.totalFrames > 20);
    QVector<int> map;
    QVERIFY2(ZorFrameIndexes::read(folder + "/Screen/frame_indexes.dat", &map, &error), qPrintable(error));
    QCOMPARE(map.size(), meta.totalFrames);

    QVector<MouseTrackEvent> moves;
    QVERIFY2(ZorMouseFiles::readEvents(folder + "/Mouse/mousemoves-0.json", true, &moves, &error), qPrintable(error));
    QCOMPARE(moves.size(), meta.totalFrames);
    bool sawTarget = false;
    for (const MouseTrackEvent &m : qAsConst(moves))
        sawTarget = sawTarget || (m.action == QLatin1String("move") && m.pos == QPoint(150, 100));
    QVERIFY2(sawTarget, "the pointer at (250,200) is (150,100) in the area");
    QVector<MouseTrackEvent> clicks;
    QVERIFY2(ZorMouseFiles::readEvents(folder + "/Mouse/mouseclicks-0.json", false, &clicks, &error),
             qPrintable(error));
    QVERIFY2(clicks.size() >= 2, qPrintable(QStringLiteral("%1 clicks in %2 frames").arg(clicks.size()).arg(meta.totalFrames)));
    QCOMPARE(clicks[0].action, QStringLiteral("click"));
    QCOMPARE(clicks[0].button, QStringLiteral("left"));
    QCOMPARE(clicks[0].pos, QPoint(150, 100));
    QCOMPARE(clicks[1].action, QStringLiteral("release"));

    ZorKeyMeta keys;
    QVERIFY2(ZorKeyMeta::read(folder + "/Keyboard/keyboard.keymeta", &keys, &error), qPrintable(error));
    QString typed;
    for (const ZorKeyRecord &key : qAsConst(keys.records)) {
        if (key.pressed && key.key >= Qt::Key_A && key.key <= Qt::Key_Z)
            typed += QChar(key.key);
    }
    QCOMPARE(typed, QStringLiteral("HELLO"));

    // Quick Save in the playback window: with exit after encoding on, the
    // MP4 lands in the quick-save folder and the window closes.
    QString focus;
    QVERIFY2(waitForPlaybackKeys(display, zorbel, &focus), qPrintable(focus));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
    QString saved;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            const QFileInfoList found = QDir(zorbel.home() + QStringLiteral("/Videos"))
                                            .entryInfoList({QStringLiteral("playback_*.mp4")}, QDir::Files);
            saved = found.isEmpty() ? QString() : found.first().absoluteFilePath();
            return !saved.isEmpty();
        }(),
        qPrintable(zorbel.log()), 60000);
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(folder), qPrintable(zorbel.log()), 15000);
    QCOMPARE(probe(saved, QStringLiteral("stream=codec_name"), QStringLiteral("v:0")), QStringLiteral("h264"));
    QProcess counter;
    counter.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                              QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                              QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                              QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), saved});
    counter.waitForFinished(zorTestCeiling(30000));
    const int frames = counter.readAllStandardOutput().trimmed().toInt();
    QVERIFY2(qAbs(frames - meta.totalFrames) <= 1,
             qPrintable(QStringLiteral("%1 frames exported, %2 recorded").arg(frames).arg(meta.totalFrames)));
    QCOMPARE(probe(saved, QStringLiteral("stream=codec_name"), QStringLiteral("a:0")), QStringLiteral("aac"));
    const QString missing = missingTone(saved, 24000);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(zorbel.isRunning());
}

void TestRecordingX11::soundInStepWithPicture_data()
{
    QTest::addColumn<bool>("multiTrack");
    QTest::addColumn<int>("bufferMs");
    QTest::addColumn<bool>("soundAfterStart");
    QTest::newRow("quick") << false << 20 << false;
    QTest::newRow("quick, player's long buffer") << false << 300 << false;
    QTest::newRow("quick, first sound after an idle start") << false << 20 << true;
    QTest::newRow("multi-track, exported") << true << 20 << false;
    QTest::newRow("multi-track, player's long buffer") << true << 300 << false;
    QTest::newRow("multi-track, first sound after an idle start") << true << 20 << true;
}

// A window flashes white once a second as a beep sounds over a steady hum;
// the recording's MP4 has each beep within 40 ms of its flash, and the hum
// from its first moment. Sound that begins only once the recording has
// started on an idle sound server is in step from its first beep.
void TestRecordingX11::soundInStepWithPicture()
{
    QFETCH(bool, multiTrack);
    QFETCH(int, bufferMs);
    QFETCH(bool, soundAfterStart);
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray pulse = qgetenv("PULSE_SERVER");
    const bool pulseSet = qEnvironmentVariableIsSet("PULSE_SERVER");
    if (pulse.isEmpty())
        qputenv("PULSE_SERVER", "unix:" + qgetenv("XDG_RUNTIME_DIR") + "/pulse/native");
    ZorFlashBeep source(kArea.adjusted(-20, -20, 20, 20), bufferMs);
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));
    QString error;
    if (!soundAfterStart)
        QVERIFY2(source.start(&error), qPrintable(error));

    RunningZorbel zorbel;
    const QString quick = zorbel.home() + QStringLiteral("/Videos/sync_quick.mp4");
    const QString quickSave = zorbel.home() + QStringLiteral("/Videos/sync_$yyyy-MM-dd_HH-mm-ss$.png");
    QByteArray settings = config(quick);
    settings.replace("{\n", "{\n        \"ZorMovie.encode.exitRecordAfterEncode\": {\"v\": true, \"t\": 1700000000},\n"
                            "        \"Save.QuickSave\": {\"v\": \"" + quickSave.toUtf8() + "\", \"t\": 1700000000},\n");
    QByteArray store = kLocalStore;
    if (multiTrack)
        store.replace("Recording.RecordMode=1", "Recording.RecordMode=0");
    const bool started = zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings},
                                                {QStringLiteral("LocalStorage.data"), store}});
    if (!soundAfterStart)
        restoreVariable("PULSE_SERVER", pulseSet, pulse);
    QVERIFY(started);
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), openFrameScript()}));
    QVERIFY2(QuickRecordingScene::waitForFrame(), qPrintable(recordingLog(zorbel)));
    QVERIFY(movePointer(display, kPointerAway));
    // The source sounds on the sink before the key, unless it starts after it.
    if (!soundAfterStart)
        QVERIFY2(waitFor([] { return sinkPlays(); }, 15000), qPrintable(soundServerState()));
    QuickRecordingScene::settleAfterFrameOpened();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY2(QuickRecordingScene::waitForRecording(), qPrintable(recordingLog(zorbel)));
    const qint64 shownUs = steadyNowUs();
    if (soundAfterStart) {
        // Nothing played while the recording's sound opened.
        const bool sounding = source.start(&error);
        restoreVariable("PULSE_SERVER", pulseSet, pulse);
        QVERIFY2(sounding, qPrintable(error));
    }
    // Four beeps sounded, and a third of a period after the last, however
    // long a waking sound server held the source's first ones back.
    const auto beepsSounded = [&] {
        const qint64 settled = steadyNowUs() - ZorFlashBeep::kPeriodMs * 1000 / 3;
        const QVector<qint64> onsets = source.onsetsUs();
        return std::count_if(onsets.begin(), onsets.end(), [&](qint64 us) { return us >= shownUs && us <= settled; });
    };
    if (!zorWaitFor([&] { return beepsSounded() >= 4; }, 20000, QStringLiteral("four beeps of the source")))
        return;
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    const QVector<qint64> onsets = source.onsetsUs();
    const double firstBeepAfterShown = onsets.isEmpty() ? -1 : double(onsets.first() - shownUs) / 1e6;

    QString file;
    if (multiTrack) {
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("[ScreenPlaybackWindow] Playing")),
                                  qPrintable(recordingLog(zorbel)), 20000);
        QString focus;
        QVERIFY2(waitForPlaybackKeys(display, zorbel, &focus), qPrintable(focus));
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                const QFileInfoList found = QDir(zorbel.home() + QStringLiteral("/Videos"))
                                                .entryInfoList({QStringLiteral("sync_*.mp4")}, QDir::Files);
                file = found.isEmpty() ? QString() : found.first().absoluteFilePath();
                return !file.isEmpty();
            }(),
            qPrintable(recordingLog(zorbel)), 60000);
        // Written through a file beside it: there once complete.
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("ScreenPlaybackWindow")) &&
                                      !probe(file, QStringLiteral("stream=codec_name"), QStringLiteral("a:0")).isEmpty(),
                                  qPrintable(recordingLog(zorbel)), 30000);
    } else {
        file = quick;
        // Renamed into place once complete.
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(QFileInfo(file).size() > 0, qPrintable(recordingLog(zorbel)), 30000);
    }
    source.stop();
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const SyncFigures figures =
        measureSync(file, 25, QStringLiteral("recording-sync-") + QString(tag).replace(QRegularExpression("\\W+"), "-"));
    const QString text = !soundAfterStart ? figures.text
                                          : figures.text
                                                + QStringLiteral("; the source's first beep %1 s after the recording showed")
                                                      .arg(firstBeepAfterShown, 0, 'f', 3);
    qInfo().noquote() << text;
    QVERIFY2(figures.offsets.size() >= 3, qPrintable(text));
    if (soundAfterStart) {
        // Every flash has its beep, and the first is the source's first: half
        // a period after its hum began. The recording begins with the key;
        // the source a moment later, on a server still waking, which sounds
        // nothing (and hands the recording nothing) until it has woken, so
        // how far into the recording that falls is the server's and the
        // machine's time, not the recording's.
        QVERIFY2(figures.flashes.size() >= 3 && figures.offsets.size() == figures.flashes.size(), qPrintable(text));
        QVERIFY2(figures.heard
                     && qAbs(figures.flashes.first() - figures.leadingSilence - ZorFlashBeep::kPeriodMs / 2000.0)
                            <= 0.040 + 0.020,
                 qPrintable(text));
    }
    QVERIFY2(qAbs(figures.mean()) <= 0.040, qPrintable(text));
    // A flash shows in the first frame taken after it; on a busy machine a
    // frame may be taken a step late, which moves that flash one frame.
    for (double offset : figures.offsets)
        QVERIFY2(qAbs(offset) <= 0.040 + 1.0 / 25, qPrintable(text));
    // The sound server may start handing over a few blocks late. The
    // recording begins with its key, not when the sound of that moment is
    // at hand: what a player with a long buffer had the server mix before
    // the recording's stream opened (up to that buffer) is silence.
    if (!soundAfterStart)
        QVERIFY2(figures.heard && figures.leadingSilence <= qMax(0.100, bufferMs / 1000.0), qPrintable(text));
    QVERIFY(zorbel.isRunning());
}

// The windows of the program that show, each with its geometry and the
// extents of its bounding shape, as xwininfo reports them.
struct ShownWindow
{
    QString id;
    QRect geometry;
    QRect shape;
};

QList<ShownWindow> shownWindows(const QByteArray &display, qint64 pid)
{
    QList<ShownWindow> windows;
    const QStringList ids = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                    {QStringLiteral("search"), QStringLiteral("--all"),
                                                     QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                     QString::number(pid),
                                                     QStringLiteral("--name"), QStringLiteral(".*")}))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto number = [](const QString &text, const QString &label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)")).match(text);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    for (const QString &id : ids) {
        ShownWindow w;
        w.id = id.trimmed();
        const QString info = QString::fromLatin1(
            run(display, QStringLiteral("xwininfo"), {QStringLiteral("-shape"), QStringLiteral("-id"), w.id}));
        w.geometry = QRect(number(info, QStringLiteral("Absolute upper-left X")),
                           number(info, QStringLiteral("Absolute upper-left Y")), number(info, QStringLiteral("Width")),
                           number(info, QStringLiteral("Height")));
        // "Window shape extents:  WxH+X+Y", relative to the window.
        const QRegularExpressionMatch extents =
            QRegularExpression(QStringLiteral("Window shape extents:\\s*(\\d+)x(\\d+)\\+?(-?\\d+)\\+?(-?\\d+)"))
                .match(info);
        w.shape = extents.hasMatch() ? QRect(extents.captured(3).toInt(), extents.captured(4).toInt(),
                                             extents.captured(1).toInt(), extents.captured(2).toInt())
                                     : QRect(QPoint(0, 0), w.geometry.size());
        windows << w;
    }
    return windows;
}

// The program's shown windows once three reads in a row, with `shows`
// holding, find the same windows at the same places: the window manager
// has placed them. The last read at the ceiling.
QList<ShownWindow> settledWindows(const QByteArray &display, qint64 pid,
                                  const std::function<bool(const QList<ShownWindow> &)> &shows = {})
{
    const auto text = [](const QList<ShownWindow> &windows) {
        QStringList seen;
        for (const ShownWindow &w : windows)
            seen << QStringLiteral("%1 %2,%3 %4x%5 %6,%7 %8x%9")
                        .arg(w.id).arg(w.geometry.x()).arg(w.geometry.y()).arg(w.geometry.width()).arg(w.geometry.height())
                        .arg(w.shape.x()).arg(w.shape.y()).arg(w.shape.width()).arg(w.shape.height());
        return seen.join(QLatin1Char('\n'));
    };
    QList<ShownWindow> windows;
    QString previous;
    int same = 0;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            windows = shownWindows(display, pid);
            const QString now = text(windows);
            same = now == previous && (!shows || shows(windows)) ? same + 1 : 0;
            previous = now;
            return same >= 2;
        },
        zorTestCeiling(kZorTestWaitMs)));
    return windows;
}

// Zorbel with its recording frame open over the area, a question of the
// local store left unanswered (its key removed), and the program's windows
// as they were before anything was asked.
struct QuestionScene
{
    NumberedColours colours;
    RunningZorbel zorbel;
    QList<ShownWindow> before;

    // At a pixel ratio other than 1 the frame's border lies elsewhere: the
    // toolbar showing tells that the frame is open.
    bool open(const QByteArray &display, const QByteArray &unansweredKey, int ratio = 1, bool systemAudio = true)
    {
        colours.show();
        if (!QTest::qWaitForWindowExposed(&colours))
            return false;
        QByteArray store = kLocalStore;
        store.replace(unansweredKey + "=true\n", "");
        QByteArray settings = config(zorbel.home() + "/Videos/q.mp4");
        if (!systemAudio)
            settings.replace("\"ZorMovie.record.systemAudio\": {\"v\": true", "\"ZorMovie.record.systemAudio\": {\"v\": false");
        if (ratio != 1) {
            zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
            // The larger toolbar overlaps the area: it stays shown while
            // recording, without a question of its own.
            settings.replace("{\n", "{\n        \"ZorMovie.record.recordToolbarDisplayType\": {\"v\": 1, \"t\": 1700000000},\n");
        }
        if (!zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings},
                                    {QStringLiteral("LocalStorage.data"), store}}) ||
            !zorbel.waitUntilReady() || !zorbel.secondStart({QStringLiteral("-r"), openFrameScript()}))
            return false;
        // The windows before anything is asked: the frame and its toolbar.
        if ((ratio == 1 && !QuickRecordingScene::waitForFrame())
            || !waitFor([&] { return !toolbars(display).isEmpty(); }, 15000))
            return false;
        before = shownWindows(display, zorbel.processId());
        return true;
    }

    // The program's override-redirect windows outside the area: its toolbars.
    QList<ShownWindow> toolbars(const QByteArray &display) const
    {
        QList<ShownWindow> found;
        for (const ShownWindow &w : shownWindows(display, zorbel.processId())) {
            const QString info =
                QString::fromLatin1(run(display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), w.id}));
            if (info.contains(QLatin1String("Override Redirect State: yes")) && w.geometry.width() > 1 &&
                w.geometry.height() > 1 && !w.geometry.contains(kArea) && !w.geometry.contains(QRect(0, 0, 1280, 800)))
                found << w;
        }
        return found;
    }

    // The program's windows shown since, question-sized and outside the area.
    QList<ShownWindow> questions(const QByteArray &display) const
    {
        QList<ShownWindow> found;
        for (const ShownWindow &w : shownWindows(display, zorbel.processId())) {
            bool old = false;
            for (const ShownWindow &b : before)
                old = old || b.id == w.id;
            if (!old && w.geometry.width() > 200 && w.geometry.height() > 100 &&
                !kArea.adjusted(-30, -30, 30, 30).contains(w.geometry))
                found << w;
        }
        return found;
    }
};

// Without a compositor the playback bar is cut to its body: the trim and
// seek row above the buttons is part of it, so a recording can be trimmed.
void TestRecordingX11::playbackBarShapeWithoutCompositor()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!ZorHasCompositor());
    NumberedColours colours;
    colours.show();
    QVERIFY(QTest::qWaitForWindowExposed(&colours));
    RunningZorbel zorbel;
    QByteArray store = kLocalStore;
    store.replace("Recording.RecordMode=1", "Recording.RecordMode=0");
    const QByteArray settings = "{\n        \"ZorMovie.record.countdown\": {\"v\": 0, \"t\": 1700000000},\n"
                                "        \"ZorMovie.record.fps\": {\"v\": 20, \"t\": 1700000000}}";
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings},
                                   {QStringLiteral("LocalStorage.data"), store}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), openFrameScript()}));
    QVERIFY2(QuickRecordingScene::waitForFrame(), qPrintable(recordingLog(zorbel)));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY2(QuickRecordingScene::waitForRecording(), qPrintable(recordingLog(zorbel)));
    // A pause: the recording's length.
    zorTestPause(1500);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("[ScreenPlaybackWindow] Playing")),
                              qPrintable(recordingLog(zorbel)), 20000);
    // The playback's windows as they settle: the bar shown and shaped.
    const QList<ShownWindow> windows = settledWindows(display, zorbel.processId(), [](const QList<ShownWindow> &shown) {
        return std::any_of(shown.begin(), shown.end(), [](const ShownWindow &w) {
            return w.geometry.width() > 4 * w.geometry.height() && w.geometry.height() > 40;
        });
    });
    QStringList seen;
    for (const ShownWindow &w : windows)
        seen << QStringLiteral("%1 %2,%3 %4x%5 shape %6,%7 %8x%9")
                    .arg(w.id).arg(w.geometry.x()).arg(w.geometry.y()).arg(w.geometry.width()).arg(w.geometry.height())
                    .arg(w.shape.x()).arg(w.shape.y()).arg(w.shape.width()).arg(w.shape.height());
    const QString report = seen.join(QLatin1Char('\n'));
    qInfo().noquote() << report;
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        QGuiApplication::primaryScreen()->grabWindow(0).save(artifacts + QStringLiteral("/recording-playback-bar.png"));
    // The bar: a wide window of the program's holding the buttons (about
    // 33 pixels high) and the trim and seek row above them.
    const ShownWindow *bar = nullptr;
    for (const ShownWindow &w : windows) {
        if (w.geometry.width() > 4 * w.geometry.height() && w.geometry.height() > 40)
            bar = &w;
    }
    QVERIFY2(bar, qPrintable(report));
    QVERIFY2(bar->shape.height() >= 50, qPrintable(report));
    QVERIFY(zorbel.isRunning());
}

// The first quick recording asks about quick recording first: the question
// is wholly on screen and above the recording window's toolbar.
void TestRecordingX11::quickRecordingQuestionInView()
{
    const QByteArray display = qgetenv("DISPLAY");
    QuestionScene scene;
    QVERIFY2(scene.open(display, "Recording.QuickModeNoAskAgain"), qPrintable(recordingLog(scene.zorbel)));
    RunningZorbel &zorbel = scene.zorbel;
    const QList<ShownWindow> &before = scene.before;
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QString question;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!scene.questions(display).isEmpty(), qPrintable(recordingLog(zorbel)), 15000);
    question = scene.questions(display).first().id;
    // Where the window manager has placed it, once it stays there.
    const QList<ShownWindow> windows = settledWindows(display, zorbel.processId());
    QRect asked;
    QStringList seen;
    for (const ShownWindow &w : windows) {
        if (w.id == question)
            asked = w.geometry;
        seen << QStringLiteral("%1 %2,%3 %4x%5").arg(w.id).arg(w.geometry.x()).arg(w.geometry.y())
                    .arg(w.geometry.width()).arg(w.geometry.height());
    }
    const QString report = QStringLiteral("question %1\n").arg(question) + seen.join(QLatin1Char('\n')) +
                           QLatin1Char('\n') + recordingLines(zorbel);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        QGuiApplication::primaryScreen()->grabWindow(0).save(artifacts + QStringLiteral("/recording-quick-question.png"));
    QVERIFY2(!asked.isEmpty(), qPrintable(report));
    QVERIFY2(QRect(0, 0, 1280, 800).contains(asked), qPrintable(report));
    // Where a window of the program's that showed before the question (the
    // toolbar) lies over it, the question is on top: the window under the
    // pointer there is the question.
    int checked = 0;
    for (const ShownWindow &w : before) {
        const QRect body(w.geometry.topLeft() + w.shape.topLeft(), w.shape.size());
        const QRect shared = body.intersected(asked);
        // The frame around the area is not a toolbar.
        if (w.geometry.width() <= 1 || body.contains(QRect(0, 0, 1280, 800)) || w.geometry.contains(kArea) ||
            shared.isEmpty())
            continue;
        ++checked;
        QVERIFY(movePointer(display, shared.center()));
        const QString location = QString::fromLatin1(
            run(display, QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")}));
        const QString under = QRegularExpression(QStringLiteral("WINDOW=(\\d+)")).match(location).captured(1);
        const QString info =
            QString::fromLatin1(run(display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), under}));
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Width: (\\d+)\\s+Height: (\\d+)")).match(info);
        QVERIFY2(size.captured(1).toInt() == asked.width() && size.captured(2).toInt() == asked.height(),
                 qPrintable(report + QStringLiteral("\nat %1,%2 under the pointer: %3 %4x%5 (window %6 over the question)")
                                         .arg(shared.center().x()).arg(shared.center().y()).arg(under)
                                         .arg(size.captured(1), size.captured(2), w.id)));
    }
    QVERIFY2(checked > 0 || !asked.intersects(QRect(0, 330, 1280, 80)), qPrintable(report));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(zorbel.isRunning());
}

// A loaded sound-server module, unloaded again by its number.
class PulseModule
{
public:
    bool load(const QStringList &arguments)
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), QStringList{QStringLiteral("load-module")} + arguments);
        pactl.waitForFinished(zorTestCeiling(10000));
        m_index = QString::fromLatin1(pactl.readAllStandardOutput()).trimmed();
        return pactl.exitCode() == 0 && !m_index.isEmpty();
    }
    ~PulseModule()
    {
        if (!m_index.isEmpty())
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), m_index});
    }

private:
    QString m_index;
};

// A microphone only the sound server knows: a null sink whose monitor is
// remapped to a source, made the default source. Unloaded with the object.
class VirtualMicrophone
{
public:
    bool load(const QString &name)
    {
        const QString sinkName = name + QStringLiteral("_sink");
        return m_sink.load({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + sinkName})
               && m_source.load({QStringLiteral("module-remap-source"), QStringLiteral("master=%1.monitor").arg(sinkName),
                                 QStringLiteral("source_name=") + name})
               && QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), name}) == 0;
    }

private:
    PulseModule m_sink;
    PulseModule m_source;
};

// A microphone that only the sound server knows (a virtual source, as
// PipeWire and Bluetooth headsets have, with no capture device node): a
// quick recording with the microphone on holds what it hears, a 1 kHz tone.
void TestRecordingX11::virtualMicrophoneHeard()
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray pulse = qgetenv("PULSE_SERVER");
    const bool pulseSet = qEnvironmentVariableIsSet("PULSE_SERVER");
    if (pulse.isEmpty())
        qputenv("PULSE_SERVER", "unix:" + qgetenv("XDG_RUNTIME_DIR") + "/pulse/native");
    VirtualMicrophone microphone;
    QVERIFY(microphone.load(QStringLiteral("zorbel_virtual_mic")));
    QTemporaryDir tones;
    const QString wav = tones.filePath(QStringLiteral("mic.wav"));
    QVERIFY(ZorTestTone::writeToneWav(wav, 1000, 20));
    QProcess player;
    // A short buffer, as a microphone's own sound has.
    player.start(QStringLiteral("paplay"), {QStringLiteral("--device=zorbel_virtual_mic_sink"), QStringLiteral("--latency-msec=20"), wav});
    QVERIFY(player.waitForStarted(zorTestCeiling(5000)));

    NumberedColours colours;
    colours.show();
    QVERIFY(QTest::qWaitForWindowExposed(&colours));
    RunningZorbel zorbel;
    const QString target = zorbel.home() + QStringLiteral("/Videos/mic.mp4");
    QByteArray settings = config(target);
    settings.replace("\"ZorMovie.record.systemAudio\": {\"v\": true", "\"ZorMovie.record.systemAudio\": {\"v\": false");
    settings.replace("{\n", "{\n        \"ZorMovie.record.microphone\": {\"v\": true, \"t\": 1700000000},\n");
    const bool started = zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings},
                                                {QStringLiteral("LocalStorage.data"), kLocalStore}});
    restoreVariable("PULSE_SERVER", pulseSet, pulse);
    QVERIFY(started);
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), openFrameScript()}));
    QVERIFY2(QuickRecordingScene::waitForFrame(), qPrintable(recordingLog(zorbel)));
    // The microphone hears the tone before the key.
    QVERIFY2(waitFor([] { return sinkState(QStringLiteral("zorbel_virtual_mic_sink")) == QLatin1String("RUNNING"); },
                     15000),
             qPrintable(soundServerState()));
    QuickRecordingScene::settleAfterFrameOpened();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY2(QuickRecordingScene::waitForRecording(), qPrintable(recordingLog(zorbel)));
    // A pause: the recording's length, the tone heard throughout.
    zorTestPause(2500);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    // Renamed into place once complete.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(QFileInfo(target).size() > 0, qPrintable(recordingLog(zorbel)), 30000);
    player.kill();
    player.waitForFinished(zorTestCeiling(2000));
    const QString codec = probe(target, QStringLiteral("stream=codec_name"), QStringLiteral("a:0"));
    QVERIFY2(codec == QLatin1String("aac"), qPrintable(QStringLiteral("audio stream: '%1'\n").arg(codec) + zorbel.log(-1).right(3000)));
    const QVector<float> samples = ZorTestTone::firstChannel(
        ffmpegOut({QStringLiteral("-i"), target, QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("1"),
                   QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-f"), QStringLiteral("s16le"),
                   QStringLiteral("-")}),
        1);
    const double tone = ZorTestTone::goertzel(samples, 1000, 48000);
    const double other = ZorTestTone::goertzel(samples, 440, 48000);
    // The tone in each half second of the file: heard throughout.
    QStringList halves;
    int heard = 0;
    for (int from = 0; from + 24000 <= samples.size(); from += 24000) {
        const double part = ZorTestTone::goertzel(samples.mid(from, 24000), 1000, 48000);
        halves << QString::number(part, 'g', 3);
        heard += part > 0.01;
    }
    const QString figures = QStringLiteral("%1 samples, 1000 Hz %2, 440 Hz %3, by half second %4")
                                .arg(samples.size()).arg(tone).arg(other).arg(halves.join(QLatin1Char(',')));
    QVERIFY2(samples.size() > 48000 && tone > 20 * other && heard >= halves.size() - 1, qPrintable(figures));
    QVERIFY(zorbel.isRunning());
}

// The screenshot hot key twice on a prepared recording: one "Start
// Recording" question, not one for each press (a second one would be left
// on screen and recorded).
void TestRecordingX11::oneStartQuestionForTwoPresses()
{
    const QByteArray display = qgetenv("DISPLAY");
    QuestionScene scene;
    QVERIFY2(scene.open(display, "Recording.StartRecordingNoAskAgain"), qPrintable(recordingLog(scene.zorbel)));
    RunningZorbel &zorbel = scene.zorbel;
    const auto questions = [&] {
        QStringList found;
        for (const ShownWindow &w : scene.questions(display))
            found << QStringLiteral("%1 %2x%3").arg(w.id).arg(w.geometry.width()).arg(w.geometry.height());
        return found;
    };
    // One press after the other, before the first question shows, and one
    // while it shows.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"),
                                             QStringLiteral("super+1"), QStringLiteral("super+1")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!questions().isEmpty(), qPrintable(recordingLog(zorbel)), 15000);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    // Time for a second question to show, if one would.
    zorTestPause(2000);
    const QStringList shown = questions();
    QVERIFY2(shown.size() == 1, qPrintable(shown.join(QLatin1Char('\n'))));
    QVERIFY(zorbel.isRunning());
}

// The top-level windows from bottom to top, and the top-level window
// (the window manager's frame) that holds `window`.
QList<xcb_window_t> stackingOrder(xcb_connection_t *connection)
{
    QList<xcb_window_t> order;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return order;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        order << children[i];
    free(tree);
    return order;
}

xcb_window_t topLevelOf(xcb_connection_t *connection, xcb_window_t window)
{
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        const bool top = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (top)
            return window;
        window = parent;
    }
    return XCB_WINDOW_NONE;
}

void TestRecordingX11::questionsClearOfToolbar_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<bool>("stop");
    QTest::newRow("start, ratio 1") << 1 << false;
    QTest::newRow("stop, ratio 1") << 1 << true;
    QTest::newRow("start, ratio 2") << 2 << false;
    QTest::newRow("stop, ratio 2") << 2 << true;
}

// The screenshot hot key on a prepared recording asks "Start Recording", on
// a running one "Stop Recording": the question shows clear of the
// recording's toolbar (which bypasses the window manager) and stacked above
// it, its buttons in view.
void TestRecordingX11::questionsClearOfToolbar()
{
    QFETCH(int, ratio);
    QFETCH(bool, stop);
    const QByteArray display = qgetenv("DISPLAY");
    QuestionScene scene;
    // Without system audio: the sound server's absence has a notice of its own.
    QVERIFY2(scene.open(display, stop ? "Recording.ScreenshotNoAskAgain" : "Recording.StartRecordingNoAskAgain", ratio, false),
             qPrintable(recordingLog(scene.zorbel)));
    RunningZorbel &zorbel = scene.zorbel;
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("760")});
    if (stop) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("[QuickScreenRecorder::startRecording]")),
                                     qPrintable(recordingLog(zorbel)), 15000);
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!scene.questions(display).isEmpty(), qPrintable(recordingLog(zorbel)), 15000);
    // Where the window manager has placed it, once it stays there.
    static_cast<void>(settledWindows(display, zorbel.processId()));
    const QList<ShownWindow> asked = scene.questions(display);
    const QList<ShownWindow> bars = scene.toolbars(display);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> held(xcb_connect(display.constData(), nullptr),
                                                                            &xcb_disconnect);
    xcb_connection_t *connection = held.get();
    QVERIFY(!xcb_connection_has_error(connection));
    const QList<xcb_window_t> order = stackingOrder(connection);
    QStringList seen;
    for (const ShownWindow &w : asked + bars)
        seen << QStringLiteral("%1 %2,%3 %4x%5 stacked %6").arg(w.id).arg(w.geometry.x()).arg(w.geometry.y())
                    .arg(w.geometry.width()).arg(w.geometry.height())
                    .arg(order.indexOf(topLevelOf(connection, w.id.toUInt())));
    const QString report = QStringLiteral("%1 question(s), then toolbars:\n").arg(asked.size()) +
                           seen.join(QLatin1Char('\n'));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            artifacts + QStringLiteral("/recording-%1-question-ratio%2.png").arg(stop ? "stop" : "start").arg(ratio));
    QVERIFY2(asked.size() == 1 && !bars.isEmpty(), qPrintable(report));
    const ShownWindow &question = asked.first();
    QVERIFY2(QRect(0, 0, 1280, 800).contains(question.geometry), qPrintable(report));
    const int questionAt = order.indexOf(topLevelOf(connection, question.id.toUInt()));
    for (const ShownWindow &bar : bars) {
        const QRect body(bar.geometry.topLeft() + bar.shape.topLeft(), bar.shape.size());
        QVERIFY2(!body.intersects(question.geometry), qPrintable(report));
        QVERIFY2(questionAt > order.indexOf(topLevelOf(connection, bar.id.toUInt())), qPrintable(report));
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(zorbel.isRunning());
}

void TestRecordingX11::interruptedRecordingRecovered_data()
{
    QTest::addColumn<QByteArray>("recordMode");
    QTest::addColumn<QString>("videoName");
    QTest::addColumn<QString>("workingFolder");
    QTest::addColumn<int>("exportFormat");
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QString>("key");
    QTest::newRow("multi-track, GIF copied") << QByteArray("0") << "screen_record.mkv" << "/RecordTempFile/" << 1 << "gif"
                                             << "ctrl+c";
    // The quick recorder's MP4 is cut without its index; the recovery repairs it.
    QTest::newRow("quick, WebP saved") << QByteArray("1") << "screen_record.mp4" << "/QuickRecordTempFile/" << 3 << "webp"
                                       << "ctrl+shift+s";
}

// Zorbel killed during a recording: the next start archives the session,
// offers "Recover Recording", and Return opens it in playback (a
// multi-track one with its pointer track), where Copy or Quick Save
// exports it as an animation.
void TestRecordingX11::interruptedRecordingRecovered()
{
    QFETCH(QByteArray, recordMode);
    QFETCH(QString, videoName);
    QFETCH(QString, workingFolder);
    QFETCH(int, exportFormat);
    QFETCH(QString, exported);
    QFETCH(QString, key);
    const QByteArray display = qgetenv("DISPLAY");
    NumberedColours colours;
    colours.show();
    QVERIFY(QTest::qWaitForWindowExposed(&colours));
    RunningZorbel zorbel;
    const QByteArray settings = QStringLiteral(R"({
        "ZorMovie.record.countdown": {"v": 0, "t": 1700000000},
        "ZorMovie.record.mouse": {"v": true, "t": 1700000000},
        "ZorMovie.record.fps": {"v": 20, "t": 1700000000},
        "ZorMovie.encode.format": {"v": %1, "t": 1700000000},
        "ZorMovie.encode.exitRecordAfterEncode": {"v": true, "t": 1700000000},
        "Save.QuickSave": {"v": "%2", "t": 1700000000},
        "Save.QuickRecording": {"v": "%3", "t": 1700000000},
        "Save.QuickRecording.enable": {"v": true, "t": 1700000000}})")
                                    .arg(exportFormat)
                                    .arg(zorbel.home() + QStringLiteral("/Videos/recovered_$yyyy-MM-dd_HH-mm-ss$.png"),
                                         zorbel.home() + QStringLiteral("/Videos/quick_killed.mp4"))
                                    .toUtf8();
    QByteArray store = kLocalStore;
    store.replace("Recording.RecordMode=1", "Recording.RecordMode=" + recordMode);
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings},
                                   {QStringLiteral("LocalStorage.data"), store}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), openFrameScript()}));
    QVERIFY2(QuickRecordingScene::waitForFrame(), qPrintable(recordingLog(zorbel)));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    // Recording: the screen video grows in the working folder.
    const auto video = [&zorbel, &videoName] {
        QDirIterator it(zorbel.home(), {videoName}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    };
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(QFileInfo(video()).size() > 4096, qPrintable(recordingLog(zorbel)), 30000);
    QVERIFY2(video().contains(workingFolder), qPrintable(video()));
    zorbel.killNow();

    // The start-up's last step waits for the answer to the offer.
    QVERIFY(zorbel.start(display));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(video().contains(QLatin1String("/RecordingRecovery/")), qPrintable(zorbel.log()), 60000);
    // Return on the offer; the recovered session then plays.
    QString offer;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(
        !(offer = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                          {QStringLiteral("search"), QStringLiteral("--name"),
                                           QStringLiteral("^Recover Recording$")}))
                      .trimmed()
                      .section(QLatin1Char('\n'), 0, 0))
             .isEmpty(),
        qPrintable(recordingLog(zorbel)), 15000);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), offer});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("[ScreenPlaybackWindow] Playing")),
                              qPrintable(recordingLog(zorbel)), 90000);
    QVERIFY(QFileInfo::exists(video()));
    // The pointer track was written as the recording ran, so it plays too.
    if (recordMode == "0")
        QVERIFY2(!zorbel.log(-1).contains(QLatin1String("Mouse track data is incomplete")),
                 qPrintable(recordingLog(zorbel)));

    QString focus;
    QVERIFY2(waitForPlaybackKeys(display, zorbel, &focus), qPrintable(focus));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    // Quick Save writes to the quick-save folder; Copy puts a file of its own
    // on the clipboard as a file link.
    const auto written = [&]() -> QString {
        if (key == QLatin1String("ctrl+c")) {
            const QUrl url(QString::fromUtf8(run(display, QStringLiteral("xclip"),
                                                 {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                  QStringLiteral("-t"), QStringLiteral("text/uri-list"),
                                                  QStringLiteral("-o")}))
                               .trimmed()
                               .section(QLatin1Char('\n'), 0, 0));
            return url.isLocalFile() ? url.toLocalFile() : QString();
        }
        const QFileInfoList found = QDir(zorbel.home() + QStringLiteral("/Videos"))
                                        .entryInfoList({QStringLiteral("recovered_*.") + exported}, QDir::Files);
        return found.isEmpty() ? QString() : found.first().absoluteFilePath();
    };
    QString saved;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!(saved = written()).isEmpty() && QFileInfo(saved).size() > 0,
                              qPrintable(recordingLog(zorbel)), 60000);
    QVERIFY2(saved.endsWith(QLatin1Char('.') + exported), qPrintable(saved));
    // The animation decodes, frame after frame, at the recorded size (ffmpeg
    // reads no animated WebP, Qt's image plug-in reads both).
    QImageReader reader(saved);
    QCOMPARE(reader.size(), kArea.size());
    QVERIFY2(reader.imageCount() >= 2, qPrintable(QString::number(reader.imageCount())));
    int decoded = 0;
    while (!reader.read().isNull())
        ++decoded;
    QCOMPARE(decoded, reader.imageCount());
    QVERIFY(zorbel.isRunning());
}

// A multi-track recording saved from its playback window, the window still
// open when the program is told to end: the next start keeps the folder in
// its archive, marked exported, and offers nothing to recover.
void TestRecordingX11::exportedRecordingNotOffered()
{
    const QByteArray display = qgetenv("DISPLAY");
    NumberedColours colours;
    colours.show();
    QVERIFY(QTest::qWaitForWindowExposed(&colours));
    RunningZorbel zorbel;
    const QByteArray settings = QStringLiteral(R"({
        "ZorMovie.record.countdown": {"v": 0, "t": 1700000000},
        "ZorMovie.record.fps": {"v": 20, "t": 1700000000},
        "ZorMovie.encode.format": {"v": 0, "t": 1700000000},
        "ZorMovie.encode.exitRecordAfterEncode": {"v": false, "t": 1700000000},
        "Save.QuickSave": {"v": "%1", "t": 1700000000}})")
                                    .arg(zorbel.home() + QStringLiteral("/Videos/saved_$yyyy-MM-dd_HH-mm-ss$.png"))
                                    .toUtf8();
    QByteArray store = kLocalStore;
    store.replace("Recording.RecordMode=1", "Recording.RecordMode=0");
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings},
                                   {QStringLiteral("LocalStorage.data"), store}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), openFrameScript()}));
    QVERIFY2(QuickRecordingScene::waitForFrame(), qPrintable(recordingLog(zorbel)));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY2(QuickRecordingScene::waitForRecording(), qPrintable(recordingLog(zorbel)));
    // A pause: the recording's length.
    zorTestPause(1500);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("[ScreenPlaybackWindow] Playing")),
                              qPrintable(recordingLog(zorbel)), 20000);
    const auto sessions = [&zorbel](const QString &within) {
        QStringList found;
        QDirIterator it(zorbel.home(), {QStringLiteral("TrackManager.meta")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString folder = QFileInfo(it.next()).absolutePath();
            if (folder.contains(within))
                found << folder;
        }
        return found;
    };
    QCOMPARE(sessions(QStringLiteral("/RecordTempFile/")).size(), 1);

    // Quick Save; the export's completion page stays up with the playback.
    QString focus;
    QVERIFY2(waitForPlaybackKeys(display, zorbel, &focus), qPrintable(focus));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("[ZorPlaybackExportDialog::startExport] Export completed")),
                              qPrintable(recordingLog(zorbel)), 60000);
    const QFileInfoList saved =
        QDir(zorbel.home() + QStringLiteral("/Videos")).entryInfoList({QStringLiteral("saved_*.mp4")}, QDir::Files);
    QCOMPARE(saved.size(), 1);
    QVERIFY(saved.first().size() > 0);
    // The export marks its folder once done.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(sessions(QStringLiteral("/RecordTempFile/")).value(0)
                                                   + ZorRecordFolder::kExportedFile),
                                 qPrintable(recordingLog(zorbel)), 15000);
    zorbel.quit();
    QCOMPARE(sessions(QStringLiteral("/RecordTempFile/")).size(), 1);

    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(sessions(QStringLiteral("/RecordingRecovery/")).size() == 1, qPrintable(zorbel.log()), 15000);
    // The offer comes half a second into the start, when there is one, and
    // holds the start there until it is answered: the start says its slots
    // are filled only after it (a second time in this home's log).
    const auto offer = [&display] {
        return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--name"),
                                        QStringLiteral("^Recover Recording$")}))
            .trimmed();
    };
    const auto pastOffer = [&zorbel] {
        return zorbel.log(-1).count(QLatin1String("[Zorbel::startup] settings owner slots filled")) >= 2;
    };
    QVERIFY(zorWaitFor([&] { return !offer().isEmpty() || pastOffer(); }, 30000,
                       QStringLiteral("the start past its recovery offer")));
    QVERIFY2(offer().isEmpty(), qPrintable(QStringLiteral("\"Recover Recording\" offered for an exported recording\n") +
                                           recordingLog(zorbel)));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        QGuiApplication::primaryScreen()->grabWindow(0).save(artifacts + QStringLiteral("/recording-exported-restart.png"));
    const QString archived = sessions(QStringLiteral("/RecordingRecovery/")).first();
    QVERIFY2(QFileInfo::exists(archived + ZorRecordFolder::kExportedFile), qPrintable(archived));
    QVERIFY(zorbel.log(-1).contains(QLatin1String("Exported recording not offered")));
    QVERIFY(zorbel.isRunning());
}

void TestRecordingX11::missingFfmpegIsReported_data()
{
    QTest::addColumn<QByteArray>("recordMode");
    QTest::newRow("quick") << QByteArray("1");
    QTest::newRow("multi-track") << QByteArray("0");
}

// FFmpeg loads with the first recording. Where it cannot be loaded (an
// empty file under its name first on the library path), starting a
// recording says so, and the program carries on.
void TestRecordingX11::missingFfmpegIsReported()
{
    QFETCH(QByteArray, recordMode);
    const QByteArray display = qgetenv("DISPLAY");
    QTemporaryDir libraries;
    QVERIFY(libraries.isValid());
    QFile broken(libraries.filePath(QStringLiteral("libavcodec.so.59")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.close();
    NumberedColours colours;
    colours.show();
    QVERIFY(QTest::qWaitForWindowExposed(&colours));
    RunningZorbel zorbel;
    QByteArray store = kLocalStore;
    store.replace("Recording.RecordMode=1", "Recording.RecordMode=" + recordMode);
    const QByteArray libraryPath = qgetenv("LD_LIBRARY_PATH");
    const bool libraryPathSet = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(libraries.path()));
    const bool started =
        zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"),
                                config(zorbel.home() + QStringLiteral("/Videos/never.mp4"))},
                               {QStringLiteral("LocalStorage.data"), store}});
    restoreVariable("LD_LIBRARY_PATH", libraryPathSet, libraryPath);
    QVERIFY(started);
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), openFrameScript()}));
    QVERIFY2(QuickRecordingScene::waitForFrame(), qPrintable(recordingLog(zorbel)));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    const QString expected = QStringLiteral("Recording needs FFmpeg (libavcodec.so.59), which could not be loaded: ");
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log().contains(expected) || !zorbel.isRunning(), qPrintable(zorbel.log()), 15000);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts)) {
        // The notice as it shows, once painted.
        zorSettledScreen(QRect(0, 0, 1280, 800), [](const QImage &) { return true; })
            .save(QStringLiteral("%1/recording-ffmpeg-missing-%2.png").arg(artifacts, QString::fromLatin1(QTest::currentDataTag())));
    }
    QVERIFY2(zorbel.isRunning(), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.log().contains(expected), qPrintable(zorbel.log()));
    // It still answers a script.
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("1")}));
    QVERIFY(zorbel.isRunning());
}

void TestRecordingX11::recordingStartStallsNothing_data()
{
    QTest::addColumn<bool>("multiTrack");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<bool>("stalledDisk");
    QTest::newRow("multi-track") << true << false << false;
    QTest::newRow("multi-track, microphone, paused and resumed") << true << true << false;
    QTest::newRow("multi-track, disk stalled") << true << false << true;
    QTest::newRow("quick, disk stalled") << false << false << true;
}

// While the marker is there, every sync of the program's (fsync,
// fdatasync) waits, as on a busy disk: stallFor() makes it and takes it
// away again after that long, or when this goes.
struct StalledDisk
{
    QString marker;
    bool stallFor(int ms)
    {
        if (!QFile(marker).open(QIODevice::WriteOnly))
            return false;
        QTimer::singleShot(ms, [path = marker] { QFile::remove(path); });
        return true;
    }
    ~StalledDisk()
    {
        if (!marker.isEmpty())
            QFile::remove(marker);
    }
};

// With the sound server idle, a new stream's first samples take up to its
// idle latency (2 s for the session's null sink) to come: starting the
// recording with system audio on, and resuming one with a microphone, leave
// the program's windows live meanwhile; so does a start whose files reach a
// disk that takes its time to sync them, as a busy machine's does.
void TestRecordingX11::recordingStartStallsNothing()
{
    QFETCH(bool, multiTrack);
    QFETCH(bool, microphone);
    QFETCH(bool, stalledDisk);
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray pulse = qgetenv("PULSE_SERVER");
    const bool pulseSet = qEnvironmentVariableIsSet("PULSE_SERVER");
    if (pulse.isEmpty())
        qputenv("PULSE_SERVER", "unix:" + qgetenv("XDG_RUNTIME_DIR") + "/pulse/native");
    // An idle microphone of the server's own.
    VirtualMicrophone idleMicrophone;
    if (microphone)
        QVERIFY(idleMicrophone.load(QStringLiteral("zorbel_idle_mic")));
    restoreVariable("PULSE_SERVER", pulseSet, pulse);
    QuickRecordingScene scene;
    scene.tone = false;
    if (multiTrack)
        scene.localStore.replace("Recording.RecordMode=1", "Recording.RecordMode=0");
    const QByteArray settings = microphone ? "        \"ZorMovie.record.microphone\": {\"v\": true, \"t\": 1700000000},\n"
                                             "        \"BIShortcut.zorbel.98\": {\"v\": \"Meta+2\", \"t\": 1700000000},\n"
                                           : "";
    StalledDisk disk;
    if (stalledDisk) {
        disk.marker = scene.zorbel.home() + QStringLiteral("/disk-stalled");
        scene.zorbel.setEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZOR_SYSCALL_SHIM));
        scene.zorbel.setEnvironment(QStringLiteral("ZOR_SHIM_SYNC_STALL_WHILE"), disk.marker);
    }
    QVERIFY2(scene.open(display, true, QStringLiteral("stall.mp4"), settings), qPrintable(scene.zorbel.log()));
    const QList<ShownWindow> windows = shownWindows(display, scene.zorbel.processId());
    QVERIFY(!windows.isEmpty());
    ZorGuiStallProbe probe;
    QVERIFY(probe.start(display, windows.first().id.toUInt()));
    ZOR_TRY_VERIFY(probe.answers() > 0);
    // A start that waited for the sound server would stall the GUI thread
    // for the server's wake-up, seconds.
    const int idleStall = probe.idleStallMs(microphone ? 5500 : 3500);
    // A disk as slow to sync as a busy machine's was at a start's files.
    if (stalledDisk)
        QVERIFY(disk.stallFor(3000));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY2(scene.waitForRecording(), qPrintable(recordingLog(scene.zorbel)));
    // Pauses: the sound server's streams open, over up to its idle latency,
    // while the recording runs; a start, pause or resume that waited for
    // them (or for the disk) would stall the GUI thread within them.
    zorTestPause(1000);
    if (microphone) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+2")});
        zorTestPause(1000);
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+2")});
    }
    zorTestPause(2500);
    probe.stop();
    qInfo().noquote() << probe.figures(idleStall);
    QVERIFY(probe.answers() > 20);
    QVERIFY2(probe.longestStallMs() < ZorGuiStallProbe::stallBoundMs(idleStall),
             qPrintable(probe.figures(idleStall) + QLatin1Char('\n') + recordingLog(scene.zorbel)));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY(scene.zorbel.isRunning());
}

QTEST_MAIN(TestRecordingX11)
#include "test_recording_x11.moc"
