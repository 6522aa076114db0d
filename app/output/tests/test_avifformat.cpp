// AVIF: the signature test, the quality option, round trips, and the
// program's plug-in answering before the system's for every QImageWriter.

#include "avifimagehandler.h"
#include "zorimageformats.h"
#include "zorimageoutput.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray box(quint32 size, const QByteArray &major, const QList<QByteArray> &compatible, int padTo = 0)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char(size >> shift));
    bytes += "ftyp" + major + QByteArray(4, '\0');
    for (const QByteArray &brand : compatible)
        bytes += brand;
    if (padTo > bytes.size())
        bytes += QByteArray(padTo - bytes.size(), '\0');
    return bytes;
}

QImage gradient(bool alpha)
{
    QImage image(64, 48, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 5, 128, alpha ? 80 + x * 2 : 255));
    return image;
}

QByteArray writeAvif(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AvifImageHandler handler;
    handler.setDevice(&buffer);
    handler.setOption(QImageIOHandler::Quality, quality);
    return handler.write(image) ? bytes : QByteArray();
}

} // namespace

class TestAvifFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signature_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("major avif") << box(24, "avif", {"mif1"}, 32) << true;
        QTest::newRow("major avis") << box(24, "avis", {}, 32) << true;
        QTest::newRow("mif1 with avif compatible") << box(28, "mif1", {"miaf", "avif"}, 32) << true;
        QTest::newRow("no avif brand") << box(28, "mif1", {"miaf", "heic"}, 32) << false;
        QTest::newRow("5000-byte box") << box(5000, "mif1", {"avif"}, 6000) << false;
        QTest::newRow("size 0 tests 32 bytes") << box(0, "mif1", {"miaf", "avif"}, 32) << true;
        QTest::newRow("under 16 bytes") << QByteArray("\0\0\0\x0C" "ftypavif", 12) << false;
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1", 20) << false;
    }
    void signature()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(AvifImageHandler::CanRead(&buffer), accepted);
        QCOMPARE(buffer.pos(), 0); // only peeked
    }

    void quality()
    {
        QCOMPARE(AvifImageHandler::MaxQuantizerForQuality(80), 13);
        QCOMPARE(AvifImageHandler::MaxQuantizerForQuality(100), 0);
        QCOMPARE(AvifImageHandler::MaxQuantizerForQuality(50), 32);
        QCOMPARE(AvifImageHandler::MaxQuantizerForQuality(0), 63);
        AvifImageHandler handler;
        handler.setOption(QImageIOHandler::Quality, 80);
        handler.setOption(QImageIOHandler::Quality, 101);
        handler.setOption(QImageIOHandler::Quality, -1);
        QCOMPARE(handler.option(QImageIOHandler::Quality).toInt(), 80);
        QVERIFY(!handler.supportsOption(QImageIOHandler::Size));
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("alpha");
        QTest::newRow("with alpha") << true;
        QTest::newRow("opaque") << false;
    }
    void roundTrip()
    {
        QFETCH(bool, alpha);
        const QImage source = gradient(alpha);
        QByteArray bytes = writeAvif(source, 100);
        QVERIFY(!bytes.isEmpty());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        AvifImageHandler handler;
        handler.setDevice(&buffer);
        QVERIFY(handler.canRead());
        QImage back;
        QVERIFY(handler.read(&back));
        QCOMPARE(back.size(), source.size());
        int worst = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QRgb a = source.pixel(x, y);
                const QRgb b = back.pixel(x, y);
                worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                  qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
            }
        // Quality 100 is lossless: every level comes back as it was.
        QVERIFY(AvifImageHandler::IsLosslessQuality(100));
        QCOMPARE(worst, 0);
        QVERIFY(writeAvif(source, 10).size() < bytes.size());
    }

    void programPluginWinsForQImageWriter()
    {
        QVERIFY(ZorImageFormats::Initialize(QStringLiteral(ZOR_PLUGIN_DIR)));
        QVERIFY(ZorImageFormats::IsAvifSupported());
        QString error;
        QImage image = gradient(false);
        const QByteArray exif = BuildImageOutputExif(image.size(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        image.setText(QStringLiteral("Zorbel.OutputExif"), QString::fromLatin1(exif.toBase64()));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shot.avif"));
        QImageWriter writer(path);
        writer.setQuality(90);
        QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // Only our handler places the program's EXIF block.
        QVERIFY(written.contains(exif.mid(0, 32)));
        QImageReader reader(path);
        QCOMPARE(reader.read().size(), image.size());
        // Content sniffing finds it too, whatever the name says.
        const QString misnamed = dir.filePath(QStringLiteral("shot.bin"));
        QVERIFY(QFile::copy(path, misnamed));
        QImageReader sniffing(misnamed);
        sniffing.setDecideFormatFromContent(true);
        QCOMPARE(sniffing.read().size(), image.size());
    }
};

QTEST_MAIN(TestAvifFormat)
#include "test_avifformat.moc"
