// Exports of real recording folders: the frame plan (rate, range, speed),
// MP4 with the mixed sound, GIF and WebP read back, a cancel and a failed
// mix that leave an earlier file of the target's name as it was, and the
// gains the mix gets.

#include "zoraudiotracks.h"
#include "zorplaybackexporter.h"
#include "zorplaybacksession.h"
#include "zorplaybacktrackmanager.h"
#include "zorplaybackvoicetrack.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QJsonObject>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class NullSink final : public ZorAudioSink
{
public:
    QBuffer buffer;
    NullSink() { buffer.open(QIODevice::WriteOnly); }
    QIODevice *start() override { return &buffer; }
    void stop() override {}
    void suspend() override {}
    void resume() override {}
    int bytesFree() const override { return 1 << 16; }
    void setVolume(double) override {}
    QAudio::State state() const override { return QAudio::IdleState; }
    QAudio::Error error() const override { return QAudio::NoError; }
};

ZorPlaybackTrackManager::Environment quiet()
{
    ZorPlaybackTrackManager::Environment env;
    env.audioSinks = [](const QAudioFormat &, ZorAmplifiedAudioPlayer *) { return std::make_unique<NullSink>(); };
    return env;
}

QString probe(const QString &file, const QString &stream, const QString &entries, bool count = false)
{
    QStringList args{"-v", "error", "-select_streams", stream, "-show_entries", entries, "-of", "default=nw=1:nk=1"};
    if (count)
        args.prepend("-count_frames");
    QProcess ffprobe;
    ffprobe.start("ffprobe", args << file);
    ffprobe.waitForFinished(zorTestCeiling(60000));
    return QString::fromLatin1(ffprobe.readAllStandardOutput()).trimmed();
}

// The number k a frame of the test recording shows: its white square
// stands at x = 4k mod 160 (k mod 40), and its red, 8k mod 256, tells
// which of k, k + 40, k + 80, k + 120 it is; -1 without a square.
int shownNumber(const QImage &frame)
{
    int x = 0;
    while (x < frame.width() && qGray(frame.pixel(x, 14)) < 200)
        ++x;
    if (x >= frame.width())
        return -1;
    int red = 0;
    for (int y = 90; y < 100; ++y) {
        for (int column = 0; column < 10; ++column)
            red += qRed(frame.pixel(column, y));
    }
    red /= 100;
    int best = -1;
    int bestDistance = 256;
    for (int k = x / 4; k < 160; k += 40) {
        const int off = qAbs((k * 8) % 256 - red);
        const int distance = qMin(off, 256 - off);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

ExportParams paramsFor(ZorPlaybackTrackManager *manager, const QString &session, const QString &output, int format)
{
    ExportParams params;
    params.format = format;
    params.fps = manager->fps();
    params.quality = 55;
    params.outputPath = output;
    params.sessionDir = session;
    params.trackManager = manager;
    return params;
}

bool exportWith(const ExportParams &params, QString *error, ZorPlaybackExporter::Cancelled cancelled = {})
{
    ZorPlaybackExporter exporter(params);
    QList<int> seen;
    const bool ok = exporter.generateVideoTrack([&](int p) { seen << p; }, cancelled) && exporter.finishOutput();
    for (int p : qAsConst(seen)) {
        if (p > 89) {
            *error = QStringLiteral("progress above 89 while rendering");
            return false;
        }
    }
    *error = exporter.errorString();
    return ok;
}

} // namespace

class TestPlaybackExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void plan_data();
    void plan();
    void wholeRecordingKeepsEveryFrame_data();
    void wholeRecordingKeepsEveryFrame();
    void windowRangeKeepsEveryFrame_data();
    void windowRangeKeepsEveryFrame();
    void gifShowsEveryFrameAtItsTime_data();
    void gifShowsEveryFrameAtItsTime();
    void webpQuality();
    void mp4WithSound_data();
    void mp4WithSound();
    void animatedFormats_data();
    void animatedFormats();
    void cancelLeavesNoFile();
    void failedMixKeepsTarget();
    void mixGains_data();
    void mixGains();
};

void TestPlaybackExport::plan_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("fps");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("rangeStart");
    QTest::addColumn<int>("rangeEnd");
    QTest::addColumn<int>("effectiveFps");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("startFrame");
    // The range's frames, both ends included: 149 to 449 are 301.
    QTest::newRow("10 s at 30") << 0 << 30 << 1.0 << 5000 << 15000 << 30 << 301 << 149;
    QTest::newRow("speed 2") << 0 << 30 << 2.0 << 5000 << 15000 << 30 << 151 << 149;
    QTest::newRow("speed 0.5") << 0 << 30 << 0.5 << 5000 << 15000 << 30 << 602 << 149;
    QTest::newRow("20 ms span") << 0 << 30 << 1.0 << 5000 << 5020 << 30 << 2 << 149;
    QTest::newRow("GIF at 60 is 50") << 1 << 60 << 1.0 << -1 << -1 << 50 << 1000 << 0;
    QTest::newRow("MP4 at 60 stays") << 0 << 60 << 1.0 << -1 << -1 << 60 << 1200 << 0;
    QTest::newRow("rate 0 is 1") << 3 << 0 << 1.0 << -1 << -1 << 1 << 20 << 0;
}

void TestPlaybackExport::plan()
{
    QFETCH(int, format);
    QFETCH(int, fps);
    QFETCH(double, speed);
    QFETCH(int, rangeStart);
    QFETCH(int, rangeEnd);
    QFETCH(int, effectiveFps);
    QFETCH(int, frames);
    QFETCH(int, startFrame);
    ExportParams params;
    params.format = format;
    params.fps = fps;
    params.speed = speed;
    params.rangeStartMs = rangeStart;
    params.rangeEndMs = rangeEnd;
    // 20 s recorded at 30 frames per second: 600 frames.
    const ZorPlaybackExporter::Plan p = ZorPlaybackExporter::plan(params, 600, 20000);
    QCOMPARE(p.effectiveFps, effectiveFps);
    QCOMPARE(p.outputFrames, frames);
    QCOMPARE(p.startFrame, startFrame);
    QCOMPARE(ZorPlaybackExporter::sourceFrame(p, 0), startFrame);
    QCOMPARE(ZorPlaybackExporter::sourceFrame(p, p.outputFrames - 1), frames == 1 ? startFrame : p.endFrame);
}

void TestPlaybackExport::wholeRecordingKeepsEveryFrame_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("MP4") << 0;
    QTest::newRow("GIF") << 1;
    QTest::newRow("WebP") << 3;
}

// 44 s recorded at 25 frames per second hold 1101 frames: the last is the
// one the stop took at 44 s. Exported at the recording's rate, each of
// them is one frame of the file, in order.
void TestPlaybackExport::wholeRecordingKeepsEveryFrame()
{
    QFETCH(int, format);
    ExportParams params;
    params.format = format;
    params.fps = 25;
    const ZorPlaybackExporter::Plan p = ZorPlaybackExporter::plan(params, 1101, 44000, 25);
    QCOMPARE(p.outputFrames, 1101);
    for (int u = 0; u < p.outputFrames; ++u)
        QCOMPARE(ZorPlaybackExporter::sourceFrame(p, u), u);
}

void TestPlaybackExport::windowRangeKeepsEveryFrame_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("durationMs");
    QTest::newRow("GIF, 5 s") << 1 << 126 << 5000;
    QTest::newRow("GIF, 30 s") << 1 << 751 << 30000;
    QTest::newRow("GIF, 29.96 s") << 1 << 750 << 29960;
    QTest::newRow("MP4, 30 s") << 0 << 751 << 30000;
    QTest::newRow("WebP, 5 s") << 3 << 126 << 5000;
}

// The playback window exports the range of its bar, the whole recording
// when untouched: from 0 to the duration, where the last frame (the stop's)
// sits. At the recording's rate every frame of it is one frame of the file.
void TestPlaybackExport::windowRangeKeepsEveryFrame()
{
    QFETCH(int, format);
    QFETCH(int, frames);
    QFETCH(int, durationMs);
    ExportParams params;
    params.format = format;
    params.fps = 25;
    params.rangeStartMs = 0;
    params.rangeEndMs = durationMs;
    const ZorPlaybackExporter::Plan p = ZorPlaybackExporter::plan(params, frames, durationMs, 25);
    QCOMPARE(p.outputFrames, frames);
    for (int u = 0; u < p.outputFrames; ++u)
        QCOMPARE(ZorPlaybackExporter::sourceFrame(p, u), u);
}

void TestPlaybackExport::gifShowsEveryFrameAtItsTime_data()
{
    QTest::addColumn<QVector<int>>("dropped");
    QTest::newRow("every frame recorded") << QVector<int>{};
    // Under load the recorder misses a tick: its timeline shows the frame
    // before once more.
    QTest::newRow("one frame dropped") << QVector<int>{61};
    QTest::newRow("frames dropped in a row and apart") << QVector<int>{3, 40, 41, 42, 125};
}

// A 5 s recording at 25 frames a second whose stored frame k shows the
// number k (its colour and a square's place), exported as GIF over the
// window's whole range: GIF frame i shows number i for every i, once, each
// for 40 ms and the one before a dropped tick for as long as the gap, and
// the GIF lasts as long as the recording's timeline.
void TestPlaybackExport::gifShowsEveryFrameAtItsTime()
{
    QFETCH(QVector<int>, dropped);
    QTemporaryDir dir;
    const QString session = dir.filePath("session");
    ZorPlaybackSession::Layout layout;
    layout.fps = 25;
    layout.storedFrames = 126;
    layout.voice = false;
    // The timeline: a stored frame per tick, the one before again at a dropped tick.
    QVector<int> delayOf(layout.storedFrames, 40);
    for (int stored = 0, tick = 0; stored < layout.storedFrames; ++tick) {
        if (dropped.contains(tick)) {
            layout.map << stored - 1;
            delayOf[stored - 1] += 40;
            continue;
        }
        layout.map << stored++;
    }
    const int timelineMs = int(layout.map.size()) * 40;
    layout.metaOverrides = QJsonObject{{"duration", timelineMs - 40}};
    QVERIFY(ZorPlaybackSession::write(session, layout));
    ZorPlaybackTrackManager manager(session, false, nullptr, quiet());
    QCOMPARE(manager.totalFrames(), int(layout.map.size()));
    const QString output = dir.filePath("counter.gif");
    ExportParams params = paramsFor(&manager, session, output, 1);
    params.rangeStartMs = 0;
    params.rangeEndMs = int(manager.duration());
    QString error;
    QVERIFY2(exportWith(params, &error), qPrintable(error));

    QImageReader reader(output);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    const int count = reader.imageCount();
    int shownMs = 0;
    QStringList wrong;
    int i = 0;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read(), ++i) {
        const int number = shownNumber(frame);
        if (number != i)
            wrong << QStringLiteral("frame %1 shows number %2").arg(i).arg(number);
        if (i < delayOf.size() && reader.nextImageDelay() != delayOf.at(i))
            wrong << QStringLiteral("frame %1 shows for %2 ms, not %3").arg(i).arg(reader.nextImageDelay()).arg(delayOf.at(i));
        shownMs += reader.nextImageDelay();
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 6).join(QLatin1String("; "))));
    QCOMPARE(count, layout.storedFrames);
    QCOMPARE(i, count);
    QVERIFY2(qAbs(shownMs - timelineMs) <= 40, qPrintable(QString::number(shownMs)));
    // ffprobe reads the same length.
    const double seconds = probe(output, "v:0", "format=duration").toDouble();
    QVERIFY2(qAbs(seconds - timelineMs / 1000.0) <= 0.04 + 1e-6, qPrintable(QString::number(seconds)));
}

void TestPlaybackExport::webpQuality()
{
    QCOMPARE(ZorPlaybackExporter::webpQuality(0), 70);
    QCOMPARE(ZorPlaybackExporter::webpQuality(55), 85);
    QCOMPARE(ZorPlaybackExporter::webpQuality(100), 100);
}

void TestPlaybackExport::mp4WithSound_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("audioSeconds");
    QTest::newRow("normal speed") << 1.0 << 30 << 3.0;
    QTest::newRow("twice as fast, sound too") << 2.0 << 15 << 1.5;
}

void TestPlaybackExport::mp4WithSound()
{
    QFETCH(double, speed);
    QFETCH(int, frames);
    QFETCH(double, audioSeconds);
    QTemporaryDir dir;
    const QString session = dir.filePath("session");
    QVERIFY(ZorPlaybackSession::write(session));
    ZorPlaybackTrackManager manager(session, false, nullptr, quiet());
    manager.seekToFrame(12);
    const QString output = dir.filePath("out.mp4");
    ExportParams params = paramsFor(&manager, session, output, 0);
    params.speed = speed;
    QString error;
    QVERIFY2(exportWith(params, &error), qPrintable(error));
    QCOMPARE(probe(output, "v:0", "stream=codec_name"), QStringLiteral("h264"));
    QCOMPARE(probe(output, "v:0", "stream=nb_read_frames", true).toInt(), frames);
    QCOMPARE(probe(output, "a:0", "stream=codec_name"), QStringLiteral("aac"));
    const double seconds = probe(output, "a:0", "stream=duration").toDouble();
    QVERIFY2(qAbs(seconds - audioSeconds) < 0.25, qPrintable(QString::number(seconds)));
    QCOMPARE(manager.currentFrame(), 12);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.mp4"});
}

void TestPlaybackExport::animatedFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("GIF") << 1 << "out.gif";
    QTest::newRow("WebP") << 3 << "out.webp";
}

void TestPlaybackExport::animatedFormats()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString session = dir.filePath("session");
    QVERIFY(ZorPlaybackSession::write(session));
    ZorPlaybackTrackManager manager(session, false, nullptr, quiet());
    const QString output = dir.filePath(name);
    QString error;
    QVERIFY2(exportWith(paramsFor(&manager, session, output, format), &error), qPrintable(error));
    QImageReader reader(output);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QCOMPARE(reader.imageCount(), 30);
    QCOMPARE(reader.size(), QSize(160, 120));
}

void TestPlaybackExport::cancelLeavesNoFile()
{
    QTemporaryDir dir;
    const QString session = dir.filePath("session");
    QVERIFY(ZorPlaybackSession::write(session));
    ZorPlaybackTrackManager manager(session, false, nullptr, quiet());
    manager.seekToFrame(7);
    for (int format : {0, 1, 3}) {
        const QString output = dir.filePath(QStringLiteral("cancelled.%1").arg(format));
        int polls = 0;
        QString error;
        QVERIFY(!exportWith(paramsFor(&manager, session, output, format), &error, [&] { return ++polls > 5; }));
        QVERIFY(!QFileInfo::exists(output));
        QCOMPARE(manager.currentFrame(), 7);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestPlaybackExport::failedMixKeepsTarget()
{
    QTemporaryDir dir;
    const QString session = dir.filePath("session");
    QVERIFY(ZorPlaybackSession::write(session));
    ZorPlaybackTrackManager manager(session, false, nullptr, quiet());
    QVERIFY(manager.voiceTrack()->hasSystemAudio());
    // The recording breaks after it was opened: the mix cannot read it.
    for (const char *name : {"/Voice/system_audio.wav", "/Voice/microphone.wav"}) {
        QFile wav(session + QLatin1String(name));
        QVERIFY(wav.open(QIODevice::WriteOnly | QIODevice::Truncate));
        wav.write("RIFF....WAVEnot a wave file");
    }
    const QString output = dir.filePath("kept.mp4");
    {
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the earlier export");
    }
    QString error;
    QVERIFY(!exportWith(paramsFor(&manager, session, output, 0), &error));
    QCOMPARE(error, QStringLiteral("Failed to mix audio and video tracks"));
    QFile old(output);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the earlier export"));
}

void TestPlaybackExport::mixGains_data()
{
    QTest::addColumn<double>("master");
    QTest::addColumn<double>("system");
    QTest::addColumn<bool>("systemMuted");
    QTest::addColumn<double>("microphone");
    QTest::addColumn<QList<double>>("gains");
    QTest::newRow("defaults") << 1.0 << 1.0 << false << 1.0 << QList<double>{1.0, 1.0};
    QTest::newRow("master times source") << 0.5 << 2.0 << false << 1.5 << QList<double>{1.0, 0.75};
    QTest::newRow("muted system, silent microphone") << 1.0 << 1.0 << true << 0.0 << QList<double>{};
}

void TestPlaybackExport::mixGains()
{
    QFETCH(double, master);
    QFETCH(double, system);
    QFETCH(bool, systemMuted);
    QFETCH(double, microphone);
    QFETCH(QList<double>, gains);
    QTemporaryDir dir;
    QVERIFY(ZorPlaybackSession::write(dir.path()));
    ZorPlaybackTrackManager manager(dir.path(), false, nullptr, quiet());
    ZorPlaybackVoiceTrack *voice = manager.voiceTrack();
    voice->setMasterGain(master);
    voice->setSystemAudioGain(system);
    voice->setSystemAudioMuted(systemMuted);
    voice->setMicrophoneGain(microphone);
    ZorPlaybackExporter exporter(paramsFor(&manager, dir.path(), dir.filePath("x.mp4"), 0));
    QList<double> got;
    for (const AudioTrack &track : exporter.audioTracks())
        got << track.gain;
    QCOMPARE(got, gains);
}

QTEST_MAIN(TestPlaybackExport)
#include "test_playbackexport.moc"
