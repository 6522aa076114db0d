// The running program where a library loaded on first use cannot be loaded
// (an empty file under its name first on the library path): a picture
// pinned from a file still pins, the feature that needs the library says
// which one is missing, and the program keeps running.

#include "pine2ex11.h"
#include "zorapngwriter.h"
#include "zortesttime.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

class TestPinLibraryMissing : public QObject
{
    Q_OBJECT
private slots:
    void pinsWithoutTheLibrary_data();
    void pinsWithoutTheLibrary();
};

void TestPinLibraryMissing::pinsWithoutTheLibrary_data()
{
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QString>("told");
    // An animated PNG plays through FFmpeg: it pins as a still picture.
    QTest::newRow("FFmpeg") << QStringLiteral("libavformat.so.59") << true
                            << QStringLiteral("Playing an animated PNG needs FFmpeg (libavformat.so.59), which could "
                                              "not be loaded: ");
    // A still picture's text is read once the pin rests: without OpenCV the
    // reading does not start.
    QTest::newRow("OpenCV") << QStringLiteral("libopencv_core.so.406") << false
                            << QStringLiteral("Recognizing text needs OpenCV (libopencv_core.so.406), which could not "
                                              "be loaded: ");
}

void TestPinLibraryMissing::pinsWithoutTheLibrary()
{
    QFETCH(QString, hidden);
    QFETCH(bool, animated);
    QFETCH(QString, told);
    const QByteArray display = qgetenv("DISPLAY");
    QTemporaryDir files;
    QVERIFY(files.isValid());
    QVERIFY(QDir(files.path()).mkdir(QStringLiteral("libraries")));
    QFile broken(files.filePath(QStringLiteral("libraries/") + hidden));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.close();
    const QString picture = files.filePath(QStringLiteral("picture.png"));
    QImage red(120, 90, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(120, 90, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    if (animated)
        QVERIFY(ZorApngWriter::write(picture, {red, blue}, {200, 200}, 0));
    else
        QVERIFY(red.save(picture));

    ZorCaptureDesktop::RunningZorbel zorbel;
    const QByteArray saved = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(files.filePath(QStringLiteral("libraries"))));
    const bool started = zorbel.start(display);
    qputenv("LD_LIBRARY_PATH", saved);
    QVERIFY(started);
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles(['%1'])").arg(picture)}));
    const QString pin = waitForPin(display);
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log().contains(told) || !zorbel.isRunning(), qPrintable(zorbel.log()), 10000);
    // A crash after the message would have come by now.
    zorTestPause(500);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts)) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            artifacts + QStringLiteral("/pin-library-missing-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
    }
    QVERIFY2(zorbel.isRunning(), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.log().contains(told), qPrintable(zorbel.log()));
    QVERIFY2(!pin.isEmpty(), "the picture did not pin");
    // It still answers a script.
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("1")}));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestPinLibraryMissing)
#include "test_pinlibrarymissing_e2e_x11.moc"
