// Pin windows and their manager on the offscreen platform (one 800 by 600
// screen at the origin): placement and transform rules, image pins made from
// captures, files and mime data, the repeat rule, the store's life cycle
// across manager lifetimes (program starts) and the mended faults.
#include "clipmetadata.h"
#include "pindatabase.h"
#include "pinwindowanimation.h"
#include "pinwindowdata.h"
#include "pindataitem.h"
#include "pinpictureprefetch.h"
#include "pinshakedetector.h"
#include "pintesthome.h"
#include "pintestnotices.h"
#include "pintestunusablestores.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "pinstorewriter.h"
#include "threadworker.h"
#include "zorcalltime.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zorstreamtypes.h"
#include "zorsolidpng.h"
#include "zorteststatistics.h"
#include "zortestmemoryceiling.h"
#include "zortrack.h"
#include "zortesttime.h"

#include <QScreen>
#include <QApplication>
#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImageWriter>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

QPixmap picture(int w, int h, double ratio = 1.0)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// What a capture's pin action hands over.
QMimeData *captureMime(const QPixmap &pixmap, const QPoint &pos, double strength = 0, double radius = 0)
{
    auto *mime = new QMimeData;
    mime->setImageData(pixmap.toImage());
    ClipMetaData meta;
    meta.pastePos = pos;
    meta.borderRadius = radius;
    meta.devicePixelRatio = pixmap.devicePixelRatio();
    if (strength > 0)
        meta.borderParams = QJsonObject{{QStringLiteral("strength"), strength}};
    SetClipMetaDataToMimeData(mime, &meta);
    return mime;
}

QString writeImageFile(const QString &name, int dpi, const QSize &size = QSize(200, 100))
{
    QImage image = picture(size.width(), size.height()).toImage();
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    const QString path = QDir(getAppDataPath(TempDir)).filePath(name);
    image.save(path, "PNG");
    return path;
}

// -1 when the store could not be read (a pass of the writer holds it).
int rowCount(const QString &where = QString())
{
    QSqlQuery query = PinDataQuery::query();
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem") + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        || !query.next())
        return -1;
    return query.value(0).toInt();
}

PinWindowManager *startManager()
{
    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
    return manager;
}

PinWindowPixmap *onlyPin(PinWindowManager *manager)
{
    return manager->pinWindows().size() == 1 ? qobject_cast<PinWindowPixmap *>(manager->pinWindows().first())
                                             : nullptr;
}

bool waitForSource(PinWindowPixmap *pin)
{
    return QTest::qWaitFor([pin] { return pin->isSourceSaved(); }, zorTestCeiling(10000));
}

} // namespace

class TestPinWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void placement_data();
    void placement();
    void displayedOn_data();
    void displayedOn();
    void onTheDesk_data();
    void onTheDesk();
    void fitAndDisplayRules();
    void minimumZoom_data();
    void minimumZoom();
    void shadowSource_data();
    void shadowSource();
    void shakeGesture_data();
    void shakeGesture();
    void captureLandsOverItsRegion();
    void rotateAndFlip();
    void highDensityCapture();
    void imageFileDensity_data();
    void imageFileDensity();
    void imageFileOverTheCapRefused();
    void filesBecomeOnePinEach();
    void manyFilesAsk_data();
    void manyFilesAsk();
    void tinyPictureAsks_data();
    void tinyPictureAsks();
    void clipMetadataPlacesThePin();
    void noSupportedKind();
    void repeatRule_data();
    void repeatRule();
    void samePixelBytesInAnotherShapeIsNoRepeat();
    void restartRestoresThePin();
    void restartRestoresEveryPinsOwnPicture();
    void restoreGuardOverThreeStarts();
    void historyIsPruned_data();
    void historyIsPruned();
    void pruningReachesItsBound_data();
    void pruningReachesItsBound();
    void deletionsOfManyRowsSeeQueuedChanges_data();
    void deletionsOfManyRowsSeeQueuedChanges();
    void unreadableFilesKeepThePin_data();
    void unreadableFilesKeepThePin();
    void implausibleMetaKeepsThePin_data();
    void implausibleMetaKeepsThePin();
    void pinMadeWhileStoreLockedIsKept();
    void destroyLeavesNothing();
    void destroyBeforeSourceWritten();
    void markingRefusedUnderPenetration();
    void borderFollowsColourSettings_data();
    void borderFollowsColourSettings();

private:
    // The properties of each statistics event of that name the case sent.
    QList<QJsonObject> events(const QString &name) const { return m_statistics.events(name); }

    ZorTestStatistics m_statistics;
    bool m_sendStatistics = true;
};

void TestPinWindows::initTestCase()
{
    initQVariantUtils();
    LocalStorage.set(QStringLiteral("SmallImageContinue"), true);
    QVERIFY(m_statistics.listen());
    ZorTrack::instance()->init({&m_sendStatistics});
}

void TestPinWindows::init()
{
    gSet.pinPosition = 0;
    gSet.pinActionOnRepeatPin = 3;
    gSet.pinSupportedType = 31;
    gSet.pinMaxHistoryCount = 100;
    gSet.pinFitToScreen = true;
    gSet.pinRestoreUnclosedOnStartup = true;
    // The statistics of earlier cases may still be on their way.
    QVERIFY(m_statistics.beginCase());
    startManager();
}

void TestPinWindows::cleanup()
{
    PinWindowRoute::release();
    PinWindowPixmap::setConfirmForTests({});
    LocalStorage.set(QStringLiteral("SmallImageContinue"), true);
    QFile::remove(getPinWindowDatabaseFilePath());
    QDir data(getAppDataPath(DataDir));
    for (const QString &name : data.entryList(QDir::Files))
        data.remove(name);
}

void TestPinWindows::placement_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("withCapture");
    QTest::addColumn<QPoint>("expected");
    const QPoint cursor(500, 500);
    QTest::newRow("capture position") << 0 << QSize(400, 300) << true << QPoint(100, 80);
    QTest::newRow("no capture: cursor screen") << 0 << QSize(401, 301) << false << QPoint(1000 - 200, 600 - 150);
    QTest::newRow("mouse") << 1 << QSize(401, 301) << true << QPoint(300, 350);
    QTest::newRow("primary centre") << 2 << QSize(101, 51) << true << QPoint(-150, 24);
    QTest::newRow("unknown") << 7 << QSize(10, 10) << true << QPoint(0, 0);
}

void TestPinWindows::placement()
{
    QFETCH(int, mode);
    QFETCH(QSize, size);
    QFETCH(bool, withCapture);
    QFETCH(QPoint, expected);
    const QPoint capture(100, 80);
    const QRect primary(-200, 0, 200, 100);
    const QRect cursorScreen(0, 0, 2001, 1201);
    QCOMPARE(PinWindowTransfer::placementTopLeft(mode, size, withCapture ? &capture : nullptr, QPoint(500, 500),
                                                 primary, cursorScreen),
             expected);
}

void TestPinWindows::displayedOn_data()
{
    QTest::addColumn<QRect>("content");
    QTest::addColumn<bool>("displayed");
    // On a 1920x1080 screen at 0,0.
    QTest::newRow("wholly on it") << QRect(100, 100, 400, 300) << true;
    QTest::newRow("small, wholly on it") << QRect(0, 0, 32, 40) << true;
    QTest::newRow("over the top-left edge, centre on it") << QRect(-5, -5, 45, 45) << true;
    QTest::newRow("most of it beyond the right edge") << QRect(1820, 300, 500, 300) << false;
    QTest::newRow("a corner on it") << QRect(1900, 1060, 60, 40) << false;
    QTest::newRow("half over the bottom edge, centre on it") << QRect(300, 920, 400, 300) << true;
    QTest::newRow("beside it") << QRect(1920, 0, 400, 300) << false;
}

void TestPinWindows::displayedOn()
{
    QFETCH(QRect, content);
    QFETCH(bool, displayed);
    QCOMPARE(PinWindowTransfer::isDisplayedOn(content, QRect(0, 0, 1920, 1080)), displayed);
}

// A restored pin stays where it is when every pixel of it is on a monitor;
// one reaching off the desk is brought back by the fit.
void TestPinWindows::onTheDesk_data()
{
    QTest::addColumn<QRect>("offset"); // from the primary screen's corner
    QTest::addColumn<bool>("onDesk");
    QTest::newRow("inside") << QRect(100, 100, 400, 300) << true;
    QTest::newRow("off the left") << QRect(-50, 100, 400, 300) << false;
    QTest::newRow("off the top") << QRect(100, -1, 400, 300) << false;
    QTest::newRow("empty") << QRect(100, 100, 0, 0) << false;
}

void TestPinWindows::onTheDesk()
{
    QFETCH(QRect, offset);
    QFETCH(bool, onDesk);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Only the primary screen's left and top edges are sure to be the desk's.
    QVERIFY(screen.left() == 0 && screen.top() == 0);
    QCOMPARE(PinWindowTransfer::onTheDesk(QRectF(offset)), onDesk);
}

void TestPinWindows::fitAndDisplayRules()
{
    QCOMPARE(PinWindowTransfer::fitScale(QSizeF(3000, 500), QRect(0, 0, 1920, 1080), 0.95), 1824.0 / 3000);
    QCOMPARE(PinWindowTransfer::fitScale(QSizeF(1800, 900), QRect(0, 0, 1920, 1080), 0.8),
             std::min(1536.0 / 1800, 864.0 / 900));
    QCOMPARE(PinWindowTransfer::fitScale(QSizeF(100, 100), QRect(0, 0, 1920, 1080), 0.8), 1.0);
    QVERIFY(qFuzzyCompare(PinWindowTransfer::pixelRatioZoom(1.0, 2.0), 1 / 0.6));
    QVERIFY(qFuzzyCompare(PinWindowTransfer::pixelRatioZoom(2.0, 1.0), 0.6));
    QCOMPARE(PinWindowTransfer::windowGeometryFor(QRectF(100.5, 80.5, 10, 10), 15), QRect(86, 66, 40, 40));
    QCOMPARE(PinWindowTransfer::windowGeometryFor(QRectF(-100.5, -80.5, 10, 10), 15), QRect(-116, -96, 40, 40));
}

void TestPinWindows::minimumZoom_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<double>("minimum");
    QTest::newRow("400 by 300") << QSize(400, 300) << 32.0 / 300;
    QTest::newRow("16 by 400") << QSize(16, 400) << 1.0;
    QTest::newRow("320 by 640") << QSize(320, 640) << 0.1;
}

void TestPinWindows::minimumZoom()
{
    QFETCH(QSize, source);
    QFETCH(double, minimum);
    std::unique_ptr<QMimeData> mime(captureMime(picture(source.width(), source.height()), QPoint(10, 10)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    QCOMPARE(pin->getMinScaleValue(), minimum);
}

void TestPinWindows::shadowSource_data()
{
    QTest::addColumn<QSizeF>("source");
    QTest::addColumn<bool>("shadowed");
    QTest::newRow("400 by 300") << QSizeF(400, 300) << true;
    QTest::newRow("32767 wide") << QSizeF(32767, 20) << true;
    QTest::newRow("32768 wide: skipped") << QSizeF(32768, 20) << false;
    QTest::newRow("40000 tall: skipped") << QSizeF(20, 40000) << false;
}

// The shadow of an item as large as the source, around its top-left
// corner: a source beyond what a pixmap holds is drawn without one.
void TestPinWindows::shadowSource()
{
    QFETCH(QSizeF, source);
    QFETCH(bool, shadowed);
    QGraphicsScene scene;
    auto *item = scene.addRect(QRectF(QPointF(0, 0), source), Qt::NoPen, QBrush(Qt::white));
    auto *effect = new BlurEffect(QColor(0, 0, 255), 15);
    item->setGraphicsEffect(effect);
    if (!shadowed)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[BlurEffect::drawBlur\\] Skip invalid effect source rect:")));
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, 60, 60), QRectF(-30, -30, 60, 60));
    painter.end();
    // Inside: the item; 10 pixels outside its corner: the shadow or nothing.
    QCOMPARE(image.pixel(40, 40), qRgb(255, 255, 255));
    QCOMPARE(qAlpha(image.pixel(25, 25)) > 0, shadowed);
    QCOMPARE(qAlpha(image.pixel(40, 25)) > 0, shadowed);
}

void TestPinWindows::shakeGesture_data()
{
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<bool>("detected");
    auto strokes = [](int count, int length) {
        QList<QPoint> moves{QPoint(100, 100)};
        for (int i = 0; i < count; ++i)
            moves.append(QPoint(i % 2 == 0 ? 100 + length : 100, 100));
        return moves;
    };
    QTest::newRow("five strokes") << strokes(5, 30) << 50 << true;
    QTest::newRow("four strokes") << strokes(4, 30) << 50 << false;
    QTest::newRow("short strokes") << strokes(6, 29) << 50 << false;
    QTest::newRow("too slow") << strokes(5, 30) << 200 << false;
    QList<QPoint> vertical{QPoint(100, 100)};
    for (int i = 0; i < 8; ++i)
        vertical.append(QPoint(100, i % 2 == 0 ? 160 : 100));
    QTest::newRow("vertical") << vertical << 50 << false;
}

void TestPinWindows::shakeGesture()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(int, stepMs);
    QFETCH(bool, detected);
    PinShakeDetector detector;
    qint64 now = 100000;
    bool seen = false;
    for (const QPoint &move : moves) {
        seen = detector.addMove(move, now, 30) || seen;
        now += stepMs;
    }
    QCOMPARE(seen, detected);
    if (!detected)
        return;
    // A second shake right after the first is ignored.
    bool again = false;
    for (const QPoint &move : moves) {
        again = detector.addMove(move, now, 30) || again;
        now += stepMs;
    }
    QVERIFY(!again);
}

void TestPinWindows::captureLandsOverItsRegion()
{
    std::unique_ptr<QMimeData> mime(captureMime(picture(400, 300), QPoint(100, 80)));
    bool ok = false;
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get(), &ok));
    QVERIFY(ok);
    QVERIFY(pin);
    QCOMPARE(pin->windowData().getRect(QStringLiteral("SrcGeometry")), QRect(100, 80, 400, 300));
    QCOMPARE(pin->windowData().getPointF(QStringLiteral("CenterPos")), QPointF(300, 230));
    QCOMPARE(pin->scaleValue(), 1.0);
    QCOMPARE(pin->geometry(), QRect(85, 65, 430, 330));
    QCOMPARE(pin->getContentRect(), QRect(100, 80, 400, 300));
    QVERIFY(pin->isVisible());
    QVERIFY(pin->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(pin->windowFlags() & Qt::BypassWindowManagerHint));
    QCOMPARE(pin->dataItem().type(), QStringLiteral("Image"));
    QCOMPARE(rowCount(QStringLiteral("pinOnScreen = 1 AND \"group\" = 'default'")), 1);
    QCOMPARE(pin->getMinScaleValue(), std::min(32.0 / 300, 1.0));
    QVERIFY(waitForSource(pin));
    QVERIFY(QFile::exists(pin->getSaveFilePath(QStringLiteral("png"))));
    QVERIFY(QFile::exists(pin->getSaveFilePath(QStringLiteral("meta"))));
}

void TestPinWindows::rotateAndFlip()
{
    std::unique_ptr<QMimeData> mime(captureMime(picture(200, 100), QPoint(100, 100)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    const QTransform start = pin->windowData().getTransform(QStringLiteral("Transform"));
    pin->rotateToRight();
    QCOMPARE(pin->getContentRect(), QRect(150, 50, 100, 200));
    // The top-left source corner is now top-right on screen.
    const QTransform turned = pin->windowData().getTransform(QStringLiteral("Transform"));
    QCOMPARE(turned.map(QPointF(0, 0)), QPointF(99, 0));
    pin->horizontalFlip();
    QCOMPARE(pin->windowData().getTransform(QStringLiteral("Transform")).map(QPointF(0, 0)), QPointF(0, 0));
    pin->horizontalFlip();
    for (int i = 0; i < 3; ++i)
        pin->rotateToRight();
    const QTransform back = pin->windowData().getTransform(QStringLiteral("Transform"));
    for (const QPointF &p : {QPointF(0, 0), QPointF(200, 100), QPointF(37, 12)})
        QVERIFY2(QLineF(back.map(p), start.map(p)).length() < 1e-6, qPrintable(QString::number(back.map(p).x())));
    QCOMPARE(pin->getContentRect(), QRect(100, 100, 200, 100));
}

void TestPinWindows::highDensityCapture()
{
    std::unique_ptr<QMimeData> mime(captureMime(picture(800, 600, 2.0), QPoint(20, 30)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    QCOMPARE(pin->getContentRect(), QRect(20, 30, 400, 300));
    QCOMPARE(pin->windowData().getDouble(QStringLiteral("ImageDevicePixelRatio")), 2.0);
    QCOMPARE(pin->pixmapPinData()->value(QStringLiteral("Width")).toInt(), 800);
    QCOMPARE(pin->pixmapPinData()->value(QStringLiteral("Height")).toInt(), 600);
}

void TestPinWindows::imageFileDensity_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("logical");
    QTest::newRow("144 dpi") << 144 << QSize(100, 50);
    QTest::newRow("96 dpi") << 96 << QSize(200, 100);
    QTest::newRow("300 dpi") << 300 << QSize(200, 100);
}

void TestPinWindows::imageFileDensity()
{
    QFETCH(int, dpi);
    QFETCH(QSize, logical);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(writeImageFile(QStringLiteral("d%1.png").arg(dpi), dpi))});
    bool ok = false;
    // Picture files are read in the background: the pin comes after the call.
    QVERIFY(!PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime, &ok));
    QVERIFY(ok);
    ZOR_TRY_COMPARE(PinWindowManager::manager()->pinWindows().size(), 1);
    QCOMPARE(PinWindowManager::manager()->pinWindows().first()->getContentRect().size(), logical);
}

// 20000 x 20000 pixels in a file of about 1.2 MB: refused from its header,
// with a message, and the call returns at once; nor does it become a file pin.
void TestPinWindows::imageFileOverTheCapRefused()
{
    const QString path = QDir(getAppDataPath(TempDir)).filePath(QStringLiteral("huge.png"));
    QVERIFY(zorWriteSolidPng(path, QSize(20000, 20000), qRgb(40, 120, 200)));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // Reading the picture, or waiting for its read, would be the call's own
    // time; a busy machine adds only the wait for a processor.
    ZorCallTime clock;
    PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime);
    const ZorCallTime::Spent call = clock.spent();
    QVERIFY2(call.ownMs() < 500, qPrintable(QStringLiteral("the call ") + call.text()));
    ZOR_TRY_VERIFY(!shownNotices().filter(QStringLiteral("too large")).isEmpty());
    // A pause: no pin follows the refusal.
    zorTestPause(200);
    QVERIFY(PinWindowManager::manager()->pinWindows().isEmpty());
}

void TestPinWindows::filesBecomeOnePinEach()
{
    QList<QUrl> urls;
    for (int i = 0; i < 3; ++i)
        urls.append(QUrl::fromLocalFile(writeImageFile(QStringLiteral("img%1.png").arg(i), 96, QSize(60 + i, 40))));
    for (int i = 0; i < 2; ++i) {
        const QString path = QDir(getAppDataPath(TempDir)).filePath(QStringLiteral("note%1.txt").arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain words");
        urls.append(QUrl::fromLocalFile(path));
    }
    QMimeData mime;
    mime.setUrls(urls);
    bool ok = false;
    QVERIFY(!PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime, &ok));
    QVERIFY(ok);
    // Each image became a pin of its own once read, and the two text files
    // one file pin after them, in file order: the file pin is not hidden
    // under the pictures.
    ZOR_TRY_COMPARE(PinWindowManager::manager()->pinWindows().size(), 4);
    QStringList kinds;
    QList<QSize> sizes;
    for (PinWindow *pin : PinWindowManager::manager()->pinWindows()) {
        kinds.append(pin->pinType());
        if (pin->pinType() == QLatin1String("Image"))
            sizes.append(pin->getContentRect().size());
    }
    QCOMPARE(kinds.last(), QStringLiteral("File"));
    QCOMPARE(kinds.count(QStringLiteral("Image")), 3);
    std::sort(sizes.begin(), sizes.end(), [](const QSize &a, const QSize &b) { return a.width() < b.width(); });
    QCOMPARE(sizes, (QList<QSize>{QSize(60, 40), QSize(61, 40), QSize(62, 40)}));
}

void TestPinWindows::manyFilesAsk_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("pins");
    QTest::newRow("15 files") << 15 << false << false << 15;
    // Declined as pictures, the files are still files: one file pin.
    QTest::newRow("16 files, cancel") << 16 << false << true << 1;
    QTest::newRow("16 files, continue") << 16 << true << true << 16;
}

void TestPinWindows::manyFilesAsk()
{
    QFETCH(int, files);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(int, pins);
    QList<QUrl> urls;
    for (int i = 0; i < files; ++i)
        urls.append(QUrl::fromLocalFile(writeImageFile(QStringLiteral("many%1.png").arg(i), 96, QSize(30 + i, 30))));
    bool wasAsked = false;
    PinWindowPixmap::setConfirmForTests([&](const QString &title, const QString &message, const QString &key) {
        wasAsked = true;
        [&] {
            QCOMPARE(title, QStringLiteral("Performance Warning"));
            QVERIFY(message.contains(QString::number(files)));
            QCOMPARE(key, QStringLiteral("ManyImagesContinue"));
        }();
        return answer;
    });
    QMimeData mime;
    mime.setUrls(urls);
    PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime);
    QCOMPARE(wasAsked, asked);
    ZOR_TRY_COMPARE(PinWindowManager::manager()->pinWindows().size(), pins);
}

void TestPinWindows::tinyPictureAsks_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("pins");
    QTest::newRow("file, cancel") << true << false << 0;
    QTest::newRow("file, continue") << true << true << 1;
    QTest::newRow("picture data, cancel") << false << false << 0;
    QTest::newRow("picture data, continue") << false << true << 1;
}

// A picture under 24 pixels asks first; Cancel ends the pinning: the data
// is not handed to the next pin kind (the file's address as a text pin).
void TestPinWindows::tinyPictureAsks()
{
    QFETCH(bool, fromFile);
    QFETCH(bool, answer);
    QFETCH(int, pins);
    LocalStorage.remove(QStringLiteral("SmallImageContinue"));
    int asked = 0;
    PinWindowPixmap::setConfirmForTests([&](const QString &title, const QString &, const QString &key) {
        ++asked;
        [&] {
            QCOMPARE(title, QStringLiteral("Size Warning"));
            QCOMPARE(key, QStringLiteral("SmallImageContinue"));
        }();
        return answer;
    });
    QMimeData mime;
    if (fromFile)
        mime.setUrls({QUrl::fromLocalFile(writeImageFile(QStringLiteral("tiny.png"), 96, QSize(16, 12)))});
    else
        mime.setImageData(picture(16, 12).toImage());
    PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime);
    ZOR_TRY_COMPARE(asked, 1);
    if (pins)
        ZOR_TRY_COMPARE(PinWindowManager::manager()->pinWindows().size(), pins);
    else
        zorTestPause(300); // a pause: no pin follows the answer
    const QList<PinWindow *> made = PinWindowManager::manager()->pinWindows();
    QStringList kinds;
    for (PinWindow *pin : made)
        kinds << pin->pinType();
    QVERIFY2(made.size() == pins, qPrintable(kinds.join(QLatin1Char(','))));
    if (pins)
        QCOMPARE(kinds, QStringList{QStringLiteral("Image")});
}

void TestPinWindows::clipMetadataPlacesThePin()
{
    std::unique_ptr<QMimeData> mime(captureMime(picture(120, 80), QPoint(100, 200), 10.4, 8));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    QCOMPARE(pin->windowData().getRect(QStringLiteral("SrcGeometry")).topLeft(), QPoint(90, 190));
    QCOMPARE(pin->windowData().getDouble(QStringLiteral("WinBorderRadius")), 18.4);
    QCOMPARE(pin->windowData().getJsonObject(QStringLiteral("ImageBorderParams")).value(QStringLiteral("strength")).toDouble(),
             10.4);
}

void TestPinWindows::noSupportedKind()
{
    gSet.pinSupportedType = 0;
    std::unique_ptr<QMimeData> mime(captureMime(picture(50, 50), QPoint(0, 0)));
    bool ok = true;
    QVERIFY(!PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get(), &ok));
    QVERIFY(!ok);
    QVERIFY(PinWindowManager::manager()->pinWindows().isEmpty());
    QVERIFY(!PinWindowRoute::instance()->LoadPinWindowFromMimeData(nullptr, &ok));
    ZOR_TRY_COMPARE(events(QStringLiteral("CreatedPinFail")).size(), 1);
    QVERIFY(events(QStringLiteral("CreatedPin")).isEmpty());
}

void TestPinWindows::repeatRule_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("pins");
    QTest::addColumn<bool>("secondMade");
    QTest::newRow("none") << 0 << 1 << false;
    QTest::newRow("shake") << 1 << 1 << false;
    QTest::newRow("restore last closed") << 2 << 2 << false;
    QTest::newRow("pin again") << 3 << 2 << true;
}

void TestPinWindows::repeatRule()
{
    QFETCH(int, policy);
    QFETCH(int, pins);
    QFETCH(bool, secondMade);
    // A closed pin that policy 2 brings back.
    std::unique_ptr<QMimeData> other(captureMime(picture(70, 70), QPoint(300, 300)));
    auto *closed = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(other.get()));
    QVERIFY(closed);
    QVERIFY(waitForSource(closed));
    closed->closePin();
    ZOR_TRY_VERIFY(!PinWindowManager::manager()->pinWindows().contains(closed));

    gSet.pinActionOnRepeatPin = policy;
    std::unique_ptr<QMimeData> mime(captureMime(picture(90, 60), QPoint(10, 10)));
    QVERIFY(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    bool ok = false;
    QWidget *second = PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get(), &ok);
    QCOMPARE(second != nullptr, secondMade);
    QCOMPARE(ok, secondMade);
    QCOMPARE(PinWindowManager::manager()->pinWindows().size(), pins);

    // The statistics stub hears of the two pins made first, the repeat with
    // its action and a third pin only when one was made.
    static const char *const actions[] = {"None", "Shake", "RestoreLastClose", "PinAgain"};
    ZOR_TRY_COMPARE(events(QStringLiteral("RepeatPin")).size(), 1);
    const QJsonObject repeat = events(QStringLiteral("RepeatPin")).constFirst();
    QCOMPARE(repeat.value("Action").toString(), QString::fromLatin1(actions[policy]));
    QCOMPARE(repeat.value("PinType").toString(), QStringLiteral("Image"));
    ZOR_TRY_COMPARE(events(QStringLiteral("CreatedPin")).size(), secondMade ? 3 : 2);
    for (const QJsonObject &created : events(QStringLiteral("CreatedPin"))) {
        QCOMPARE(created.value("PinType").toString(), QStringLiteral("Image"));
        QCOMPARE(created.value("FromZorbel").toBool(), true);
    }
    QVERIFY(events(QStringLiteral("CreatedPinFail")).isEmpty());
}

void TestPinWindows::samePixelBytesInAnotherShapeIsNoRepeat()
{
    // 100x50 and 50x100 of one colour hold the same bytes; they are two
    // different pictures all the same.
    gSet.pinActionOnRepeatPin = 0;
    QPixmap wide(100, 50);
    wide.fill(Qt::white);
    QPixmap tall(50, 100);
    tall.fill(Qt::white);
    std::unique_ptr<QMimeData> first(captureMime(wide, QPoint(10, 10)));
    std::unique_ptr<QMimeData> second(captureMime(tall, QPoint(10, 10)));
    QVERIFY(PinWindowRoute::instance()->LoadPinWindowFromMimeData(first.get()));
    QVERIFY(PinWindowRoute::instance()->LoadPinWindowFromMimeData(second.get()));
    QCOMPARE(PinWindowManager::manager()->pinWindows().size(), 2);
    // The same picture again is a repeat.
    QVERIFY(!PinWindowRoute::instance()->LoadPinWindowFromMimeData(second.get()));
    QCOMPARE(PinWindowManager::manager()->pinWindows().size(), 2);
}

void TestPinWindows::restartRestoresThePin()
{
    std::unique_ptr<QMimeData> mime(captureMime(picture(240, 160), QPoint(150, 120)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    pin->rotateToRight();
    pin->setWindowOpacity(0.5, false);
    const QRect geometry = pin->geometry();
    const QString metaPath = pin->getSaveFilePath(QStringLiteral("meta"));
    QVERIFY(waitForSource(pin));
    // Quit: the manager goes with the program; nothing waits for the timer.
    PinWindowRoute::release();
    PinDataQuery::release();
    QCOMPARE(rowCount(QStringLiteral("pinOnScreen = 1")), 1);
    // The restore reads the meta file and leaves it as it is.
    const QDateTime written = QDateTime::currentDateTime().addDays(-1);
    {
        QFile meta(metaPath);
        QVERIFY(meta.open(QIODevice::ReadWrite) && meta.setFileTime(written, QFileDevice::FileModificationTime));
    }

    PinWindowManager *manager = startManager();
    manager->initPinWindow();
    PinWindowPixmap *restored = onlyPin(manager);
    QVERIFY(restored);
    QCOMPARE(QFileInfo(metaPath).lastModified(), written);
    QCOMPARE(restored->geometry(), geometry);
    QCOMPARE(restored->windowOpacityValue(), 0.5);
    QCOMPARE(restored->displayedPixmap().toImage().convertToFormat(QImage::Format_ARGB32),
             picture(240, 160).toImage().convertToFormat(QImage::Format_ARGB32));
    // Starting the restore again does not double it.
    manager->loadOnScreenPin(false);
    QCOMPARE(manager->pinWindows().size(), 1);
}

void TestPinWindows::restartRestoresEveryPinsOwnPicture()
{
    // More pins than pool threads: some pictures come from the workers,
    // others from the GUI thread; each lands in its own pin.
    QMap<int, QImage> pictures;
    for (int i = 0; i < 9; ++i) {
        QImage image(70 + i, 50, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 40, 180, 200));
        std::unique_ptr<QMimeData> mime(captureMime(QPixmap::fromImage(image), QPoint(20 * i, 10 * i)));
        auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
        QVERIFY(pin);
        QVERIFY(waitForSource(pin));
        pictures.insert(pin->dataItem().ID(), image);
    }
    PinWindowRoute::release();

    PinWindowManager *manager = startManager();
    manager->initPinWindow();
    QCOMPARE(manager->pinWindows().size(), pictures.size());
    for (PinWindow *pin : manager->pinWindows()) {
        auto *restored = qobject_cast<PinWindowPixmap *>(pin);
        QVERIFY(restored);
        QVERIFY(pictures.contains(restored->dataItem().ID()));
        QCOMPARE(restored->displayedPixmap().toImage().convertToFormat(QImage::Format_RGB32),
                 pictures.value(restored->dataItem().ID()));
    }
    QVERIFY(!PinPicturePrefetch::current());
}

void TestPinWindows::restoreGuardOverThreeStarts()
{
    std::unique_ptr<QMimeData> mime(captureMime(picture(50, 40), QPoint(5, 5)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(waitForSource(pin));
    PinWindowRoute::release();
    // A start that crashed while restoring left its guard.
    LocalStorage.set(QString::fromLatin1(PinWindowManager::kRestoreGuard), true);

    PinWindowManager *second = startManager();
    second->initPinWindow();
    QVERIFY(second->pinWindows().isEmpty());
    QVERIFY(!LocalStorage.contains(QString::fromLatin1(PinWindowManager::kRestoreGuard)));
    QCOMPARE(rowCount(QStringLiteral("pinOnScreen = 0")), 1);
    QVERIFY(second->restoreLastClosed());
    QCOMPARE(second->pinWindows().size(), 1);
    PinWindowRoute::release();

    PinWindowManager *third = startManager();
    third->initPinWindow();
    QCOMPARE(third->pinWindows().size(), 1);
    QVERIFY(!LocalStorage.contains(QString::fromLatin1(PinWindowManager::kRestoreGuard)));
}

void TestPinWindows::historyIsPruned_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("closedLeft");
    QTest::newRow("limit 100, 350 closed and one more") << 100 << 100;
    QTest::newRow("limit 0") << 0 << 0;
}

void TestPinWindows::historyIsPruned()
{
    QFETCH(int, limit);
    QFETCH(int, closedLeft);
    gSet.pinMaxHistoryCount = limit;
    {
        QSqlQuery begin = PinDataQuery::query();
        begin.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 350; ++i) {
            QSqlQuery q = PinDataQuery::query();
            q.prepare(QStringLiteral("INSERT INTO PinItem (type, createTime, closeTime, device, posX, posY, "
                                     "pinOnScreen, saveBasename, \"group\") VALUES ('Image', :t, :t, 'h', 0, 0, 0, "
                                     ":b, 'default')"));
            q.bindValue(QStringLiteral(":t"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i));
            q.bindValue(QStringLiteral(":b"), QStringLiteral("old%1").arg(i));
            QVERIFY(q.exec());
        }
        QSqlQuery commit = PinDataQuery::query();
        commit.exec(QStringLiteral("COMMIT"));
    }
    {
        // A row that cannot be deleted (no base name) does not keep the pruning going.
        QSqlQuery stuck = PinDataQuery::query();
        QVERIFY(stuck.exec(QStringLiteral("INSERT INTO PinItem (type, createTime, closeTime, device, posX, posY, "
                                          "pinOnScreen, saveBasename, \"group\") VALUES ('Image', "
                                          "'2020-01-01T00:00:00.000', '2020-01-01T00:00:00.000', 'h', 0, 0, 0, '', "
                                          "'default')")));
    }
    // The rows are the history the program finds when it opens the store;
    // it gives new pins the ids after them.
    PinDataQuery::release();
    std::unique_ptr<QMimeData> mime(captureMime(picture(60, 60), QPoint(0, 0)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(waitForSource(pin));
    const QString png = pin->getSaveFilePath(QStringLiteral("png"));
    pin->closePin();
    // The writer deletes them in the background.
    ZOR_TRY_COMPARE(rowCount(QStringLiteral("pinOnScreen = 0 AND saveBasename <> ''")), closedLeft);
    QCOMPARE(rowCount(QStringLiteral("saveBasename = ''")), 1);
    ZOR_TRY_COMPARE(QFile::exists(png), limit > 0);
}

namespace {

// Holds the store's writer before its next change until opened: a writer
// as slow as a stalled disk, for as long as the test wants.
class WriterGate
{
public:
    WriterGate()
    {
        PinStoreWriter::setJobObserver([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_opened.wait(lock, [this] { return m_open; });
        });
    }
    ~WriterGate()
    {
        open();
        PinStoreWriter::setJobObserver(nullptr);
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// A closed (or open) row of `group` with its meta file and picture, both
// listed in the meta file as the pin's own.
bool insertStoredPin(const QString &group, const QString &base, const QDateTime &closed, bool onScreen)
{
    QSqlQuery q = PinDataQuery::query();
    q.prepare(QStringLiteral("INSERT INTO PinItem (type, createTime, closeTime, device, posX, posY, pinOnScreen, "
                             "saveBasename, \"group\") VALUES ('Image', :t, :t, 'h', 0, 0, :on, :b, :g)"));
    q.bindValue(QStringLiteral(":t"), closed);
    q.bindValue(QStringLiteral(":on"), onScreen ? 1 : 0);
    q.bindValue(QStringLiteral(":b"), base);
    q.bindValue(QStringLiteral(":g"), group);
    if (!q.exec())
        return false;
    const QDir data(getAppDataPath(DataDir));
    const QString png = data.filePath(base + QStringLiteral(".png"));
    const QString metaPath = data.filePath(base + QStringLiteral(".meta"));
    PinWindowData meta;
    meta.addRelateFile(png);
    meta.addRelateFile(metaPath);
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    return write(png, "png") && write(metaPath, meta.toBytes());
}

// The base names of the rows that match, newest closed first.
QStringList storedBases(const QString &where)
{
    QStringList bases;
    QSqlQuery query = PinDataQuery::query();
    if (!query.exec(QStringLiteral("SELECT saveBasename FROM PinItem WHERE %1 ORDER BY closeTime DESC, id DESC").arg(where)))
        return {QStringLiteral("unreadable: ") + query.lastError().text()};
    while (query.next())
        bases << query.value(0).toString();
    return bases;
}

QStringList picturesOf(const QStringList &bases)
{
    QStringList present;
    for (const QString &base : bases) {
        if (QFile::exists(QDir(getAppDataPath(DataDir)).filePath(base + QStringLiteral(".png"))))
            present << base;
    }
    return present;
}

} // namespace

void TestPinWindows::pruningReachesItsBound_data()
{
    QTest::addColumn<bool>("everyGroup");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("closed");
    QTest::addColumn<bool>("writerHeld");
    QTest::addColumn<bool>("closingQueued");
    // Under, at and over the bound, and over several pages of the store.
    const QList<QPair<int, int>> counts{{100, 0},   {100, 99},  {100, 100}, {100, 101}, {100, 350},
                                        {100, 650}, {0, 250},   {250, 451}, {1, 1},     {1, 2}};
    for (const auto &count : counts) {
        for (bool held : {false, true}) {
            for (bool closing : {false, true}) {
                QTest::addRow("limit %d, %d closed%s%s", count.first, count.second,
                              closing ? ", one more closing" : "", held ? ", writer held" : "")
                    << false << count.first << count.second << held << closing;
            }
        }
    }
    for (int closed : {0, 199, 200, 201, 650}) {
        for (bool held : {false, true})
            QTest::addRow("every group, %d closed%s", closed, held ? ", writer held" : "")
                << true << 0 << closed << held << true;
    }
}

// Whatever the writer's pace, once it has written what was queued the group
// keeps the newest `limit` closed pins (those closed by changes still queued
// at the pruning among them), with their files; every older one that can be
// deleted is gone with its files. Open pins, other groups and a row that
// cannot be deleted stay.
void TestPinWindows::pruningReachesItsBound()
{
    QFETCH(bool, everyGroup);
    QFETCH(int, limit);
    QFETCH(int, closed);
    QFETCH(bool, writerHeld);
    QFETCH(bool, closingQueued);
    gSet.pinMaxHistoryCount = limit;
    const QString group = PinWindowManager::currentGroupId();
    QCOMPARE(group, QStringLiteral("default"));
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    {
        QSqlQuery begin = PinDataQuery::query();
        QVERIFY(begin.exec(QStringLiteral("BEGIN")));
        for (int i = 0; i < closed; ++i)
            QVERIFY(insertStoredPin(group, QStringLiteral("closed%1").arg(i), start.addSecs(i), false));
        for (int i = 0; i < 5; ++i)
            QVERIFY(insertStoredPin(group, QStringLiteral("open%1").arg(i), start.addSecs(i), true));
        for (int i = 0; i < 30; ++i)
            QVERIFY(insertStoredPin(QStringLiteral("other"), QStringLiteral("other%1").arg(i), start.addSecs(i), false));
        // Closed last of all, a moment ago.
        QVERIFY(insertStoredPin(group, QStringLiteral("closing"), start.addSecs(closed), true));
        QSqlQuery stuck = PinDataQuery::query();
        QVERIFY(stuck.exec(QStringLiteral("INSERT INTO PinItem (type, createTime, closeTime, device, posX, posY, "
                                          "pinOnScreen, saveBasename, \"group\") VALUES ('Image', "
                                          "'2020-01-01T00:00:00.000', '2020-01-01T00:00:00.000', 'h', 0, 0, 0, '', "
                                          "'default')")));
        QSqlQuery commit = PinDataQuery::query();
        QVERIFY(commit.exec(QStringLiteral("COMMIT")));
    }
    QStringList closedBases = storedBases(QStringLiteral("pinOnScreen = 0 AND saveBasename LIKE 'closed%'"));
    QCOMPARE(closedBases.size(), closed);
    PinDataItem closing = PinDataQuery::queryItem(QStringLiteral("SELECT * FROM PinItem WHERE saveBasename = 'closing'")).value(0);
    QCOMPARE(closing.saveBasename(), QStringLiteral("closing"));

    {
        std::unique_ptr<WriterGate> gate(writerHeld ? new WriterGate : nullptr);
        if (closingQueued) {
            closing.setPinOnScreen(false);
            closing.update();
            closedBases.prepend(closing.saveBasename());
        }
        if (everyGroup)
            PinWindowRoute::instance()->removeAllHistoryPinWindowRecord();
        else
            PinWindowManager::manager()->removeOldPinWindowRecord();
    }
    ZOR_TRY_COMPARE(PinDataQuery::entry()->writer()->pendingCount(), 0);

    const QStringList kept = closedBases.mid(0, everyGroup ? 0 : limit);
    const QStringList pruned = closedBases.mid(kept.size());
    QCOMPARE(storedBases(QStringLiteral("pinOnScreen = 0 AND saveBasename <> '' AND \"group\" = 'default'")), kept);
    QCOMPARE(picturesOf(kept), kept);
    QCOMPARE(picturesOf(pruned), QStringList());
    QCOMPARE(storedBases(QStringLiteral("pinOnScreen = 1")).size(), closingQueued ? 5 : 6);
    QCOMPARE(storedBases(QStringLiteral("\"group\" = 'other'")).size(), everyGroup ? 0 : 30);
    QCOMPARE(storedBases(QStringLiteral("saveBasename = ''")).size(), 1);
}

void TestPinWindows::deletionsOfManyRowsSeeQueuedChanges_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("writerHeld");
    for (const char *operation : {"clear a group", "remove every pin on screen"}) {
        for (bool held : {false, true})
            QTest::addRow("%s%s", operation, held ? ", writer held" : "") << QString::fromLatin1(operation) << held;
    }
}

// A group cleared, or every pin on screen removed, takes the rows a change
// queued just before brought in (a pin moved into the group, a pin put on
// screen) and leaves the rest, whatever the writer's pace.
void TestPinWindows::deletionsOfManyRowsSeeQueuedChanges()
{
    QFETCH(QString, operation);
    QFETCH(bool, writerHeld);
    const bool clearGroup = operation == QLatin1String("clear a group");
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    {
        QSqlQuery begin = PinDataQuery::query();
        QVERIFY(begin.exec(QStringLiteral("BEGIN")));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(insertStoredPin(QStringLiteral("b"), QStringLiteral("bclosed%1").arg(i), start.addSecs(i), false));
            QVERIFY(insertStoredPin(QStringLiteral("b"), QStringLiteral("bopen%1").arg(i), start.addSecs(i), true));
            QVERIFY(insertStoredPin(QStringLiteral("default"), QStringLiteral("closed%1").arg(i), start.addSecs(i), false));
        }
        QVERIFY(insertStoredPin(QStringLiteral("default"), QStringLiteral("arriving"), start, false));
        QSqlQuery commit = PinDataQuery::query();
        QVERIFY(commit.exec(QStringLiteral("COMMIT")));
    }
    // Found when the store opens: the pin made below gets the id after them.
    PinDataQuery::release();
    PinDataItem arriving =
        PinDataQuery::queryItem(QStringLiteral("SELECT * FROM PinItem WHERE saveBasename = 'arriving'")).value(0);
    QCOMPARE(arriving.saveBasename(), QStringLiteral("arriving"));
    // Every pin on screen goes only while one is open.
    std::unique_ptr<QMimeData> mime(captureMime(picture(60, 60), QPoint(0, 0)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(waitForSource(pin));
    const QString openBase = pin->dataItem().saveBasename();
    QStringList gone{QStringLiteral("arriving")};
    QStringList stay = storedBases(QStringLiteral("saveBasename LIKE 'closed%'"));
    if (clearGroup) {
        gone << storedBases(QStringLiteral("\"group\" = 'b'"));
        stay << openBase;
    } else {
        gone << storedBases(QStringLiteral("saveBasename LIKE 'bopen%'")) << openBase;
        stay << storedBases(QStringLiteral("saveBasename LIKE 'bclosed%'"));
    }
    QCOMPARE(gone.size(), clearGroup ? 9 : 6);
    {
        std::unique_ptr<WriterGate> gate(writerHeld ? new WriterGate : nullptr);
        if (clearGroup) {
            PinDataQuery::changePinToGroup(arriving.ID(), QStringLiteral("b"));
            PinWindowManager::manager()->clearGroupPin(QStringLiteral("b"));
        } else {
            arriving.setPinOnScreen(true);
            arriving.update();
            PinWindowRoute::instance()->removeAllPinWindowOnScreen();
        }
    }
    ZOR_TRY_COMPARE(PinDataQuery::entry()->writer()->pendingCount(), 0);
    QStringList stored = storedBases(QStringLiteral("saveBasename <> ''"));
    std::sort(stored.begin(), stored.end());
    std::sort(stay.begin(), stay.end());
    QCOMPARE(stored, stay);
    QCOMPARE(picturesOf(gone), QStringList());
    stay.removeOne(openBase);
    QCOMPARE(picturesOf(stay), stay);
}

void TestPinWindows::unreadableFilesKeepThePin_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    QTest::newRow("a folder where the picture was") << "png" << "folder";
    QTest::newRow("a picture that no longer decodes") << "png" << "bytes";
    QTest::newRow("a meta file that no longer decodes") << "meta" << "bytes";
}

// A pin whose file is there but cannot be read now stays closed with its
// row, meta, picture and marks; the user is told.
void TestPinWindows::unreadableFilesKeepThePin()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    std::unique_ptr<QMimeData> mime(captureMime(picture(50, 50), QPoint(0, 0)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(waitForSource(pin));
    pin->setMarkEnable(true);
    pin->setMarkEnable(false);
    QStringList files;
    for (const QString &ext : {QStringLiteral("png"), QStringLiteral("meta"), QStringLiteral("mark")})
        files << pin->getSaveFilePath(ext);
    for (const QString &path : files)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    const QString damaged = pin->getSaveFilePath(file);
    PinWindowRoute::release();
    QVERIFY(QFile::remove(damaged));
    if (damage == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(damaged));
    } else {
        QFile bytes(damaged);
        QVERIFY(bytes.open(QIODevice::WriteOnly));
        bytes.write(QByteArray(4096, '\x5a'));
    }
    closeNotices();
    PinWindowManager *manager = startManager();
    manager->initPinWindow();
    QVERIFY(manager->pinWindows().isEmpty());
    QCOMPARE(rowCount(QStringLiteral("pinOnScreen = 0")), 1);
    for (const QString &path : files)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QCOMPARE(shownNotices().size(), 1);
    QDir().rmdir(damaged);
}

void TestPinWindows::implausibleMetaKeepsThePin_data()
{
    // A value of the pin's meta file changed as one flipped byte changes it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("source 16 million pixels wide") << "SrcGeometry" << QVariant(QRect(0, 0, 50 + (1 << 24), 50));
    QTest::newRow("source over the decode cap") << "SrcGeometry" << QVariant(QRect(0, 0, 20000, 20000));
    QTest::newRow("zoom of a million") << "WinScaleVal" << QVariant(1e6);
    QTest::newRow("zoom not a number") << "WinScaleVal" << QVariant(std::nan(""));
    QTest::newRow("infinite centre") << "CenterPos" << QVariant(QPointF(HUGE_VAL, 0));
}

// The restore of such a pin is refused at once, costs no memory to speak
// of, and keeps the pin's files, closed, as an unreadable file does.
void TestPinWindows::implausibleMetaKeepsThePin()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    std::unique_ptr<QMimeData> mime(captureMime(picture(50, 50), QPoint(0, 0)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(waitForSource(pin));
    QStringList files;
    for (const QString &ext : {QStringLiteral("png"), QStringLiteral("meta")})
        files << pin->getSaveFilePath(ext);
    const QString metaPath = pin->getSaveFilePath(QStringLiteral("meta"));
    PinWindowRoute::release();
    PinWindowData meta;
    QVERIFY(meta.load(metaPath));
    if (value.type() == QVariant::Rect)
        meta.setRect(name, value.toRect());
    else if (value.type() == QVariant::PointF)
        meta.setPointF(name, value.toPointF());
    else
        meta.setDouble(name, value.toDouble());
    QVERIFY(meta.save(metaPath));
    closeNotices();
    zorTestResetPeakResident();
    const qint64 residentBefore = zorTestResidentKiB();
    // A picture of the implausible size made or drawn would take the
    // processor for seconds; a busy machine lengthens only the wait for it.
    ZorCallTime clock;
    PinWindowManager *manager = startManager();
    manager->initPinWindow();
    QCoreApplication::processEvents();
    const ZorCallTime::Spent start = clock.spent();
    const qint64 grownMiB = (zorTestPeakResidentKiB() - residentBefore) / 1024;
    QVERIFY2(start.workMs < 2000, qPrintable(QStringLiteral("the start ") + start.text()));
    QVERIFY2(grownMiB < 100, qPrintable(QStringLiteral("peak grew by %1 MiB").arg(grownMiB)));
    QVERIFY(manager->pinWindows().isEmpty());
    QCOMPARE(rowCount(QStringLiteral("pinOnScreen = 0")), 1);
    for (const QString &path : files)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
}

void TestPinWindows::pinMadeWhileStoreLockedIsKept()
{
    rowCount(); // the store is open before another program takes it
    StoreLock lock(getPinWindowDatabaseFilePath());
    QVERIFY(lock.isHeld());
    // The pin does not wait for the file: the time blocked, which a busy
    // machine does not lengthen as it does the wall time.
    ZorCallTime clock;
    std::unique_ptr<QMimeData> mime(captureMime(picture(60, 40), QPoint(0, 0)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    const ZorCallTime::Spent made = clock.spent();
    lock.release();
    QVERIFY2(made.blockedMs < 1000, qPrintable(QStringLiteral("making the pin ") + made.text()));
    // The save timer's next round writes the row and the picture's row;
    // the writer tries again on its own, reads do not wait for it.
    pin->saveData();
    const int id = pin->dataItem().ID();
    QVERIFY(id > 0);
    // Its next try may be seconds away when the machine is busy: the wait
    // is for the try, not a deadline.
    ZOR_TRY_COMPARE_WITH_TIMEOUT(rowCount(QStringLiteral("saveBasename = '%1'").arg(pin->dataItem().saveBasename())), 1,
                              15000);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!pin->dataItem().hasPendingChanges() && !PinDataQuery::entry()->writer()->pendingCount(),
                             15000);
    QSqlQuery image = PinDataQuery::query();
    QVERIFY(image.exec(QStringLiteral("SELECT Width FROM PinImageItem WHERE id = %1").arg(id)) && image.next());
    QCOMPARE(image.value(0).toInt(), 60);
}

void TestPinWindows::destroyLeavesNothing()
{
    std::unique_ptr<QMimeData> mime(captureMime(picture(80, 80), QPoint(0, 0)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(waitForSource(pin));
    const QString meta = pin->getSaveFilePath(QStringLiteral("meta"));
    const int id = pin->dataItem().ID();
    QPointer<PinWindowPixmap> guard(pin);
    pin->destoryPin();
    // A save that comes late (the timer, the destructor) writes nothing.
    pin->setWindowOpacity(0.3, false);
    pin->saveData();
    PinDataQuery::settle();
    QVERIFY(!QFile::exists(meta));
    ZOR_TRY_VERIFY(!guard);
    QVERIFY(!QFile::exists(meta));
    QVERIFY(QDir(getAppDataPath(DataDir)).entryList(QDir::Files).filter(QStringLiteral(".png")).isEmpty());
    QVERIFY(PinDataQuery::queryItem(unsigned(id)).isEmpty());
    QSqlQuery image = PinDataQuery::query();
    QVERIFY(image.exec(QStringLiteral("SELECT COUNT(*) FROM PinImageItem")) && image.next());
    QCOMPARE(image.value(0).toInt(), 0);
}

void TestPinWindows::destroyBeforeSourceWritten()
{
    std::unique_ptr<QMimeData> mime(captureMime(picture(5000, 4000), QPoint(0, 0)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    pin->destoryPinNoConfirm();
    // A source written after all is there once no save and no store write is left.
    ZOR_TRY_COMPARE(ThreadWorker::pendingSaveCount(), 0);
    ZOR_TRY_COMPARE(PinDataQuery::entry()->writer()->pendingCount(), 0);
    QCoreApplication::sendPostedEvents();
    const QStringList left = QDir(getAppDataPath(DataDir)).entryList({QStringLiteral("*.png*"), QStringLiteral("*.meta")}, QDir::Files);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void TestPinWindows::markingRefusedUnderPenetration()
{
    std::unique_ptr<QMimeData> mime(captureMime(picture(100, 100), QPoint(0, 0)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    pin->setWindowOpacity(0.8, false);
    pin->setMousePenetration(true);
    QCOMPARE(pin->windowOpacityValue(), 0.5);
    pin->setMarkEnable(true);
    QVERIFY(!pin->isMarkEnable());
    pin->setMousePenetration(false);
    QCOMPARE(pin->windowOpacityValue(), 0.8);
    pin->setMarkEnable(true);
    QVERIFY(pin->isMarkEnable());
    pin->setMarkEnable(false);
    QVERIFY(QFile::exists(pin->getSaveFilePath(QStringLiteral("mark"))));
}

void TestPinWindows::borderFollowsColourSettings_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("locked") << "locked";
    QTest::newRow("penetrating") << "penetrating";
}

// The colour settings' change hook reaches the open pins through the
// manager: the border shows the new colour.
void TestPinWindows::borderFollowsColourSettings()
{
    QFETCH(QString, state);
    const QColor lockColor = gSet.appearanceLockColor;
    const QColor penetrationColor = gSet.appearanceMousePenetrationColor;
    std::unique_ptr<QMimeData> mime(captureMime(picture(100, 80), QPoint(50, 50)));
    auto *pin = qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get()));
    QVERIFY(pin);
    pin->animation()->finish();
    const bool locked = state == QLatin1String("locked");
    if (locked) {
        pin->activateWindow();
        ZOR_TRY_VERIFY(pin->isActiveWindow());
        pin->setLockedDirect(true);
    } else {
        pin->setMousePenetration(true);
    }
    QColor &setting = locked ? gSet.appearanceLockColor : gSet.appearanceMousePenetrationColor;
    QCOMPARE(pin->animation()->effect()->color(), setting);
    const QColor changed(12, 34, 56);
    setting = changed;
    PinWindowManager::manager()->refreshBorderColors();
    QCOMPARE(pin->animation()->effect()->color(), changed);
    gSet.appearanceLockColor = lockColor;
    gSet.appearanceMousePenetrationColor = penetrationColor;
}

PIN_TEST_MAIN(TestPinWindows)
#include "test_pinwindows.moc"
