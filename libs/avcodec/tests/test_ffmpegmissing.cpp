// FFmpeg's libraries where one of them cannot be loaded: CTest runs this
// test with an empty file under libavformat's name first on the library
// path. Every road into FFmpeg says which library is missing and returns;
// none ends the process.

#include "zorapngdecoder.h"
#include "zorapngwriter.h"
#include "zorffmpeglibraries.h"
#include "zorvideodecoder.h"
#include "zorvideoencoder.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TestFfmpegMissing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void librariesReportTheMissingOne();
    void animatedPngIsRefused();
    void gifEncoderIsRefused();
    void decodersAreNotSupported();
};

void TestFfmpegMissing::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("LD_LIBRARY_PATH").contains(QStringLiteral("no-ffmpeg")),
             "run by CTest, with libavformat hidden");
}

void TestFfmpegMissing::librariesReportTheMissingOne()
{
    QString library;
    QString error;
    QVERIFY(!ZorFfmpegLibraries::load(&library, &error));
    QCOMPARE(library, QStringLiteral("libavformat.so.59"));
    QVERIFY(!error.isEmpty());
    QVERIFY2(ZorFfmpegLibraries::missingMessage(QStringLiteral("Playing"))
                 .startsWith(QStringLiteral("Playing needs FFmpeg (libavformat.so.59), which could not be loaded: ")),
             qPrintable(ZorFfmpegLibraries::missingMessage(QStringLiteral("Playing"))));
}

void TestFfmpegMissing::animatedPngIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("moving.png"));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    QVERIFY(ZorApngWriter::write(path, {red, blue}, {100, 100}, 0));
    QVERIFY(ZorApngDecoder::isApng(path));
    ZorApngDecoder decoder(path);
    QVERIFY(!decoder.isValid());
    QVERIFY2(decoder.lastError().contains(QStringLiteral("libavformat.so.59")), qPrintable(decoder.lastError()));
    QImage frame;
    int delay = 0;
    int index = 0;
    QVERIFY(!decoder.readNextFrame(&frame, &delay, &index));
    decoder.reset();
    QVERIFY(!decoder.isValid());
}

void TestFfmpegMissing::gifEncoderIsRefused()
{
    QTemporaryDir dir;
    ZorImageSequenceParams params;
    params.frameSize = QSize(16, 16);
    params.outputPath = dir.filePath(QStringLiteral("out.gif"));
    zorGifEncoder encoder(params);
    QVERIFY(!encoder.isValid());
    QImage frame(16, 16, QImage::Format_ARGB32);
    frame.fill(Qt::green);
    QVERIFY(!encoder.addFrame(0, frame));
    encoder.close();
}

void TestFfmpegMissing::decodersAreNotSupported()
{
    QVERIFY(!h264Decoder::isSupported());
    QVERIFY(!ffv1Decoder::isSupported());
    QVERIFY(h264Decoder::PreferH264DecodeParams(true).hwDevice.isEmpty());
}

QTEST_GUILESS_MAIN(TestFfmpegMissing)
#include "test_ffmpegmissing.moc"
