#include "zorimageoutput.h"
#include "zorpngio.h"

#include <QBuffer>
#include <QtTest>

#include <ctime>

namespace {

// Switches the process's local time zone.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray &zone)
        : m_old(qgetenv("TZ"))
        , m_hadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};

QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }
QByteArray le32(quint32 v) { return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16)); }

quint32 be32(const QByteArray &b, int at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
        | quint8(b[at + 3]);
}

QList<QByteArray> pngChunkTypes(const QByteArray &png)
{
    QList<QByteArray> types;
    for (int pos = 8; pos + 12 <= png.size(); pos += int(be32(png, pos)) + 12)
        types << png.mid(pos + 4, 4);
    return types;
}

QByteArray pngChunkData(const QByteArray &png, const QByteArray &type)
{
    for (int pos = 8; pos + 12 <= png.size(); pos += int(be32(png, pos)) + 12)
        if (png.mid(pos + 4, 4) == type)
            return png.mid(pos + 8, int(be32(png, pos)));
    return QByteArray();
}

// JPEG markers up to SOS, with each APP1's first bytes.
QStringList jpegSegments(const QByteArray &jpeg)
{
    QStringList list;
    int pos = 2;
    while (pos + 4 <= jpeg.size() && quint8(jpeg[pos]) == 0xFF) {
        const quint8 marker = quint8(jpeg[pos + 1]);
        if (marker == 0xDA) {
            list << QStringLiteral("SOS");
            break;
        }
        const int length = (quint8(jpeg[pos + 2]) << 8) | quint8(jpeg[pos + 3]);
        QString name = QStringLiteral("FF%1").arg(marker, 2, 16, QLatin1Char('0')).toUpper();
        if (marker == 0xE1)
            name += QLatin1Char(':') + QString::fromLatin1(jpeg.mid(pos + 4, 4));
        list << name;
        pos += 2 + length;
    }
    return list;
}

QByteArray encodeWithQt(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage testImage(int w = 64, int h = 40)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

const QDateTime kMay(QDate(2024, 5, 6), QTime(14, 3, 9), Qt::LocalTime);

} // namespace

class TestZorImageOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void exifBlockLayout();
    void utcOffsets_data();
    void utcOffsets();
    void pngGetsExifBeforeIdat();
    void pngExifReplaced();
    void jpegExifReplaced();
    void webpGetsExifChunk();
    void formats_data();
    void formats();
    void invalidDateFailsExif_data();
    void invalidDateFailsExif();
    void malformedContainers_data();
    void malformedContainers();
};

void TestZorImageOutput::initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3")); }

void TestZorImageOutput::exifBlockLayout()
{
    ScopedTimeZone zone("Asia/Shanghai");
    const QByteArray block = BuildImageOutputExif(QSize(1920, 1080), kMay, 7560);
    QCOMPARE(block.left(8), QByteArray("II*\0\x08\0\0\0", 8));
    // Each IFD's tags in ascending order, with every tag EXIF readers require.
    auto tagsAt = [&](int ifd, QMap<int, QByteArray> *values) {
        QList<int> tags;
        const int count = quint8(block[ifd]) | (quint8(block[ifd + 1]) << 8);
        for (int i = 0; i < count; ++i) {
            const QByteArray entry = block.mid(ifd + 2 + i * 12, 12);
            const int tag = quint8(entry[0]) | (quint8(entry[1]) << 8);
            tags << tag;
            values->insert(tag, entry.mid(8, 4));
        }
        return tags;
    };
    QMap<int, QByteArray> primary;
    QCOMPARE(tagsAt(8, &primary), (QList<int>{0x011A, 0x011B, 0x0128, 0x0131, 0x0132, 0x0213, 0x8769}));
    QCOMPARE(primary.value(0x0128), le16(2) + le16(0));
    QCOMPARE(primary.value(0x0213), le16(1) + le16(0));
    const int resolutionAt = int(quint8(primary.value(0x011A)[0]) | (quint8(primary.value(0x011A)[1]) << 8));
    QCOMPARE(block.mid(resolutionAt, 8), le32(192) + le32(1));
    const int exifAt = int(quint8(primary.value(0x8769)[0]) | (quint8(primary.value(0x8769)[1]) << 8));
    QMap<int, QByteArray> exif;
    QCOMPARE(tagsAt(exifAt, &exif),
             (QList<int>{0x9000, 0x9003, 0x9004, 0x9010, 0x9011, 0x9012, 0x9101, 0xA000, 0xA001, 0xA002, 0xA003}));
    QCOMPARE(exif.value(0x9000), QByteArray("0231"));
    QCOMPARE(exif.value(0x9101), QByteArray("\x01\x02\x03\x00", 4));
    QCOMPARE(exif.value(0xA000), QByteArray("0100"));
    QCOMPARE(exif.value(0xA002), le32(1920));
    QCOMPARE(exif.value(0xA003), le32(1080));
    QVERIFY(block.contains(QByteArray("Zorbel 1.2.3\0", 13)));
    QCOMPARE(block.count(QByteArray("2024:05:06 14:03:09\0", 20)), 3);
    QCOMPARE(block.count(QByteArray("+08:00\0", 7)), 3);
    // 96 dpi when no resolution is given.
    QVERIFY(BuildImageOutputExif(QSize(2, 2), kMay).contains(le32(96) + le32(1)));
}

void TestZorImageOutput::utcOffsets_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QByteArray>("offset");
    QTest::newRow("UTC") << QByteArray("UTC") << QDate(2024, 5, 6) << QByteArray("+00:00");
    QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << QDate(2024, 5, 6) << QByteArray("+08:00");
    QTest::newRow("St Johns winter") << QByteArray("America/St_Johns") << QDate(2024, 1, 15) << QByteArray("-03:30");
    QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu") << QDate(2024, 5, 6) << QByteArray("+05:45");
}

void TestZorImageOutput::utcOffsets()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QByteArray, offset);
    ScopedTimeZone scoped(zone);
    const QByteArray block = BuildImageOutputExif(QSize(2, 2), QDateTime(date, QTime(9, 30), Qt::LocalTime));
    QCOMPARE(block.count(offset + '\0'), 3);
    QVERIFY(block.contains(date.toString(QStringLiteral("yyyy:MM:dd")).toLatin1() + " 09:30:00"));
}

void TestZorImageOutput::pngGetsExifBeforeIdat()
{
    ScopedTimeZone zone("Asia/Shanghai");
    const QImage image = testImage(1920, 1080);
    QString error = QStringLiteral("stale");
    const QByteArray png = EncodeImageOutput(image, "png", -1, true, &error, kMay);
    QVERIFY(error.isEmpty());
    const QList<QByteArray> types = pngChunkTypes(png);
    const int exif = types.indexOf("eXIf");
    QVERIFY(exif > 0);
    QCOMPARE(types.at(exif + 1), QByteArray("IDAT"));
    const QByteArray block = pngChunkData(png, "eXIf");
    QCOMPARE(block, BuildImageOutputExif(QSize(1920, 1080), kMay));
    QCOMPARE(block.count("2024:05:06 14:03:09"), 3);
    QCOMPARE(block.count("+08:00"), 3);
    // Still the codec's own form, and still a valid PNG for others.
    QCOMPARE(QFPngLoadImage(png).size(), QSize(1920, 1080));
    QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(1920, 1080));

    const QByteArray plain = EncodeImageOutput(image, "png", -1, false, &error, kMay);
    QVERIFY(!plain.isEmpty());
    QVERIFY(!pngChunkTypes(plain).contains("eXIf"));
}

void TestZorImageOutput::pngExifReplaced()
{
    QByteArray png = EncodeImageOutput(testImage(), "png", -1, true, nullptr, kMay.addDays(-3));
    QVERIFY(AddImageOutputExif(png, QSize(64, 40), kMay));
    QCOMPARE(pngChunkTypes(png).count("eXIf"), 1);
    QCOMPARE(pngChunkData(png, "eXIf"), BuildImageOutputExif(QSize(64, 40), kMay));
    const QList<QByteArray> types = pngChunkTypes(png);
    QCOMPARE(types.at(types.indexOf("eXIf") + 1), QByteArray("IDAT"));
}

void TestZorImageOutput::jpegExifReplaced()
{
    QByteArray jpeg = encodeWithQt(testImage(), "JPG");
    // A foreign EXIF segment and an APP2 segment behind the JFIF header.
    const QByteArray oldExif = QByteArray("\xFF\xE1\x00\x0C" "Exif\0\0" "abcd", 14);
    const QByteArray app2 = QByteArray("\xFF\xE2\x00\x06" "ICC!", 8);
    const int afterApp0 = 2 + 2 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
    jpeg.insert(afterApp0, oldExif + app2);
    QCOMPARE(jpegSegments(jpeg).mid(0, 3), (QStringList{"FFE0", "FFE1:Exif", "FFE2"}));

    QVERIFY(AddImageOutputExif(jpeg, QSize(64, 40), kMay));
    const QStringList segments = jpegSegments(jpeg);
    QCOMPARE(segments.mid(0, 3), (QStringList{"FFE1:Exif", "FFE0", "FFE2"}));
    QCOMPARE(segments.count(QStringLiteral("FFE1:Exif")), 1);
    QVERIFY(jpeg.contains(BuildImageOutputExif(QSize(64, 40), kMay)));
    QVERIFY(!jpeg.contains("abcd"));
    QCOMPARE(QImage::fromData(jpeg, "JPG").size(), QSize(64, 40));
}

void TestZorImageOutput::webpGetsExifChunk()
{
    QString error;
    const QByteArray webp = EncodeImageOutput(testImage(), "webp", 80, true, &error, kMay);
    QVERIFY2(!webp.isEmpty(), qPrintable(error));
    const QByteArray block = BuildImageOutputExif(QSize(64, 40), kMay);
    const int at = webp.indexOf("EXIF");
    QVERIFY(at > 12);
    const quint32 length = quint32(quint8(webp[at + 4])) | (quint32(quint8(webp[at + 5])) << 8)
        | (quint32(quint8(webp[at + 6])) << 16) | (quint32(quint8(webp[at + 7])) << 24);
    QCOMPARE(int(length), block.size());
    QCOMPARE(webp.mid(at + 8, block.size()), block);
    QVERIFY(webp.contains("VP8X"));
    QCOMPARE(QImage::fromData(webp, "WEBP").size(), QSize(64, 40));
}

void TestZorImageOutput::formats_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("exif");
    QTest::newRow("JPG") << QByteArray("JPG") << true;
    QTest::newRow("jpeg") << QByteArray("jpeg") << true;
    QTest::newRow("Png") << QByteArray("Png") << true;
    QTest::newRow("WEBP") << QByteArray("WEBP") << true;
    QTest::newRow("avif") << QByteArray("avif") << true;
    QTest::newRow("bmp") << QByteArray("bmp") << false;
}

void TestZorImageOutput::formats()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, exif);
    QCOMPARE(SupportsImageOutputExif(format), exif);
    QString error = QStringLiteral("stale");
    const QByteArray bytes = EncodeImageOutput(testImage(), format, 90, true, &error, kMay);
    QVERIFY2(!bytes.isEmpty(), qPrintable(error));
    QVERIFY(error.isEmpty());
    const bool hasBlock = bytes.contains(BuildImageOutputExif(QSize(64, 40), kMay));
    // AVIF hands the block to its own writer as a text entry, never to the
    // placement here (which does not know AVIF).
    QCOMPARE(hasBlock, exif && format.toLower() != "avif");
    if (format.toLower() == "avif") {
        QByteArray avif = bytes;
        QVERIFY(!AddImageOutputExif(avif, QSize(64, 40), kMay));
    }
    QCOMPARE(QImage::fromData(bytes).size(), QSize(64, 40));
}

void TestZorImageOutput::invalidDateFailsExif_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << QByteArray("png");
    QTest::newRow("jpg") << QByteArray("jpg");
    QTest::newRow("webp") << QByteArray("webp");
}

void TestZorImageOutput::invalidDateFailsExif()
{
    QFETCH(QByteArray, format);
    QString error;
    QTest::ignoreMessage(QtWarningMsg, "[ImageOutputExif::EncodeImageOutput] Image encoding or EXIF output failed");
    QVERIFY(EncodeImageOutput(testImage(), format, 90, true, &error, QDateTime()).isEmpty());
    QCOMPARE(error, QStringLiteral("Failed to write image EXIF metadata."));
    QVERIFY(!EncodeImageOutput(testImage(), format, 90, false, &error, QDateTime()).isEmpty());
    QVERIFY(error.isEmpty());
}

void TestZorImageOutput::malformedContainers_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray png = EncodeImageOutput(testImage(), "png", -1, false, nullptr, kMay);
    const QByteArray jpeg = encodeWithQt(testImage(), "JPG");
    QTest::newRow("png cut short") << png.left(png.size() - 3);
    QTest::newRow("png with trailing bytes") << png + "xx";
    QTest::newRow("png without IDAT") << png.left(8) + png.mid(8, 25) + png.right(12);
    QTest::newRow("jpeg without SOS") << jpeg.left(jpeg.indexOf("\xFF\xDA"));
    QTest::newRow("jpeg bad segment") << jpeg.left(2) + QByteArray("\x00\x10", 2) + jpeg.mid(2);
    QTest::newRow("riff but not webp") << QByteArray("RIFF\x10\0\0\0WEBPjunkjunk", 20);
    QTest::newRow("bmp") << encodeWithQt(testImage(), "BMP");
    QTest::newRow("empty") << QByteArray();
}

void TestZorImageOutput::malformedContainers()
{
    QFETCH(QByteArray, data);
    QByteArray copy = data;
    QVERIFY(!AddImageOutputExif(copy, QSize(64, 40), kMay));
    QCOMPARE(copy, data);
    QVERIFY(!AddImageOutputExif(copy, QSize(0, 40), kMay));
}

QTEST_MAIN(TestZorImageOutput)
#include "test_zorimageoutput.moc"
