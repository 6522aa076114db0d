#include "fastpngtestimages.h"
#include "zortestmemoryceiling.h"
#include "zorfastpng.h"
#include "zorpngio.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t be32(const QByteArray &b, int at)
{
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16)
        | (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint8_t(b[at + 3]);
}

// Chunk types in file order.
QList<QByteArray> chunkTypes(const QByteArray &png)
{
    QList<QByteArray> types;
    for (int pos = 8; pos + 12 <= png.size(); pos += int(be32(png, pos)) + 12)
        types << png.mid(pos + 4, 4);
    return types;
}

// Pixels per metre of the "pHYs" chunk; -1 when there is none.
int physValue(const QByteArray &png)
{
    for (int pos = 8; pos + 12 <= png.size(); pos += int(be32(png, pos)) + 12) {
        if (png.mid(pos + 4, 4) == "pHYs") {
            const std::uint32_t x = be32(png, pos + 8);
            if (x != be32(png, pos + 12) || png[pos + 16] != 1)
                return -2;
            return int(x);
        }
    }
    return -1;
}

QByteArray saveToBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QFPngSaveTo(image, &buffer);
    return bytes;
}

QByteArray be32Bytes(std::uint32_t v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// The PNG with its header (and the header's CRC) claiming another size, and
// padding bytes added to its first IDAT chunk.
QByteArray claimingSize(QByteArray png, std::uint32_t width, std::uint32_t height, int padding = 0)
{
    png.replace(16, 4, be32Bytes(width));
    png.replace(20, 4, be32Bytes(height));
    png.replace(29, 4, be32Bytes(FastPngCrc32(reinterpret_cast<const std::uint8_t *>(png.constData()) + 12, 17, 0)));
    int pos = 8;
    while (pos + 12 <= png.size() && png.mid(pos + 4, 4) != "IDAT")
        pos += int(be32(png, pos)) + 12;
    const int length = int(be32(png, pos));
    const QByteArray data = png.mid(pos + 8, length) + QByteArray(padding, '\0');
    const QByteArray tagged = "IDAT" + data;
    const QByteArray crc =
        be32Bytes(FastPngCrc32(reinterpret_cast<const std::uint8_t *>(tagged.constData()), std::size_t(tagged.size()), 0));
    return png.left(pos) + be32Bytes(std::uint32_t(data.size())) + tagged + crc + png.mid(pos + 12 + length);
}

QStringList g_warnings;

void collectWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

// A device that takes only part of what it is given.
class ShortWriteDevice : public QIODevice
{
public:
    ShortWriteDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override { return len / 2; }
};

} // namespace

class TestZorPngIo : public QObject
{
    Q_OBJECT
private slots:
    void hiDpiMetadata_data();
    void hiDpiMetadata();
    void hiDpiMetadataKeepsAStatedPictureShared_data();
    void hiDpiMetadataKeepsAStatedPictureShared();
    void resolutionForSave_data();
    void resolutionForSave();
    void resolutionChunkOnSave();
    void resolutionChunkFollowsChunkBoundary();
    void pixelLayouts_data();
    void pixelLayouts();
    void pixmapRoundTrip();
    void foreignPngLoadsNull();
    void hostileSizesLoadNull_data();
    void hostileSizesLoadNull();
    void forcedChannels();
    void invalidInput();
    void failedWritesReportFalse();
};

void TestZorPngIo::hiDpiMetadata_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("dpm");
    QTest::addColumn<bool>("scale");
    QTest::addColumn<int>("expectedDpm");
    // 96 dpi times the ratio, whatever the grab's own resolution.
    QTest::newRow("2x screenshot at 2835") << 2.0 << 2835 << true << 7560;
    QTest::newRow("2x without scaling") << 2.0 << 2835 << false << 2835;
    QTest::newRow("1x keeps its resolution") << 1.0 << 3937 << true << 3937;
    QTest::newRow("1.5x") << 1.5 << 3937 << true << 5670;
}

void TestZorPngIo::hiDpiMetadata()
{
    QFETCH(qreal, ratio);
    QFETCH(int, dpm);
    QFETCH(bool, scale);
    QFETCH(int, expectedDpm);
    QImage source(4, 4, QImage::Format_RGB32);
    source.setDevicePixelRatio(ratio);
    source.setDotsPerMeterX(dpm);
    source.setDotsPerMeterY(dpm);
    QImage target(4, 4, QImage::Format_RGB888);
    QFApplyHiDpiSaveMetadata(target, source, scale);
    QCOMPARE(target.devicePixelRatio(), ratio);
    QCOMPARE(target.dotsPerMeterX(), expectedDpm);
    QCOMPARE(target.dotsPerMeterY(), expectedDpm);
}

// Encoders call this on a shallow copy of the user's picture: when the copy
// already states the metadata it must stay shared, not be copied whole.
void TestZorPngIo::hiDpiMetadataKeepsAStatedPictureShared_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("scale");
    QTest::newRow("1x, own resolution") << 1.0 << false;
    QTest::newRow("1x, output resolution") << 1.0 << true;
    QTest::newRow("2x, own resolution") << 2.0 << false;
}

void TestZorPngIo::hiDpiMetadataKeepsAStatedPictureShared()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, scale);
    QImage source(64, 64, QImage::Format_RGB32);
    source.fill(Qt::gray);
    source.setDevicePixelRatio(ratio);
    QImage target = source;
    QFApplyHiDpiSaveMetadata(target, source, scale);
    QCOMPARE(target.constBits(), source.constBits());
}

void TestZorPngIo::resolutionForSave_data()
{
    QTest::addColumn<int>("dpm");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("expected");
    QTest::newRow("ratio 2: 192 dpi over the image's own") << 5670 << 2.0 << 7560;
    QTest::newRow("ratio 2 without dots: 192 dpi") << 0 << 2.0 << 7560;
    QTest::newRow("ratio 1 keeps the image's own") << 3937 << 1.0 << 3937;
    QTest::newRow("ratio 1 without dots: none") << 0 << 1.0 << 0;
}

void TestZorPngIo::resolutionForSave()
{
    QFETCH(int, dpm);
    QFETCH(qreal, ratio);
    QFETCH(int, expected);
    QCOMPARE(QFPngDetail::resolutionForSave(dpm, ratio), expected);
}

void TestZorPngIo::resolutionChunkOnSave()
{
    QImage image = FastPngTestImages::screenshotLike(64, 48, false);
    image.setDevicePixelRatio(2.0);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    const QByteArray png = saveToBytes(image);
    QCOMPARE(physValue(png), 7560); // 192 dpi
    QCOMPARE(chunkTypes(png), (QList<QByteArray>{"IHDR", "fdEC", "pHYs", "IDAT", "IEND"}));
    // Other readers honour it; our loader skips it and keeps Qt's defaults.
    QImage viaQt = QImage::fromData(png, "PNG");
    QCOMPARE(viaQt.dotsPerMeterX(), 7560);
    const QImage loaded = QFPngLoadImage(png);
    QCOMPARE(loaded.devicePixelRatio(), 1.0);
    image.setDevicePixelRatio(1.0);
    QCOMPARE(loaded.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
}

void TestZorPngIo::resolutionChunkFollowsChunkBoundary()
{
    // An ancillary chunk whose data holds the bytes "IDAT" comes before the
    // real IDAT chunk: the new chunk must still go in front of the real one.
    const FastPngTestImages::Pixels px = FastPngTestImages::makePixels(FastPngTestImages::Content::Gradient, 20, 9, 3);
    Bytes png;
    QVERIFY(FastPngEncode(px.bytes.data(), 20, 9, 3, px.stride, png));
    const std::uint8_t decoy[16] = {0, 0, 0, 4, 't', 'e', 'X', 't', 'I', 'D', 'A', 'T', 0, 0, 0, 0};
    Bytes withDecoy = png;
    withDecoy.insert(withDecoy.begin() + 50, decoy, decoy + 16);
    const std::uint32_t crc = FastPngCrc32(decoy + 4, 8, 0);
    for (int i = 0; i < 4; ++i)
        withDecoy[std::size_t(50 + 12 + i)] = std::uint8_t(crc >> (24 - 8 * i));

    QVERIFY(QFPngDetail::insertResolutionChunk(withDecoy, 3780));
    const QByteArray bytes(reinterpret_cast<const char *>(withDecoy.data()), int(withDecoy.size()));
    QCOMPARE(chunkTypes(bytes), (QList<QByteArray>{"IHDR", "fdEC", "teXt", "pHYs", "IDAT", "IEND"}));
    QCOMPARE(physValue(bytes), 3780);
    QVERIFY(!QFPngLoadImage(bytes).isNull());

    Bytes noIdat(png.begin(), png.begin() + 50);
    QVERIFY(!QFPngDetail::insertResolutionChunk(noIdat, 3780));
}

void TestZorPngIo::pixelLayouts_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("colourType");
    QImage premultiplied(40, 30, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(QColor(200, 100, 50, 128));
    QImage rgb32 = FastPngTestImages::screenshotLike(40, 30, false);
    QImage argb = FastPngTestImages::screenshotLike(40, 30, true);
    QImage grey(40, 30, QImage::Format_Grayscale8);
    grey.fill(77);
    QTest::newRow("premultiplied with alpha") << premultiplied << 6;
    QTest::newRow("RGB32 without alpha") << rgb32 << 2;
    QTest::newRow("ARGB32") << argb << 6;
    QTest::newRow("grayscale") << grey << 2;
}

void TestZorPngIo::pixelLayouts()
{
    QFETCH(QImage, image);
    QFETCH(int, colourType);
    const QByteArray png = saveToBytes(image);
    QVERIFY(!png.isEmpty());
    QCOMPARE(int(png[25]), colourType);
    const QImage loaded = QFPngLoadImage(png);
    const QImage::Format straight = colourType == 6 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    QCOMPARE(loaded.format(), straight);
    QCOMPARE(loaded, image.convertToFormat(straight));
}

void TestZorPngIo::pixmapRoundTrip()
{
    const QPixmap pixmap = QPixmap::fromImage(FastPngTestImages::screenshotLike(123, 45, true));
    const QByteArray png = QFPngSave(pixmap);
    QVERIFY(!png.isEmpty());
    const QPixmap loaded = QFPngLoadPixmap(png);
    QCOMPARE(loaded.size(), pixmap.size());
    QCOMPARE(loaded.toImage().convertToFormat(QImage::Format_ARGB32),
             pixmap.toImage().convertToFormat(QImage::Format_ARGB32));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pin.png"));
    QVERIFY(QFPngSaveTo(pixmap, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), png);
}

void TestZorPngIo::foreignPngLoadsNull()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(FastPngTestImages::screenshotLike(30, 20, false).save(&buffer, "PNG"));
    QVERIFY(QFPngLoadPixmap(png).isNull());
    QVERIFY(QFPngLoadImage(QByteArray("not a png")).isNull());
    QVERIFY(QFPngLoadImage(QByteArray()).isNull());
}

void TestZorPngIo::hostileSizesLoadNull_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QStringList>("warnings");
    const QByteArray ownForm = saveToBytes(FastPngTestImages::screenshotLike(30, 3, true));
    QByteArray byQt;
    QBuffer buffer(&byQt);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(FastPngTestImages::screenshotLike(300, 40, false).save(&buffer, "PNG"));
    // Above 2^28 pixels: refused from the header, whatever data follows.
    QTest::newRow("own form claiming 20000x20000 over enough data")
        << claimingSize(ownForm, 20000, 20000, 1600000)
        << QStringList{QStringLiteral("[QFPng::QFPngLoadImage] Image too large: QSize(20000, 20000)")};
    QTest::newRow("written by Qt, claiming 32768x32767")
        << claimingSize(byQt, 32768, 32767)
        << QStringList{QStringLiteral("[QFPng::QFPngLoadImage] Image too large: QSize(32768, 32767)")};
    // 2^28 pixels pass the header; the data is too short, or the memory cannot
    // hold the output: a null image either way.
    QTest::newRow("own form claiming 16384x16384 over a few bytes") << claimingSize(ownForm, 16384, 16384)
                                                                     << QStringList();
    QTest::newRow("own form claiming 16384x16384 over enough data")
        << claimingSize(ownForm, 16384, 16384, 1100000) << QStringList();
}

void TestZorPngIo::hostileSizesLoadNull()
{
    QFETCH(QByteArray, png);
    QFETCH(QStringList, warnings);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
    const auto restoreHandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    const MemoryCeiling ceiling(256u << 20);
    QVERIFY(ceiling.isActive());
    QVERIFY(QFPngLoadImage(png).isNull());
    QCOMPARE(g_warnings, warnings);
}

void TestZorPngIo::forcedChannels()
{
    const QByteArray png = saveToBytes(FastPngTestImages::screenshotLike(16, 16, false));
    const QImage rgba = QFPngLoadImage(png, 4);
    QCOMPARE(rgba.format(), QImage::Format_RGBA8888);
    QCOMPARE(qAlpha(rgba.pixel(3, 3)), 255);
}

void TestZorPngIo::invalidInput()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QTest::ignoreMessage(QtWarningMsg, "[QFPng::QFPngSaveTo] Invalid image or output device");
    QVERIFY(!QFPngSaveTo(QImage(), &buffer));
    QTest::ignoreMessage(QtWarningMsg, "[QFPng::QFPngSaveTo] Invalid image or output device");
    QVERIFY(!QFPngSaveTo(QImage(2, 2, QImage::Format_RGB32), static_cast<QIODevice *>(nullptr)));
    QCOMPARE(buffer.size(), 0);
    QTest::ignoreMessage(QtWarningMsg, "[QFPng::QFPngSaveTo] Invalid image or output device");
    QVERIFY(QFPngSave(QPixmap()).isEmpty());
}

void TestZorPngIo::failedWritesReportFalse()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The parent is a regular file: nothing can be created there.
    QVERIFY(!QFPngSaveTo(QImage(3, 3, QImage::Format_RGB32), blocker + QStringLiteral("/x.png")));

    // A failed save leaves an existing file as it was.
    const QString existing = dir.filePath(QStringLiteral("existing.png"));
    const QByteArray before = QFPngSave(QPixmap::fromImage(FastPngTestImages::screenshotLike(8, 8, false)));
    QVERIFY(QFPngSaveTo(QFPngLoadImage(before), existing));
    QTest::ignoreMessage(QtWarningMsg, "[QFPng::QFPngSaveTo] Invalid image or output device");
    QVERIFY(!QFPngSaveTo(QImage(), existing));
    QFile kept(existing);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);

    ShortWriteDevice device;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to write encoded image"));
    QVERIFY(!QFPngSaveTo(QImage(3, 3, QImage::Format_RGB32), &device));
}

QTEST_MAIN(TestZorPngIo)
#include "test_zorpngio.moc"
