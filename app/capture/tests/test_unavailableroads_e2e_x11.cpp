// The two keys whose feature this desktop cannot give, end to end on a
// running Zorbel: "Pin selected file" (Alt+`) says that file managers here
// do not share their selection and names the road that works, leaving the
// clipboard as it was; the capture's "Window ROI" (Alt+W) ends the capture
// and says that window-region pins are not in this version.

#include "zoratspifind.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QPainter>
#include <QProcess>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QColor kBackground(200, 210, 220);

QImage desktopPicture()
{
    QImage picture(1000, 700, QImage::Format_RGB32);
    picture.fill(kBackground);
    QPainter painter(&picture);
    painter.fillRect(QRect(150, 120, 360, 240), Qt::white);
    return picture;
}

QByteArray clipboardText(const QByteArray &display)
{
    return run(display, QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                  QStringLiteral("-o")});
}

} // namespace

class TestUnavailableRoadsE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!ZorAtspi::startRegistry(qgetenv("DISPLAY")))
            QFAIL("no accessibility bus");
    }
    void cleanupTestCase() { ZorAtspi::stopRegistry(qgetenv("DISPLAY")); }
    void pinSelectedFileNamesTheRoadThatWorks();
    void windowRegionSaysItIsNotInThisVersion();
};

void TestUnavailableRoadsE2eX11::pinSelectedFileNamesTheRoadThatWorks()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    // The user's clipboard holds text of another program's, owned by xclip
    // for as long as this test runs.
    QProcess owner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    owner.setProcessEnvironment(environment);
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"),
                                          QStringLiteral("-quiet")});
    QVERIFY(owner.waitForStarted(5000));
    owner.write("the user's words");
    owner.closeWriteChannel();
    auto stopOwner = qScopeGuard([&owner] {
        owner.kill();
        owner.waitForFinished(5000);
    });
    ZOR_TRY_COMPARE(clipboardText(display), QByteArray("the user's words"));

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+grave")});
    const ZorAtspi::Found said = ZorAtspi::findMatching(
        zorbel.processId(),
        [](const QString &name) {
            return name.contains(QLatin1String("do not share their selection")) && name.contains(QLatin1String("Ctrl+C"))
                && name.contains(QLatin1String("Super+2"));
        },
        30000);
    QVERIFY2(said.found, qPrintable(ZorAtspi::describeApplications(zorbel.processId()) + zorbel.log()));
    QCOMPARE(clipboardText(display), QByteArray("the user's words"));
    QVERIFY(!zorbel.log().contains(QLatin1String("CreatedPin")));
    QVERIFY(zorbel.isRunning());
}

void TestUnavailableRoadsE2eX11::windowRegionSaysItIsNotInThisVersion()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture()));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!pattern.overlayWindows().isEmpty(), 15000);
    const QPoint outside(100, 80);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.rootImage().pixel(outside) != kBackground.rgb(), 10000);
    dragWithMouse(display, QPoint(150, 120), QPoint(510, 360));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+w")});
    const ZorAtspi::Found said = ZorAtspi::findMatching(
        zorbel.processId(),
        [](const QString &name) { return name.contains(QLatin1String("Window-region pins are not in this version")); },
        30000);
    QVERIFY2(said.found, qPrintable(ZorAtspi::describeApplications(zorbel.processId()) + zorbel.log()));
    // The capture has ended.
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 15000);
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestUnavailableRoadsE2eX11)
#include "test_unavailableroads_e2e_x11.moc"
