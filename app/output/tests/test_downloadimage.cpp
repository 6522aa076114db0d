// Images from mime data and from web addresses (against a local server).

#include "mimedataimagehelper.h"
#include "zorhostilegif.h"
#include "zorsolidpng.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QMimeData>
#include <QtTest>

namespace {

QByteArray pngBytes(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG whose header claims width x height; the pixels never follow.
QByteArray claimedPng(quint32 width, quint32 height)
{
    QByteArray bytes = pngBytes(QSize(1, 1));
    const auto put = [&bytes](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    // The header's CRC covers its type and data.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes.at(i));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, crc ^ 0xFFFFFFFFu);
    return bytes;
}

struct Outcome
{
    bool called = false;
    QImage image;
    QString error;
};

} // namespace

class TestDownloadImage : public QObject
{
    Q_OBJECT

    ZorTestHttpServer *m_server = nullptr;

    Outcome download(const QString &url, int timeoutMs = 10000)
    {
        Outcome outcome;
        MimeDataImageHelper::DownloadImageFromUrl(QUrl(url), this,
                                                  [&outcome](const QImage &image, const QString &error) {
                                                      outcome = {true, image, error};
                                                  },
                                                  timeoutMs);
        [&] { ZOR_TRY_VERIFY_WITH_TIMEOUT(outcome.called, 15000); }();
        return outcome;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = new ZorTestHttpServer(this);
        QVERIFY(m_server->listen());
    }

    void mimeData_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<QSize>("offered");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("image data wins") << "public.png" << true << QSize(5, 4) << QSize(3, 3) << false;
        QTest::newRow("png bytes") << "image/png" << false << QSize(5, 4) << QSize(5, 4) << false;
        QTest::newRow("tiff name, png content") << "public.tiff" << false << QSize(5, 4) << QSize(5, 4) << false;
        QTest::newRow("only urls") << QString() << false << QSize(5, 4) << QSize(0, 0) << false;
        // As another program's clipboard offers it: Qt would decode the
        // bytes for the image data without a limit.
        QTest::newRow("20000 x 20000 png offered") << "image/png" << true << QSize(20000, 20000) << QSize(0, 0) << true;
        // Its first frame 1x1, its canvas 100 Mpx.
        QTest::newRow("gif of 10001 x 10000 offered") << "image/gif" << true << QSize(10001, 10000) << QSize(0, 0) << true;
    }
    void mimeData()
    {
        QFETCH(QString, format);
        QFETCH(bool, withImage);
        QFETCH(QSize, offered);
        QFETCH(QSize, expected);
        QFETCH(bool, tooLarge);
        QMimeData mime;
        mime.setUrls({QUrl(QStringLiteral("https://example.invalid/a.png"))});
        if (withImage) {
            QImage image(3, 3, QImage::Format_RGB32);
            image.fill(Qt::red);
            mime.setImageData(image);
        }
        if (!format.isEmpty())
            mime.setData(format, format == QLatin1String("image/gif") ? ZorHostileGif::write(offered, 1)
                                 : offered.width() > 100              ? zorSolidPng(offered, qRgb(9, 9, 9))
                                                                      : pngBytes(offered));
        QCOMPARE(MimeDataImageHelper::OffersImageOverCap(&mime), tooLarge);
        bool refused = !tooLarge;
        QCOMPARE(MimeDataImageHelper::ExtractImageFromMimeData(&mime, &refused).size(), expected);
        QCOMPARE(refused, tooLarge);
    }

    void downloads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QString>("error");
        QTest::newRow("picture") << 200 << pngBytes(QSize(7, 6)) << QSize(7, 6) << QString();
        QTest::newRow("not a picture") << 200 << QByteArray("<html>") << QSize(0, 0) << "Failed to parse image data.";
        QTest::newRow("over 100 megapixels by its header")
            << 200 << claimedPng(20000, 10000) << QSize(0, 0) << "The image is too large.";
        QTest::newRow("empty") << 200 << QByteArray() << QSize(0, 0) << "The download is empty.";
        QTest::newRow("missing") << 404 << QByteArray("nope") << QSize(0, 0) << "*";
        QTest::newRow("over 50 MiB") << 200 << QByteArray(MimeDataImageHelper::kMaxDownloadBytes + 1, 'x') << QSize(0, 0)
                                     << "*";
    }
    void downloads()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QSize, expected);
        QFETCH(QString, error);
        m_server->setHandler([status, body](const ZorTestHttpRequest &) {
            ZorTestHttpResponse response;
            response.status = status;
            response.body = body;
            return response;
        });
        const Outcome outcome = download(m_server->url(QStringLiteral("/pic.png")));
        QCOMPARE(outcome.image.size(), expected);
        if (error == QLatin1String("*"))
            QVERIFY(!outcome.error.isEmpty());
        else
            QCOMPARE(outcome.error, error);
    }

    void refusesOtherSchemes()
    {
        const Outcome outcome = download(QStringLiteral("file:///etc/hostname"));
        QVERIFY(outcome.image.isNull());
        QVERIFY(!outcome.error.isEmpty());
    }

    void silentServerTimesOut()
    {
        m_server->setHandler([](const ZorTestHttpRequest &) {
            ZorTestHttpResponse response;
            response.hang = true;
            return response;
        });
        const Outcome outcome = download(m_server->url(QStringLiteral("/slow")), 300);
        QVERIFY(outcome.image.isNull());
        QVERIFY(!outcome.error.isEmpty());
    }
};

QTEST_MAIN(TestDownloadImage)
#include "test_downloadimage.moc"
