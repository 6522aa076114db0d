// Streaming a long image to PNG and JPEG on the encoder thread; files are
// read back with libpng and Qt's readers.

#include "zorlogcapture.h"
#include "zorlongimage.h"
#include "zortesttime.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <png.h>

#include <climits>
#include <vector>

namespace {

// Pixel (x, y) of the test images: a pattern that shows any misplaced row
// or column, with an alpha that varies.
QRgb patternPixel(int x, int y)
{
    return qRgba((x * 7 + y) & 0xff, (y >> 3) & 0xff, (x ^ y) & 0xff, 128 + ((x + (y >> 8)) & 0x7f));
}

QImage pattern(int width, int height, int top, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = patternPixel(x, top + y);
    }
    return image.convertToFormat(format);
}

// A long image filled band by band, the way the stitcher grows it.
std::unique_ptr<ZorLongImage> longImage(int width, int length, QImage::Format format, bool vertical = true,
                                        int band = 700)
{
    const int bytes = QImage(1, 1, format).depth() / 8;
    auto image = std::make_unique<ZorLongImage>(ZorLongImage::Params{bytes, vertical ? width : length, vertical});
    if (vertical) {
        for (int top = 0; top < length; top += band)
            image->contactImage(pattern(width, std::min(band, length - top), top, format), top);
    } else {
        const QImage whole = pattern(width, length, 0, format); // width x length on screen
        for (int left = 0; left < width; left += band)
            image->contactImage(whole.copy(left, 0, std::min(band, width - left), length), left);
    }
    return image;
}

struct PngFile
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = -1;
    std::vector<png_byte> pixels; // RGBA
};

// Reads the file with libpng itself, allowing images past its default
// million-row limit.
bool readPng(const QString &path, PngFile *file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, QFile::encodeName(path).constData()))
        return false;
    file->width = image.width;
    file->height = image.height;
    file->colorType = (image.format & PNG_FORMAT_FLAG_COLOR) ? ((image.format & PNG_FORMAT_FLAG_ALPHA) ? 6 : 2) : 0;
    image.format = PNG_FORMAT_RGBA;
    file->pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, file->pixels.data(), 0, nullptr) != 0;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts the encode and waits for its end; the progress values in order.
bool encodeAndWait(ZorLongImage &image, const QString &path, QVector<int> *progress = nullptr)
{
    QVector<int> values;
    QObject::connect(&image, &ZorLongImage::sigEncodeProgress, &image,
                     [&values](int percent) { values << percent; }, Qt::DirectConnection);
    QSignalSpy finished(&image, &ZorLongImage::sigEncodeFinished);
    if (!image.startEncodeToFile(path))
        return false;
    if (!finished.wait(zorTestCeiling(60000)))
        return false;
    QObject::disconnect(&image, &ZorLongImage::sigEncodeProgress, nullptr, nullptr);
    if (progress)
        *progress = values;
    return finished.first().first().toBool();
}

// The encoder thread waits at its first progress value until resume is
// released.
void holdAtFirstProgress(ZorLongImage *image, QSemaphore *resume)
{
    QObject::connect(image, &ZorLongImage::sigEncodeProgress, image,
                     [resume](int percent) {
                         if (percent == 0)
                             resume->acquire();
                     },
                     Qt::DirectConnection);
}

} // namespace

class TestZorLongImageEncoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tallPngReadsBack();
    void roundTrip_data();
    void roundTrip();
    void jpegEdgeLimit();
    void suffixes_data();
    void suffixes();
    void progressEachValueOnce();
    void cancel_data();
    void cancel();
    void secondStartRefusedWhileRunning();
    void laterWritesDoNotReachTheFile();
    void deletingWaitsForTheEncoder();
    void unwritableFolder();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString path(const QString &name) const { return folder->filePath(name); }
};

void TestZorLongImageEncoder::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    setZorLongImagePresetTileMaxMemSize(65536);
}

void TestZorLongImageEncoder::cleanup()
{
    setZorLongImagePresetTileMaxMemSize(134217728);
    folder.reset();
}

// Taller than one PNG row limit of libpng and than any one image we
// assemble: rows stream from the tiles.
void TestZorLongImageEncoder::tallPngReadsBack()
{
    setZorLongImagePresetTileMaxMemSize(300 * 4 * 2048);
    auto image = longImage(300, 70000, QImage::Format_RGBA8888);
    QVERIFY(image->tileCount() > 30);
    QVERIFY(encodeAndWait(*image, path(QStringLiteral("tall.png"))));

    PngFile png;
    QVERIFY(readPng(path(QStringLiteral("tall.png")), &png));
    QCOMPARE(png.width, 300u);
    QCOMPARE(png.height, 70000u);
    QCOMPARE(png.colorType, 6);
    for (int y = 0; y < 70000; ++y) {
        const png_byte *row = png.pixels.data() + std::size_t(y) * 300 * 4;
        for (int x = 0; x < 300; ++x) {
            const QRgb expected = patternPixel(x, y);
            const png_byte *p = row + x * 4;
            if (p[0] != qRed(expected) || p[1] != qGreen(expected) || p[2] != qBlue(expected) || p[3] != qAlpha(expected))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
}

void TestZorLongImageEncoder::roundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("sideways ARGB32 to PNG") << int(QImage::Format_ARGB32) << false << "wide.png" << 0;
    QTest::newRow("sideways RGB32 to JPEG") << int(QImage::Format_RGB32) << false << "wide.jpg" << 12;
    QTest::newRow("grey to PNG") << int(QImage::Format_Grayscale8) << true << "grey.png" << 0;
    QTest::newRow("grey to JPEG") << int(QImage::Format_Grayscale8) << true << "grey.jpeg" << 12;
    QTest::newRow("RGB888 to PNG") << int(QImage::Format_RGB888) << true << "rgb.PNG" << 0;
    QTest::newRow("ARGB32 to JPEG drops alpha") << int(QImage::Format_ARGB32) << true << "rgba.Jpeg" << 12;
}

// A sideways image comes out in screen orientation, each row joined from
// the same row of every tile; JPEG comes out close, PNG exact.
void TestZorLongImageEncoder::roundTrip()
{
    QFETCH(int, format);
    QFETCH(bool, vertical);
    QFETCH(QString, name);
    QFETCH(int, tolerance);
    const int width = vertical ? 600 : 3000;
    const int height = vertical ? 3000 : 600;
    auto image = longImage(width, height, QImage::Format(format), vertical);
    QVERIFY(encodeAndWait(*image, path(name)));

    QImageReader reader(path(name));
    const QImage written = reader.read();
    QCOMPARE(written.size(), QSize(width, height));
    const QImage expected = pattern(width, height, 0, QImage::Format(format));
    if (tolerance == 0) {
        QCOMPARE(written.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        return;
    }
    QVERIFY(!written.hasAlphaChannel());
    // Smooth areas only: JPEG blurs the pattern's sharp edges.
    const QImage flat = expected.convertToFormat(QImage::Format_RGB32);
    const QImage got = written.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 7)
            total += qAbs(qGray(got.pixel(x, y)) - qGray(flat.pixel(x, y)));
    const double mean = total / ((height / 7 + 1) * (width / 7 + 1));
    QVERIFY2(mean < tolerance, qPrintable(QString::number(mean)));
}

void TestZorLongImageEncoder::jpegEdgeLimit()
{
    setZorLongImagePresetTileMaxMemSize(1000 * 4 * 4096);
    auto image = longImage(100, 70000, QImage::Format_ARGB32, true, 10000);
    ZorLogCapture log;
    QVERIFY(!encodeAndWait(*image, path(QStringLiteral("tall.jpg"))));
    QCOMPARE(log.count(QStringLiteral("[ZorLongImageFileEncodeThread::encodeJpeg] JPEG edge is too large: 100 70000")), 1);
    QVERIFY(QDir(folder->path()).entryList(QDir::Files).isEmpty());
    QVERIFY(encodeAndWait(*image, path(QStringLiteral("tall.png"))));
}

void TestZorLongImageEncoder::suffixes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    QTest::newRow("upper-case PNG") << "a.PNG" << QString();
    QTest::newRow("mixed-case Jpeg") << "a.Jpeg" << QString();
    QTest::newRow("jpg") << "a.jpg" << QString();
    QTest::newRow("bmp") << "a.bmp" << "[ZorLongImage::startEncodeToFile] Unsupported file suffix: \"bmp\"";
    QTest::newRow("no suffix") << "a" << "[ZorLongImage::startEncodeToFile] Unsupported file suffix: \"\"";
    QTest::newRow("empty path") << "" << "[ZorLongImage::startEncodeToFile] File path is empty.";
}

void TestZorLongImageEncoder::suffixes()
{
    QFETCH(QString, name);
    QFETCH(QString, warning);
    auto image = longImage(40, 30, QImage::Format_ARGB32);
    const QString file = name.isEmpty() ? QString() : path(name);
    ZorLogCapture log;
    QSignalSpy finished(image.get(), &ZorLongImage::sigEncodeFinished);
    const bool started = image->startEncodeToFile(file);
    QCOMPARE(started, warning.isEmpty());
    if (started) {
        QVERIFY(finished.wait(zorTestCeiling(15000)));
        QVERIFY(finished.first().first().toBool());
        QVERIFY(!QImageReader(file).read().isNull());
    } else {
        QCOMPARE(log.count(warning), 1);
        QVERIFY(!finished.wait(zorTestCeiling(50)));
    }
}

void TestZorLongImageEncoder::progressEachValueOnce()
{
    auto fifty = longImage(40, 50, QImage::Format_ARGB32);
    QVector<int> progress;
    QVERIFY(encodeAndWait(*fifty, path(QStringLiteral("fifty.png")), &progress));
    QVector<int> expected{0};
    for (int p = 2; p <= 100; p += 2)
        expected << p;
    QCOMPARE(progress, expected);

    auto tall = longImage(40, 1234, QImage::Format_ARGB32);
    QVERIFY(encodeAndWait(*tall, path(QStringLiteral("tall.jpg")), &progress));
    expected.clear();
    for (int p = 0; p <= 100; ++p)
        expected << p;
    QCOMPARE(progress, expected);
}

void TestZorLongImageEncoder::cancel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::newRow("png over a file") << "out.png" << true;
    QTest::newRow("jpeg over a file") << "out.jpg" << true;
    QTest::newRow("png, no file") << "out.png" << false;
    QTest::newRow("jpeg, no file") << "out.jpeg" << false;
}

// A cancel at any row keeps an existing file byte for byte and leaves no
// file, temporary or final, where there was none.
void TestZorLongImageEncoder::cancel()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    const QByteArray old("previous content");
    if (existing) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    auto image = longImage(200, 4000, QImage::Format_ARGB32);
    ZorLongImage *raw = image.get();
    connect(raw, &ZorLongImage::sigEncodeProgress, raw,
            [raw](int percent) {
                if (percent == 37)
                    raw->cancelEncodeToFile();
            },
            Qt::DirectConnection);
    ZorLogCapture log;
    QVERIFY(!encodeAndWait(*image, path(name)));
    QCOMPARE(log.count(QStringLiteral("Encoding cancelled.")), 1);
    const QStringList left = QDir(folder->path()).entryList(QDir::Files);
    if (existing) {
        QCOMPARE(left, QStringList{name});
        QCOMPARE(fileBytes(path(name)), old);
    } else {
        QCOMPARE(left, QStringList());
    }
}

void TestZorLongImageEncoder::secondStartRefusedWhileRunning()
{
    auto image = longImage(100, 500, QImage::Format_ARGB32);
    QSemaphore resume;
    holdAtFirstProgress(image.get(), &resume);
    QSignalSpy finished(image.get(), &ZorLongImage::sigEncodeFinished);
    QVERIFY(image->startEncodeToFile(path(QStringLiteral("one.png"))));
    {
        ZorLogCapture log;
        QVERIFY(!image->startEncodeToFile(path(QStringLiteral("two.png"))));
        QCOMPARE(log.count(QStringLiteral("[ZorLongImage::startEncodeToFile] Encode task is already running.")), 1);
    }
    resume.release();
    QVERIFY(finished.wait(zorTestCeiling(15000)));
    QVERIFY(finished.first().first().toBool());
    QVERIFY(image->startEncodeToFile(path(QStringLiteral("two.png"))));
    resume.release();
    QVERIFY(finished.wait(zorTestCeiling(15000)));
    QCOMPARE(finished.size(), 2);
    QVERIFY(QFile::exists(path(QStringLiteral("two.png"))));
}

// The encoder works on its own copies of the tiles: a write made while it
// runs does not reach the file.
void TestZorLongImageEncoder::laterWritesDoNotReachTheFile()
{
    auto image = longImage(64, 600, QImage::Format_ARGB32);
    QSemaphore resume;
    holdAtFirstProgress(image.get(), &resume);
    QSignalSpy finished(image.get(), &ZorLongImage::sigEncodeFinished);
    QVERIFY(image->startEncodeToFile(path(QStringLiteral("snapshot.png"))));
    QImage black(64, 600, QImage::Format_ARGB32);
    black.fill(Qt::black);
    image->contactImage(black, 0);
    image->removeHead(100);
    resume.release();
    QVERIFY(finished.wait(zorTestCeiling(15000)));
    QVERIFY(finished.first().first().toBool());
    QCOMPARE(QImage(path(QStringLiteral("snapshot.png"))).convertToFormat(QImage::Format_ARGB32),
             pattern(64, 600, 0, QImage::Format_ARGB32));
}

void TestZorLongImageEncoder::deletingWaitsForTheEncoder()
{
    auto image = longImage(400, 5000, QImage::Format_ARGB32);
    QSemaphore started;
    QSemaphore resume;
    connect(image.get(), &ZorLongImage::sigEncodeProgress, image.get(),
            [&](int percent) {
                if (percent == 1) {
                    started.release();
                    resume.acquire();
                }
            },
            Qt::DirectConnection);
    QVERIFY(image->startEncodeToFile(path(QStringLiteral("gone.png"))));
    QVERIFY(started.tryAcquire(1, 30000));
    resume.release();
    image.reset();
    QVERIFY(QDir(folder->path()).entryList(QDir::Files).isEmpty());
}

void TestZorLongImageEncoder::unwritableFolder()
{
    auto image = longImage(40, 30, QImage::Format_ARGB32);
    ZorLogCapture log;
    QVERIFY(!encodeAndWait(*image, path(QStringLiteral("missing/out.png"))));
    QCOMPARE(log.count(QStringLiteral("[ZorLongImageFileEncodeThread::encodePng] Failed to open output file:")), 1);
    QVERIFY(!log.first(QStringLiteral("Failed to open output file")).contains(QStringLiteral("missing")));
}

QTEST_MAIN(TestZorLongImageEncoder)
#include "test_longimage_encoder.moc"
