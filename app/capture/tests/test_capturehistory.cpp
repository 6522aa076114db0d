// Captures kept in the histories and stepped back to in a later capture, on
// the known desktop offscreen: what the capture then shows, what it outputs,
// and what it keeps.
#include "bglayerrecord.h"
#include "capturetestmouse.h"
#include "historyshot.h"
#include "historyshotareas.h"
#include "opentestcapture.h"
#include "screenshotbglayer.h"
#include "threadworker.h"
#include "zorbel.h"
#include "zorlocalstorage.h"
#include "zorpngio.h"
#include "zorscreenmanager.h"
#include "zorscreentesting.h"
#include "zorsettings.h"
#include "zortestscreens.h"
#include "zortesttime.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Capture scene coordinates: the left screen starts at global x -200.
const QRect kFirstSelection(10, 10, 100, 50);
const QPoint kDesktopOrigin(-200, 0);
const QColor kSolid(0x33, 0x99, 0x33);

QImage plain(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

// The same screens as installed, each showing one flat colour.
void installSolidScreens(const QList<QRect> &geometries)
{
    QList<ZorFixedScreen> screens;
    for (int i = 0; i < geometries.size(); ++i) {
        QImage picture(geometries.at(i).size(), QImage::Format_RGB32);
        picture.fill(kSolid);
        screens.append({QStringLiteral("SOLID-%1").arg(i + 1), geometries.at(i), picture, i == 0});
    }
    zorSetFixedScreens(screens);
    ZorScreenManager::instance()->refresh();
}

QImage solidImage(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kSolid);
    return image;
}

void closeCapture(QPointer<ScreenShotWindow> window)
{
    if (window)
        window->shotView()->exitShot();
    ZOR_TRY_VERIFY(!window);
}

// A capture that selects `rect` and copies it.
void captureAndCopy(const QRect &rect)
{
    QPointer<ScreenShotWindow> window = openTestCapture();
    ScreenShotView *view = window->shotView();
    CaptureTestMouse::drag(view->viewport(), rect.topLeft(), rect.bottomRight());
    QCOMPARE(view->getShotRect(), rect);
    view->runAction(1);
    ZOR_TRY_VERIFY(!window);
    HistoryShot::instance()->waitForWrites();
}

} // namespace

class TestCaptureHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { ThreadWorker::releaseGlobalInstance(); }
    void init();
    void cleanup() { ZorTestScreens::uninstall(); }

    void steppingShowsEarlierCaptures();
    void unchangedEntryIsNotKeptAgain_data();
    void unchangedEntryIsNotKeptAgain();
    void missingRatioKeepsThePicturesOwn_data();
    void missingRatioKeepsThePicturesOwn();
    void liveScreensComeBackExactly();
    void lastAreaInDesktopCoordinates();
    void leavingHistoryFollowsTheCursorAgain();

private:
    QTemporaryDir mHome;
};

void TestCaptureHistory::initTestCase()
{
    QVERIFY(mHome.isValid());
    qputenv("XDG_DATA_HOME", mHome.filePath(QStringLiteral("data")).toUtf8());
    LocalStorage.init(mHome.filePath(QStringLiteral("LocalStorage.data")));
    Zorbel::instance();
}

void TestCaptureHistory::init()
{
    ZorTestScreens::installStandard();
    HistoryShot::instance()->clear();
    HistoryShotAreas::instance()->clear();
}

void TestCaptureHistory::steppingShowsEarlierCaptures()
{
    captureAndCopy(kFirstSelection);
    QCOMPARE(HistoryShot::instance()->size(), 1);
    QCOMPARE(HistoryShotAreas::instance()->size(), 1);
    const QImage firstPattern = ZorTestScreens::expectedSceneImage(kFirstSelection);
    installSolidScreens({ZorTestScreens::leftScreen(), ZorTestScreens::rightScreen()});

    QPointer<ScreenShotWindow> window = openTestCapture();
    ScreenShotView *view = window->shotView();
    // R: the earlier selection over today's screens; Shift+R keeps it.
    view->setHistoryShotRect(-1);
    QCOMPARE(view->getShotRect(), kFirstSelection);
    QCOMPARE(plain(view->getRawPixmap(false)), solidImage(kFirstSelection.size()));
    view->setHistoryShotRect(1);
    QCOMPARE(view->getShotRect(), kFirstSelection);
    view->setHistoryShotRect(1);
    QCOMPARE(view->getShotRect(), kFirstSelection);

    // Comma: the earlier capture's screens and selection.
    view->setHistoryShot(-1);
    QCOMPARE(view->getShotRect(), kFirstSelection);
    QCOMPARE(plain(view->getRawPixmap(false)), firstPattern);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QVERIFY(QDir().mkpath(artifacts));
    // The whole desktop as the capture windows show it.
    QImage shownEntry(500, 200, QImage::Format_RGB32);
    shownEntry.fill(Qt::black);
    {
        QPainter painter(&shownEntry);
        view->scene()->render(&painter, QRectF(shownEntry.rect()), QRectF(shownEntry.rect()));
    }
    QVERIFY(shownEntry.save(QDir(artifacts).filePath(QStringLiteral("capture-history-entry.png"))));
    // Before the oldest: stays on it.
    view->setHistoryShot(-1);
    QCOMPARE(plain(view->getRawPixmap(false)), firstPattern);

    // Period: the live screens and a fresh selection.
    view->setHistoryShot(1);
    QVERIFY(view->getScreenshotStatus() < ShotSelected);
    view->setShotRect(kFirstSelection);
    QCOMPARE(plain(view->getRawPixmap(false)), solidImage(kFirstSelection.size()));
    closeCapture(window);
}

// Back from the history to the live capture, the magnifier looks at the
// cursor again, not at where it was left while an earlier capture showed.
void TestCaptureHistory::leavingHistoryFollowsTheCursorAgain()
{
    captureAndCopy(kFirstSelection);
    QPointer<ScreenShotWindow> window = openTestCapture();
    ScreenShotView *view = window->shotView();
    view->setHistoryShot(-1);
    view->setPointInfoFocusPoint(QPoint(3, 4));
    view->setHistoryShot(1);
    QCOMPARE(view->pointInfoFocusPoint(), QCursor::pos() - kDesktopOrigin);
    closeCapture(window);
}

void TestCaptureHistory::unchangedEntryIsNotKeptAgain_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<int>("records");
    QTest::newRow("unchanged") << QPoint() << 1;
    QTest::newRow("moved selection") << QPoint(5, 0) << 2;
}

void TestCaptureHistory::unchangedEntryIsNotKeptAgain()
{
    QFETCH(QPoint, move);
    QFETCH(int, records);
    captureAndCopy(kFirstSelection);
    QPointer<ScreenShotWindow> window = openTestCapture();
    ScreenShotView *view = window->shotView();
    view->setHistoryShot(-1);
    if (!move.isNull())
        view->moveSelectBy(move.x(), move.y());
    view->runAction(1);
    ZOR_TRY_VERIFY(!window);
    HistoryShot::instance()->waitForWrites();
    QCOMPARE(HistoryShot::instance()->size(), records);
}

void TestCaptureHistory::missingRatioKeepsThePicturesOwn_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<double>("shown");
    QTest::newRow("stored ratio wins") << true << 1.5;
    // The codec keeps no ratio: a decoded picture's own is 1.
    QTest::newRow("no ratio: the picture's own") << false << 1.0;
}

void TestCaptureHistory::missingRatioKeepsThePicturesOwn()
{
    QFETCH(bool, stored);
    QFETCH(double, shown);
    const QImage picture = solidImage(QSize(400, 200));
    BgLayerRecord record;
    record.screens.append({ZorTestScreens::leftScreen(), picture, std::nullopt});
    if (stored)
        record.screens.first().devicePixelRatio = 1.5;
    HistoryShot::instance()->push(QVariantMap{{QStringLiteral("BgLayer"), record.toBytes()},
                                              {QStringLiteral("mark"), QByteArray()},
                                              {QStringLiteral("sect"), QByteArray()}});
    HistoryShot::instance()->waitForWrites();

    QPointer<ScreenShotWindow> window = openTestCapture();
    ScreenShotView *view = window->shotView();
    view->setHistoryShot(-1);
    const QPixmap &shownPicture = view->bgLayer()->screenItems().first()->pixmap();
    QCOMPARE(shownPicture.size(), QSize(400, 200));
    QCOMPARE(shownPicture.devicePixelRatio(), shown);
    // The other screen is not part of the record: nothing of it is shown.
    QVERIFY(!view->bgLayer()->screenItems().at(1)->isVisible());
    closeCapture(window);
}

void TestCaptureHistory::liveScreensComeBackExactly()
{
    // A record of three screens, the third below the left one; today's
    // desktop has two.
    const QRect third(-200, 100, 200, 100);
    const QRect thirdInScene = third.translated(-kDesktopOrigin);
    ZorTestScreens::install({ZorTestScreens::leftScreen(), ZorTestScreens::rightScreen(), third});
    const QImage thirdPicture = ZorTestScreens::expectedSceneImage(thirdInScene).convertToFormat(QImage::Format_RGB32);
    captureAndCopy(kFirstSelection);
    ZorTestScreens::installStandard();

    QPointer<ScreenShotWindow> window = openTestCapture();
    ScreenShotView *view = window->shotView();
    view->setHistoryShot(-1);
    QCOMPARE(view->bgLayer()->screenItems().size(), 3);
    view->setShotRect(thirdInScene);
    QCOMPARE(plain(view->getRawPixmap(false)), thirdPicture);

    view->setHistoryShot(1);
    view->setShotRect(thirdInScene);
    const QImage shown = plain(view->getRawPixmap(false));
    QCOMPARE(shown.size(), thirdInScene.size());
    int thirdPixels = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            thirdPixels += shown.pixel(x, y) == thirdPicture.pixel(x, y);
    }
    QCOMPARE(thirdPixels, 0);
    closeCapture(window);
}

void TestCaptureHistory::lastAreaInDesktopCoordinates()
{
    QCOMPARE(ScreenShotView::getHistoryShotRect(-1), QRect());
    captureAndCopy(kFirstSelection);
    QCOMPARE(ScreenShotView::getHistoryShotRect(-1), kFirstSelection.translated(kDesktopOrigin));
    QCOMPARE(ScreenShotView::getHistoryShotRect(-2), QRect());
}

QTEST_MAIN(TestCaptureHistory)
#include "test_capturehistory.moc"
