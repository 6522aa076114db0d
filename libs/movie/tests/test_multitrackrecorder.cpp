// The multi-track recorder on a fixed desktop with its own clock: the
// folder it leaves is read back by the format's readers - description,
// frame map (a late capture repeats the last stored frame), screen video,
// mouse files - and is readable by its owner only.

#include "zorchmodrefusal.h"
#include "zorkeymousehook.h"
#include "zormultitrackrecorder.h"
#include "zorrecordfolder.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zortestscreens.h"
#include "zorvideodecoder.h"
#include "zortesttime.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestMultiTrackRecorder : public QObject
{
    Q_OBJECT

    qint64 m_now = 0;
    QTemporaryDir m_dir;

    // A folder of the temporary directory at 10 frames per second.
    RecordConfig tenFpsConfig(const QString &name) const
    {
        RecordConfig config;
        config.folder = m_dir.filePath(name);
        config.frameRate = 10;
        return config;
    }

private Q_SLOTS:
    void initTestCase() { ZorTestScreens::installStandard(); }
    void cleanupTestCase() { ZorTestScreens::uninstall(); }

    void writesTheFolder()
    {
        const RecordConfig config = tenFpsConfig("session");
        const QString folder = config.folder;
        ZorMultiTrackRecorder recorder(nullptr, [this] { return m_now; });
        recorder.setRecordConfig(config);
        const QRect area(10, 10, 64, 48);
        recorder.setRecordArea(area);
        QSignalSpy started(&recorder, &ZorMultiTrackRecorder::recordingStarted);
        QVERIFY(recorder.startRecording());
        QCOMPARE(started.count(), 1);
        ZOR_TRY_COMPARE(recorder.logicalFrames(), 1);
        // One late capture covers ten logical frames.
        m_now = 1000;
        ZOR_TRY_COMPARE(recorder.logicalFrames(), 11);
        recorder.pauseRecording();
        QVERIFY(recorder.isPaused());
        m_now = 5000; // paused time adds no frames
        // A pause: the capture ticks on while paused and counts nothing.
        zorTestPause(50);
        QVERIFY(recorder.startRecording());
        m_now = 5100;
        ZOR_TRY_COMPARE(recorder.logicalFrames(), 12);
        QSignalSpy stopped(&recorder, &ZorMultiTrackRecorder::recordingStopped);
        recorder.stopRecording();
        QCOMPARE(stopped.count(), 1);

        QString error;
        ZorRecordMeta meta;
        QVERIFY2(ZorRecordMeta::read(folder, &meta, &error), qPrintable(error));
        QCOMPARE(meta.recordArea, area);
        QCOMPARE(meta.fps, 10);
        QCOMPARE(meta.durationMs, qint64(1100));
        QCOMPARE(meta.totalFrames, 12);
        QVERIFY(!meta.keyboardTrack);

        QVector<int> indexes;
        QVERIFY2(ZorFrameIndexes::read(folder + "/Screen/frame_indexes.dat", &indexes, &error), qPrintable(error));
        QCOMPARE(indexes, (QVector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
        ffv1Decoder video(folder + "/Screen/screen_record.mkv");
        QVERIFY(video.isValid());
        QCOMPARE(video.getFrameCount(), 3);
        const QImage first = video.decodeFrame(0).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(first, ZorTestScreens::expectedImage(area));

        QVector<MouseTrackEvent> moves;
        QVERIFY2(ZorMouseFiles::readEvents(folder + "/Mouse/mousemoves-0.json", true, &moves, &error), qPrintable(error));
        QCOMPARE(moves.size(), 12);
        for (int i = 0; i < moves.size(); ++i)
            QCOMPARE(moves[i].frame, i);
        QVector<ZorCursorDescription> cursors;
        QVERIFY(ZorMouseFiles::readCursors(folder + "/Mouse/cursor.json", &cursors, &error));
        for (const ZorCursorDescription &cursor : cursors)
            QVERIFY(QFile::exists(folder + "/Mouse/cursors/" + cursor.image));

        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }

    void writesTheFolderWhereModesAreNotHeld_data()
    {
        QTest::addColumn<QByteArray>("answer");
        for (const QByteArray &answer : ZorChmodRefusal::modelessAnswers())
            QTest::newRow(answer.constData()) << answer;
    }
    // On a file system without modes (a FAT home) the recording folder is
    // made all the same, without them.
    void writesTheFolderWhereModesAreNotHeld()
    {
        QFETCH(QByteArray, answer);
        if (!ZorChmodRefusal::shimLoaded())
            QSKIP("run by test_multitrackrecorder_without_modes, with the syscall shim");
        const RecordConfig config = tenFpsConfig("modeless-" + answer);
        ZorMultiTrackRecorder recorder(nullptr, [this] { return m_now; });
        recorder.setRecordConfig(config);
        recorder.setRecordArea(QRect(10, 10, 64, 48));
        m_now = 0;
        {
            const ZorChmodRefusal refusal(answer);
            QVERIFY(recorder.startRecording());
        }
        ZOR_TRY_VERIFY(recorder.logicalFrames() >= 1);
        recorder.stopRecording();
        QString error;
        ZorRecordMeta meta;
        QVERIFY2(ZorRecordMeta::read(config.folder, &meta, &error), qPrintable(error));
        QVERIFY(QFileInfo::exists(config.folder + "/Screen/screen_record.mkv"));
    }

    // With the microphone set to none and system audio off the folder holds
    // no sound at all, and its description says so.
    void noSoundSourcesNoVoiceTrack()
    {
        RecordConfig config = tenFpsConfig("silent");
        config.recordMicrophone = false;
        config.recordSystemAudio = false;
        ZorMultiTrackRecorder recorder(nullptr, [this] { return m_now; });
        recorder.setRecordConfig(config);
        recorder.setRecordArea(QRect(10, 10, 64, 48));
        m_now = 0;
        QVERIFY(recorder.startRecording());
        m_now = 500;
        ZOR_TRY_COMPARE(recorder.logicalFrames(), 6);
        recorder.stopRecording();

        QString error;
        ZorRecordMeta meta;
        QVERIFY2(ZorRecordMeta::read(config.folder, &meta, &error), qPrintable(error));
        QVERIFY(!meta.systemAudio);
        QVERIFY(!meta.microphoneAudio);
        const QDir voice(config.folder + ZorRecordFolder::kVoiceDir);
        QVERIFY2(!voice.exists() || voice.entryList(QDir::Files).isEmpty(),
                 qPrintable(voice.entryList(QDir::Files).join(QLatin1Char(' '))));
    }

    // The screen track captures on a thread of its own, never on the GUI
    // thread, and every captured frame reaches the video in order.
    void grabsRunOffTheGuiThread()
    {
        RecordConfig config = tenFpsConfig("threads");
        config.recordMouse = false;
        const QString folder = config.folder;
        ZorMultiTrackRecorder recorder(nullptr, [this] { return m_now; });
        recorder.setRecordConfig(config);
        const QRect area(-60, 20, 120, 70); // across both screens
        recorder.setRecordArea(area);
        m_now = 0;
        ZorTestScreens::noteGrabThreads();
        QVERIFY(recorder.startRecording());
        for (int frame = 1; frame <= 5; ++frame) {
            ZOR_TRY_COMPARE(recorder.logicalFrames(), frame);
            m_now += 100;
        }
        ZOR_TRY_COMPARE(recorder.logicalFrames(), 6);
        recorder.stopRecording();
        const QList<QThread *> threads = ZorTestScreens::grabThreads();
        QVERIFY2(threads.size() >= 6, qPrintable(QString::number(threads.size())));
        QVERIFY(!threads.contains(QThread::currentThread()));

        QString error;
        QVector<int> indexes;
        QVERIFY2(ZorFrameIndexes::read(folder + "/Screen/frame_indexes.dat", &indexes, &error), qPrintable(error));
        QCOMPARE(indexes, (QVector<int>{0, 1, 2, 3, 4, 5}));
        ffv1Decoder video(folder + "/Screen/screen_record.mkv");
        QVERIFY(video.isValid());
        QCOMPARE(video.getFrameCount(), 6);
        QCOMPARE(video.decodeFrame(5).convertToFormat(QImage::Format_RGB32), ZorTestScreens::expectedImage(area));
    }

    // Run once more at pixel ratios 1.5 and 2 (test_multitrackrecorder_dpr15,
    // _dpr2): an area on odd device pixels is recorded from exactly those.
    void recordsTheDeviceRectangle_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("device");
        QTest::newRow("ratio 1") << 1.0 << QRect(161, 121, 603, 441);
        QTest::newRow("ratio 1.5") << 1.5 << QRect(161, 121, 603, 441);
        QTest::newRow("ratio 2") << 2.0 << QRect(161, 121, 603, 441);
    }
    void recordsTheDeviceRectangle()
    {
        QFETCH(double, ratio);
        QFETCH(QRect, device);
        if (!ZorTestScreens::installDevicePixelsAt(ratio))
            QSKIP("a row for another pixel ratio");
        const QImage desktop = ZorScreenManager::instance()->grabScreenDeviceImage(QRect(), false);
        RecordConfig config = tenFpsConfig(QStringLiteral("device-%1").arg(QTest::currentDataTag()));
        config.recordMouse = false;
        ZorMultiTrackRecorder recorder(nullptr, [this] { return m_now; });
        recorder.setRecordConfig(config);
        recorder.setRecordArea(zorLogicalFromDevice(device), device);
        m_now = 0;
        QVERIFY(recorder.startRecording());
        ZOR_TRY_COMPARE(recorder.logicalFrames(), 1);
        m_now += 100;
        ZOR_TRY_COMPARE(recorder.logicalFrames(), 2);
        recorder.stopRecording();
        ZorTestScreens::installStandard();
        ffv1Decoder video(config.folder + "/Screen/screen_record.mkv");
        QVERIFY(video.isValid());
        QImage expected = desktop.copy(device).convertToFormat(QImage::Format_RGB32);
        expected.setDevicePixelRatio(1.0); // pixel for pixel, as the video holds them
        QCOMPARE(video.decodeFrame(1).convertToFormat(QImage::Format_RGB32), expected);
    }

    // Keys, clicks and wheel steps heard while recording land on the frame
    // they came at, relative to the area; while paused nothing is kept.
    void keysClicksAndWheelSteps()
    {
        RecordConfig config = tenFpsConfig("input");
        config.recordKeyboard = true;
        const QString folder = config.folder;
        ZorMultiTrackRecorder recorder(nullptr, [this] { return m_now; });
        recorder.setRecordConfig(config);
        const QRect area(10, 20, 64, 48);
        recorder.setRecordArea(area);
        m_now = 0;
        QVERIFY(recorder.startRecording());
        m_now = 300;
        ZorCallbackOnKeyboardEvent({Qt::Key_H, 1});
        ZorCallbackOnKeyboardEvent({Qt::Key_H, 2});
        ZorCallbackOnMouseEvent({int(Qt::LeftButton), QPoint(30, 40), 1});
        m_now = 450;
        ZorCallbackOnMouseEvent({int(Qt::LeftButton), QPoint(31, 41), 2});
        ZorWheelEvent tilt;
        tilt.delta = -1;
        tilt.horizontal = true;
        ZorCallbackOnWheelEvent(tilt);
        ZorCallbackOnMouseEvent({0, QPoint(35, 45), 4}); // moves come from the frames
        recorder.pauseRecording();
        ZorCallbackOnKeyboardEvent({Qt::Key_X, 1});
        ZorCallbackOnMouseEvent({int(Qt::RightButton), QPoint(30, 40), 1});
        QVERIFY(recorder.startRecording());
        m_now = 600;
        ZorCallbackOnKeyboardEvent({Qt::Key_I, 1});
        recorder.stopRecording();

        QString error;
        ZorRecordMeta meta;
        QVERIFY2(ZorRecordMeta::read(folder, &meta, &error), qPrintable(error));
        QVERIFY(meta.keyboardTrack);
        ZorKeyMeta keys;
        QVERIFY2(ZorKeyMeta::read(folder + "/Keyboard/keyboard.keymeta", &keys, &error), qPrintable(error));
        QCOMPARE(keys.fps, 10);
        QCOMPARE(QSize(keys.areaWidth, keys.areaHeight), area.size());
        QCOMPARE(keys.records.size(), 3);
        QCOMPARE(keys.records[0].key, int(Qt::Key_H));
        QVERIFY(keys.records[0].pressed);
        QCOMPARE(keys.records[0].frame, 3);
        QVERIFY(!keys.records[1].pressed);
        QCOMPARE(keys.records[2].key, int(Qt::Key_I));
        QCOMPARE(keys.records[2].frame, 6);

        QVector<MouseTrackEvent> clicks;
        QVERIFY2(ZorMouseFiles::readEvents(folder + "/Mouse/mouseclicks-0.json", false, &clicks, &error),
                 qPrintable(error));
        QCOMPARE(clicks.size(), 3);
        QCOMPARE(clicks[0].action, QStringLiteral("click"));
        QCOMPARE(clicks[0].button, QStringLiteral("left"));
        QCOMPARE(clicks[0].pos, QPoint(20, 20));
        QCOMPARE(clicks[0].frame, 3);
        QCOMPARE(clicks[1].action, QStringLiteral("release"));
        QCOMPARE(clicks[1].frame, 4);
        QCOMPARE(clicks[1].timestamp, qint64(400));
        QCOMPARE(clicks[2].action, QStringLiteral("wheel"));
        QCOMPARE(clicks[2].delta, -1);
        QVERIFY(clicks[2].horizontal);
    }

    // While it records, the folder already holds each second of the frame
    // map and the moves, and the keys and clicks of the last second.
    void tracksReachTheDiskWhileRecording()
    {
        RecordConfig config = tenFpsConfig("running");
        config.recordKeyboard = true;
        const QString folder = config.folder;
        ZorMultiTrackRecorder recorder(nullptr, [this] { return m_now; });
        recorder.setRecordConfig(config);
        recorder.setRecordArea(QRect(10, 20, 64, 48));
        m_now = 0;
        QVERIFY(recorder.startRecording());
        ZOR_TRY_COMPARE(recorder.logicalFrames(), 1);
        m_now = 1500;
        ZOR_TRY_COMPARE(recorder.logicalFrames(), 16);
        ZorCallbackOnKeyboardEvent({Qt::Key_K, 1});
        ZorCallbackOnMouseEvent({int(Qt::LeftButton), QPoint(30, 40), 1});

        QString error;
        QVector<int> indexes;
        QVERIFY2(ZorFrameIndexes::read(folder + "/Screen/frame_indexes.dat", &indexes, &error), qPrintable(error));
        QCOMPARE(indexes.size(), 10);
        QVector<MouseTrackEvent> moves;
        QVERIFY2(ZorMouseFiles::readEvents(folder + "/Mouse/mousemoves-0.json", true, &moves, &error),
                 qPrintable(error));
        QCOMPARE(moves.size(), 10);
        ZorKeyMeta keys;
        ZOR_TRY_VERIFY_WITH_TIMEOUT(ZorKeyMeta::read(folder + "/Keyboard/keyboard.keymeta", &keys, &error)
                                     && keys.records.size() == 1,
                                 3000);
        QCOMPARE(keys.records[0].frame, 15);
        QVector<MouseTrackEvent> clicks;
        QVERIFY2(ZorMouseFiles::readEvents(folder + "/Mouse/mouseclicks-0.json", false, &clicks, &error),
                 qPrintable(error));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks[0].timestamp, qint64(1500));
        recorder.stopRecording();

        QVERIFY(ZorFrameIndexes::read(folder + "/Screen/frame_indexes.dat", &indexes, &error));
        QCOMPARE(indexes.size(), 16);
        QVERIFY(ZorMouseFiles::readEvents(folder + "/Mouse/mousemoves-0.json", true, &moves, &error));
        QCOMPARE(moves.size(), 16);
        QFile finished(folder + "/Mouse/mousemoves-0.json");
        QVERIFY(finished.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(finished.readAll()).isArray());
    }

    // Without the keyboard track no key is kept and no key file is written.
    void keyboardTrackOffByDefault()
    {
        const QString folder = m_dir.filePath("nokeys");
        ZorMultiTrackRecorder recorder(nullptr, [this] { return m_now; });
        RecordConfig config;
        config.folder = folder;
        QVERIFY(!config.recordKeyboard);
        recorder.setRecordConfig(config);
        recorder.setRecordArea(QRect(0, 0, 32, 32));
        m_now = 0;
        QVERIFY(recorder.startRecording());
        ZorCallbackOnKeyboardEvent({Qt::Key_P, 1});
        m_now = 100;
        recorder.stopRecording();
        QVERIFY(!QFileInfo::exists(folder + "/Keyboard"));
        ZorRecordMeta meta;
        QString error;
        QVERIFY(ZorRecordMeta::read(folder, &meta, &error));
        QVERIFY(!meta.keyboardTrack);
    }

    void refusals_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty area") << QRect() << "ok" << "Record area not set";
        QTest::newRow("no folder") << QRect(0, 0, 10, 10) << "" << "Output directory not set";
        QTest::newRow("folder under a file") << QRect(0, 0, 10, 10) << "file/session"
                                             << "The recording folder cannot be created";
    }
    void refusals()
    {
        QFETCH(QRect, area);
        QFETCH(QString, folder);
        QFETCH(QString, error);
        QFile blocker(m_dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        ZorMultiTrackRecorder recorder;
        RecordConfig config;
        config.folder = folder.isEmpty() ? QString() : m_dir.filePath(folder);
        recorder.setRecordConfig(config);
        recorder.setRecordArea(area);
        QSignalSpy errors(&recorder, &ZorMultiTrackRecorder::recordingError);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("startRecording"));
        QVERIFY(!recorder.startRecording());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), error);
        QVERIFY(!recorder.isRecording());
    }
};

QTEST_MAIN(TestMultiTrackRecorder)
#include "test_multitrackrecorder.moc"
