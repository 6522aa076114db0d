// Libraries loaded on first use where they cannot be loaded: CTest runs
// this test with an empty file under each one's name first on the library
// path. Reading a QR code, drawing one, playing a Lottie animation and
// reading or writing a workbook each fail and say which library is
// missing; none ends the process.

#include "zorlottie.h"
#include "zorqrcode.h"
#include "zorqrcodewidget.h"
#include "zortablereczip.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList gWarnings;

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        gWarnings << message;
}

bool warned(const QString &library)
{
    for (const QString &warning : gWarnings) {
        if (warning.contains(library + QStringLiteral(", loaded on first use, could not be loaded: ")))
            return true;
    }
    return false;
}

} // namespace

class TestLazyLibrariesMissing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { gWarnings.clear(); }
    void codesAreNotRead();
    void codesAreNotDrawn();
    void animationsDoNotPlay();
    void workbooksAreNotReadOrWritten();
};

void TestLazyLibrariesMissing::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("LD_LIBRARY_PATH").contains(QStringLiteral("no-lazy-libraries")),
             "run by CTest, with the libraries hidden");
    qInstallMessageHandler(keepWarnings);
}

void TestLazyLibrariesMissing::codesAreNotRead()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(DecodeQRCode(picture).isEmpty());
    QVERIFY(warned(QStringLiteral("libZXing.so.2")));
}

void TestLazyLibrariesMissing::codesAreNotDrawn()
{
    QVERIFY(ZorQrCodeWidget::generateQrCodePixmap(QStringLiteral("https://example.org"), ZorQrCodeWidget::Medium)
                .isNull());
    QVERIFY(warned(QStringLiteral("libqrcodegencpp.so.1")));
}

void TestLazyLibrariesMissing::animationsDoNotPlay()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":10,"h":10,"layers":[]})");
    file.close();
    ZorLottie animation(path);
    QVERIFY(!animation.isValid());
    QVERIFY(warned(QStringLiteral("librlottie.so.0-1")));
}

void TestLazyLibrariesMissing::workbooksAreNotReadOrWritten()
{
    ZorTableRecZipReader reader(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    QVERIFY(!reader.isOpen());
    QCOMPARE(reader.entryCount(), qint64(0));
    ZorTableRecZipWriter writer;
    writer.addEntry(QStringLiteral("a.xml"), QByteArray("<a/>"));
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(!writer.writeTo(&out));
    QVERIFY(warned(QStringLiteral("libzip.so.4")));
}

QTEST_MAIN(TestLazyLibrariesMissing)
#include "test_lazylibrariesmissing.moc"
