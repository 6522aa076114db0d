// Libraries loaded on first use where they cannot be loaded: CTest runs
// this test with an empty file under each one's name first on the library
// path. Each row drives the feature that first needs one: it fails or does
// without, the user is told which library is missing, and the process
// carries on (a call into a missing library would end it).

#include "zoratspiaccess.h"
#include "zorcipher.h"
#include "zorimageoutput.h"
#include "zorlottie.h"
#include "zormissinglibrary.h"
#include "zornotification.h"
#include "zorocrobject.h"
#include "zorqrcode.h"
#include "zorqrcodewidget.h"
#include "zorsecurekeystore.h"
#include "zorsystemaudiorecord.h"
#include "zortablereczip.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

QStringList gNotices;

// Each road returns true when it failed without reaching the library.
using Road = std::function<bool()>;

bool readCode()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return DecodeQRCode(picture).isEmpty();
}

bool drawCode()
{
    return ZorQrCodeWidget::generateQrCodePixmap(QStringLiteral("https://example.org"), ZorQrCodeWidget::Medium)
        .isNull();
}

bool playAnimation()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":10,"h":10,"layers":[]})");
    file.close();
    return !ZorLottie(path).isValid();
}

bool readAndWriteWorkbook()
{
    ZorTableRecZipReader reader(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    if (reader.isOpen() || reader.entryCount() != 0)
        return false;
    ZorTableRecZipWriter writer;
    writer.addEntry(QStringLiteral("a.xml"), QByteArray("<a/>"));
    QBuffer out;
    return out.open(QIODevice::WriteOnly) && !writer.writeTo(&out);
}

bool recognizeText()
{
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ZorOcr::ZorOcrObject reading(picture, ZorOcr::ZorOcrParams(), ZorOcr::DetLayoutRec);
    return reading.hasError() && reading.getError().toString().contains(QStringLiteral("could not be loaded"));
}

bool sealValue()
{
    return LocalEncrypt(QByteArray("secret")).isEmpty() && LocalDecrypt(QByteArray(48, 'x')).isEmpty();
}

bool writeWebpResolution()
{
    QByteArray webp("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10\x07\x10\x11\x11\x88\x88\xfe\x07\0", 38);
    const QByteArray before = webp;
    return !AddWebpExifChunk(webp, BuildResolutionExif(3780)) && webp == before;
}

bool findElements()
{
    return !ZorAtspiAccess::ready();
}

bool readStoredKey()
{
    return ZorSystemSecureKeyStore::create()->read(QStringLiteral("missing-library")).error
           == SecureKeyStoreError::Unavailable;
}

bool recordSound()
{
    QTemporaryDir dir;
    ZorSystemAudioRecord recording(dir.filePath(QStringLiteral("sound.wav")));
    return !recording.startRecording() && recording.errorString().contains(QStringLiteral("could not be loaded"));
}

bool playChime()
{
    playNotificationSound();
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Road)

class TestLazyLibrariesMissing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { gNotices.clear(); }
    void featureTellsWhatIsMissing_data();
    void featureTellsWhatIsMissing();
};

void TestLazyLibrariesMissing::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("LD_LIBRARY_PATH").contains(QStringLiteral("no-lazy-libraries")),
             "run by CTest, with the libraries hidden");
    ZorMissingLibrary::setNotice([](const QString &, const QString &message) { gNotices << message; });
}

void TestLazyLibrariesMissing::featureTellsWhatIsMissing_data()
{
    QTest::addColumn<Road>("road");
    QTest::addColumn<QString>("told");
    QTest::newRow("ZXing") << Road(readCode)
                           << QStringLiteral("Reading a QR code needs ZXing (libZXing.so.2), which could not be loaded: ");
    QTest::newRow("qrcodegen") << Road(drawCode)
                               << QStringLiteral("Drawing a QR code needs qrcodegen (libqrcodegencpp.so.1), which "
                                                 "could not be loaded: ");
    QTest::newRow("rlottie") << Road(playAnimation)
                             << QStringLiteral("Playing a Lottie animation needs rlottie (librlottie.so.0-1), which "
                                               "could not be loaded: ");
    QTest::newRow("libzip") << Road(readAndWriteWorkbook)
                            << QStringLiteral("Reading or writing a workbook needs libzip (libzip.so.4), which could "
                                              "not be loaded: ");
    QTest::newRow("OpenCV") << Road(recognizeText)
                            << QStringLiteral("Recognizing text needs OpenCV (libopencv_core.so.406), which could not "
                                              "be loaded: ");
    QTest::newRow("libcrypto") << Road(sealValue)
                               << QStringLiteral("Keeping the account's data sealed needs OpenSSL (libcrypto.so.3), "
                                                 "which could not be loaded: ");
    QTest::newRow("libwebpmux") << Road(writeWebpResolution)
                                << QStringLiteral("Writing a WebP's resolution needs libwebpmux (libwebpmux.so.3), "
                                                  "which could not be loaded: ");
    QTest::newRow("AT-SPI") << Road(findElements)
                            << QStringLiteral("Finding the element under the pointer needs AT-SPI (libatspi.so.0), "
                                              "which could not be loaded: ");
    QTest::newRow("libsecret") << Road(readStoredKey)
                               << QStringLiteral("Keeping keys in the desktop's secret store needs libsecret "
                                                 "(libsecret-1.so.0), which could not be loaded: ");
    QTest::newRow("libpulse") << Road(recordSound)
                              << QStringLiteral("Recording sound needs PulseAudio (libpulse.so.0), which could not be "
                                                "loaded: ");
    QTest::newRow("Qt Multimedia") << Road(playChime)
                                   << QStringLiteral("Playing sounds needs Qt Multimedia (libQt5Multimedia.so.5), "
                                                     "which could not be loaded: ");
}

void TestLazyLibrariesMissing::featureTellsWhatIsMissing()
{
    QFETCH(Road, road);
    QFETCH(QString, told);
    QVERIFY(road());
    QVERIFY2(!gNotices.isEmpty(), "the user is told");
    QVERIFY2(gNotices.first().startsWith(told), qPrintable(gNotices.first()));
}

QTEST_MAIN(TestLazyLibrariesMissing)
#include "test_lazylibrariesmissing.moc"
