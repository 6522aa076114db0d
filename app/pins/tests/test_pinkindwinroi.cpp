// The live window-region pin kind, which this program keeps dormant: its
// "windowRoi" data, the pin create() makes (a black rectangle of the region,
// never stored), the display requests that fall back to the plain picture,
// and the source window's closing.
#include "pingraphicview.h"
#include "pintesthome.h"
#include "pinwindowroimap.h"
#include "pinwindowwinroi.h"
#include "scaleopacityindicateitem.h"
#include "zorsettings.h"

#include <QApplication>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMimeData>
#include <QtTest>

namespace {

const char kRotationWarning[] = "[PinWindowWinRoi::startRotatedCapture] Rotated capture is only supported on Windows";

PinWindowWinRoi *newPin(const QRect &region)
{
    PinWindowWinRoi *pin = PinWindowWinRoi::create(region);
    if (pin)
        PinWindowManager::manager()->registerPinWindow(pin, false);
    return pin;
}

} // namespace

class TestPinKindWinRoi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { clearPinTestStore(); }
    void mimeData_data();
    void mimeData();
    void managerMakesNoPin();
    void pinIsBlackAndNeverStored();
    void normalizedAngle_data();
    void normalizedAngle();
    void displayRequestsFallBack_data();
    void displayRequestsFallBack();
    void sourceClosedOnce();
    void conversionNeedsAPicture();
};

void TestPinKindWinRoi::init()
{
    // Pins go where their content was captured: the region's own place.
    gSet.pinPosition = 0;
    gSet.pinSupportedType = 31;
    gSet.pinActionOnRepeatPin = 3;
    gSet.pinDefaultTransparency = 80;
    PinWindowRoute::registerInstance(new PinWindowManager);
}

void TestPinKindWinRoi::mimeData_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("refusedByCreate");
    QTest::newRow("region") << QByteArray("100,50,640,480") << QRect(100, 50, 640, 480) << false;
    QTest::newRow("minus sign") << QByteArray("-20,0,300,200") << QRect(-20, 0, 300, 200) << false;
    QTest::newRow("zero width") << QByteArray("10,20,0,5") << QRect() << true;
    QTest::newRow("three numbers") << QByteArray("1,2,3") << QRect() << false;
    QTest::newRow("five numbers") << QByteArray("1,2,3,4,5") << QRect() << false;
    QTest::newRow("not a number") << QByteArray("a,1,2,3") << QRect() << false;
    QTest::newRow("edge past the integer range") << QByteArray("2147483647,0,5,5") << QRect() << false;
    QTest::newRow("edge below the integer range") << QByteArray("-2147483648,0,-5,5") << QRect() << false;
}

// Malformed data makes no pin and says nothing; a parsed region of no size
// is refused by create with its warning.
void TestPinKindWinRoi::mimeData()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QRect, region);
    QFETCH(bool, refusedByCreate);
    if (region.isValid()) {
        const std::unique_ptr<QMimeData> made(PinWindowWinRoi::createMimeData(region));
        QCOMPARE(made->formats(), QStringList{"windowRoi"});
        QCOMPARE(made->data("windowRoi"), bytes);
    }
    QMimeData mime;
    mime.setData("windowRoi", bytes);
    if (refusedByCreate)
        QTest::ignoreMessage(QtWarningMsg, "PinWindowWinRoi::create - Failed to detect window or invalid rect");
    const std::unique_ptr<PinWindowWinRoi> pin(PinWindowWinRoi::fromQMimeData(&mime));
    QCOMPARE(bool(pin), region.isValid());
    if (pin)
        QCOMPARE(pin->getContentRect().size(), region.size());
}

// The kind is left out of the registry: the data reaches the manager, no
// pin comes of it, and the user is told.
void TestPinKindWinRoi::managerMakesNoPin()
{
    for (const PinWindowRouteEntry &entry : PinWindowManager::manager()->routeEntries())
        QVERIFY(entry.typeName != QLatin1String("WinRoi"));
    const PinWindowRouteEntry entry = PinWindowWinRoi::pinWindowRouteEntry();
    QCOMPARE(entry.typeName, QStringLiteral("WinRoi"));
    QCOMPARE(entry.kindFlag, 4);
    QCOMPARE(entry.priority, 2.0);
    QVERIFY(entry.fromQMimeData && !entry.fromDataItem);
    const std::unique_ptr<QMimeData> mime(PinWindowWinRoi::createMimeData(QRect(10, 20, 300, 200)));
    bool ok = true;
    QCOMPARE(PinWindowRoute::instance()->LoadPinWindowFromMimeData(mime.get(), &ok), nullptr);
    QVERIFY(!ok);
    QVERIFY(PinWindowRoute::instance()->pinWindowList().isEmpty());
    // The user who pressed Alt+W is told why nothing came of it.
    QTRY_VERIFY([] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            for (const QLabel *label : window->findChildren<QLabel *>()) {
                if (window->isVisible() && label->text().contains(QStringLiteral("Window-region pins are not")))
                    return true;
            }
        }
        return false;
    }());
}

void TestPinKindWinRoi::pinIsBlackAndNeverStored()
{
    PinWindowWinRoi *pin = newPin(QRect(30, 40, 200, 120));
    QVERIFY(pin);
    QCOMPARE(pin->pinType(), QStringLiteral("WinRoi"));
    QVERIFY(pin->isNoStore());
    QVERIFY(pin->dataItem().isNoStore());
    QVERIFY(!pin->isThumbnailAllowed());
    QCOMPARE(pin->getContentRect(), QRect(30, 40, 200, 120));
    QVERIFY(pin->roiMap()->isRunning());
    QCOMPARE(pin->roiMap()->destWidget(), pin->view());
    QVERIFY(pin->getExportPixmap(true).isNull());
    pin->show();
    QVERIFY(QTest::qWaitForWindowExposed(pin));
    const QImage shown = pin->view()->grab().toImage();
    QCOMPARE(shown.size(), QSize(200, 120));
    for (const QPoint &at : {QPoint(1, 1), QPoint(100, 60), QPoint(198, 118)})
        QCOMPARE(shown.pixelColor(at), QColor(Qt::black));
    pin->saveData();
    QVERIFY(!QFileInfo::exists(pin->getSaveFilePath("meta")));
}

void TestPinKindWinRoi::normalizedAngle_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("normalized");
    QTest::newRow("450") << 450 << 90;
    QTest::newRow("-90") << -90 << 270;
    QTest::newRow("270 + 90") << 360 << 0;
    QTest::newRow("-450") << -450 << 270;
    QTest::newRow("359") << 359 << 359;
}

void TestPinKindWinRoi::normalizedAngle()
{
    QFETCH(int, angle);
    QFETCH(int, normalized);
    QCOMPARE(PinWindowWinRoi::normalizedRotationAngle(angle), normalized);
}

void TestPinKindWinRoi::displayRequestsFallBack_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("warnings");
    for (const char *name : {"rotateToRight", "rotateToLeft", "horizontalFlip", "verticalFlip"})
        QTest::newRow(name) << QString::fromLatin1(name) << 1;
    QTest::newRow("angle 450") << "450" << 1;
    QTest::newRow("angle 360 is no change") << "360" << 0;
}

// Without rotated frames every request ends as "Reset All Processing": no
// angle, no flips, the content size as it was, the base scale and the
// default opacity.
void TestPinKindWinRoi::displayRequestsFallBack()
{
    QFETCH(QString, request);
    QFETCH(int, warnings);
    PinWindowWinRoi *pin = newPin(QRect(30, 40, 200, 120));
    QVERIFY(pin);
    pin->setWindowOpacity(0.5, false);
    for (int i = 0; i < warnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, kRotationWarning);
    bool number = false;
    const int angle = request.toInt(&number);
    if (number)
        pin->setRotationAngle(angle);
    else
        QVERIFY(QMetaObject::invokeMethod(pin, request.toLatin1().constData()));
    QCOMPARE(pin->rotationAngle(), 0);
    QVERIFY(!pin->isHorizontalFlip() && !pin->isVerticalFlip());
    QCOMPARE(pin->getContentRect().size(), QSize(200, 120));
    QCOMPARE(pin->scaleValue(), 1.0);
    QCOMPARE(pin->windowOpacityValue(), warnings ? 0.8 : 0.5);
    QVERIFY(pin->roiMap()->isRunning());
}

// The source's closing is shown once over the picture; afterwards display
// requests are only stored and nothing restarts the mapper.
void TestPinKindWinRoi::sourceClosedOnce()
{
    PinWindowWinRoi *pin = newPin(QRect(30, 40, 300, 200));
    QVERIFY(pin);
    pin->show();
    Q_EMIT pin->roiMap()->sigSourceWindowClosed();
    QVERIFY(pin->isSourceClosed());
    QVERIFY(!pin->roiMap()->isRunning());
    QGraphicsTextItem *status = pin->statusTextItem();
    QVERIFY(status->isVisible());
    QCOMPARE(status->toPlainText(), QStringLiteral("The current sticker source window has been closed."));
    QCOMPARE(status->defaultTextColor(), QColor(255, 85, 85));
    QVERIFY(status->boundingRect().height() <= 200 * 0.25);
    QVERIFY(status->pos().y() > 0 && status->pos().y() + status->boundingRect().height() < 200);
    const QPointF placed = status->pos();
    const int fontSize = status->font().pixelSize();

    status->setPlainText(QString());
    Q_EMIT pin->roiMap()->sigSourceWindowClosed();
    QCOMPARE(status->toPlainText(), QString());
    QCOMPARE(status->pos(), placed);
    QCOMPARE(status->font().pixelSize(), fontSize);

    pin->rotateToRight();
    pin->horizontalFlip();
    QCOMPARE(pin->rotationAngle(), 90);
    QVERIFY(pin->isHorizontalFlip());
    QVERIFY(!pin->roiMap()->isRunning());
    pin->resetRotation();
    QCOMPARE(pin->rotationAngle(), 0);
    QVERIFY(!pin->roiMap()->isRunning());
}

void TestPinKindWinRoi::conversionNeedsAPicture()
{
    PinWindowWinRoi *pin = newPin(QRect(30, 40, 200, 120));
    QVERIFY(pin);
    QTest::ignoreMessage(QtWarningMsg, "[PinWindowWinRoi::convertToImagePin] Failed to capture ROI image");
    QVERIFY(QMetaObject::invokeMethod(pin, "convertToImagePin"));
    QCOMPARE(pin->indicator()->tipText(), QStringLiteral("Failed to capture window content"));
    QCOMPARE(PinWindowRoute::instance()->pinWindowList(), QList<QWidget *>{pin});
}

PIN_TEST_MAIN(TestPinKindWinRoi)
#include "test_pinkindwinroi.moc"
