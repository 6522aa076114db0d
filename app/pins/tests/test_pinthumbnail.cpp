// Thumbnail display of a pin on the offscreen platform (one 800 by 600
// screen at ratio 1): entering and leaving, the region chosen around a
// point or by a selection drag, panning, Shift-scrolling, zooming the
// content inside the thumbnail, the menu entry, "Cut out", and a restored
// thumbnail.
#include "confstorage.h"
#include "keypassmenu.h"
#include "pingraphicview.h"
#include "pintesthome.h"
#include "pintestinput.h"
#include "pintestrenders.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "roiregionselectitem.h"
#include "zorfileutils.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zorstreamtypes.h"
#include "zortesttime.h"

#include <QDir>
#include <QPainter>
#include <QSqlQuery>
#include <QtTest>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

const QPoint kCentre(PinWindowTransfer::kNoAnchor, PinWindowTransfer::kNoAnchor);

} // namespace

class TestPinThumbnail : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void entersAroundThePoint_data();
    void entersAroundThePoint();
    void reentryRestoresSizeAndZoom();
    void alreadyAThumbnail();
    void cursorAnchorsTheRegion();
    void selection_data();
    void selection();
    void panFollowsTheCursor();
    void shiftWheelScrolls();
    void contentZoomStopsAtTheSource();
    void resizeChangesTheRegion();
    void wheelZoomModes_data();
    void wheelZoomModes();
    void notAllowed();
    void menuEntryAndClickAction();
    void cutOut();
    void restoredThumbnailKeepsItsRegion();
    void renders_data();
    void renders();

private:
    PinWindowPixmap *makePin(const QSize &size, const QPoint &at = QPoint(100, 80));
};

void TestPinThumbnail::initTestCase()
{
    initQVariantUtils();
    QStandardPaths::setTestModeEnabled(true);
    ConfStorage::instance()->mLocalSaveFile = QDir(getAppDataPath(TempDir)).filePath(QStringLiteral("config.json"));
}

void TestPinThumbnail::init()
{
    const ZorSettingsRecord defaults;
    gSet = defaults;
    gSet.pinPosition = 0;
    gSet.pinActionOnRepeatPin = 3;
    gSet.pinConfirmationFlags = 0;
    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
    // Right releases open the menu: it runs without a loop here.
    PinWindowMenu::setMenuRunnerForTests([](QMenu *, const QPoint &) -> QAction * { return nullptr; });
}

void TestPinThumbnail::cleanup()
{
    PinWindowMenu::setMenuRunnerForTests({});
    clearPinTestStore();
}

PinWindowPixmap *TestPinThumbnail::makePin(const QSize &size, const QPoint &at)
{
    auto *pin = PinWindowPixmap::fromQPixmap(picture(size.width(), size.height()), &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    pin->show();
    return pin;
}

void TestPinThumbnail::entersAroundThePoint_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRectF>("roi");
    QTest::newRow("1000x800 centre") << QSize(1000, 800) << 1.0 << QRectF(470, 370, 60, 60);
    // 60 / 30: the thumbnail is at least 60 high; the square moves inside.
    QTest::newRow("40x30 centre") << QSize(40, 30) << 2.0 << QRectF(5, 0, 30, 30);
}

void TestPinThumbnail::entersAroundThePoint()
{
    QFETCH(QSize, size);
    QFETCH(double, zoom);
    QFETCH(QRectF, roi);
    PinWindowPixmap *pin = makePin(size, QPoint(-100, -100));
    const QPointF shownCentre = pin->mapImagePointToGlobal(roi.center(), pin->windowData().getTransform(key("Transform")),
                                                           QRectF(QPointF(0, 0), size));
    pin->setDisplayMode(1, kCentre);
    QVERIFY(pin->isDisplayRoiMode());
    QCOMPARE(pin->scaleValue(), zoom);
    QCOMPARE(pin->getDisplayRoi(), roi);
    QCOMPARE(pin->getContentRect().size(), (roi.size() * zoom).toSize());
    // The thumbnail sits where its region was shown.
    QCOMPARE(pin->contentRectF().center(), shownCentre);
    QCOMPARE(pin->view()->sceneRect(), roi);
    // The window is the thumbnail plus the frame.
    QCOMPARE(pin->size(), pin->getContentRect().size() + QSize(2, 2) * PinWindowBase::kFrameMargin);
}

void TestPinThumbnail::reentryRestoresSizeAndZoom()
{
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    pin->setDisplayMode(1, kCentre);
    QCOMPARE(pin->getDisplayRoi(), QRectF(70, 20, 60, 60));
    const QPointF thumbCentre = pin->contentRectF().center();
    pin->setRoiContentScaleValue(thumbCentre, 1.5);
    QCOMPARE(pin->scaleValue(), 1.5);
    QCOMPARE(pin->getDisplayRoi().size(), QSizeF(40, 40));
    QCOMPARE(pin->contentRectF().center(), thumbCentre);

    // Leaving unfolds the whole content around the region, at the old zoom.
    const QPointF regionCentre = pin->getDisplayRoi().center();
    pin->setDisplayMode(0, QPoint(0, 0));
    QVERIFY(!pin->isDisplayRoiMode());
    QCOMPARE(pin->scaleValue(), 1.0);
    QCOMPARE(pin->getContentRect().size(), QSize(200, 100));
    const QRectF source(0, 0, 200, 100);
    QCOMPARE(pin->mapImagePointToGlobal(regionCentre, QTransform(), source), thumbCentre);

    // Entering again: the region's last size around the new point, the
    // thumbnail's last zoom.
    const QPoint at = pin->mapImagePointToGlobal(QPointF(50, 50), QTransform(), source).toPoint();
    pin->setDisplayMode(1, at);
    QCOMPARE(pin->scaleValue(), 1.5);
    QCOMPARE(pin->getDisplayRoi(), QRectF(30, 30, 40, 40));
    QCOMPARE(pin->getContentRect().size(), QSize(60, 60));
}

void TestPinThumbnail::alreadyAThumbnail()
{
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    pin->setDisplayMode(1, kCentre);
    pin->windowData().setRectF(key("ROI"), QRectF(10, 10, 30, 80));
    pin->refreshTransform();
    // In place, the narrow side raised to the smallest thumbnail side.
    pin->setDisplayMode(1, kCentre);
    QCOMPARE(pin->getDisplayRoi(), QRectF(10, 10, 60, 80));
    const QRectF roi = pin->getDisplayRoi();
    const QRect content = pin->getContentRect();
    pin->setDisplayRoiMode(true);
    pin->setDisplayRoi(QRect(0, 0, 100, 100));
    QCOMPARE(pin->getDisplayRoi(), roi);
    QCOMPARE(pin->getContentRect(), content);
    // Scripts toggle it.
    QVERIFY(QMetaObject::invokeMethod(pin, "setDisplayRoiMode", Q_ARG(bool, !pin->isDisplayRoiMode())));
    QVERIFY(!pin->isDisplayRoiMode());
    // The manager's "Show all as thumbnails" and its undoing reach the pin.
    PinWindowRoute::instance()->setDisplayMode(pin, 1, QPoint(0, 0));
    QVERIFY(pin->isDisplayRoiMode());
    QCOMPARE(PinWindowRoute::instance()->displayMode(pin), 1);
    PinWindowRoute::instance()->setDisplayMode(pin, 0, QPoint(0, 0));
    QVERIFY(!pin->isDisplayRoiMode());
}

void TestPinThumbnail::cursorAnchorsTheRegion()
{
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    const QPoint over = pin->getContentRect().topLeft() + QPoint(30, 30);
    QCursor::setPos(over);
    if (QCursor::pos() != over)
        QSKIP("the platform does not move the cursor");
    pin->setDisplayRoiMode(true);
    // A square around the point under the cursor, kept inside the content.
    QCOMPARE(pin->getDisplayRoi(), QRectF(0, 0, 60, 60));
}

void TestPinThumbnail::selection_data()
{
    QTest::addColumn<QSize>("span");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("30x20 refused") << QSize(30, 20) << false;
    QTest::newRow("24x24 accepted") << QSize(24, 24) << true;
    QTest::newRow("60x40 accepted") << QSize(60, 40) << true;
}

void TestPinThumbnail::selection()
{
    QFETCH(QSize, span);
    QFETCH(bool, accepted);
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    const QPoint from = pin->getContentRect().topLeft() + QPoint(10, 10);
    // A right drag draws the region.
    drag(pin, from, from + QPoint(span.width(), span.height()), Qt::RightButton);
    QVERIFY(!pin->roiSelectItem());
    QCOMPARE(pin->isDisplayRoiMode(), accepted);
    if (!accepted) {
        QVERIFY(!pin->windowData().contains(key("ROI")));
        QCOMPARE(pin->getContentRect().size(), QSize(200, 100));
        return;
    }
    const QRectF region(QPointF(10, 10), span);
    QCOMPARE(pin->getDisplayRoi(), region);
    QCOMPARE(pin->getContentRect().size(), span);
    // Shown where it lay on the pin.
    QCOMPARE(pin->getContentRect().topLeft(), from);
    pin->saveData();
    QVERIFY(pin->windowData().getBool(key("IsRoiFromSelection")));
}

void TestPinThumbnail::panFollowsTheCursor()
{
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    pin->setScaleValue(2.0, false);
    pin->refreshTransform();
    pin->setDisplayMode(1, kCentre);
    QCOMPARE(pin->getDisplayRoi(), QRectF(85, 35, 30, 30));
    const QPoint at = pin->getContentRect().center();
    drag(pin, at, at + QPoint(50, 0), Qt::LeftButton, Qt::ShiftModifier);
    // 50 screen pixels at zoom 2 are 25 source pixels; the content follows.
    QCOMPARE(pin->getDisplayRoi(), QRectF(60, 35, 30, 30));
    drag(pin, at, at + QPoint(-400, 300), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(pin->getDisplayRoi(), QRectF(170, 0, 30, 30));
}

void TestPinThumbnail::shiftWheelScrolls()
{
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    pin->setScaleValue(2.0, false);
    pin->refreshTransform();
    pin->setDisplayMode(1, kCentre);
    // 48 screen pixels per notch, 24 source pixels at zoom 2.
    QVERIFY(sendWheel(pin, -120, Qt::ShiftModifier));
    QCOMPARE(pin->getDisplayRoi(), QRectF(85, 59, 30, 30));
    QVERIFY(sendWheel(pin, -120, Qt::ShiftModifier));
    QCOMPARE(pin->getDisplayRoi(), QRectF(85, 70, 30, 30));
    // At the bottom the notch is still used up.
    QVERIFY(sendWheel(pin, -120, Qt::ShiftModifier));
    QCOMPARE(pin->getDisplayRoi(), QRectF(85, 70, 30, 30));
    QCOMPARE(pin->scaleValue(), 2.0);
    QVERIFY(sendWheel(pin, 120, Qt::ShiftModifier));
    QCOMPARE(pin->getDisplayRoi(), QRectF(85, 46, 30, 30));
}

void TestPinThumbnail::contentZoomStopsAtTheSource()
{
    PinWindowPixmap *pin = makePin(QSize(400, 200));
    pin->setDisplayMode(1, kCentre);
    pin->windowData().setRectF(key("ROI"), QRectF(150, 50, 100, 100));
    pin->refreshTransform();
    const QRect thumbnail = pin->getContentRect();
    pin->setRoiContentScaleValue(thumbnail.center(), 0.25);
    QCOMPARE(pin->scaleValue(), 0.5);
    QCOMPARE(pin->getDisplayRoi().size(), QSizeF(200, 200));
    QCOMPARE(pin->getDisplayRoi().top(), 0.0);
    QCOMPARE(pin->getContentRect(), thumbnail);
}

void TestPinThumbnail::resizeChangesTheRegion()
{
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    pin->setDisplayMode(1, kCentre);
    QCOMPARE(pin->getDisplayRoi(), QRectF(70, 20, 60, 60));
    const QRect thumbnail = pin->getContentRect();
    const QPoint corner(thumbnail.right() - 2, thumbnail.bottom() - 2);
    drag(pin, corner, corner + QPoint(20, 10), Qt::LeftButton);
    // Not a zoom: the region grows with the window, in its own shape.
    QCOMPARE(pin->scaleValue(), 1.0);
    const QRect grown = pin->getContentRect();
    QCOMPARE(grown.topLeft(), thumbnail.topLeft());
    QVERIFY(grown.width() >= 75 && grown.height() >= 65);
    QCOMPARE(pin->getDisplayRoi(), QRectF(QPointF(70, 20), QSizeF(grown.size())));
    // The source's edge stops it.
    const QPoint edge(pin->getContentRect().right() - 2, pin->getContentRect().bottom() - 2);
    drag(pin, edge, edge + QPoint(200, 200), Qt::LeftButton);
    QCOMPARE(pin->getDisplayRoi(), QRectF(70, 20, 130, 80));
    QCOMPARE(pin->getContentRect(), QRect(thumbnail.topLeft(), QSize(130, 80)));
}

void TestPinThumbnail::wheelZoomModes_data()
{
    QTest::addColumn<int>("zoomMode");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("thumbnail");
    QTest::addColumn<double>("roiSide");
    QTest::newRow("thumbnail and content") << 0 << true << 1.1 << QSize(66, 66) << 60.0;
    QTest::newRow("content only") << 1 << true << 1.1 << QSize(60, 60) << 60.0 / 1.1;
    QTest::newRow("wheel zoom off") << 0 << false << 1.0 << QSize(60, 60) << 60.0;
}

void TestPinThumbnail::wheelZoomModes()
{
    QFETCH(int, zoomMode);
    QFETCH(bool, enabled);
    QFETCH(double, zoom);
    QFETCH(QSize, thumbnail);
    QFETCH(double, roiSide);
    gSet.pinThumbnailZoomMode = zoomMode;
    gSet.pinEnableWheelZoomInRoiMode = enabled;
    gSet.pinMouseWheelScaleMode = 2;
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    pin->setDisplayMode(1, kCentre);
    // A pause: past the wheel throttle, real time the pin measures.
    zorTestPause(PinWindowTransfer::kWheelIntervalMs + 15);
    sendWheel(pin, 120);
    QVERIFY(qFuzzyCompare(pin->scaleValue(), zoom));
    QCOMPARE(pin->getContentRect().size(), thumbnail);
    QVERIFY(qFuzzyCompare(pin->getDisplayRoi().width(), roiSide));
}

void TestPinThumbnail::notAllowed()
{
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    pin->setThumbnailAllowed(false);
    pin->setDisplayMode(1, kCentre);
    QVERIFY(!pin->isDisplayRoiMode());
    const QPoint from = pin->getContentRect().topLeft() + QPoint(10, 10);
    drag(pin, from, from + QPoint(60, 60), Qt::RightButton);
    QVERIFY(!pin->isDisplayRoiMode());
    QStringList shown;
    PinWindowMenu::setMenuRunnerForTests([&](QMenu *menu, const QPoint &) -> QAction * {
        for (QAction *action : menu->actions())
            shown << action->text();
        return nullptr;
    });
    sendMouse(pin, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    sendMouse(pin, QEvent::MouseButtonRelease, from, Qt::RightButton, Qt::NoButton);
    QVERIFY(shown.contains(QStringLiteral("Set title")));
    QVERIFY(!shown.contains(QStringLiteral("Thumbnail Mode")));
}

void TestPinThumbnail::menuEntryAndClickAction()
{
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    QStringList shown;
    PinWindowMenu::setMenuRunnerForTests([&](QMenu *menu, const QPoint &) -> QAction * {
        shown.clear();
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                shown << action->text();
        }
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Thumbnail Mode")) {
                action->trigger();
                return action;
            }
        }
        return nullptr;
    });
    // Opened by a right click (not a Mouse-reason menu event), the
    // thumbnail still anchors where the menu opened, not at (0, 0).
    const QPoint at = pin->getContentRect().topLeft() + QPoint(150, 60);
    sendMouse(pin, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    sendMouse(pin, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    QVERIFY(pin->isDisplayRoiMode());
    QCOMPARE(pin->getDisplayRoi(), QRectF(120, 30, 60, 60));
    QCOMPARE(shown.indexOf(QStringLiteral("Thumbnail Mode")) + 1, shown.indexOf(QStringLiteral("Set title")));
    QVERIFY(!shown.contains(QStringLiteral("Cut out")));

    // In thumbnail mode the entry is checked and "Cut out" comes first.
    const QPoint inside = pin->getContentRect().center();
    sendMouse(pin, QEvent::MouseButtonPress, inside, Qt::RightButton, Qt::RightButton);
    sendMouse(pin, QEvent::MouseButtonRelease, inside, Qt::RightButton, Qt::NoButton);
    QCOMPARE(shown.value(0), QStringLiteral("Cut out"));
    QVERIFY(shown.contains(QStringLiteral("Copy Original Image")));
    QVERIFY(!pin->isDisplayRoiMode());
    QCOMPARE(pin->getContentRect().size(), QSize(200, 100));

    // Shift and a left double click toggle it too.
    const QPoint point = pin->getContentRect().center();
    sendMouse(pin, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    sendMouse(pin, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    sendMouse(pin, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    sendMouse(pin, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    QVERIFY(pin->isDisplayRoiMode());
    QCOMPARE(pin->getContentRect().size(), QSize(60, 60));
}

void TestPinThumbnail::cutOut()
{
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    pin->cutOut();
    QCOMPARE(PinWindowManager::manager()->pinWindows().size(), 1);
    pin->setDisplayMode(1, kCentre);
    const QRect thumbnail = pin->getContentRect();
    const QImage shown = pin->getExportPixmap(false).toImage().convertToFormat(QImage::Format_ARGB32);
    QPointer<PinWindowPixmap> guard(pin);
    pin->cutOut();
    QVERIFY(QTest::qWaitFor([&guard] { return guard.isNull(); }, zorTestCeiling(5000)));
    const auto pins = PinWindowManager::manager()->pinWindows();
    QCOMPARE(pins.size(), 1);
    auto *made = qobject_cast<PinWindowPixmap *>(pins.first());
    QVERIFY(made);
    QVERIFY(!made->isDisplayRoiMode());
    // A pin of what the thumbnail showed, in its place.
    QCOMPARE(made->getContentRect(), thumbnail);
    QCOMPARE(made->getExportPixmap(true).toImage().convertToFormat(QImage::Format_ARGB32), shown);
}

void TestPinThumbnail::restoredThumbnailKeepsItsRegion()
{
    PinWindowPixmap *pin = makePin(QSize(200, 100));
    pin->setDisplayMode(1, kCentre);
    pin->setRoiContentScaleValue(pin->contentRectF().center(), 1.5);
    const QRectF roi = pin->getDisplayRoi();
    const QRect content = pin->getContentRect();
    QVERIFY(QTest::qWaitFor([pin] { return pin->isSourceSaved(); }, zorTestCeiling(10000)));
    pin->saveData();
    PinWindowRoute::release();
    PinDataQuery::release();
    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
    manager->initPinWindow();
    QCOMPARE(manager->pinWindows().size(), 1);
    pin = qobject_cast<PinWindowPixmap *>(manager->pinWindows().first());
    QVERIFY(pin);
    QVERIFY(pin->isDisplayRoiMode());
    QCOMPARE(pin->getDisplayRoi(), roi);
    QCOMPARE(pin->getContentRect(), content);
    QCOMPARE(pin->scaleValue(), 1.5);
    // The zooms it remembered come back too: leaving returns to 100 %.
    pin->setDisplayMode(0, QPoint(0, 0));
    QCOMPARE(pin->scaleValue(), 1.0);
    pin->saveData();
    QCOMPARE(pin->windowData().getDouble(key("RoiSavedScale")), 1.5);
}

void TestPinThumbnail::renders_data()
{
    addThemeRatioRows();
}

void TestPinThumbnail::renders()
{
    QFETCH(int, theme);
    QFETCH(double, ratio);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    ZorStyleTheme::instance()->realLoadMainQss();
    // The inactive thumbnail's border, with a region selection in progress.
    PinWindowPixmap *pin = makePin(QSize(400, 300), QPoint(200, 150));
    pin->setScaleValue(2.0, false);
    pin->refreshTransform();
    pin->setDisplayMode(1, kCentre);
    pin->windowData().setRectF(key("ROI"), QRectF(150, 100, 80, 60));
    pin->refreshTransform();
    const QPoint from = pin->getContentRect().topLeft() + QPoint(20, 20);
    QCoreApplication::sendPostedEvents();
    const QImage plain = renderPinAt(pin, ratio);
    sendMouse(pin, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    sendMouse(pin, QEvent::MouseMove, from + QPoint(40, 30), Qt::NoButton, Qt::RightButton);
    sendMouse(pin, QEvent::MouseMove, from + QPoint(90, 60), Qt::NoButton, Qt::RightButton);
    QVERIFY(pin->roiSelectItem());
    QCoreApplication::sendPostedEvents();
    const QImage image = renderPinAt(pin, ratio);
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const QString name = QStringLiteral("pin-interaction-thumbnail-%1-r%2.png")
                                 .arg(theme == ZorStyleTheme::Light ? "light" : "dark")
                                 .arg(ratio);
        QVERIFY(image.save(QDir(folder).filePath(name)));
    }
    // Inside the selection the picture takes on the faint selection colour.
    const QPoint probe = (pin->view()->geometry().topLeft() + QPoint(40, 40)) * ratio;
    QVERIFY(qBlue(image.pixel(probe)) > qBlue(plain.pixel(probe)));
    QVERIFY(qRed(image.pixel(probe)) < qRed(plain.pixel(probe)));
    const QPoint outside = (pin->view()->geometry().topLeft() + QPoint(140, 100)) * ratio;
    QCOMPARE(image.pixel(outside), plain.pixel(outside));
    sendMouse(pin, QEvent::MouseButtonRelease, from + QPoint(90, 60), Qt::RightButton, Qt::NoButton);
}

PIN_TEST_MAIN(TestPinThumbnail)
#include "test_pinthumbnail.moc"
