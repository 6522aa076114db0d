// The restore's picture prefetch: every path gives its own picture once,
// whether a worker decoded it, is decoding it or never started on it (the
// pool busy), and a prefetch that goes with work still queued leaves nothing
// behind.
#include "pinpictureprefetch.h"
#include "threadworker.h"
#include "zorpngio.h"

#include <QImageReader>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

QImage pictureNumber(int n)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 47) % 360, 200, 220));
    image.setPixel(n % 64, 0, qRgb(0, 0, 0));
    return image;
}

// Holds every thread of the pool until released, so nothing queued starts.
class BusyPool
{
public:
    BusyPool()
    {
        for (int i = 0; i < ThreadWorker::kMaxThreads; ++i)
            ThreadWorker::globalInstance()->runCommonTask([started = m_started, hold = m_release] {
                started->release();
                hold->acquire();
            });
        m_started->acquire(ThreadWorker::kMaxThreads);
    }
    ~BusyPool() { release(); }
    void release()
    {
        if (!m_released)
            m_release->release(ThreadWorker::kMaxThreads);
        m_released = true;
    }

private:
    std::shared_ptr<QSemaphore> m_started = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> m_release = std::make_shared<QSemaphore>();
    bool m_released = false;
};

} // namespace

class TestPinPicturePrefetch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void everyPathGivesItsPicture_data();
    void everyPathGivesItsPicture();
    void pathNotAskedFor();
    void goesWithWorkQueued();
    void readUsesTheCurrentOne();
    void decodesAsQImageReader_data();
    void decodesAsQImageReader();

private:
    QStringList writePictures(int count);
    QTemporaryDir m_dir;
};

void TestPinPicturePrefetch::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestPinPicturePrefetch::cleanup()
{
    QThreadPool::globalInstance()->waitForDone();
}

QStringList TestPinPicturePrefetch::writePictures(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = m_dir.filePath(QStringLiteral("picture%1.png").arg(i));
        if (!pictureNumber(i).save(path, "PNG"))
            return {};
        paths.append(path);
    }
    return paths;
}

void TestPinPicturePrefetch::everyPathGivesItsPicture_data()
{
    QTest::addColumn<bool>("poolBusy");
    QTest::addColumn<bool>("waitForWorkers");
    QTest::newRow("decoded by the workers") << false << true;
    QTest::newRow("taken while the workers decode") << false << false;
    QTest::newRow("pool busy: the caller decodes") << true << false;
}

void TestPinPicturePrefetch::everyPathGivesItsPicture()
{
    QFETCH(bool, poolBusy);
    QFETCH(bool, waitForWorkers);
    const QStringList paths = writePictures(12);
    QCOMPARE(paths.size(), 12);
    std::unique_ptr<BusyPool> busy(poolBusy ? new BusyPool : nullptr);
    // A file that is not there gives what decoding it gives: nothing.
    const QString missing = m_dir.filePath(QStringLiteral("missing.png"));
    PinPicturePrefetch prefetch(paths + QStringList{missing});
    if (waitForWorkers)
        QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < paths.size(); ++i) {
        QImage image;
        QVERIFY(prefetch.take(paths[i], &image));
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), pictureNumber(i));
    }
    QImage image(1, 1, QImage::Format_RGB32);
    QVERIFY(prefetch.take(missing, &image));
    QVERIFY(image.isNull());
    // Once taken, a path is the caller's to decode.
    QVERIFY(!prefetch.take(paths.first(), &image));
}

void TestPinPicturePrefetch::pathNotAskedFor()
{
    const QStringList paths = writePictures(2);
    PinPicturePrefetch prefetch({paths.first()});
    QImage image;
    QVERIFY(!prefetch.take(paths.last(), &image));
    QVERIFY(image.isNull());
}

void TestPinPicturePrefetch::goesWithWorkQueued()
{
    const QStringList paths = writePictures(6);
    BusyPool busy;
    {
        PinPicturePrefetch prefetch(paths);
        QCOMPARE(PinPicturePrefetch::current(), &prefetch);
    }
    QCOMPARE(PinPicturePrefetch::current(), nullptr);
    // The queued tasks run after their prefetch has gone.
    busy.release();
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(PinPicturePrefetch::read(paths[3]).convertToFormat(QImage::Format_RGB32), pictureNumber(3));
}

void TestPinPicturePrefetch::readUsesTheCurrentOne()
{
    const QStringList paths = writePictures(3);
    PinPicturePrefetch prefetch(paths);
    QCOMPARE(PinPicturePrefetch::current(), &prefetch);
    QCOMPARE(PinPicturePrefetch::read(paths[1]).convertToFormat(QImage::Format_RGB32), pictureNumber(1));
    // read() took it from the prefetch; reading again decodes the file.
    QImage image;
    QVERIFY(!prefetch.take(paths[1], &image));
    QCOMPARE(PinPicturePrefetch::read(paths[1]).convertToFormat(QImage::Format_RGB32), pictureNumber(1));
}

void TestPinPicturePrefetch::decodesAsQImageReader_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QString>("writer");
    QImage opaque = pictureNumber(4);
    QImage translucent(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, qRgba(x * 6, y * 8, 90, (x * 7 + y) % 256));
    QImage doubled = pictureNumber(5);
    doubled.setDevicePixelRatio(2.0);
    QImage printed = pictureNumber(6);
    printed.setDotsPerMeterX(11811);
    printed.setDotsPerMeterY(5906);
    QTest::newRow("pin's own, opaque") << opaque << QStringLiteral("own");
    QTest::newRow("pin's own, translucent") << translucent << QStringLiteral("own");
    QTest::newRow("pin's own, pixel ratio 2") << doubled << QStringLiteral("own");
    QTest::newRow("pin's own, 300 by 150 dpi") << printed << QStringLiteral("own");
    QTest::newRow("other PNG, translucent") << translucent << QStringLiteral("PNG");
    QTest::newRow("other PNG, 300 by 150 dpi") << printed << QStringLiteral("PNG");
    QTest::newRow("WebP") << opaque << QStringLiteral("WEBP");
}

void TestPinPicturePrefetch::decodesAsQImageReader()
{
    QFETCH(QImage, picture);
    QFETCH(QString, writer);
    const QString path = m_dir.filePath(QStringLiteral("as-reader.") + QLatin1String(writer == QLatin1String("WEBP") ? "webp" : "png"));
    if (writer == QLatin1String("own"))
        QVERIFY(QFPngSaveTo(picture, path));
    else
        QVERIFY(picture.save(path, writer.toLatin1().constData(), 100));
    QImageReader reader(path);
    const QImage expected = reader.read();
    QVERIFY(!expected.isNull());
    const QImage image = PinPicturePrefetch::read(path);
    QCOMPARE(image.format(), expected.format());
    QCOMPARE(image, expected);
    QCOMPARE(image.dotsPerMeterX(), expected.dotsPerMeterX());
    QCOMPARE(image.dotsPerMeterY(), expected.dotsPerMeterY());
}

QTEST_GUILESS_MAIN(TestPinPicturePrefetch)
#include "test_pinpictureprefetch.moc"
