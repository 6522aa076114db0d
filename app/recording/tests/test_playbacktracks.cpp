// Playback of real recording folders written by the recorder's writers:
// the manager's frame count, clock, speed, seeks and end; the screen
// track's file choice, frame map and decoding; the progress overlay's text
// and bar. The clock is injected and audio goes to buffers.

#include "zorplaybackcountdowntrack.h"
#include "zorplaybackscreentrack.h"
#include "zorplaybacksession.h"
#include "zorplaybacktrackmanager.h"
#include "zorplaybackvoicetrack.h"
#include "zorrecordfolder.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class BufferSink final : public ZorAudioSink
{
public:
    QBuffer buffer;
    QAudio::State current = QAudio::IdleState;
    BufferSink() { buffer.open(QIODevice::WriteOnly); }
    QIODevice *start() override
    {
        current = QAudio::ActiveState;
        return &buffer;
    }
    void stop() override { current = QAudio::StoppedState; }
    void suspend() override { current = QAudio::SuspendedState; }
    void resume() override { current = QAudio::ActiveState; }
    int bytesFree() const override { return 1 << 16; }
    void setVolume(double) override {}
    QAudio::State state() const override { return current; }
    QAudio::Error error() const override { return QAudio::NoError; }
};

struct FakeClock
{
    qint64 ms = 1000;
};

ZorPlaybackTrackManager::Environment environment(FakeClock *clock)
{
    ZorPlaybackTrackManager::Environment env;
    env.clock = [clock] { return clock->ms; };
    env.audioSinks = [](const QAudioFormat &, ZorAmplifiedAudioPlayer *) { return std::make_unique<BufferSink>(); };
    return env;
}

// Red channel of the painted track, which names the stored frame shown.
int shownStoredFrame(ZorPlaybackTrack *track, const QSize &size = QSize(160, 120))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    track->paint(&painter);
    painter.end();
    const QColor c = image.pixelColor(size.width() - 4, size.height() - 4);
    return c.green() == 140 ? (c.red() + 4) / 8 : -1;
}

QByteArray mapBytes(qint32 version, qint32 count, int entries)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    out << version << count;
    for (int i = 0; i < entries; ++i)
        out << qint32(i);
    return bytes;
}

QVector<int> spread(int count, int stored)
{
    QVector<int> map;
    for (int i = 0; i < count; ++i)
        map << int(qint64(i) * (stored - 1) / qMax(1, count - 1));
    return map;
}

} // namespace

class TestPlaybackTracks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void durationAndFrameCount_data();
    void durationAndFrameCount();
    void seekOutsideIgnored();
    void speedLimits_data();
    void speedLimits();
    void signalsFollowSpeed_data();
    void signalsFollowSpeed();
    void fallingBehindShowsNextFrame();
    void endRewindsThenStops();
    void seekMovesAudio_data();
    void seekMovesAudio();
    void brokenFrameRate_data();
    void brokenFrameRate();

    void mkvPreferred();
    void refusedMapGivesIdentity_data();
    void refusedMapGivesIdentity();
    void ensureLogicalFrameCount_data();
    void ensureLogicalFrameCount();
    void outOfRangeFramesClamp();
    void sameFrameDecodesOnce();
    void blackWithoutPicture();

    void emptySystemFileLetsTheMicrophoneLead();
    void smallSeeksAreIgnored();
    void microphoneRealignedOnceEarly_data();
    void microphoneRealignedOnceEarly();
    void gainsAndRateClamp();

    void progressText_data();
    void progressText();
    void progressBarHeight_data();
    void progressBarHeight();
};

void TestPlaybackTracks::durationAndFrameCount_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("mapFrames");
    QTest::addColumn<QJsonObject>("overrides");
    QTest::addColumn<int>("frames");
    QTest::addColumn<qint64>("duration");
    const QJsonObject noDuration{{"duration", QJsonValue::Null}};
    QTest::newRow("300@30 without duration") << 30 << 300 << noDuration << 300 << qint64(10000);
    QTest::newRow("100@30 without duration") << 30 << 100 << noDuration << 100 << qint64(3333);
    QTest::newRow("actual 120 over total 100")
        << 10 << 100
        << QJsonObject{{"duration", QJsonValue::Null}, {"totalFrames", 100}, {"actualRecordedFrames", 120}} << 120
        << qint64(12000);
    QTest::newRow("recordingDuration when no duration")
        << 10 << 30 << QJsonObject{{"duration", QJsonValue::Null}, {"recordingDuration", 5000}} << 50 << qint64(5000);
}

void TestPlaybackTracks::durationAndFrameCount()
{
    QFETCH(int, fps);
    QFETCH(int, mapFrames);
    QFETCH(QJsonObject, overrides);
    QFETCH(int, frames);
    QFETCH(qint64, duration);
    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.fps = fps;
    layout.map = spread(mapFrames, layout.storedFrames);
    layout.metaOverrides = overrides;
    layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    FakeClock clock;
    ZorPlaybackTrackManager manager(dir.path(), false, nullptr, environment(&clock));
    QCOMPARE(manager.totalFrames(), frames);
    QCOMPARE(manager.duration(), duration);
    QCOMPARE(manager.fps(), fps);
    QCOMPARE(manager.playbackState(), ZorPlaybackTrackManager::Stopped);
}

void TestPlaybackTracks::seekOutsideIgnored()
{
    QTemporaryDir dir;
    QVERIFY(ZorPlaybackSession::write(dir.path()));
    FakeClock clock;
    ZorPlaybackTrackManager manager(dir.path(), false, nullptr, environment(&clock));
    manager.seekToFrame(7);
    QSignalSpy frames(&manager, &ZorPlaybackTrackManager::sigFrameChanged);
    manager.seekToFrame(-1);
    manager.seekToFrame(manager.totalFrames());
    QCOMPARE(frames.count(), 0);
    QCOMPARE(manager.currentFrame(), 7);
    manager.seekToFrame(manager.totalFrames() - 1);
    QCOMPARE(frames.count(), 1);
    QCOMPARE(shownStoredFrame(manager.screenTrack()), 29);
}

void TestPlaybackTracks::speedLimits_data()
{
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("kept");
    QTest::addColumn<int>("emitted");
    QTest::newRow("zero refused") << 0.0 << 1.0 << 0;
    QTest::newRow("negative refused") << -2.0 << 1.0 << 0;
    QTest::newRow("5 becomes 3") << 5.0 << 3.0 << 1;
    QTest::newRow("0.05 becomes 0.1") << 0.05 << 0.1 << 1;
    QTest::newRow("same again, no signal") << 1.0 << 1.0 << 0;
}

void TestPlaybackTracks::speedLimits()
{
    QFETCH(double, asked);
    QFETCH(double, kept);
    QFETCH(int, emitted);
    QTemporaryDir dir;
    QVERIFY(ZorPlaybackSession::write(dir.path()));
    FakeClock clock;
    ZorPlaybackTrackManager manager(dir.path(), false, nullptr, environment(&clock));
    QSignalSpy spy(&manager, &ZorPlaybackTrackManager::sigPlaybackSpeedChanged);
    if (asked <= 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid playback speed"));
    manager.setPlaybackSpeed(asked);
    QCOMPARE(manager.playbackSpeed(), kept);
    QCOMPARE(spy.count(), emitted);
    QCOMPARE(manager.voiceTrack()->playbackRate(), kept);
    QCOMPARE(manager.progressTrack()->timeText().isEmpty(), false);
}

void TestPlaybackTracks::signalsFollowSpeed_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("every");
    QTest::newRow("2x every second frame") << 2.0 << 2;
    QTest::newRow("3x every third frame") << 3.0 << 3;
    QTest::newRow("1.75x every frame") << 1.75 << 1;
    QTest::newRow("1x every frame") << 1.0 << 1;
}

void TestPlaybackTracks::signalsFollowSpeed()
{
    QFETCH(double, speed);
    QFETCH(int, every);
    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.map = spread(120, layout.storedFrames);
    layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    FakeClock clock;
    ZorPlaybackTrackManager manager(dir.path(), false, nullptr, environment(&clock));
    manager.setPlaybackSpeed(speed);
    QSignalSpy frames(&manager, &ZorPlaybackTrackManager::sigFrameChanged);
    manager.play();
    QCOMPARE(manager.tickInterval(), int(1000.0 / (10 * speed)));
    const int steps = 60;
    for (int f = 1; f <= steps; ++f) {
        clock.ms = 1000 + qint64(std::ceil(f * 1000.0 / (10 * speed)));
        manager.onPlaybackTick();
        QCOMPARE(manager.currentFrame(), f);
    }
    // The tick counter is shared by all managers: count within one span.
    QVERIFY2(qAbs(frames.count() - steps / every) <= 1, qPrintable(QString::number(frames.count())));
    manager.pause();
}

void TestPlaybackTracks::fallingBehindShowsNextFrame()
{
    QTemporaryDir dir;
    QVERIFY(ZorPlaybackSession::write(dir.path()));
    FakeClock clock;
    ZorPlaybackTrackManager manager(dir.path(), false, nullptr, environment(&clock));
    manager.play();
    clock.ms += 1000; // ten frames due at once
    manager.onPlaybackTick();
    QCOMPARE(manager.currentFrame(), 1);
    clock.ms += 100;
    manager.onPlaybackTick();
    QCOMPARE(manager.currentFrame(), 2);
    QCOMPARE(shownStoredFrame(manager.screenTrack()), 2);
}

void TestPlaybackTracks::endRewindsThenStops()
{
    QTemporaryDir dir;
    QVERIFY(ZorPlaybackSession::write(dir.path()));
    FakeClock clock;
    ZorPlaybackTrackManager manager(dir.path(), false, nullptr, environment(&clock));
    QStringList order;
    connect(&manager, &ZorPlaybackTrackManager::sigFrameChanged, this,
            [&](int frame) { order << QStringLiteral("frame %1").arg(frame); });
    connect(&manager, &ZorPlaybackTrackManager::sigPlaybackStopped, this, [&] { order << QStringLiteral("stopped"); });
    manager.seekToFrame(28);
    manager.play();
    order.clear();
    clock.ms += 100;
    manager.onPlaybackTick();
    QCOMPARE(manager.playbackState(), ZorPlaybackTrackManager::Playing);
    clock.ms += 100;
    manager.onPlaybackTick();
    QCOMPARE(order, (QStringList{"frame 29", "frame 0", "stopped"}));
    QCOMPARE(manager.currentFrame(), 0);
    QCOMPARE(manager.playbackState(), ZorPlaybackTrackManager::Stopped);
    QCOMPARE(shownStoredFrame(manager.screenTrack()), 0);
}

void TestPlaybackTracks::seekMovesAudio_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moved");
    QTest::newRow("paused, 10 to 12") << false << 12 << true;
    QTest::newRow("paused, 10 to 25") << false << 25 << true;
    QTest::newRow("playing, 10 to 11") << true << 11 << false;
    QTest::newRow("playing, 10 to 9") << true << 9 << false;
    QTest::newRow("playing, 10 to 13") << true << 13 << true;
}

void TestPlaybackTracks::seekMovesAudio()
{
    QFETCH(bool, playing);
    QFETCH(int, to);
    QFETCH(bool, moved);
    QTemporaryDir dir;
    QVERIFY(ZorPlaybackSession::write(dir.path()));
    FakeClock clock;
    ZorPlaybackTrackManager manager(dir.path(), false, nullptr, environment(&clock));
    ZorPlaybackVoiceTrack *voice = manager.voiceTrack();
    QVERIFY(voice && voice->hasSystemAudio() && voice->hasMicrophoneAudio());
    manager.seekToFrame(10);
    manager.play();
    QCOMPARE(voice->positionMs(), qint64(1000));
    if (!playing)
        manager.pause();
    manager.seekToFrame(to);
    QCOMPARE(voice->positionMs(), moved ? qint64(to) * 100 : qint64(1000));
    if (playing) {
        // A small step leaves the clock: the next tick returns to frame 10.
        manager.onPlaybackTick();
        QCOMPARE(manager.currentFrame(), moved ? to : 10);
    }
}

void TestPlaybackTracks::brokenFrameRate_data()
{
    QTest::addColumn<QJsonValue>("fps");
    QTest::newRow("0") << QJsonValue(0);
    QTest::newRow("-5") << QJsonValue(-5);
    QTest::newRow("text") << QJsonValue("ten");
}

void TestPlaybackTracks::brokenFrameRate()
{
    QFETCH(QJsonValue, fps);
    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.metaOverrides = QJsonObject{{"fps", fps}, {"duration", QJsonValue::Null}};
    layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    FakeClock clock;
    ZorPlaybackTrackManager manager(dir.path(), false, nullptr, environment(&clock));
    QCOMPARE(manager.fps(), 25);
    QCOMPARE(manager.duration(), qint64(1200));
    manager.play();
    QCOMPARE(manager.tickInterval(), 40);
    clock.ms += 40;
    manager.onPlaybackTick();
    QCOMPARE(manager.currentFrame(), 1);
}

void TestPlaybackTracks::mkvPreferred()
{
    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.mouse = layout.keyboard = layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    const QString screen = dir.path() + "/Screen";
    h264Encoder::Params params;
    params.frameSize = QSize(64, 48);
    params.outputPath = screen + "/screen_record.mp4";
    params.fps = 10;
    {
        h264Encoder mp4(params);
        QVERIFY(mp4.isValid());
        QImage black(64, 48, QImage::Format_ARGB32_Premultiplied);
        black.fill(Qt::black);
        for (int k = 0; k < 5; ++k)
            QVERIFY(mp4.addFrame(quint64(k), black));
        mp4.close();
    }
    ZorPlaybackScreenTrack both(screen, false, 1.0);
    QVERIFY(both.videoPath().endsWith("screen_record.mkv"));
    QCOMPARE(both.decodedFrameCount(), 30);
    QVERIFY(QFile::remove(screen + "/screen_record.mkv"));
    ZorPlaybackScreenTrack mp4Only(screen, false, 1.0);
    QVERIFY(mp4Only.errorString().isEmpty());
    QCOMPARE(mp4Only.decodedFrameCount(), 5);
    QVERIFY(QFile::remove(screen + "/screen_record.mp4"));
    ZorPlaybackScreenTrack none(screen, false, 1.0);
    QVERIFY(none.errorString().startsWith("Video file not found. Searched for:"));
    QVERIFY(!none.errorString().contains(dir.path()));
}

void TestPlaybackTracks::refusedMapGivesIdentity_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("count 0") << mapBytes(1, 0, 0);
    QTest::newRow("count 1000001") << mapBytes(1, 1000001, 4);
    QTest::newRow("version 2") << mapBytes(2, 30, 30);
    QTest::newRow("no file") << QByteArray();
}

void TestPlaybackTracks::refusedMapGivesIdentity()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.writeMap = false;
    layout.mouse = layout.keyboard = layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    if (!bytes.isEmpty()) {
        QFile file(dir.path() + "/Screen/frame_indexes.dat");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ZorPlaybackScreenTrack track(dir.path() + "/Screen", false, 1.0);
    QVector<int> identity;
    for (int k = 0; k < 30; ++k)
        identity << k;
    QCOMPARE(track.frameIndexes(), identity);
}

void TestPlaybackTracks::ensureLogicalFrameCount_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QVector<int>>("map");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("expected");
    QVector<int> stretched;
    for (int i = 0; i < 150; ++i)
        stretched << i * 99 / 149;
    QTest::newRow("100 stored, no map, 150") << 100 << QVector<int>() << 150 << stretched;
    QVector<int> loaded90;
    for (int i = 0; i < 90; ++i)
        loaded90 << i;
    QVector<int> climbed = loaded90;
    for (int k = 1; k <= 10; ++k)
        climbed << 89 + k * 10 / 10;
    QTest::newRow("loaded 90, 100 stored") << 100 << loaded90 << 100 << climbed;
    QTest::newRow("already long enough") << 100 << loaded90 << 50 << loaded90;
    QTest::newRow("count 1 without map") << 100 << QVector<int>() << 1 << spread(100, 100);
}

void TestPlaybackTracks::ensureLogicalFrameCount()
{
    QFETCH(int, stored);
    QFETCH(QVector<int>, map);
    QFETCH(int, count);
    QFETCH(QVector<int>, expected);
    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.size = QSize(32, 24);
    layout.storedFrames = stored;
    layout.map = map;
    layout.writeMap = !map.isEmpty();
    layout.mouse = layout.keyboard = layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    ZorPlaybackScreenTrack track(dir.path() + "/Screen", false, 1.0);
    track.ensureLogicalFrameCount(count);
    QCOMPARE(track.frameIndexes(), expected);
    QCOMPARE(track.logicFrameCount(), expected.size());
}

void TestPlaybackTracks::outOfRangeFramesClamp()
{
    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.mouse = layout.keyboard = layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    ZorPlaybackScreenTrack track(dir.path() + "/Screen", false, 1.0);
    track.setCurrentFrame(-5);
    QCOMPARE(shownStoredFrame(&track), 0);
    QCOMPARE(track.nextFrame(), 1);
    track.setCurrentFrame(track.logicFrameCount());
    QCOMPARE(shownStoredFrame(&track), 29);
    QCOMPARE(track.nextFrame(), -1);
    track.setCurrentFrame(17);
    QCOMPARE(shownStoredFrame(&track), 17);
}

void TestPlaybackTracks::sameFrameDecodesOnce()
{
    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.map = {0, 0, 0, 1, 1, 2};
    layout.storedFrames = 3;
    layout.mouse = layout.keyboard = layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    ZorPlaybackScreenTrack track(dir.path() + "/Screen", false, 1.0);
    for (int f = 0; f < 6; ++f)
        track.setCurrentFrame(f);
    track.setCurrentFrame(5);
    QCOMPARE(track.decodeCount(), 3);
    QCOMPARE(shownStoredFrame(&track), 2);
    track.setUseImageFrames(true);
    QVERIFY(track.reinitializeDecoder());
    track.setCurrentFrame(3);
    QCOMPARE(shownStoredFrame(&track), 1);
}

void TestPlaybackTracks::blackWithoutPicture()
{
    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.mouse = layout.keyboard = layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    ZorPlaybackScreenTrack track(dir.path() + "/Screen", false, 1.0);
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    track.paint(&painter);
    painter.end();
    QCOMPARE(image.pixelColor(19, 9), QColor(Qt::black));
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
}

namespace {

// The voice folder of a recording with both files (three seconds of tone each).
QString voiceFolder(QTemporaryDir &dir)
{
    ZorPlaybackSession::Layout layout;
    layout.mouse = layout.keyboard = false;
    layout.voice = true;
    layout.toneSeconds = 3;
    return ZorPlaybackSession::write(dir.path(), layout) ? dir.path() + ZorRecordFolder::kVoiceDir : QString();
}

ZorAmplifiedAudioPlayer::SinkFactory bufferSinks()
{
    return [](const QAudioFormat &, ZorAmplifiedAudioPlayer *) { return std::make_unique<BufferSink>(); };
}

} // namespace

void TestPlaybackTracks::emptySystemFileLetsTheMicrophoneLead()
{
    QTemporaryDir dir;
    const QString folder = voiceFolder(dir);
    QVERIFY(!folder.isEmpty());
    QFile system(folder + QStringLiteral("/system_audio.wav"));
    QVERIFY(system.open(QIODevice::WriteOnly | QIODevice::Truncate));
    system.close();
    ZorPlaybackVoiceTrack track(folder, bufferSinks());
    QVERIFY(!track.hasSystemAudio());
    QVERIFY(track.hasMicrophoneAudio());
    QVERIFY(track.leadingPlayer());
    QCOMPARE(track.leadingPlayer(), track.microphonePlayer());
}

void TestPlaybackTracks::smallSeeksAreIgnored()
{
    QTemporaryDir dir;
    ZorPlaybackVoiceTrack track(voiceFolder(dir), bufferSinks());
    QVERIFY(track.hasSystemAudio() && track.hasMicrophoneAudio());
    track.seekToMs(1000);
    QCOMPARE(track.systemPlayer()->position(), qint64(1000));
    track.seekToMs(1030);
    QCOMPARE(track.positionMs(), qint64(1000));
    QCOMPARE(track.systemPlayer()->position(), qint64(1000));
    track.seekToMs(1050);
    QCOMPARE(track.positionMs(), qint64(1050));
    QCOMPARE(track.systemPlayer()->position(), qint64(1050));
    QCOMPARE(track.microphonePlayer()->position(), qint64(1050));
}

// A microphone 300 ms behind the system audio is moved onto it when the
// system player reports early after a start, never late, and only once.
void TestPlaybackTracks::microphoneRealignedOnceEarly_data()
{
    QTest::addColumn<qint64>("reportedAfterStart");
    QTest::addColumn<bool>("moved");
    QTest::newRow("200 ms") << qint64(200) << true;
    QTest::newRow("700 ms") << qint64(700) << false;
}

void TestPlaybackTracks::microphoneRealignedOnceEarly()
{
    QFETCH(qint64, reportedAfterStart);
    QFETCH(bool, moved);
    QTemporaryDir dir;
    ZorPlaybackVoiceTrack track(voiceFolder(dir), bufferSinks());
    track.seekToMs(1000);
    // Started, then held still so that only the correction moves a player.
    track.play();
    track.pause();
    const qint64 system = 1000 + reportedAfterStart;
    track.microphonePlayer()->setPosition(system - 300);
    emit track.systemPlayer()->positionChanged(system);
    const qint64 microphone = track.microphonePlayer()->position();
    if (moved)
        QVERIFY2(microphone >= system, qPrintable(QString::number(microphone))); // and playing on from there
    else
        QCOMPARE(microphone, system - 300);
    // Drifted again: no second correction until the next start.
    track.pause();
    track.microphonePlayer()->setPosition(system - 200);
    emit track.systemPlayer()->positionChanged(system + 50);
    QCOMPARE(track.microphonePlayer()->position(), system - 200);
}

void TestPlaybackTracks::gainsAndRateClamp()
{
    QTemporaryDir dir;
    ZorPlaybackVoiceTrack track(voiceFolder(dir), bufferSinks());
    track.setSystemAudioGain(7);
    QCOMPARE(track.systemAudioGain(), 5.0);
    track.setMicrophoneGain(-1);
    QCOMPARE(track.microphoneGain(), 0.0);
    // At gain 0 the microphone no longer sounds: the system audio leads alone.
    QCOMPARE(track.leadingPlayer(), track.systemPlayer());
    track.setPlaybackRate(0);
    QCOMPARE(track.playbackRate(), 0.1);
}

void TestPlaybackTracks::progressText_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("fps");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("rangeStart");
    QTest::addColumn<int>("rangeEnd");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    QTest::newRow("an hour") << 90000 << 25 << 1.0 << -1 << -1 << 0 << "00:00/01:00:00";
    QTest::newRow("one second before the hour") << 90000 << 25 << 1.0 << -1 << -1 << 89975 << "59:59/01:00:00";
    QTest::newRow("trim, before start") << 1000 << 25 << 1.0 << 100 << 350 << 50 << "00:00/00:10";
    QTest::newRow("trim, after end") << 1000 << 25 << 1.0 << 100 << 350 << 500 << "00:10/00:10";
    QTest::newRow("trim, middle") << 1000 << 25 << 1.0 << 100 << 350 << 225 << "00:05/00:10";
    QTest::newRow("speed 2") << 1000 << 25 << 2.0 << -1 << -1 << 500 << "00:10/00:20";
    QTest::newRow("no frames") << 0 << 25 << 1.0 << -1 << -1 << 0 << "";
}

void TestPlaybackTracks::progressText()
{
    QFETCH(int, total);
    QFETCH(int, fps);
    QFETCH(double, speed);
    QFETCH(int, rangeStart);
    QFETCH(int, rangeEnd);
    QFETCH(int, current);
    QFETCH(QString, text);
    ZorPlaybackCountdownTrack track(QStringLiteral("/session"));
    track.setFrameTotal(total);
    track.setFps(fps);
    track.setSpeed(speed);
    if (rangeStart >= 0)
        track.setRange(rangeStart, rangeEnd);
    track.setCurrentFrame(current);
    QCOMPARE(track.timeText(), text);
}

void TestPlaybackTracks::progressBarHeight_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("managerSize");
    QTest::addColumn<int>("managerHeight");
    QTest::newRow("0 and size 0") << 0 << 1 << 0 << 1;
    QTest::newRow("50 and size 50") << 50 << 20 << 50 << 20;
    QTest::newRow("7 and size 12") << 7 << 7 << 12 << 6;
}

void TestPlaybackTracks::progressBarHeight()
{
    QFETCH(int, asked);
    QFETCH(int, height);
    QFETCH(int, managerSize);
    QFETCH(int, managerHeight);
    ZorPlaybackCountdownTrack track(QStringLiteral("/session"));
    track.setBarHeight(asked);
    QCOMPARE(track.barHeight(), height);
    track.setFontPixelSize(0);
    QCOMPARE(track.fontPixelSize(), 16);

    QTemporaryDir dir;
    ZorPlaybackSession::Layout layout;
    layout.mouse = layout.keyboard = layout.voice = false;
    QVERIFY(ZorPlaybackSession::write(dir.path(), layout));
    FakeClock clock;
    ZorPlaybackTrackManager manager(dir.path(), false, nullptr, environment(&clock));
    manager.setProgressBarThickness(managerSize);
    QCOMPARE(manager.progressBarThickness(), managerHeight);
}

QTEST_MAIN(TestPlaybackTracks)
#include "test_playbacktracks.moc"
