// The running program where FFmpeg cannot be loaded (an empty file under
// libavformat's name first on the library path): an animated PNG pinned
// from a file shows as a still picture, the user is told which library is
// missing, and the program keeps running.

#include "pine2ex11.h"
#include "zorapngwriter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

class TestPinFfmpegMissing : public QObject
{
    Q_OBJECT
private slots:
    void animatedPngPinsWithoutFfmpeg();
};

void TestPinFfmpegMissing::animatedPngPinsWithoutFfmpeg()
{
    const QByteArray display = qgetenv("DISPLAY");
    QTemporaryDir files;
    QVERIFY(files.isValid());
    QVERIFY(QDir(files.path()).mkdir(QStringLiteral("libraries")));
    QFile broken(files.filePath(QStringLiteral("libraries/libavformat.so.59")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.close();
    const QString picture = files.filePath(QStringLiteral("moving.png"));
    QImage red(120, 90, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(120, 90, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    QVERIFY(ZorApngWriter::write(picture, {red, blue}, {200, 200}, 0));

    ZorCaptureDesktop::RunningZorbel zorbel;
    const QByteArray saved = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(files.filePath(QStringLiteral("libraries"))));
    const bool started = zorbel.start(display);
    qputenv("LD_LIBRARY_PATH", saved);
    QVERIFY(started);
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles(['%1'])").arg(picture)}));
    const QString pin = waitForPin(display);
    const QString expected =
        QStringLiteral("Playing an animated PNG needs FFmpeg (libavformat.so.59), which could not be loaded: ");
    QTRY_VERIFY2_WITH_TIMEOUT(zorbel.log().contains(expected) || !zorbel.isRunning(), qPrintable(zorbel.log()), 10000);
    QTest::qWait(500);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        QGuiApplication::primaryScreen()->grabWindow(0).save(artifacts + QStringLiteral("/pin-apng-ffmpeg-missing.png"));
    QVERIFY2(zorbel.isRunning(), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.log().contains(expected), qPrintable(zorbel.log()));
    QVERIFY2(!pin.isEmpty(), "the animated PNG did not pin as a still picture");
    // It still answers a script.
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("1")}));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestPinFfmpegMissing)
#include "test_pinffmpegmissing_e2e_x11.moc"
