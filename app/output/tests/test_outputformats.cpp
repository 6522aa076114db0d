// What the written files hold: colour resolution of JPEG (files and the
// pictures inside PDFs), the EXIF tags readers require, and one resolution
// stated alike by every format.
#include "pdfexport.h"
#include "zorimageformats.h"
#include "zorimageoutput.h"
#include "zorpngio.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Colour pattern with fine chroma detail: alternating hues one pixel apart.
QImage colourPattern(int w = 96, int h = 64)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ((x + y) % 2) ? qRgb(230, 20, 40) : qRgb(20, 60, 235));
    return image;
}

int be16(const QByteArray &b, int at) { return (quint8(b[at]) << 8) | quint8(b[at + 1]); }

// The sampling factors (h << 4 | v) of every component of the first JPEG
// frame at or after from.
QVector<int> jpegSampling(const QByteArray &jpeg, int from = 0)
{
    int pos = jpeg.indexOf(QByteArray("\xFF\xD8", 2), from);
    if (pos < 0)
        return {};
    pos += 2;
    while (pos + 4 <= jpeg.size() && quint8(jpeg[pos]) == 0xFF) {
        const quint8 marker = quint8(jpeg[pos + 1]);
        const int length = be16(jpeg, pos + 2);
        if (marker >= 0xC0 && marker <= 0xC2) {
            QVector<int> factors;
            const int components = quint8(jpeg[pos + 9]);
            for (int i = 0; i < components; ++i)
                factors << quint8(jpeg[pos + 10 + i * 3 + 1]);
            return factors;
        }
        if (marker == 0xDA)
            break;
        pos += 2 + length;
    }
    return {};
}

// The JFIF density in dots per inch, 0 without one.
int jfifDpi(const QByteArray &jpeg)
{
    const int at = jpeg.indexOf(QByteArray("JFIF\0", 5));
    if (at < 0 || quint8(jpeg[at + 7]) != 1)
        return 0;
    return be16(jpeg, at + 8);
}

int pngDpi(const QByteArray &png)
{
    const int at = png.indexOf("pHYs");
    if (at < 0)
        return 0;
    const quint32 ppm = (quint32(quint8(png[at + 4])) << 24) | (quint32(quint8(png[at + 5])) << 16)
        | (quint32(quint8(png[at + 6])) << 8) | quint8(png[at + 7]);
    return qRound(ppm * 0.0254);
}

quint32 le32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8) | (quint32(quint8(b[at + 2])) << 16)
        | (quint32(quint8(b[at + 3])) << 24);
}

// XResolution of the first little-endian TIFF block in the bytes, in dots
// per inch (with unit inch), 0 without one.
int exifDpi(const QByteArray &bytes)
{
    const int tiff = bytes.indexOf(QByteArray("II*\0", 4));
    if (tiff < 0)
        return 0;
    const QByteArray block = bytes.mid(tiff);
    const int ifd = int(le32(block, 4));
    const int count = quint8(block[ifd]) | (quint8(block[ifd + 1]) << 8);
    int dpi = 0;
    bool inch = false;
    for (int i = 0; i < count; ++i) {
        const int at = ifd + 2 + i * 12;
        const int tag = quint8(block[at]) | (quint8(block[at + 1]) << 8);
        if (tag == 0x011A) {
            const int value = int(le32(block, at + 8));
            dpi = int(le32(block, value) / qMax(1u, le32(block, value + 4)));
        } else if (tag == 0x0128) {
            inch = quint8(block[at + 8]) == 2;
        }
    }
    return inch ? dpi : 0;
}

double psnr(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += d * d;
        }
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

class TestOutputFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(ZorImageFormats::Initialize(QStringLiteral(ZOR_PLUGIN_DIR))); }

    void jpegChroma_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("fullChroma");
        QTest::newRow("100") << 100 << true;
        QTest::newRow("95") << 95 << true;
        QTest::newRow("90") << 90 << true;
        QTest::newRow("89") << 89 << false;
        QTest::newRow("default") << -1 << false;
    }
    void jpegChroma()
    {
        QFETCH(int, quality);
        QFETCH(bool, fullChroma);
        const QImage image = colourPattern();
        QString error;
        const QByteArray jpeg = EncodeImageOutput(image, "jpg", quality, false, &error);
        QVERIFY2(!jpeg.isEmpty(), qPrintable(error));
        const QVector<int> sampling = jpegSampling(jpeg);
        QCOMPARE(sampling.size(), 3);
        QCOMPARE(sampling.at(0), fullChroma ? 0x11 : 0x22);
        QCOMPARE(sampling.at(1), 0x11);
        const QImage back = QImage::fromData(jpeg, "JPG");
        QCOMPARE(back.size(), image.size());
        if (quality == 100)
            QVERIFY2(psnr(image, back) > 45.0, qPrintable(QString::number(psnr(image, back))));
    }

    void pdfPicturesHaveFullChroma()
    {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        QString error;
        QVERIFY2(WritePdfDocument(&buffer, layout, {colourPattern()}, &error), qPrintable(error));
        QVERIFY(pdf.contains("/DCTDecode"));
        QCOMPARE(jpegSampling(pdf, pdf.indexOf("/DCTDecode")), (QVector<int>{0x11, 0x11, 0x11}));
    }

    void jpegExifPassesValidation_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpg") << QByteArray("jpg");
        QTest::newRow("png") << QByteArray("png");
        QTest::newRow("webp") << QByteArray("webp");
    }
    void jpegExifPassesValidation()
    {
        QFETCH(QByteArray, format);
        const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
        if (exiftool.isEmpty())
            QSKIP("exiftool is not installed (scripts/install-deps.sh installs it)");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shot.") + QString::fromLatin1(format));
        QString error;
        const QByteArray bytes = EncodeImageOutput(colourPattern(), format, 95, true, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QProcess tool;
        tool.start(exiftool, {QStringLiteral("-validate"), QStringLiteral("-warning"), QStringLiteral("-a"),
                              QStringLiteral("-s"), path});
        QVERIFY(tool.waitForFinished(zorTestCeiling(60000)));
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        QVERIFY2(out.contains(QLatin1String("OK")) && !out.contains(QLatin1String("Missing")), qPrintable(out));
    }

    void oneResolutionEverywhere_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("exif");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("dpi");
        for (const bool exif : {false, true}) {
            const QByteArray tag = exif ? " with EXIF" : "";
            for (const char *format : {"png", "jpg", "webp", "avif"}) {
                QTest::newRow(QByteArray(format + QByteArray(" ratio 2") + tag).constData())
                    << QByteArray(format) << exif << 2.0 << 192;
                QTest::newRow(QByteArray(format + QByteArray(" ratio 1.5") + tag).constData())
                    << QByteArray(format) << exif << 1.5 << 144;
                QTest::newRow(QByteArray(format + QByteArray(" ratio 1") + tag).constData())
                    << QByteArray(format) << exif << 1.0 << 96;
            }
        }
    }
    void oneResolutionEverywhere()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, exif);
        QFETCH(qreal, ratio);
        QFETCH(int, dpi);
        QImage image = colourPattern();
        // A screen grab's own resolution that must not be scaled again.
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        if (ratio == 1.0) {
            image.setDotsPerMeterX(kZorBaseDotsPerMetre);
            image.setDotsPerMeterY(kZorBaseDotsPerMetre);
        }
        image.setDevicePixelRatio(ratio);
        QCOMPARE(qRound(ZorOutputDotsPerMetre(image) * 0.0254), dpi);
        QString error;
        const QByteArray bytes = EncodeImageOutput(image, format, 90, exif, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        if (format == "png")
            QCOMPARE(pngDpi(bytes), dpi);
        if (format == "jpg")
            QCOMPARE(jfifDpi(bytes), dpi);
        if (format != "png" && (format != "jpg" || exif))
            QCOMPARE(exifDpi(bytes), dpi);
        if (exif && format == "png")
            QCOMPARE(exifDpi(bytes), dpi);
    }
};

QTEST_MAIN(TestOutputFormats)
#include "test_outputformats.moc"
