#include "fastpngtestimages.h"
#include "zortestmemoryceiling.h"
#include "zorfastpng.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

#include <cmath>
#include <cstring>

using namespace FastPngTestImages;
using Bytes = std::vector<std::uint8_t>;

Q_DECLARE_METATYPE(FastPngTestImages::Content)
Q_DECLARE_METATYPE(FastPngResult)

namespace {

std::uint32_t zlibCrc(const std::uint8_t *p, std::size_t n)
{
    return std::uint32_t(crc32(0, p, uInt(n)));
}

void putBE32(Bytes &b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v >> 24);
    b[at + 1] = std::uint8_t(v >> 16);
    b[at + 2] = std::uint8_t(v >> 8);
    b[at + 3] = std::uint8_t(v);
}

std::uint32_t getBE32(const Bytes &b, std::size_t at)
{
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8)
        | b[at + 3];
}

Bytes chunk(const char *type, const Bytes &data)
{
    Bytes c;
    c.reserve(data.size() + 12);
    for (int i = 0; i < 4; ++i)
        c.push_back(std::uint8_t(data.size() >> (24 - 8 * i)));
    for (int i = 0; i < 4; ++i)
        c.push_back(std::uint8_t(type[i]));
    for (std::uint8_t b : data)
        c.push_back(b);
    const std::uint32_t crc = zlibCrc(c.data() + 4, data.size() + 4);
    for (int i = 0; i < 4; ++i)
        c.push_back(std::uint8_t(crc >> (24 - 8 * i)));
    return c;
}

// Offsets of the chunks after the signature: (offset, type).
std::vector<std::pair<std::size_t, QByteArray>> chunkList(const Bytes &png)
{
    std::vector<std::pair<std::size_t, QByteArray>> list;
    for (std::size_t pos = 8; pos + 12 <= png.size(); pos += getBE32(png, pos) + 12)
        list.emplace_back(pos, QByteArray(reinterpret_cast<const char *>(png.data() + pos + 4), 4));
    return list;
}

Bytes encode(const Pixels &px, std::uint32_t options = 0)
{
    Bytes out;
    if (!FastPngEncode(px.bytes.data(), px.width, px.height, px.channels, px.stride, out, options))
        return {};
    return out;
}

// Pixels as libpng (through Qt's PNG reader) sees them, packed like ours.
Bytes decodeWithQt(const Bytes &png, std::uint32_t channels)
{
    QImage image = QImage::fromData(png.data(), int(png.size()), "PNG");
    if (image.isNull())
        return {};
    image = image.convertToFormat(channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    Bytes out;
    for (int y = 0; y < image.height(); ++y)
        out.insert(out.end(), image.constScanLine(y), image.constScanLine(y) + image.width() * int(channels));
    return out;
}

Bytes standardPng(int channels)
{
    QImage image = screenshotLike(20, 10, channels == 4);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(bytes.begin(), bytes.end());
}

} // namespace

class TestZorFastPng : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void checksums_data();
    void checksums();
    void vectorPathsMatchPortable_data();
    void vectorPathsMatchPortable();

    void computedCodeLengths_data();
    void computedCodeLengths();
    void oneByOneRgbExactBytes();
    void roundTrip_data();
    void roundTrip();
    void simdMatchesPortable_data();
    void simdMatchesPortable();
    void rgb32SourceMatchesPacked_data();
    void rgb32SourceMatchesPacked();
    void pngcheckAccepts();
    void refusedArguments_data();
    void refusedArguments();
    void wideImageHeader();
    void storedBlocksAreFullSize();
    void encodeToFile();

    void desiredChannels();
    void decodeResults_data();
    void decodeResults();
    void foreignPngIsNotOwnFormat_data();
    void foreignPngIsNotOwnFormat();
    void damagedStreamsNeverCrash();
    void hostileSizes_data();
    void hostileSizes();
    void zlibAcceptedVariantsDecodeAlikeOrAreRefused_data();
    void zlibAcceptedVariantsDecodeAlikeOrAreRefused();
    void decodeFile();

private:
    QTemporaryDir m_dir;
};

void TestZorFastPng::initTestCase()
{
    FastPngDetectCpuFeatures();
    QVERIFY(m_dir.isValid());
}

void TestZorFastPng::cleanup() { FastPngDetail::setPortableOnly(false); }

void TestZorFastPng::checksums_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("crc");
    QTest::addColumn<uint>("adler");
    QTest::newRow("check string") << QByteArray("123456789") << 0xCBF43926u << 0x091E01DEu;
    QTest::newRow("Wikipedia") << QByteArray("Wikipedia") << 0xADAAC02Eu << 0x11E60398u;
    QTest::newRow("IEND") << QByteArray("IEND") << 0xAE426082u << 0x02D70121u;
}

void TestZorFastPng::checksums()
{
    QFETCH(QByteArray, data);
    QFETCH(uint, crc);
    QFETCH(uint, adler);
    const auto *p = reinterpret_cast<const std::uint8_t *>(data.constData());
    for (bool portable : {false, true}) {
        FastPngDetail::setPortableOnly(portable);
        QCOMPARE(FastPngCrc32(p, std::size_t(data.size()), 0), crc);
        QCOMPARE(FastPngAdler32(p, std::size_t(data.size()), 1), adler);
    }
}

void TestZorFastPng::vectorPathsMatchPortable_data()
{
    QTest::addColumn<int>("length");
    for (int length : {0, 1, 15, 16, 17, 63, 64, 65, 255, 5552, 5553, 100000, 1 << 20})
        QTest::addRow("%d bytes", length) << length;
}

void TestZorFastPng::vectorPathsMatchPortable()
{
    QFETCH(int, length);
    if (!FastPngDetail::foldingPathActive())
        QSKIP("this processor has no vector and folding paths");
    Bytes data(std::size_t(length) + 1);
    QRandomGenerator random{quint32(length)};
    for (auto &b : data)
        b = std::uint8_t(random.generate());
    // Odd start address too: the vector loads are unaligned.
    for (const std::uint8_t *p : {data.data(), data.data() + 1}) {
        const std::size_t n = std::size_t(length) - (p == data.data() ? 0 : (length ? 1 : 0));
        const std::uint32_t crc = FastPngCrc32(p, n, 0x12345678u);
        const std::uint32_t adler = FastPngAdler32(p, n, 0xFFF0FFF0u % 65521u);
        QCOMPARE(crc, std::uint32_t(crc32(0x12345678u, p, uInt(n))));
        QCOMPARE(adler, std::uint32_t(adler32(0xFFF0FFF0u % 65521u, p, uInt(n))));
        FastPngDetail::setPortableOnly(true);
        QCOMPARE(FastPngCrc32(p, n, 0x12345678u), crc);
        QCOMPARE(FastPngAdler32(p, n, 0xFFF0FFF0u % 65521u), adler);
        FastPngDetail::setPortableOnly(false);
    }
}

void TestZorFastPng::computedCodeLengths_data()
{
    QTest::addColumn<QVector<int>>("weights");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QVector<int>>("expected"); // empty: only check limits
    QTest::newRow("single symbol") << QVector<int>{0, 0, 9} << 12 << QVector<int>{0, 0, 1};
    QTest::newRow("one symbol and end of block") << QVector<int>{65000, 1} << 12 << QVector<int>{1, 1};
    QTest::newRow("two equal") << QVector<int>{5, 5, 0} << 12 << QVector<int>{1, 1, 0};
    QTest::newRow("skewed") << QVector<int>{8, 4, 2, 1, 1} << 12 << QVector<int>{1, 2, 3, 4, 4};
    // Fibonacci weights make a maximally deep tree: lengths must be folded.
    QVector<int> fibonacci{1, 1};
    while (fibonacci.size() < 24)
        fibonacci << qMin(65535, fibonacci.at(fibonacci.size() - 1) + fibonacci.at(fibonacci.size() - 2));
    QTest::newRow("fibonacci, 12 bits") << fibonacci << 12 << QVector<int>{};
    QTest::newRow("fibonacci, 7 bits") << fibonacci.mid(0, 19) << 7 << QVector<int>{};
    // Sum of weights far above 16 bits.
    QTest::newRow("all 288 heavy") << QVector<int>(288, 65535) << 12 << QVector<int>{};
    QVector<int> sparse(288, 1);
    sparse[0] = 65535;
    QTest::newRow("one heavy, many rare") << sparse << 12 << QVector<int>{};
}

void TestZorFastPng::computedCodeLengths()
{
    QFETCH(QVector<int>, weights);
    QFETCH(int, maxLength);
    QFETCH(QVector<int>, expected);
    std::vector<std::uint16_t> w;
    for (int v : weights)
        w.push_back(std::uint16_t(v));
    const std::vector<std::uint8_t> lengths = FastPngDetail::computedCodeLengths(w, maxLength);
    if (!expected.isEmpty()) {
        QCOMPARE(QVector<int>(lengths.begin(), lengths.end()), expected);
        return;
    }
    // A complete prefix code within the limit, heavier symbols never longer.
    double kraft = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        QVERIFY(lengths[i] >= 1 && lengths[i] <= maxLength);
        kraft += std::ldexp(1.0, -lengths[i]);
        for (std::size_t j = 0; j < lengths.size(); ++j)
            if (w[i] > w[j])
                QVERIFY(lengths[i] <= lengths[j]);
    }
    QCOMPARE(kraft, 1.0);
}

void TestZorFastPng::oneByOneRgbExactBytes()
{
    const std::uint8_t rgb[3] = {0x12, 0x80, 0xFE};
    Bytes out{1, 2, 3}; // discarded
    QVERIFY(FastPngEncode(rgb, 1, 1, 3, 3, out));

    Bytes expected = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    const Bytes ihdr = chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    expected.insert(expected.end(), ihdr.begin(), ihdr.end());
    const Bytes marker = chunk("fdEC", {0x52, 0x24, 0x93, 0xE3, 0x00});
    QCOMPARE(std::vector<std::uint8_t>(marker.end() - 4, marker.end()), (Bytes{0xE5, 0xAB, 0x62, 0x99}));
    expected.insert(expected.end(), marker.begin(), marker.end());
    const std::uint8_t filtered[4] = {0, 0x12, 0x80, 0xFE};
    const std::uint32_t adler = std::uint32_t(adler32(1, filtered, 4));
    const Bytes stream = {0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0x00, 0x12, 0x80, 0xFE,
                          std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8),
                          std::uint8_t(adler)};
    const Bytes idat = chunk("IDAT", stream);
    expected.insert(expected.end(), idat.begin(), idat.end());
    const Bytes iend = chunk("IEND", {});
    expected.insert(expected.end(), iend.begin(), iend.end());

    QCOMPARE(out.size(), std::size_t(89));
    QCOMPARE(out, expected);
}

void TestZorFastPng::roundTrip_data()
{
    QTest::addColumn<Content>("content");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("padding");
    QTest::addColumn<uint>("options");
    struct Shape
    {
        const char *name;
        Content content;
        int width, height;
    };
    const Shape shapes[] = {
        {"1x1 flat", Content::Flat, 1, 1},
        {"2x1 flat", Content::Flat, 2, 1},
        {"1x40 gradient", Content::Gradient, 1, 40},
        {"85x3 flat (runs of 255)", Content::Flat, 85, 3},
        {"86x4 flat", Content::Flat, 86, 4},
        {"64x64 gradient", Content::Gradient, 64, 64},
        {"97x33 random", Content::Random, 97, 33},
        {"300x200 screenshot", Content::Screenshot, 300, 200},
        {"700x500 flat", Content::Flat, 700, 500},
    };
    const std::pair<const char *, uint> modes[] = {
        {"built-in", 0u}, {"computed", uint(FastPngComputedCode)}, {"stored", uint(FastPngStoredOnly)}};
    for (const Shape &s : shapes)
        for (int channels : {3, 4})
            for (const auto &mode : modes)
                for (int padding : {0, 13})
                    QTest::addRow("%s rgb%s %s pad %d", s.name, channels == 4 ? "a" : "", mode.first, padding)
                        << s.content << s.width << s.height << channels << padding << mode.second;
}

void TestZorFastPng::roundTrip()
{
    QFETCH(Content, content);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, channels);
    QFETCH(int, padding);
    QFETCH(uint, options);
    const Pixels px = makePixels(content, std::uint32_t(width), std::uint32_t(height), std::uint32_t(channels),
                                 std::size_t(padding));
    const Bytes png = encode(px, options);
    QVERIFY(!png.empty());

    const auto chunks = chunkList(png);
    QCOMPARE(chunks.size(), std::size_t(4));
    QCOMPARE(chunks[1].second, QByteArray("fdEC"));
    QCOMPARE(chunks[2].second, QByteArray("IDAT"));
    QCOMPARE(chunks.back().first + 12, png.size());

    Bytes decoded;
    std::uint32_t w = 0, h = 0, c = 0;
    QCOMPARE(FastPngDecode(png.data(), png.size(), decoded, &w, &h, &c), FastPngResult::Ok);
    QCOMPARE(w, std::uint32_t(width));
    QCOMPARE(h, std::uint32_t(height));
    QCOMPARE(c, std::uint32_t(channels));
    const Bytes expected = packed(px);
    QVERIFY(decoded == expected);
    QVERIFY(decodeWithQt(png, std::uint32_t(channels)) == expected);

    // Large compressible images take the compressed form.
    if (!(options & FastPngStoredOnly) && content == Content::Flat && width * height > 1000)
        QVERIFY(png.size() < expected.size() / 10);
}

void TestZorFastPng::simdMatchesPortable_data()
{
    QTest::addColumn<Content>("content");
    QTest::addColumn<int>("channels");
    QTest::addColumn<uint>("options");
    for (int channels : {3, 4}) {
        QTest::addRow("screenshot %d built-in", channels) << Content::Screenshot << channels << 0u;
        QTest::addRow("screenshot %d computed", channels)
            << Content::Screenshot << channels << uint(FastPngComputedCode);
        QTest::addRow("random %d", channels) << Content::Random << channels << 0u;
        QTest::addRow("gradient %d", channels) << Content::Gradient << channels << 0u;
    }
}

void TestZorFastPng::simdMatchesPortable()
{
    QFETCH(Content, content);
    QFETCH(int, channels);
    QFETCH(uint, options);
    if (!FastPngDetail::vectorPathActive())
        QSKIP("this processor has no vector path");
    const Pixels px = makePixels(content, 333, 211, std::uint32_t(channels), 5);
    const Bytes vector = encode(px, options);
    FastPngDetail::setPortableOnly(true);
    QVERIFY(!FastPngDetail::vectorPathActive());
    const Bytes portable = encode(px, options);
    QVERIFY(!vector.empty());
    QVERIFY(vector == portable);
    QVERIFY(encode(px, options) == portable);
}

void TestZorFastPng::rgb32SourceMatchesPacked_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<uint>("options");
    QTest::addColumn<bool>("portable");
    for (int width : {1, 3, 4, 5, 17, 333})
        for (uint options : {0u, uint(FastPngComputedCode), uint(FastPngStoredOnly)})
            for (bool portable : {false, true})
                QTest::addRow("%d wide, options %u%s", width, options, portable ? ", portable" : "")
                    << width << options << portable;
}

void TestZorFastPng::rgb32SourceMatchesPacked()
{
    QFETCH(int, width);
    QFETCH(uint, options);
    QFETCH(bool, portable);
    FastPngDetail::setPortableOnly(portable);
    const QImage grab = screenshotLike(width, 37, false);
    QCOMPARE(grab.format(), QImage::Format_RGB32);
    const QImage rgb = grab.convertToFormat(QImage::Format_RGB888);
    Bytes fromRgb32, fromRgb;
    QVERIFY(FastPngEncode(grab.constBits(), std::uint32_t(width), 37, 3, std::size_t(grab.bytesPerLine()), fromRgb32,
                          options | FastPngSourceRgb32));
    QVERIFY(FastPngEncode(rgb.constBits(), std::uint32_t(width), 37, 3, std::size_t(rgb.bytesPerLine()), fromRgb,
                          options));
    QVERIFY(fromRgb32 == fromRgb);
    Bytes refused{7};
    QVERIFY(!FastPngEncode(grab.constBits(), std::uint32_t(width), 37, 4, std::size_t(grab.bytesPerLine()), refused,
                           options | FastPngSourceRgb32));
    QCOMPARE(refused, Bytes{7});
}

void TestZorFastPng::pngcheckAccepts()
{
    const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
    if (pngcheck.isEmpty())
        QSKIP("pngcheck is not installed");
    int index = 0;
    for (int channels : {3, 4}) {
        for (uint options : {0u, uint(FastPngComputedCode), uint(FastPngStoredOnly)}) {
            const Bytes png = encode(makePixels(Content::Screenshot, 320, 180, std::uint32_t(channels)), options);
            const QString path = m_dir.filePath(QStringLiteral("check%1.png").arg(index++));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char *>(png.data()), qint64(png.size()));
            file.close();
            QProcess process;
            process.start(pngcheck, {QStringLiteral("-v"), path});
            QVERIFY(process.waitForFinished(zorTestCeiling(30000)));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardOutput().constData());
        }
    }
}

void TestZorFastPng::refusedArguments_data()
{
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<uint>("channels");
    QTest::newRow("zero width") << 0u << 5u << 3u;
    QTest::newRow("zero height") << 5u << 0u << 4u;
    QTest::newRow("two channels") << 5u << 5u << 2u;
    QTest::newRow("five channels") << 5u << 5u << 5u;
    QTest::newRow("width 2^24+1") << 16777217u << 1u << 3u;
    QTest::newRow("height 2^24+1") << 1u << 16777217u << 3u;
    QTest::newRow("pixel count above 32 bits") << 65536u << 65537u << 3u;
    // Its filtered size overflows 32 bits: refused before anything is allocated.
    QTest::newRow("65536x65535x4") << 65536u << 65535u << 4u;
    QTest::newRow("stream beyond one chunk") << 40000u << 20000u << 3u;
}

void TestZorFastPng::refusedArguments()
{
    QFETCH(uint, width);
    QFETCH(uint, height);
    QFETCH(uint, channels);
    const std::uint8_t pixel[8] = {};
    Bytes out{7, 7, 7};
    // Stride 0 repeats one row, so no real buffer is needed for the size checks.
    QVERIFY(!FastPngEncode(pixel, width, height, channels, 0, out));
    QCOMPARE(out, (Bytes{7, 7, 7}));
}

void TestZorFastPng::wideImageHeader()
{
    const Pixels px = makePixels(Content::Flat, 65536, 1, 3);
    const Bytes png = encode(px);
    QVERIFY(!png.empty());
    QCOMPARE(Bytes(png.begin() + 16, png.begin() + 20), (Bytes{0x00, 0x01, 0x00, 0x00}));
    Bytes decoded;
    std::uint32_t w = 0, h = 0, c = 0;
    QCOMPARE(FastPngDecode(png.data(), png.size(), decoded, &w, &h, &c), FastPngResult::Ok);
    QVERIFY(decoded == px.bytes);
}

void TestZorFastPng::storedBlocksAreFullSize()
{
    // Noise does not compress into the reserved space: stored blocks.
    const Pixels px = makePixels(Content::Random, 200, 300, 4);
    const Bytes png = encode(px);
    const std::size_t filtered = 300 * (200 * 4 + 1);
    std::size_t pos = 58 + 2;
    std::size_t blocks = 0;
    std::size_t total = 0;
    for (;;) {
        const std::uint32_t len = png[pos + 1] | (std::uint32_t(png[pos + 2]) << 8);
        const bool final = png[pos] == 1;
        QVERIFY(png[pos] == 0 || final);
        ++blocks;
        total += len;
        // Every row is unfiltered in the stored form.
        if (final)
            break;
        QCOMPARE(len, 65535u);
        pos += 5 + len;
    }
    QCOMPARE(total, filtered);
    QCOMPARE(blocks, (filtered + 65534) / 65535);
    QCOMPARE(png[58 + 2 + 5], std::uint8_t(0));
    QCOMPARE(png[58 + 2 + 5 + 801], std::uint8_t(0));
}

void TestZorFastPng::encodeToFile()
{
    const Pixels px = makePixels(Content::Gradient, 30, 20, 3);
    const QString path = m_dir.filePath(QStringLiteral("file.png"));
    QVERIFY(FastPngEncodeToFile(path.toLocal8Bit().constData(), px.bytes.data(), 30, 20, 3, px.stride));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    QVERIFY(Bytes(onDisk.begin(), onDisk.end()) == encode(px));

    // A parent that is a regular file cannot hold the new file.
    const QString blocked = path + QStringLiteral("/inner.png");
    QVERIFY(!FastPngEncodeToFile(blocked.toLocal8Bit().constData(), px.bytes.data(), 30, 20, 3, px.stride));
    QVERIFY(!FastPngEncodeToFile(path.toLocal8Bit().constData(), px.bytes.data(), 30, 20, 7, px.stride));
}

void TestZorFastPng::desiredChannels()
{
    for (uint options : {0u, uint(FastPngStoredOnly)}) {
        const Pixels rgb = makePixels(Content::Screenshot, 120, 40, 3);
        const Pixels rgba = makePixels(Content::Screenshot, 120, 40, 4);
        Bytes out;
        std::uint32_t w = 0, h = 0, c = 0;
        QCOMPARE(FastPngDecode(encode(rgb, options).data(), encode(rgb, options).size(), out, &w, &h, &c, 4),
                 FastPngResult::Ok);
        QCOMPARE(c, 4u);
        for (std::size_t i = 0; i < out.size() / 4; ++i) {
            QCOMPARE(out[i * 4 + 3], std::uint8_t(255));
            QCOMPARE(out[i * 4], rgb.bytes[i * 3]);
            QCOMPARE(out[i * 4 + 2], rgb.bytes[i * 3 + 2]);
        }
        const Bytes png = encode(rgba, options);
        QCOMPARE(FastPngDecode(png.data(), png.size(), out, &w, &h, &c, 3), FastPngResult::Ok);
        QCOMPARE(c, 3u);
        for (std::size_t i = 0; i < out.size() / 3; ++i)
            QVERIFY(std::equal(out.begin() + std::ptrdiff_t(i * 3), out.begin() + std::ptrdiff_t(i * 3 + 3),
                               rgba.bytes.begin() + std::ptrdiff_t(i * 4)));
    }
}

namespace {

enum class Mutation {
    None,
    Truncate57,
    BadSignature,
    IhdrLength,
    IhdrCrc,
    WidthTooLarge,
    FortyThousandSquare,
    Interlaced,
    SixteenBit,
    Palette,
    NoMarker,
    MarkerAfterIdat,
    MarkerDataRecrc,
    MarkerDataNoCrc,
    SecondIdat,
    CriticalChunk,
    AncillaryChunk,
    CutInChunkList,
    BadChunkType,
    NoIend,
    ShortIdat,
    IdatTrailingByte,
    StreamCutShort,
    NotZlibHeader,
    DesiredFive,
    NullData,
};

Bytes replaceChunk(const Bytes &png, const QByteArray &type, const Bytes &replacement)
{
    Bytes out(png.begin(), png.begin() + 8);
    for (const auto &c : chunkList(png)) {
        const std::size_t end = c.first + getBE32(png, c.first) + 12;
        if (c.second == type)
            out.insert(out.end(), replacement.begin(), replacement.end());
        else
            out.insert(out.end(), png.begin() + std::ptrdiff_t(c.first), png.begin() + std::ptrdiff_t(end));
    }
    return out;
}

Bytes chunkBytes(const Bytes &png, const QByteArray &type)
{
    for (const auto &c : chunkList(png))
        if (c.second == type)
            return Bytes(png.begin() + std::ptrdiff_t(c.first),
                         png.begin() + std::ptrdiff_t(c.first + getBE32(png, c.first) + 12));
    return {};
}

void setIhdr(Bytes &png, std::size_t offset, std::uint8_t value)
{
    png[offset] = value;
    putBE32(png, 29, zlibCrc(png.data() + 12, 17));
}

} // namespace

void TestZorFastPng::decodeResults_data()
{
    QTest::addColumn<int>("mutation");
    QTest::addColumn<bool>("storedForm");
    QTest::addColumn<FastPngResult>("expected");
    const std::pair<Mutation, FastPngResult> rows[] = {
        {Mutation::None, FastPngResult::Ok},
        {Mutation::Truncate57, FastPngResult::NotPng},
        {Mutation::BadSignature, FastPngResult::NotPng},
        {Mutation::IhdrLength, FastPngResult::NotPng},
        {Mutation::IhdrCrc, FastPngResult::BadCrc},
        {Mutation::WidthTooLarge, FastPngResult::BadDimensions},
        {Mutation::FortyThousandSquare, FastPngResult::BadDimensions},
        {Mutation::Interlaced, FastPngResult::NotOwnFormat},
        {Mutation::SixteenBit, FastPngResult::NotOwnFormat},
        {Mutation::Palette, FastPngResult::NotOwnFormat},
        {Mutation::NoMarker, FastPngResult::NotOwnFormat},
        {Mutation::MarkerAfterIdat, FastPngResult::NotOwnFormat},
        {Mutation::MarkerDataRecrc, FastPngResult::NotOwnFormat},
        {Mutation::MarkerDataNoCrc, FastPngResult::BadCrc},
        {Mutation::SecondIdat, FastPngResult::NotOwnFormat},
        {Mutation::CriticalChunk, FastPngResult::NotOwnFormat},
        {Mutation::AncillaryChunk, FastPngResult::Ok},
        {Mutation::CutInChunkList, FastPngResult::BadChunks},
        {Mutation::BadChunkType, FastPngResult::BadChunks},
        {Mutation::NoIend, FastPngResult::BadChunks},
        {Mutation::ShortIdat, FastPngResult::BadImageData},
        {Mutation::IdatTrailingByte, FastPngResult::NotOwnFormat},
        {Mutation::StreamCutShort, FastPngResult::NotOwnFormat},
        {Mutation::NotZlibHeader, FastPngResult::NotOwnFormat},
        {Mutation::DesiredFive, FastPngResult::BadArgument},
        {Mutation::NullData, FastPngResult::BadArgument},
    };
    const char *names[] = {"unchanged", "57 bytes", "bad signature", "IHDR length 12", "IHDR CRC",
                           "width 2^24+1", "40000x40000", "interlaced", "16-bit", "palette", "no fdEC",
                           "fdEC after IDAT", "fdEC data changed, CRC fixed", "fdEC data changed, CRC stale",
                           "second IDAT", "unknown critical chunk", "unknown ancillary chunk",
                           "cut inside chunk list", "chunk type not letters", "no IEND", "IDAT of 6 bytes",
                           "IDAT trailing byte", "stream cut short", "not a zlib header", "desired channels 5",
                           "null data"};
    int i = 0;
    for (const auto &row : rows) {
        for (bool stored : {false, true})
            QTest::addRow("%s %s", names[i], stored ? "stored" : "compressed") << int(row.first) << stored
                                                                               << row.second;
        ++i;
    }
}

void TestZorFastPng::decodeResults()
{
    QFETCH(int, mutation);
    QFETCH(bool, storedForm);
    QFETCH(FastPngResult, expected);
    const Pixels px = makePixels(Content::Screenshot, 90, 60, 4);
    const Bytes original = encode(px, storedForm ? std::uint32_t(FastPngStoredOnly) : 0u);
    Bytes png = original;
    const Bytes marker = chunkBytes(original, "fdEC");
    const Bytes idat = chunkBytes(original, "IDAT");
    const Bytes iend = chunkBytes(original, "IEND");
    Bytes idatData(idat.begin() + 8, idat.end() - 4);
    std::uint32_t desired = 0;
    bool nullData = false;
    switch (Mutation(mutation)) {
    case Mutation::None: break;
    case Mutation::Truncate57: png.resize(57); break;
    case Mutation::BadSignature: png[1] = 'Q'; break;
    case Mutation::IhdrLength: png[11] = 12; break;
    case Mutation::IhdrCrc: png[30] ^= 1; break;
    case Mutation::WidthTooLarge:
        putBE32(png, 16, 16777217);
        putBE32(png, 29, zlibCrc(png.data() + 12, 17));
        break;
    case Mutation::FortyThousandSquare:
        putBE32(png, 16, 40000);
        putBE32(png, 20, 40000);
        putBE32(png, 29, zlibCrc(png.data() + 12, 17));
        break;
    case Mutation::Interlaced: setIhdr(png, 28, 1); break;
    case Mutation::SixteenBit: setIhdr(png, 24, 16); break;
    case Mutation::Palette: setIhdr(png, 25, 3); break;
    case Mutation::NoMarker: png = replaceChunk(original, "fdEC", {}); break;
    case Mutation::MarkerAfterIdat: {
        png = replaceChunk(original, "fdEC", {});
        Bytes idatAndMarker = idat;
        idatAndMarker.insert(idatAndMarker.end(), marker.begin(), marker.end());
        png = replaceChunk(png, "IDAT", idatAndMarker);
        break;
    }
    case Mutation::MarkerDataRecrc: png = replaceChunk(original, "fdEC", chunk("fdEC", {0x52, 0x24, 0x93, 0xE3, 1}));
        break;
    case Mutation::MarkerDataNoCrc: png[41] ^= 0x40; break;
    case Mutation::SecondIdat: {
        Bytes twice = idat;
        twice.insert(twice.end(), idat.begin(), idat.end());
        png = replaceChunk(original, "IDAT", twice);
        break;
    }
    case Mutation::CriticalChunk:
    case Mutation::AncillaryChunk: {
        Bytes extra = chunk(Mutation(mutation) == Mutation::CriticalChunk ? "ZZZZ" : "teSt", {1, 2, 3});
        extra.insert(extra.end(), iend.begin(), iend.end());
        png = replaceChunk(original, "IEND", extra);
        break;
    }
    case Mutation::CutInChunkList: png.resize(original.size() - 5); break;
    case Mutation::BadChunkType: png[37 + 2] = '1'; break;
    case Mutation::NoIend: png.resize(original.size() - 12); break;
    case Mutation::ShortIdat: png = replaceChunk(original, "IDAT", chunk("IDAT", {0x78, 1, 1, 0, 0, 0})); break;
    case Mutation::IdatTrailingByte: {
        Bytes longer = idatData;
        longer.push_back(0);
        png = replaceChunk(original, "IDAT", chunk("IDAT", longer));
        break;
    }
    case Mutation::StreamCutShort: {
        Bytes shorter(idatData.begin(), idatData.end() - 9);
        shorter.insert(shorter.end(), idatData.end() - 4, idatData.end());
        png = replaceChunk(original, "IDAT", chunk("IDAT", shorter));
        break;
    }
    case Mutation::NotZlibHeader: {
        Bytes other = idatData;
        other[1] = 0x9C;
        png = replaceChunk(original, "IDAT", chunk("IDAT", other));
        break;
    }
    case Mutation::DesiredFive: desired = 5; break;
    case Mutation::NullData: nullData = true; break;
    }
    Bytes out;
    std::uint32_t w = 7, h = 7, c = 7;
    const FastPngResult result =
        FastPngDecode(nullData ? nullptr : png.data(), png.size(), out, &w, &h, &c, desired);
    QCOMPARE(result, expected);
    if (result == FastPngResult::Ok)
        QVERIFY(out == packed(px));
    else
        QCOMPARE(w | h | c, 0u);
}

void TestZorFastPng::foreignPngIsNotOwnFormat_data()
{
    QTest::addColumn<int>("channels");
    QTest::newRow("RGB by Qt") << 3;
    QTest::newRow("RGBA by Qt") << 4;
}

void TestZorFastPng::foreignPngIsNotOwnFormat()
{
    QFETCH(int, channels);
    const Bytes png = standardPng(channels);
    Bytes out;
    std::uint32_t w = 0, h = 0, c = 0;
    QCOMPARE(FastPngDecode(png.data(), png.size(), out, &w, &h, &c), FastPngResult::NotOwnFormat);
    QCOMPARE(FastPngReadInfo(png.data(), png.size(), &w, &h, &c), FastPngResult::NotOwnFormat);
}

void TestZorFastPng::damagedStreamsNeverCrash()
{
    // Every bit flip inside the image data (its chunk CRC left stale, which
    // is not checked) ends in a result, never a read or write outside the
    // buffers (the sanitizer build checks that), and never in other pixels:
    // what still decodes is the original picture.
    for (uint options : {0u, uint(FastPngComputedCode), uint(FastPngStoredOnly)}) {
        const Pixels px = makePixels(Content::Screenshot, 40, 12, 3);
        const Bytes original = encode(px, options);
        const std::size_t idatLength = getBE32(original, 50);
        for (std::size_t i = 58; i < 58 + idatLength; ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                Bytes png = original;
                png[i] ^= std::uint8_t(1u << bit);
                Bytes out;
                std::uint32_t w = 0, h = 0, c = 0;
                const FastPngResult result = FastPngDecode(png.data(), png.size(), out, &w, &h, &c);
                QVERIFY(result == FastPngResult::Ok || result == FastPngResult::NotOwnFormat);
                if (result == FastPngResult::Ok && out != packed(px))
                    QFAIL(qPrintable(QStringLiteral("byte %1 bit %2 decodes to other pixels").arg(i).arg(bit)));
            }
        }
    }
}

namespace {

// An own-form file whose header (and its CRC) claims another size, with
// padding bytes added to the image data.
Bytes claimingSize(Bytes png, std::uint32_t width, std::uint32_t height, std::size_t padding)
{
    putBE32(png, 16, width);
    putBE32(png, 20, height);
    putBE32(png, 29, zlibCrc(png.data() + 12, 17));
    if (padding == 0)
        return png;
    const Bytes idat = chunkBytes(png, "IDAT");
    Bytes data(idat.begin() + 8, idat.end() - 4);
    data.insert(data.end(), padding, 0);
    return replaceChunk(png, "IDAT", chunk("IDAT", data));
}

} // namespace

void TestZorFastPng::hostileSizes_data()
{
    QTest::addColumn<uint>("channels");
    QTest::addColumn<uint>("options");
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<int>("padding");
    QTest::addColumn<FastPngResult>("expected");
    const uint computed = uint(FastPngComputedCode);
    const uint stored = uint(FastPngStoredOnly);
    // A few bytes of data cannot hold the claimed image: refused before the
    // output is allocated.
    QTest::newRow("stored, 32768x32767 rgba") << 4u << stored << 32768u << 32767u << 0 << FastPngResult::NotOwnFormat;
    QTest::newRow("built-in, 32768x32767 rgba") << 4u << 0u << 32768u << 32767u << 0 << FastPngResult::NotOwnFormat;
    QTest::newRow("computed, 5000x100000 rgb") << 3u << computed << 5000u << 100000u << 0
                                               << FastPngResult::NotOwnFormat;
    // Data long enough for the claim, an output the memory cannot hold.
    QTest::newRow("built-in, 16384x16384 rgba, 1.1 MB of data")
        << 4u << 0u << 16384u << 16384u << 1100000 << FastPngResult::OutputTooLarge;
}

void TestZorFastPng::hostileSizes()
{
    QFETCH(uint, channels);
    QFETCH(uint, options);
    QFETCH(uint, width);
    QFETCH(uint, height);
    QFETCH(int, padding);
    QFETCH(FastPngResult, expected);
    const Bytes small = encode(makePixels(Content::Flat, 30, 3, channels), options);
    QCOMPARE((small[58 + 2] >> 1) & 3, options & FastPngStoredOnly ? 0 : 2);
    const Bytes png = claimingSize(small, width, height, std::size_t(padding));
    const MemoryCeiling ceiling(256u << 20);
    QVERIFY(ceiling.isActive());
    Bytes out;
    std::uint32_t w = 0, h = 0, c = 0;
    QCOMPARE(FastPngDecode(png.data(), png.size(), out, &w, &h, &c), expected);
    QCOMPARE(w | h | c, 0u);
}

void TestZorFastPng::zlibAcceptedVariantsDecodeAlikeOrAreRefused_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<uint>("options");
    for (int channels : {3, 4}) {
        QTest::addRow("rgb%s built-in", channels == 4 ? "a" : "") << channels << 0u;
        QTest::addRow("rgb%s computed", channels == 4 ? "a" : "") << channels << uint(FastPngComputedCode);
    }
}

void TestZorFastPng::zlibAcceptedVariantsDecodeAlikeOrAreRefused()
{
    // Every one-bit change of the deflate data that zlib still inflates to a
    // whole image, given a matching Adler-32 and CRC, is a file libpng
    // accepts. Each must decode to libpng's pixels or be refused.
    QFETCH(int, channels);
    QFETCH(uint, options);
    const Pixels px = makePixels(Content::Screenshot, 40, 12, std::uint32_t(channels));
    const Bytes original = encode(px, options);
    const Bytes idat = chunkBytes(original, "IDAT");
    const Bytes stream(idat.begin() + 8, idat.end() - 4);
    const std::size_t filteredSize = std::size_t(px.height) * (px.width * px.channels + 1);
    int accepted = 0, refused = 0;
    // Qt passes libpng's complaints about the variants it refuses on as warnings.
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    const auto restoreWarnings = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    for (std::size_t i = 2; i + 4 < stream.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes changed = stream;
            changed[i] ^= std::uint8_t(1u << bit);
            Bytes inflated(filteredSize + 1);
            z_stream z{};
            QCOMPARE(inflateInit2(&z, -15), Z_OK);
            z.next_in = changed.data() + 2;
            z.avail_in = uInt(changed.size() - 6);
            z.next_out = inflated.data();
            z.avail_out = uInt(inflated.size());
            const int status = inflate(&z, Z_FINISH);
            const std::size_t used = z.total_in, produced = z.total_out;
            inflateEnd(&z);
            if (status != Z_STREAM_END || produced != filteredSize)
                continue;
            changed.resize(2 + used);
            const std::uint32_t adler = std::uint32_t(adler32(1, inflated.data(), uInt(produced)));
            for (int k = 0; k < 4; ++k)
                changed.push_back(std::uint8_t(adler >> (24 - 8 * k)));
            const Bytes png = replaceChunk(original, "IDAT", chunk("IDAT", changed));
            const Bytes viaLibpng = decodeWithQt(png, std::uint32_t(channels));
            if (viaLibpng.empty())
                continue;
            ++accepted;
            Bytes out;
            std::uint32_t w = 0, h = 0, c = 0;
            const FastPngResult result = FastPngDecode(png.data(), png.size(), out, &w, &h, &c);
            if (result != FastPngResult::Ok) {
                QCOMPARE(result, FastPngResult::NotOwnFormat);
                ++refused;
            } else if (out != viaLibpng) {
                QFAIL(qPrintable(QStringLiteral("byte %1 bit %2: other pixels than libpng's").arg(i).arg(bit)));
            }
        }
    }
    QVERIFY(accepted > 0);
    QVERIFY(refused > 0);
}

void TestZorFastPng::decodeFile()
{
    Bytes out;
    std::uint32_t w = 0, h = 0, c = 0;
    const QString missing = m_dir.filePath(QStringLiteral("missing.png"));
    QCOMPARE(FastPngDecodeFile(missing.toLocal8Bit().constData(), out, &w, &h, &c), FastPngResult::CannotOpen);
    const Pixels px = makePixels(Content::Gradient, 50, 7, 4);
    const QString path = m_dir.filePath(QStringLiteral("decode.png"));
    QVERIFY(FastPngEncodeToFile(path.toLocal8Bit().constData(), px.bytes.data(), 50, 7, 4, px.stride));
    QCOMPARE(FastPngDecodeFile(path.toLocal8Bit().constData(), out, &w, &h, &c, 0), FastPngResult::Ok);
    QVERIFY(out == packed(px));
    // A folder opens on Linux but has no readable size.
    QVERIFY(FastPngDecodeFile(m_dir.path().toLocal8Bit().constData(), out, &w, &h, &c) != FastPngResult::Ok);
}

QTEST_MAIN(TestZorFastPng)
#include "test_zorfastpng.moc"
