// Formula and table recognition signed out, end to end: a running Zorbel
// with no sign-in, the services on a local stub, a capture with the
// recognition action and a drag. The window says the user is not signed in
// and offers Sign in and Retry, as the translation window does; nothing is
// sent to the service.

#include "zoratspifind.h"
#include "zorcapturedesktop_x11.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QPainter>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kArea(150, 120, 360, 240);
const QColor kBackground(200, 210, 220);

QImage desktopPicture()
{
    QImage picture(1000, 700, QImage::Format_RGB32);
    picture.fill(kBackground);
    QPainter painter(&picture);
    painter.fillRect(kArea, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(kArea, Qt::AlignCenter, QStringLiteral("x = a + b"));
    return picture;
}

void saveArtifact(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(QDir(folder).filePath(name));
}

} // namespace

class TestRecognitionSignedOutE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!ZorAtspi::startRegistry(qgetenv("DISPLAY")))
            QFAIL("no accessibility bus");
    }
    void cleanupTestCase() { ZorAtspi::stopRegistry(qgetenv("DISPLAY")); }
    void offersSignInAndRetry_data();
    void offersSignInAndRetry();
};

void TestRecognitionSignedOutE2eX11::offersSignInAndRetry_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("formula") << "LatexRecognition"
                             << "Formulas are read by Zorbel's online service, which needs you to be signed in to a "
                                "Zorbel account. Sign in, then select Retry. Text recognition works on this computer "
                                "without it.";
    QTest::newRow("table") << "OcrTable"
                           << "Tables are read by Zorbel's online service, which needs you to be signed in to a "
                              "Zorbel account. Sign in, then select Retry. Text recognition and QR codes work on "
                              "this computer without it.";
}

void TestRecognitionSignedOutE2eX11::offersSignInAndRetry()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("{}"); });
    qputenv("ZORBEL_API_INTL_URL", server.url().toUtf8());
    qputenv("ZORBEL_API_CN_URL", server.url().toUtf8());

    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture()));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.%1)").arg(action)}),
             qPrintable(zorbel.log()));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!pattern.overlayWindows().isEmpty(), 15000);
    // The capture takes input once it has painted: the desktop shows dimmed.
    const QPoint outside = kArea.topLeft() - QPoint(40, 40);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.rootImage().pixel(outside) != kBackground.rgb(), 10000);
    dragWithMouse(display, kArea.topLeft(), kArea.bottomRight());

    const ZorAtspi::Found said = ZorAtspi::findMatching(
        zorbel.processId(), [&message](const QString &name) { return name == message; }, 30000);
    QVERIFY2(said.found, qPrintable(ZorAtspi::describeApplications(zorbel.processId()) + zorbel.log()));
    for (const QString &button : {QStringLiteral("Sign in"), QStringLiteral("Retry")}) {
        const QRect shown = ZorAtspi::findElement(zorbel.processId(), button, 10000);
        QVERIFY2(!shown.isEmpty(), qPrintable(button + QLatin1Char('\n') + ZorAtspi::describeApplications(zorbel.processId())));
    }
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("windowunmap"), QStringLiteral("--sync"), QString::number(pattern.window())});
    saveArtifact(settledRootImage(pattern), QStringLiteral("recognition_signedout_%1.png").arg(QTest::currentDataTag()));
    QCOMPARE(server.requests().size(), 0);
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestRecognitionSignedOutE2eX11)
#include "test_recognition_signedout_e2e_x11.moc"
