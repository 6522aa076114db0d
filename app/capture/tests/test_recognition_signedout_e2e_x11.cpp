// Formula and table recognition signed out, end to end: a running Zorbel
// with no sign-in, the services on a local stub, a capture with the
// recognition action and a drag. The window says the user is not signed in
// and offers Sign in and Retry, as the translation window does; nothing is
// sent to the service.
// The other roads to the online service as a user without it meets them,
// its addresses on closed ports: the translation of a selection (Alt+Q),
// Speak in the recognised-text window (Shift+C) and the update check of
// Configuration's first page.
// Every text on the program's windows is then in the user's words (no
// "JWT", no "Error:", no title ending in "failed"), and the recognised text
// is still there to copy.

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

// A line of text a reader reads at once.
const QString kLine = QStringLiteral("Hello world");

QImage desktopWithLine() { return pictureWithLine(QSize(1000, 700), kBackground, kArea, kLine); }

QString clipboardText(const QByteArray &display)
{
    return QString::fromUtf8(run(display, QStringLiteral("xclip"),
                                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}));
}

// The texts of the program's windows that speak of a fault in the service's
// or the program's own words rather than the user's.
QStringList unfriendlyTexts(const QStringList &names)
{
    QStringList found;
    for (const QString &name : names) {
        if (name.contains(QLatin1String("JWT")) || name.contains(QLatin1String("Error:"))
            || name.contains(QLatin1String("TTS Error"))
            || name.trimmed().endsWith(QLatin1String("failed"), Qt::CaseInsensitive))
            found << name;
    }
    return found;
}

// Clicks the showing element of that name once it shows; false when it
// never does.
bool clickElement(const QByteArray &display, qint64 pid, const QString &name, int timeoutMs = 20000)
{
    const QRect shown = ZorAtspi::findElement(pid, name, timeoutMs);
    if (shown.isEmpty())
        return false;
    ZorAtspi::click(display, shown.center());
    return true;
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
    void withoutTheServiceSaysSoInTheUsersWords_data();
    void withoutTheServiceSaysSoInTheUsersWords();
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

void TestRecognitionSignedOutE2eX11::withoutTheServiceSaysSoInTheUsersWords_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("said");
    QTest::newRow("translation") << "alt+q"
                                 << "Zorbel's own translation runs on its online service, which needs you to be "
                                    "signed in to a Zorbel account.";
    QTest::newRow("speech") << "shift+c" << "Speech is made by Zorbel's online service";
    QTest::newRow("update check") << "about" << "Zorbel could not reach its update service";
}

void TestRecognitionSignedOutE2eX11::withoutTheServiceSaysSoInTheUsersWords()
{
    QFETCH(QString, road);
    QFETCH(QString, said);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopWithLine()));
    RunningZorbel zorbel;
    zorbel.setOnlineServicesAt(QStringLiteral("http://127.0.0.1:%1").arg(ZorTestHttpServer::closedPort()));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const qint64 pid = zorbel.processId();

    if (road == QLatin1String("about")) {
        // The picture covers managed windows.
        pattern.hide();
        QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openConfigurationWindow()")}),
                 qPrintable(zorbel.log()));
        QString window;
        const auto configurationWindow = [&display] {
            return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), QStringLiteral("^Zorbel Configuration$")}))
                .trimmed();
        };
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!(window = configurationWindow()).isEmpty(), 20000);
        const QRect frame = settledWindowGeometry(display, window);
        // The row stands far down the first page: wheeled into view over it.
        QRect check = ZorAtspi::findElement(pid, QStringLiteral("Check for updates"));
        for (int turn = 0; turn < 20 && !check.isEmpty() && !frame.contains(check); ++turn) {
            run(display, QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(frame.center().x() + frame.width() / 4),
                 QString::number(frame.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                 QStringLiteral("3"), QStringLiteral("5")});
            waitWithEvents(300);
            check = ZorAtspi::findElement(pid, QStringLiteral("Check for updates"));
        }
        QVERIFY2(frame.contains(check), qPrintable(ZorAtspi::describeApplications(pid)));
        ZorAtspi::click(display, check.center());
    } else {
        QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.NoAction)")}),
                 qPrintable(zorbel.log()));
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!pattern.overlayWindows().isEmpty(), 15000);
        // The capture takes input once it has painted: the desktop shows dimmed.
        const QPoint outside = kArea.topLeft() - QPoint(40, 40);
        ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.rootImage().pixel(outside) != kBackground.rgb(), 10000);
        dragWithMouse(display, kArea.topLeft(), kArea.bottomRight());
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), road});
        if (road == QLatin1String("shift+c")) {
            // The recognised-text window with its text: then its Speak button.
            QVERIFY2(!ZorAtspi::findElement(pid, QStringLiteral("Copy"), 60000).isEmpty(),
                     qPrintable(ZorAtspi::describeApplications(pid) + zorbel.log()));
            pattern.hide();
            QVERIFY2(clickElement(display, pid, QStringLiteral("Speak")),
                     qPrintable(ZorAtspi::describeApplications(pid) + zorbel.log()));
        }
    }
    const ZorAtspi::Found message = ZorAtspi::findMatching(
        pid, [&said](const QString &name) { return name.contains(said); }, 30000);
    waitWithEvents(500);
    const QStringList names = ZorAtspi::showingNames(pid);
    pattern.hide();
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    saveArtifact(settledRootImage(pattern), QStringLiteral("without_service_%1.png").arg(tag));
    QVERIFY2(unfriendlyTexts(names).isEmpty(), qPrintable(unfriendlyTexts(names).join(QLatin1Char('\n'))));
    QVERIFY2(message.found, qPrintable(names.join(QLatin1Char('\n')) + zorbel.log()));

    if (road == QLatin1String("shift+c")) {
        // The recognised text stays, and its Copy button copies it.
        QVERIFY2(clickElement(display, pid, QStringLiteral("OK")), qPrintable(names.join(QLatin1Char('\n'))));
        const auto saying = [&said](const QString &name) { return name.contains(said); };
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!ZorAtspi::findMatching(pid, saying, 500).found, 10000);
        QVERIFY(clickElement(display, pid, QStringLiteral("Copy")));
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(clipboardText(display).simplified() == kLine,
                                     qPrintable(clipboardText(display)), 10000);
    }
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestRecognitionSignedOutE2eX11)
#include "test_recognition_signedout_e2e_x11.moc"
