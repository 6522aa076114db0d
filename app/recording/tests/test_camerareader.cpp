// The camera reader with the fake camera (and with the V4L2 source where
// there are no cameras): numbered frames in order, the reader's messages,
// and readers stopped or deleted while frames are on their way.

#include "zormfcamerareader.h"
#include "zortesttime.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

int frameNumber(const QImage &frame)
{
    const QColor c = frame.pixelColor(0, 0);
    return c.red() + 256 * c.green();
}

} // namespace

class TestCameraReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { qputenv("ZORBEL_CAMERA_BACKEND", "fake"); }

    void noCamerasListed()
    {
        qunsetenv("ZORBEL_CAMERA_BACKEND");
        if (!QDir("/dev").entryList({"video*"}, QDir::System).isEmpty())
            QSKIP("this machine has video nodes");
        QCOMPARE(ZorMFCameraReader::availableDevices().size(), 0);
    }

    void unknownDevice_data()
    {
        QTest::addColumn<QByteArray>("backend");
        QTest::newRow("fake") << QByteArray("fake");
        QTest::newRow("v4l2") << QByteArray();
    }
    void unknownDevice()
    {
        QFETCH(QByteArray, backend);
        if (backend.isEmpty())
            qunsetenv("ZORBEL_CAMERA_BACKEND");
        ZorMFCameraReader reader;
        QSignalSpy errors(&reader, &ZorMFCameraReader::sigError);
        QTest::ignoreMessage(QtWarningMsg, "[ZorMFCameraReader] Device not found: /dev/nope");
        QVERIFY(!reader.start("/dev/nope"));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QString("[ZorMFCameraReader] Device not found: /dev/nope"));
        QVERIFY(!reader.isRunning());
        reader.stop(); // nothing to stop
    }

    void fakeFramesArriveInOrder()
    {
        const QList<ZorCameraDevice> devices = ZorMFCameraReader::availableDevices();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices.first().name, QString("Fake Camera"));
        ZorMFCameraReader reader;
        QSignalSpy frames(&reader, &ZorMFCameraReader::sigFrameReady);
        QVERIFY(reader.start(devices.first().id));
        QVERIFY(reader.start(devices.first().id)); // a restart
        ZOR_TRY_VERIFY_WITH_TIMEOUT(frames.count() >= 4, 15000);
        reader.stop();
        QCoreApplication::processEvents();
        const int count = frames.count();
        // A pause in which a frame after the stop would come.
        zorTestPause(100);
        QCOMPARE(frames.count(), count); // nothing after stop
        int previous = -1;
        for (const QList<QVariant> &args : frames) {
            const QImage frame = args.first().value<QImage>();
            QCOMPARE(frame.size(), QSize(640, 480));
            QVERIFY(frameNumber(frame) > previous || frameNumber(frame) == 0);
            previous = frameNumber(frame);
        }
        const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
        if (!folder.isEmpty() && QDir().mkpath(folder))
            frames.last().first().value<QImage>().save(folder + "/camera-fake-frame.png");
    }

    // Readers deleted at any moment of a delivery: queued frames are dropped
    // with them and nothing reaches a deleted reader.
    void deletedDuringDelivery()
    {
        int delivered = 0;
        for (int i = 0; i < 30; ++i) {
            auto *reader = new ZorMFCameraReader;
            connect(reader, &ZorMFCameraReader::sigFrameReady, this, [&delivered] { ++delivered; });
            QVERIFY(reader->start("fake:0"));
            // A pause: each deletion falls at another moment of the delivery.
            zorTestPause(i % 5 * 15);
            delete reader;
        }
        // A pause in which a frame queued for a deleted reader would reach it.
        zorTestPause(100);
        QVERIFY(delivered > 0);
    }
};

QTEST_MAIN(TestCameraReader)
#include "test_camerareader.moc"
