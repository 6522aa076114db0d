// Capped decoding, from bytes and from a file, on the caller's thread and in
// the background: the format comes from the content, a picture over the cap
// is refused from its header (a 20000 x 20000 PNG of about 1.2 MB among them),
// bytes that are no picture give a null image. A GIF is measured by its
// logical screen and every frame (Qt gives the first frame's size).
#include "zorhostilegif.h"
#include "zorimagedecode.h"
#include "zorsolidpng.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {

QByteArray encoded(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, format);
    return bytes;
}

} // namespace

class TestZorImageDecode : public QObject
{
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("png under the cap") << encoded(QSize(40, 30), "PNG") << qint64(1200) << QSize(40, 30) << false;
        QTest::newRow("jpeg at the cap") << encoded(QSize(40, 30), "JPG") << qint64(1200) << QSize(40, 30) << false;
        QTest::newRow("one pixel over") << encoded(QSize(40, 30), "PNG") << qint64(1199) << QSize() << true;
        QTest::newRow("not a picture") << QByteArray("just some text") << qint64(1000) << QSize() << false;
        QTest::newRow("nothing") << QByteArray() << qint64(1000) << QSize() << false;
        QTest::newRow("20000 x 20000 under the program's cap")
            << zorSolidPng(QSize(20000, 20000), qRgb(1, 2, 3)) << kZorMaxDecodedPixels << QSize() << true;
        QTest::newRow("a gif of 40 x 30") << ZorHostileGif::write(QSize(40, 30), 2, QSize(40, 30)) << qint64(1200)
                                          << QSize(40, 30) << false;
        QTest::newRow("a gif's screen over the cap, first frame 1x1")
            << ZorHostileGif::write(QSize(10001, 10000), 1) << kZorMaxDecodedPixels << QSize() << true;
        QTest::newRow("a gif's later frame over the cap")
            << ZorHostileGif::write(QSize(40, 30), {QSize(40, 30), QSize(41, 30)}) << qint64(1200) << QSize() << true;
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, cap);
        QFETCH(QSize, size);
        QFETCH(bool, tooLarge);
        bool refused = !tooLarge;
        const QImage image = ZorDecodeImageCapped(bytes, cap, &refused);
        QCOMPARE(refused, tooLarge);
        QCOMPARE(image.isNull() ? QSize() : image.size(), size);

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("picture")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        refused = !tooLarge;
        const QImage read = ZorDecodeImageFileCapped(file.fileName(), cap, &refused);
        QCOMPARE(refused, tooLarge);
        QCOMPARE(read.isNull() ? QSize() : read.size(), size);

        QObject context;
        int answers = 0;
        QSize later(-2, -2);
        ZorDecodeImageCappedInBackground(bytes, cap, &context, [&](const QImage &decoded, bool over) {
            ++answers;
            later = decoded.isNull() ? QSize() : decoded.size();
            refused = over;
        });
        ZorDecodeImageFileCappedInBackground(file.fileName(), cap, &context, [&](const QImage &, bool) { ++answers; });
        ZOR_TRY_COMPARE(answers, 2);
        QCOMPARE(later, size);
        QCOMPARE(refused, tooLarge);
    }

    void gifLayout_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("gif");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<qint64>("frames");
        QTest::newRow("screen and frames alike") << ZorHostileGif::write(QSize(40, 30), 3, QSize(40, 30)) << true
                                                 << QSize(40, 30) << qint64(3);
        QTest::newRow("a huge screen, frames of 1x1") << ZorHostileGif::write(QSize(10001, 10000), 2) << true
                                                      << QSize(10001, 10000) << qint64(2);
        QTest::newRow("no screen: the frames' extent")
            << ZorHostileGif::write(QSize(0, 0), {QSize(1, 1), QSize(300, 20), QSize(20, 400)}) << true
            << QSize(300, 400) << qint64(3);
        QTest::newRow("20 000 frames") << ZorHostileGif::write(QSize(320, 320), 20000) << true << QSize(320, 320)
                                       << qint64(20000);
        QTest::newRow("cut after a frame") << ZorHostileGif::write(QSize(8, 8), 2).chopped(6) << true << QSize(8, 8)
                                           << qint64(2);
        QTest::newRow("a png") << encoded(QSize(4, 4), "PNG") << false << QSize() << qint64(0);
        QTest::newRow("nothing") << QByteArray() << false << QSize() << qint64(0);
    }
    // The canvas and the frame count from the blocks alone.
    void gifLayout()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, gif);
        QFETCH(QSize, canvas);
        QFETCH(qint64, frames);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        ZorGifLayout layout;
        QCOMPARE(ZorReadGifLayout(&buffer, &layout), gif);
        if (gif) {
            QCOMPARE(layout.canvas, canvas);
            QCOMPARE(layout.frames, frames);
        }
    }

    // The answer of a context that is gone never comes.
    void contextGone()
    {
        int answers = 0;
        {
            QObject context;
            ZorDecodeImageCappedInBackground(QByteArray("not a picture"), 100, &context,
                                             [&](const QImage &, bool) { ++answers; });
        }
        // The decode has ended and its answer, had it one, is delivered.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(zorTestCeiling(kZorTestWaitMs)));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(answers, 0);
    }
};

QTEST_GUILESS_MAIN(TestZorImageDecode)
#include "test_zorimagedecode.moc"
