// RandR monitors Qt does not list, at pixel ratio 2 (QT_SCALE_FACTOR), on a
// private Xvfb: each takes the scale of the Qt screen holding it, and the
// screen list follows the user adding and removing monitors.
#include "zormonitortestdisplay.h"
#include "zorscreenchanges.h"
#include "zorscreenmanager.h"
#include "zortesttime.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

QList<QRect> geometries()
{
    QList<QRect> list;
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList())
        list << screen.geometry();
    return list;
}

} // namespace

class TestZorScreenMonitorsX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void monitorsTakeTheScaleOfTheirQtScreen();
    void followsMonitorRemovalAndAddition();
};

void TestZorScreenMonitorsX11::initTestCase()
{
    ZorScreenManager::init(ZorScreenManager::ScreenshotConfig(nullptr, nullptr));
}

void TestZorScreenMonitorsX11::cleanupTestCase()
{
    ZorScreenManager::release();
}

void TestZorScreenMonitorsX11::monitorsTakeTheScaleOfTheirQtScreen()
{
    // As Qt maps its one screen: distances from its origin are halved.
    QCOMPARE(geometries(), (QList<QRect>{QRect(0, 0, 320, 240), QRect(320, 0, 400, 300)}));
    const QImage image = ZorScreenManager::instance()->screenList().at(1).grabWindowImage(0, 0, 0, 0);
    QCOMPARE(image.size(), QSize(800, 600));
    QCOMPARE(image.devicePixelRatio(), 2.0);
}

void TestZorScreenMonitorsX11::followsMonitorRemovalAndAddition()
{
    QSignalSpy changed(ZorScreenChanges::instance(), &ZorScreenChanges::screensChanged);
    QVERIFY(xrandr({"--delmonitor", "RIGHT"}));
    QVERIFY(changed.wait(zorTestCeiling(15000)));
    QCOMPARE(geometries(), QList<QRect>{QRect(0, 0, 320, 240)});

    changed.clear();
    QVERIFY(xrandr({"--setmonitor", "RIGHT", "800/211x600/159+640+0", "none"}));
    QVERIFY(changed.wait(zorTestCeiling(15000)));
    QCOMPARE(geometries(), (QList<QRect>{QRect(0, 0, 320, 240), QRect(320, 0, 400, 300)}));
}

int main(int argc, char **argv)
{
    if (!xvfb().start("1440x600x24")) {
        qWarning("could not start a private Xvfb");
        return 1;
    }
    qputenv("DISPLAY", xvfb().display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_SCALE_FACTOR", "2");
    if (!xrandr({"--setmonitor", "LEFT", "640/169x480/127+0+0", "none"})
        || !xrandr({"--setmonitor", "RIGHT", "800/211x600/159+640+0", "none"})) {
        qWarning("xrandr failed");
        return 1;
    }
    // The output off: its own monitor goes, Qt keeps one screen over the root.
    QProcess::execute("xrandr", {"--output", "screen", "--off"});
    QApplication app(argc, argv);
    TestZorScreenMonitorsX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorscreenmonitors_x11.moc"
