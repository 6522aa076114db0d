// Libraries loaded on first use where they cannot be loaded: CTest runs
// this test with an empty file under each one's name first on the library
// path. Each row drives the feature that first needs one: it fails or does
// without, the user is told which library is missing, and the process
// carries on (a call into a missing library would end it).

#include "dynamicimagedecodethread.h"
#include "imageprint.h"
#include "zoratspiaccess.h"
#include "zorcapturelibraries.h"
#include "zorcipher.h"
#include "zorimageoutput.h"
#include "zorlottie.h"
#include "zormfcamerareader.h"
#include "zormissinglibrary.h"
#include "zormouseeffects.h"
#include "zornotification.h"
#include "zorocrobject.h"
#include "zorqrcode.h"
#include "zorqrcodewidget.h"
#include "zorsecurekeystore.h"
#include "zorsystemaudiorecord.h"
#include "zortablereczip.h"
#include "zorvideoencoder.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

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

bool writeWebp()
{
    QTemporaryDir dir;
    ZorImageSequenceParams params;
    params.frameSize = QSize(8, 8);
    params.outputPath = dir.filePath(QStringLiteral("a.webp"));
    return !webpEncoder(params).isValid();
}

bool offsetTextOutlines()
{
    // OpenCV loads here: the outlines' offsetting is what is missing.
    return recognizeText();
}

bool readWorkbookStyles()
{
    return readAndWriteWorkbook();
}

bool animateClicks()
{
    const std::unique_ptr<ZorMouseButtonLottie> click(createClickEffect(30, 1));
    const std::unique_ptr<ZorMouseWheelLottie> wheel(createWheelEffect(30, 1));
    return click && wheel && click->frameCount() >= 0;
}

bool snapToElements()
{
    return !ZorElementFinderLoaded();
}

bool recognizeFormula()
{
    return !ZorFormulaRecLoaded();
}

bool openCamera()
{
    ZorMFCameraReader reader;
    QSignalSpy errors(&reader, &ZorMFCameraReader::sigError);
    return !reader.start(QStringLiteral("/dev/video0")) && errors.count() == 1
           && errors.first().first().toString().contains(QStringLiteral("could not be loaded"));
}

bool playWebp()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.webp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray("RIFF\x1a\0\0\0WEBPVP8X", 16) + QByteArray(18, '\0'));
    file.close();
    const AnimatedWebpDecoder decoder(path);
    return !decoder.isValid() && decoder.lastError().contains(QStringLiteral("could not be loaded"));
}

bool printPicture()
{
    QPixmap picture(8, 8);
    picture.fill(Qt::white);
    return !PrintImage(picture, QStringLiteral("Print"), nullptr);
}

struct Row
{
    // The file hidden, which names the row.
    const char *file;
    Road road;
    const char *told;
};

// Each CTest run hides some of these files; a run drives the rows of its own.
const Row kRows[] = {
    {"libZXing.so.2", readCode, "Reading a QR code needs ZXing (libZXing.so.2)"},
    {"libqrcodegencpp.so.1", drawCode, "Drawing a QR code needs qrcodegen (libqrcodegencpp.so.1)"},
    {"librlottie.so.0-1", playAnimation, "Playing a Lottie animation needs rlottie (librlottie.so.0-1)"},
    {"libzip.so.4", readAndWriteWorkbook, "Reading or writing a workbook needs libzip (libzip.so.4)"},
    {"libopencv_core.so.406", recognizeText, "Recognizing text needs OpenCV (libopencv_core.so.406)"},
    {"libcrypto.so.3", sealValue, "Keeping the account's data sealed needs OpenSSL (libcrypto.so.3)"},
    {"libwebp.so.7", writeWebp, "Writing an animated WebP needs libwebp (libwebp.so.7)"},
    {"libwebpmux.so.3", writeWebpResolution, "Writing a WebP's resolution needs libwebpmux (libwebpmux.so.3)"},
    {"libatspi.so.0", findElements, "Finding the element under the pointer needs AT-SPI (libatspi.so.0)"},
    {"libsecret-1.so.0", readStoredKey,
     "Keeping keys in the desktop's secret store needs libsecret (libsecret-1.so.0)"},
    {"libpulse.so.0", recordSound, "Recording sound needs PulseAudio (libpulse.so.0)"},
    {"libQt5Multimedia.so.5", playChime, "Playing sounds needs Qt Multimedia (libQt5Multimedia.so.5)"},
    {"libpolyclipping.so.22", offsetTextOutlines, "Recognizing text needs polyclipping (libpolyclipping.so.22)"},
    {"libQt5Xml.so.5", readWorkbookStyles, "Reading or writing a workbook needs Qt XML (libQt5Xml.so.5)"},
    {"libZorLottie.so.0", animateClicks,
     "Animating clicks and scrolls needs Zorbel's animation library (libZorLottie.so.0)"},
    {"libUiElementFinder.so.0", snapToElements,
     "Snapping a capture to windows and elements needs Zorbel's element finder (libUiElementFinder.so.0)"},
    {"libZorFormulaRec.so.0", recognizeFormula,
     "Recognizing a formula needs Zorbel's formula recognition (libZorFormulaRec.so.0)"},
    {"libwebpdemux.so.2", playWebp, "Playing an animated WebP needs libwebp (libwebpdemux.so.2)"},
    {"libv4l2.so.0", openCamera, "Using a camera needs libv4l2 (libv4l2.so.0)"},
    {"libQt5PrintSupport.so.5", printPicture, "Printing needs Qt Print Support (libQt5PrintSupport.so.5)"},
};

// The folder of empty files CTest put first on the library path.
QDir hiddenFolder()
{
    return QDir(qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':')).first());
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
    QVERIFY2(hiddenFolder().dirName().startsWith(QStringLiteral("no-lazy-")),
             "run by CTest, with the libraries hidden");
    // Every file hidden has its row.
    for (const QString &file : hiddenFolder().entryList(QDir::Files)) {
        bool known = false;
        for (const Row &row : kRows)
            known = known || file == QLatin1String(row.file);
        QVERIFY2(known, qPrintable(file));
    }
    ZorMissingLibrary::setNotice([](const QString &, const QString &message) { gNotices << message; });
}

void TestLazyLibrariesMissing::featureTellsWhatIsMissing_data()
{
    QTest::addColumn<Road>("road");
    QTest::addColumn<QString>("told");
    const QDir hidden = hiddenFolder();
    for (const Row &row : kRows) {
        if (hidden.exists(QLatin1String(row.file)))
            QTest::newRow(row.file) << row.road << QString::fromUtf8(row.told)
                                                         + QStringLiteral(", which could not be loaded: ");
    }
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
