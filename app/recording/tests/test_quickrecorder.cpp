// The quick recorder on a fixed desktop with its own clock: frame counts
// follow the recording time, pauses add no frames, the stop reports its
// progress in order, and exports copy or mix without ever losing an
// earlier file at the export path. A stop and an export hand the memory
// they freed back to the system.

#include "quickscreenrecorder.h"
#include "screencaptureprotection.h"
#include "zorfileutils.h"
#include "zorlogcapture.h"
#include "zormemoryutils.h"
#include "zormediastreams.h"
#include "zorrecordfolder.h"
#include "zorscreenpixels.h"
#include "zortestscreens.h"
#include "zortesttone.h"
#include "zorvideodecoder.h"
#include "zortestfiles.h"
#include "zortesttime.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>

namespace {

int frameCount(const QString &mp4)
{
    h264Decoder decoder(mp4, H264DecodeParams());
    return decoder.isValid() ? decoder.getFrameCount() : -1;
}

// The presentation times of the video's frames, in seconds.
QList<double> frameTimes(const QString &mp4)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time",
                                            "-of", "csv=p=0", mp4});
    if (!probe.waitForFinished(zorTestCeiling(20000)))
        return {};
    QList<double> times;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            times << line.trimmed().toDouble();
    }
    std::sort(times.begin(), times.end());
    return times;
}

using ZorTestFiles::readAll;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

const QRect kArea(10, 10, 64, 48); // on the right screen of the fixed desktop

} // namespace

class TestQuickRecorder : public QObject
{
    Q_OBJECT

    qint64 m_now = 0;
    QTemporaryDir m_dir;

    QString sessionDir(const QString &name) const { return m_dir.filePath(name); }

    std::unique_ptr<QuickScreenRecorder> recorder(const QString &session, int fps = 24)
    {
        auto r = std::make_unique<QuickScreenRecorder>(nullptr, [this] { return m_now; });
        QuickScreenRecorder::Config config;
        config.outputDir = session;
        config.fps = fps;
        config.includeCursor = false;
        r->setConfig(config);
        r->setRecordArea(kArea);
        return r;
    }

    // Moves the clock on one frame period at a time, as a running recording
    // sees it, and lets the frame timer hand every frame due to the encoder.
    bool advance(QuickScreenRecorder *r, qint64 ms)
    {
        const qint64 period = 1000 / qMax(r->config().fps, 1);
        for (qint64 left = ms; left > 0; left -= period) {
            m_now += qMin(period, left);
            // A picture stands for the frame nearest to its moment.
            const int due = int((r->recordingTime() * qMax(r->config().fps, 1) + 500) / 1000) + 1;
            static_cast<void>(QTest::qWaitFor([&] { return r->timelineFrames() >= due; }, zorTestCeiling(10000)));
            if (r->timelineFrames() != due)
                return false;
        }
        return r->droppedFrames() == 0;
    }

    // A finished recording of one second in a session folder.
    QString recordedSession(const QString &name)
    {
        const QString session = sessionDir(name);
        auto r = recorder(session);
        m_now = 0;
        if (!r->startRecording() || !advance(r.get(), 1000))
            return QString();
        r->stopRecording();
        return session;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        ZorTestScreens::installStandard();
    }
    void cleanupTestCase() { ZorTestScreens::uninstall(); }

    void timerInterval_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("storedFps");
        QTest::newRow("24") << 24 << 41 << 24;
        QTest::newRow("30") << 30 << 33 << 30;
        QTest::newRow("60") << 60 << 16 << 60;
        QTest::newRow("1") << 1 << 1000 << 1;
        QTest::newRow("0 becomes 24") << 0 << 41 << 24;
        QTest::newRow("-5 becomes 24") << -5 << 41 << 24;
    }
    void timerInterval()
    {
        QFETCH(int, fps);
        QFETCH(int, interval);
        QFETCH(int, storedFps);
        auto r = recorder(sessionDir("interval"), fps);
        QCOMPARE(r->config().fps, storedFps);
        QCOMPARE(QuickScreenRecorder::timerIntervalFor(r->config().fps), interval);
    }

    // Steps of the clock between actions; "p" pauses, "r" resumes.
    void framesFollowRecordingTime_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("frames");
        QTest::newRow("1000 ms at 24 fps") << 24 << QStringList{"1000"} << 25;
        QTest::newRow("fps 0 records at 24") << 0 << QStringList{"1000"} << 25;
        QTest::newRow("pause adds none") << 24 << QStringList{"500", "p", "5000", "r", "500"} << 25;
        QTest::newRow("two seconds at 30") << 30 << QStringList{"700", "p", "300", "r", "1300"} << 61;
    }
    void framesFollowRecordingTime()
    {
        QFETCH(int, fps);
        QFETCH(QStringList, steps);
        QFETCH(int, frames);
        const QString session = sessionDir(QStringLiteral("frames-%1").arg(QTest::currentDataTag()));
        auto r = recorder(session, fps);
        QSignalSpy paused(r.get(), &QuickScreenRecorder::recordingPaused);
        QSignalSpy resumed(r.get(), &QuickScreenRecorder::recordingResumed);
        m_now = 100;
        QVERIFY(r->startRecording());
        QVERIFY(!r->startRecording()); // already recording
        for (const QString &step : steps) {
            if (step == "p") {
                r->pauseRecording();
            } else if (step == "r") {
                QVERIFY(r->startRecording());
            } else {
                QVERIFY(advance(r.get(), step.toInt()));
            }
        }
        ZorLogCapture log;
        r->stopRecording();
        QCOMPARE(paused.count(), steps.count("p"));
        QCOMPARE(resumed.count(), steps.count("r"));
        QVERIFY2(log.first("logicalFrames=").contains(QStringLiteral("logicalFrames= %1 ").arg(frames)),
                 qPrintable(log.first("logicalFrames=")));
        QCOMPARE(frameCount(session + "/Screen/screen_record.mp4"), frames);
    }

    // An encoder that falls behind (here: three seconds due at one tick)
    // loses the frames that waited too long, never the recording's length:
    // the last frame still sits at the three-second mark.
    void overloadSkipsFramesAndKeepsTheTimeline()
    {
        const QString session = sessionDir("overload");
        auto r = recorder(session, 24);
        m_now = 0;
        QVERIFY(r->startRecording());
        m_now += 3000;
        QMetaObject::invokeMethod(r.get(), "onFrameTimeout");
        ZorLogCapture log;
        r->stopRecording();
        const QList<double> times = frameTimes(session + "/Screen/screen_record.mp4");
        QVERIFY(times.size() >= 2);
        QVERIFY2(times.first() < 0.2, qPrintable(QString::number(times.first()))); // only the encoder's own delay
        QCOMPARE(times.last() - times.first(), 3.0); // frame 72 of 24 per second
        QVERIFY(times.size() < 73);
        QCOMPARE(r->droppedFrames(), 73 - times.size());
        QVERIFY2(log.first("logicalFrames=").contains(
                     QStringLiteral("logicalFrames= 73 droppedFrames= %1 ").arg(73 - times.size())),
                 qPrintable(log.first("logicalFrames=")));
    }

    // Frames are captured on a thread of the recorder's, never on the GUI
    // thread: at start, while running, after a pause and at the stop.
    void grabsRunOffTheGuiThread_data()
    {
        QTest::addColumn<bool>("asyncStop");
        QTest::newRow("stop") << false;
        QTest::newRow("stop without blocking") << true;
    }
    void grabsRunOffTheGuiThread()
    {
        QFETCH(bool, asyncStop);
        const QString session = sessionDir(QStringLiteral("threads-%1").arg(QTest::currentDataTag()));
        auto r = recorder(session);
        m_now = 0;
        ZorTestScreens::noteGrabThreads();
        QVERIFY(r->startRecording());
        QVERIFY(advance(r.get(), 500));
        r->pauseRecording();
        m_now += 1000;
        QVERIFY(r->startRecording());
        QVERIFY(advance(r.get(), 500));
        m_now += 20; // the stop's own capture
        if (asyncStop) {
            QSignalSpy stopped(r.get(), &QuickScreenRecorder::recordingStopped);
            r->stopRecordingAsync();
            QVERIFY(stopped.wait(zorTestCeiling(10000)));
        } else {
            r->stopRecording();
        }
        const QList<QThread *> threads = ZorTestScreens::grabThreads();
        QVERIFY2(threads.size() >= 25, qPrintable(QString::number(threads.size())));
        QVERIFY(!threads.contains(QThread::currentThread()));
        QCOMPARE(r->droppedFrames(), 0);
        QCOMPARE(frameCount(session + "/Screen/screen_record.mp4"), 25);
    }

    // Run once more at pixel ratios 1.5 and 2 (test_quickrecorder_dpr15,
    // _dpr2): an area on odd device pixels is recorded from exactly those.
    void recordsTheDeviceRectangle_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("device");
        QTest::newRow("ratio 1") << 1.0 << QRect(161, 121, 604, 442);
        QTest::newRow("ratio 1.5") << 1.5 << QRect(161, 121, 604, 442);
        QTest::newRow("ratio 2") << 2.0 << QRect(161, 121, 604, 442);
    }
    void recordsTheDeviceRectangle()
    {
        QFETCH(double, ratio);
        QFETCH(QRect, device);
        if (!ZorTestScreens::installDevicePixelsAt(ratio))
            QSKIP("a row for another pixel ratio");
        const QString session = sessionDir(QStringLiteral("device-%1").arg(QTest::currentDataTag()));
        auto r = recorder(session);
        r->setRecordArea(zorLogicalFromDevice(device), device);
        m_now = 0;
        ZorTestScreens::noteGrabThreads();
        QVERIFY(r->startRecording());
        QVERIFY(advance(r.get(), 200));
        r->stopRecording();
        const QList<QRect> grabs = ZorTestScreens::grabRects();
        ZorTestScreens::grabThreads();
        ZorTestScreens::installStandard();
        QVERIFY(!grabs.isEmpty());
        for (const QRect &grab : grabs)
            QCOMPARE(grab, device);
        h264Decoder decoder(session + "/Screen/screen_record.mp4", H264DecodeParams());
        QCOMPARE(decoder.frameSize(), device.size());
    }

    // A capture that fails on the grab thread still reaches the capture
    // guard, which pauses screen access.
    void failedGrabsReachTheGuard()
    {
        auto r = recorder(sessionDir("off-desktop"));
        r->setRecordArea(QRect(5000, 5000, 64, 48)); // on no screen
        std::atomic<int> interrupts{0};
        std::atomic<QThread *> reporter{nullptr};
        QObject context;
        connect(ScreenCaptureProtection::instance(), &ScreenCaptureProtection::sigCaptureInterrupted, &context,
                [&] {
                    reporter = QThread::currentThread();
                    ++interrupts;
                },
                Qt::DirectConnection);
        m_now = 0;
        QVERIFY(r->startRecording());
        ZOR_TRY_VERIFY(interrupts > 0);
        QVERIFY(reporter.load() != QThread::currentThread());
        r->stopRecording();
        QCOMPARE(r->timelineFrames(), 0); // nothing to show, nothing handed over
    }

    void startRefusals_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<QString>("error");
        QTest::newRow("zero width") << QRect(10, 10, 0, 40) << true << "Record area not set";
        QTest::newRow("no folder") << kArea << false << "Output directory not set";
    }
    void startRefusals()
    {
        QFETCH(QRect, area);
        QFETCH(bool, withFolder);
        QFETCH(QString, error);
        auto r = recorder(withFolder ? sessionDir("refused") : QString());
        r->setRecordArea(area);
        QSignalSpy errors(r.get(), &QuickScreenRecorder::recordingError);
        QSignalSpy started(r.get(), &QuickScreenRecorder::recordingStarted);
        QVERIFY(!r->startRecording());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), error);
        QCOMPARE(started.count(), 0);
        QVERIFY(!r->isRecording());
    }

    // Only a working folder inside the Temp folder is emptied at start; the
    // start log names the folder by its log-safe form only.
    void onlyTempFoldersAreEmptied_data()
    {
        QTest::addColumn<bool>("insideTemp");
        QTest::newRow("inside Temp") << true;
        QTest::newRow("elsewhere") << false;
    }
    void onlyTempFoldersAreEmptied()
    {
        QFETCH(bool, insideTemp);
        const QString session = insideTemp ? getAppDataPath(TempDir) + "/QuickRecordTempFile/test-session"
                                           : sessionDir("user-folder");
        QVERIFY(QDir().mkpath(session));
        writeFile(session + "/keep.txt", "mine");
        auto r = recorder(session);
        ZorLogCapture log;
        m_now = 0;
        QVERIFY(r->startRecording());
        r->stopRecording();
        QCOMPARE(QFile::exists(session + "/keep.txt"), !insideTemp);
        QVERIFY(QFile::exists(session + "/Screen/screen_record.mp4"));
        QVERIFY(QFile::exists(session + "/TrackManager.meta"));
        const QString line = log.first("[QuickScreenRecorder::startRecording]");
        QVERIFY(line.contains("pathHash="));
        QVERIFY2(!line.contains(session), qPrintable(line));
        QDir(session).removeRecursively();
    }

    void stopProgressSequence()
    {
        auto r = recorder(sessionDir("progress"));
        m_now = 0;
        QVERIFY(r->startRecording());
        QVERIFY(advance(r.get(), 500));
        QSignalSpy progress(r.get(), &QuickScreenRecorder::stopProgressChanged);
        QSignalSpy stopped(r.get(), &QuickScreenRecorder::recordingStopped);
        r->stopRecordingAsync();
        QVERIFY(r->isStopping());
        r->stopRecordingAsync(); // a second one does nothing
        QVERIFY(stopped.wait(zorTestCeiling(10000)));
        QStringList values;
        for (const QList<QVariant> &args : progress)
            values << args.first().toString();
        const QString text = values.join(',');
        QVERIFY2(QRegularExpression("^10(,45)+,80(,90)*,100$").match(text).hasMatch(), qPrintable(text));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(frameCount(sessionDir("progress") + "/Screen/screen_record.mp4"), 13);
    }

    void asyncStopWhenIdle()
    {
        auto r = recorder(sessionDir("idle"));
        QSignalSpy progress(r.get(), &QuickScreenRecorder::stopProgressChanged);
        QSignalSpy stopped(r.get(), &QuickScreenRecorder::recordingStopped);
        r->stopRecordingAsync();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(progress.count(), 0);
    }

    void emptyExportPathFailsAtOnce()
    {
        auto r = recorder(sessionDir("empty-export"));
        QSignalSpy finished(r.get(), &QuickScreenRecorder::exportFinished);
        r->stopAndExportAsync(QString());
        QCOMPARE(finished.count(), 1); // no thread: answered before returning
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toString(), QString());
    }

    void exportWithoutVoiceIsACopy()
    {
        const QString session = recordedSession("copy");
        QVERIFY(!session.isEmpty());
        const QString target = m_dir.filePath("copy.mp4");
        writeFile(target, "an older file");
        auto r = recorder(session);
        QSignalSpy finished(r.get(), &QuickScreenRecorder::exportFinished);
        QSignalSpy progress(r.get(), &QuickScreenRecorder::exportProgressChanged);
        r->stopAndExportAsync(target);
        QVERIFY(finished.wait(zorTestCeiling(10000)));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(finished.first().at(1).toString(), target);
        QCOMPARE(readAll(target), readAll(session + "/Screen/screen_record.mp4"));
        QCOMPARE(progress.last().at(0).toInt(), 100);
    }

    // With the microphone set to none and system audio off the recording
    // has no sound: no voice folder, and the exported file holds one video
    // stream and no audio stream.
    void noSoundSourcesNoAudioStream()
    {
        const QString session = recordedSession("silent");
        QVERIFY(!session.isEmpty());
        QVERIFY(!QFileInfo::exists(session + "/Voice"));
        ZorRecordMeta meta;
        QString error;
        QVERIFY2(ZorRecordMeta::read(session, &meta, &error), qPrintable(error));
        QVERIFY(!meta.systemAudio);
        QVERIFY(!meta.microphoneAudio);
        const QString target = m_dir.filePath("silent.mp4");
        auto r = recorder(session);
        QVERIFY(!r->config().recordMicrophone && !r->config().recordSystemAudio);
        QSignalSpy finished(r.get(), &QuickScreenRecorder::exportFinished);
        r->stopAndExportAsync(target);
        QVERIFY(finished.wait(zorTestCeiling(10000)));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(ZorMediaStreams::kinds(target), QStringList{QStringLiteral("video")});
        QCOMPARE(frameCount(target), 25);
    }

    void exportMixesVoice()
    {
        const QString session = recordedSession("mix");
        QVERIFY(QDir().mkpath(session + "/Voice"));
        QVERIFY(ZorTestTone::writeToneWav(session + "/Voice/system_audio_20260101_120000.wav", 440, 1));
        const QString target = m_dir.filePath("mix.mp4");
        auto r = recorder(session);
        QSignalSpy finished(r.get(), &QuickScreenRecorder::exportFinished);
        r->stopAndExportAsync(target);
        QVERIFY(finished.wait(zorTestCeiling(20000)));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QVERIFY(readAll(target).size() > readAll(session + "/Screen/screen_record.mp4").size());
        QCOMPARE(frameCount(target), 25);
    }

    // The recording's frames and encoder buffers, and an export's, are freed
    // as the step ends: the allocator is asked to give them back then.
    void heavyStepEndsWithRelief_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("stop") << "stop";
        QTest::newRow("stop in the background") << "stop async";
        QTest::newRow("export") << "export";
    }
    void heavyStepEndsWithRelief()
    {
        QFETCH(QString, step);
        std::atomic<int> reliefs{0};
        ZorMemoryDetail::ReliefActions counting = ZorMemoryDetail::defaultReliefActions();
        counting.relieve = [&reliefs] {
            ++reliefs;
            return quint64(0);
        };
        const QString session = step == QLatin1String("export") ? recordedSession("relief-export")
                                                                : sessionDir("relief-" + step.section(' ', -1));
        QVERIFY(!session.isEmpty());
        auto r = recorder(session);
        if (step != QLatin1String("export")) {
            m_now = 0;
            QVERIFY(r->startRecording());
            QVERIFY(advance(r.get(), 500));
        }
        // The reliefs the set-up scheduled run now, uncounted.
        QCoreApplication::processEvents();
        for (const ZorMemoryDetail::ReliefTimer timer : {ZorMemoryDetail::Immediate, ZorMemoryDetail::Short,
                                                         ZorMemoryDetail::Long}) {
            if (ZorMemoryDetail::isTimerActive(timer))
                ZorMemoryDetail::fireTimer(timer);
        }
        ZorMemoryDetail::setReliefActions(counting);
        if (step == QLatin1String("stop")) {
            r->stopRecording();
        } else if (step == QLatin1String("stop async")) {
            QSignalSpy stopped(r.get(), &QuickScreenRecorder::recordingStopped);
            r->stopRecordingAsync();
            QVERIFY(stopped.count() == 1 || stopped.wait(zorTestCeiling(10000)));
        } else {
            QSignalSpy finished(r.get(), &QuickScreenRecorder::exportFinished);
            r->stopAndExportAsync(m_dir.filePath("relief.mp4"));
            QVERIFY(finished.wait(zorTestCeiling(10000)));
            QCOMPARE(finished.first().at(0).toBool(), true);
        }
        const bool relieved = QTest::qWaitFor([&] { return reliefs > 0; }, zorTestCeiling(kZorTestWaitMs));
        ZorMemoryDetail::setReliefActions(ZorMemoryDetail::defaultReliefActions());
        QVERIFY2(relieved, qPrintable(QStringLiteral("no relief after the %1 within %2").arg(step, zorTestCeilingText(kZorTestWaitMs))));
    }

    // A failed export leaves an earlier file at the export path as it was.
    void failedExportKeepsOldFile_data()
    {
        QTest::addColumn<bool>("withVideo");
        QTest::addColumn<bool>("badVoice");
        QTest::newRow("no video") << false << false;
        QTest::newRow("damaged voice file") << true << true;
    }
    void failedExportKeepsOldFile()
    {
        QFETCH(bool, withVideo);
        QFETCH(bool, badVoice);
        const QString tag = QTest::currentDataTag();
        const QString session = withVideo ? recordedSession("fail-" + tag) : sessionDir("fail-" + tag);
        QVERIFY(QDir().mkpath(session + "/Voice"));
        if (badVoice)
            writeFile(session + "/Voice/system_audio_20260101_120000.wav", "RIFF-not-really");
        const QString target = m_dir.filePath("old-" + tag + ".mp4");
        writeFile(target, "the user's earlier file");
        auto r = recorder(session);
        QSignalSpy finished(r.get(), &QuickScreenRecorder::exportFinished);
        r->stopAndExportAsync(target);
        QVERIFY(finished.wait(zorTestCeiling(20000)));
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toString(), target);
        QCOMPARE(readAll(target), QByteArray("the user's earlier file"));
        QCOMPARE(QDir(m_dir.path()).entryList({"old-" + tag + "*"}, QDir::Files), QStringList{"old-" + tag + ".mp4"});
    }
};

QTEST_MAIN(TestQuickRecorder)
#include "test_quickrecorder.moc"
