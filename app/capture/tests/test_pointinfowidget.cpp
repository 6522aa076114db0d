// The cursor magnifier: size per power and pixel ratio, placement at screen
// edges, colour format switching, global and relative coordinates, the copy
// commands of the view and a render over the known test desktop.
#include "pointinfowidget.h"
#include "sceneexport.h"
#include "screenshotbglayer.h"
#include "screenshotview.h"
#include "screenshotwindow.h"
#include "trigergraphicscene.h"
#include "trigergraphicview.h"
#include "zorarrow.h"
#include "zorbel.h"
#include "zorlocalstorage.h"
#include "zorpixelratio.h"
#include "zorsettings.h"
#include "zortestscreens.h"
#include "zortesttime.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QRect kBigScreen(0, 0, 1600, 1000);

// Settings the tests change, restored after each one.
struct MagnifierSettings
{
    int power = gSet.screenshotMagnifierPower;
    QString formats = gSet.screenshotMagnifierColorFormat;
    bool tips = gSet.screenshotMagnifyingShortCutTips;
    ~MagnifierSettings()
    {
        gSet.screenshotMagnifierPower = power;
        gSet.screenshotMagnifierColorFormat = formats;
        gSet.screenshotMagnifyingShortCutTips = tips;
    }
};

} // namespace

class TestPointInfoWidget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void zoomSize_data();
    void zoomSize();
    void placement_data();
    void placement();
    void placementKeepsOffTheBar_data();
    void placementKeepsOffTheBar();
    void colorFormatSwitch_data();
    void colorFormatSwitch();
    void relativeCoordinates_data();
    void relativeCoordinates();
    void coordinatesAreDevicePixels_data();
    void coordinatesAreDevicePixels();
    void sceneFlagsFollowContent_data();
    void sceneFlagsFollowContent();
    void viewCopiesOnlyWithMagnifier();
    void captureMagnifierShowsUndimmedDesktop();
    void textsStayInsideTheBox_data();
    void textsStayInsideTheBox();

private:
    std::unique_ptr<QTemporaryDir> mStore;
    QGraphicsScene mScene;
};

void TestPointInfoWidget::initTestCase()
{
    mStore = std::make_unique<QTemporaryDir>();
    LocalStorage.init(QDir(mStore->path()).filePath(QStringLiteral("LocalStorage.data")));
    // The read-outs name their keys from the shortcut table, through the command object.
    Zorbel::instance();
}

void TestPointInfoWidget::init()
{
    LocalStorage.remove(PointInfoWidget::colorFormatStorageKey());
    LocalStorage.remove(PointInfoWidget::coordinateModeStorageKey());
    ZorTestScreens::install({kBigScreen});
}

void TestPointInfoWidget::cleanup()
{
    ZorTestScreens::uninstall();
}

void TestPointInfoWidget::zoomSize_data()
{
    QTest::addColumn<int>("power");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("cells");
    QTest::addColumn<QSize>("size");
    QTest::newRow("power 11 at ratio 2") << 11 << 2.0 << QSize(15, 9) << QSize(330, 198);
    QTest::newRow("power 11 at ratio 1") << 11 << 1.0 << QSize(15, 9) << QSize(165, 99);
    QTest::newRow("power 22 shows fewer pixels") << 22 << 1.0 << QSize(8, 5) << QSize(176, 110);
    QTest::newRow("power 1 shows many") << 1 << 1.0 << QSize(165, 99) << QSize(165, 99);
}

void TestPointInfoWidget::zoomSize()
{
    QFETCH(int, power);
    QFETCH(double, ratio);
    QFETCH(QSize, cells);
    QFETCH(QSize, size);
    MagnifierSettings restore;
    gSet.screenshotMagnifierPower = power;
    PointInfoWidget info(nullptr, &mScene);
    info.applyPixelRatio(ratio);
    QCOMPARE(QSize(info.zoomWidget()->cellsAcross(), info.zoomWidget()->cellsDown()), cells);
    QCOMPARE(info.zoomWidget()->sizeHint(), size);
    QCOMPARE(info.colorBlock()->size(), QSize(qRound(16 * ratio), qRound(16 * ratio)));
    QCOMPARE(info.size(), info.sizeHint());
    QVERIFY(info.height() > size.height()); // the read-outs sit below the picture
}

void TestPointInfoWidget::placement_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("above");
    QTest::newRow("top-left corner: lower right") << QPoint(3, 3) << false << false;
    QTest::newRow("middle: lower right") << QPoint(800, 400) << false << false;
    QTest::newRow("near right edge: left") << QPoint(1590, 300) << true << false;
    QTest::newRow("near bottom edge: above") << QPoint(300, 990) << false << true;
    QTest::newRow("bottom-right corner: above and left") << QPoint(1599, 999) << true << true;
}

void TestPointInfoWidget::placement()
{
    QFETCH(QPoint, cursor);
    QFETCH(bool, left);
    QFETCH(bool, above);
    PointInfoWidget info(nullptr, &mScene);
    info.moveNearCursor(cursor);
    const double ratio = getPixelRatio(cursor);
    const QPoint offset(qRound(10 * ratio), qRound(20 * ratio));
    const QSize size = info.sizeHint();
    QCOMPARE(info.size(), size);
    QCOMPARE(info.x(), left ? cursor.x() - offset.x() - size.width() : cursor.x() + offset.x());
    QCOMPARE(info.y(), above ? cursor.y() - offset.y() - size.height() : cursor.y() + offset.y());
    QVERIFY(kBigScreen.contains(info.geometry()));
}

// After a drag that ends at the selection's lower right the cursor stands
// just above the actions bar: the magnifier goes where it covers none of it.
void TestPointInfoWidget::placementKeepsOffTheBar_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("bar");
    QTest::newRow("bar below the cursor") << QPoint(800, 400) << QRect(380, 406, 428, 40);
    QTest::newRow("near the right edge") << QPoint(1590, 300) << QRect(1170, 306, 428, 40);
    QTest::newRow("bar to the cursor's lower right") << QPoint(800, 400) << QRect(790, 406, 428, 40);
    QTest::newRow("near the bottom edge, bar above") << QPoint(700, 960) << QRect(280, 900, 428, 40);
}

void TestPointInfoWidget::placementKeepsOffTheBar()
{
    QFETCH(QPoint, cursor);
    QFETCH(QRect, bar);
    PointInfoWidget info(nullptr, &mScene);
    info.setKeepClearRect(bar);
    info.moveNearCursor(cursor);
    QVERIFY2(!info.geometry().intersects(bar),
             qPrintable(QStringLiteral("the magnifier at %1,%2 %3x%4 covers the bar")
                            .arg(info.x()).arg(info.y()).arg(info.width()).arg(info.height())));
    QVERIFY(kBigScreen.contains(info.geometry()));
    QVERIFY(!info.geometry().contains(cursor));
}

void TestPointInfoWidget::colorFormatSwitch_data()
{
    QTest::addColumn<QString>("formats");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("afterSwitch");
    const QString two = QStringLiteral("1:RGB:rgb(%Re, %Gr, %Bl);0:BGR:bgr(%Bl, %Gr, %Re);1:#HEX:#%Rex%Grx%Blx");
    QTest::newRow("one enabled does not switch")
        << QStringLiteral("1:RGB:rgb(%Re, %Gr, %Bl);0:HEX:%Rex%Grx%Blx") << QString() << "RGB" << QString();
    QTest::newRow("next enabled skips disabled") << two << QString() << "RGB" << "#HEX";
    QTest::newRow("stored name wraps round") << two << "#HEX" << "#HEX" << "RGB";
    QTest::newRow("stored disabled name ignored") << two << "BGR" << "RGB" << "#HEX";
}

void TestPointInfoWidget::colorFormatSwitch()
{
    QFETCH(QString, formats);
    QFETCH(QString, stored);
    QFETCH(QString, first);
    QFETCH(QString, afterSwitch);
    MagnifierSettings restore;
    gSet.screenshotMagnifierColorFormat = formats;
    if (!stored.isEmpty())
        LocalStorage.set(PointInfoWidget::colorFormatStorageKey(), stored);
    PointInfoWidget info(nullptr, &mScene);
    QCOMPARE(info.colorFormat().name, first);
    info.colorBlock()->setColor(QColor(255, 16, 1));
    info.switchToNextColorFormat();
    if (afterSwitch.isEmpty()) {
        QCOMPARE(info.colorFormat().name, first);
        QCOMPARE(LocalStorage.contains(PointInfoWidget::colorFormatStorageKey()), !stored.isEmpty());
        return;
    }
    QCOMPARE(info.colorFormat().name, afterSwitch);
    QCOMPARE(LocalStorage.get(PointInfoWidget::colorFormatStorageKey()).toString(), afterSwitch);
    QCOMPARE(info.colorLabel()->text(), afterSwitch == "RGB" ? QString("rgb(255, 16, 1)") : QString("#ff1001"));
}

void TestPointInfoWidget::relativeCoordinates_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("screenOffset");
    QTest::addColumn<bool>("followCursor");
    QTest::addColumn<QRect>("shotRect");
    QTest::addColumn<bool>("storedRelative");
    QTest::addColumn<bool>("tips");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QPoint>("shown");
    QTest::addColumn<bool>("toggled");

    const QPoint cursor(150, 80);
    const QPoint origin(0, 0);
    const QRect shot(100, 50, 300, 200);
    QTest::newRow("no selection: global") << cursor << origin << true << QRect() << true << true << false << cursor
                                          << false;
    QTest::newRow("selection is the whole screen") << cursor << origin << true << kBigScreen << true << true << false
                                                   << cursor << false;
    QTest::newRow("selection at (0,0) equals global")
        << cursor << origin << true << QRect(0, 0, 300, 200) << true << true << false << cursor << false;
    QTest::newRow("relative mode in force") << cursor << origin << true << shot << true << true << true
                                            << QPoint(50, 30) << true;
    QTest::newRow("global mode toggles to relative")
        << cursor << origin << true << shot << false << true << true << cursor << true;
    QTest::newRow("desktop origin left of the cursor's screen")
        << cursor << QPoint(-200, 0) << true << QRect(300, 50, 100, 100) << true << true << true << QPoint(50, 30)
        << true;
    QTest::newRow("focus point shown when not following")
        << cursor << origin << false << shot << false << true << true << QPoint(7, 9) << true;
    QTest::newRow("hints off: stored relative still in force, no toggle")
        << cursor << origin << true << shot << true << false << true << QPoint(50, 30) << false;
}

void TestPointInfoWidget::relativeCoordinates()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, screenOffset);
    QFETCH(bool, followCursor);
    QFETCH(QRect, shotRect);
    QFETCH(bool, storedRelative);
    QFETCH(bool, tips);
    QFETCH(bool, available);
    QFETCH(QPoint, shown);
    QFETCH(bool, toggled);
    MagnifierSettings restore;
    gSet.screenshotMagnifyingShortCutTips = tips;
    LocalStorage.set(PointInfoWidget::coordinateModeStorageKey(), storedRelative);
    QCursor::setPos(cursor);
    QCOMPARE(QCursor::pos(), cursor);

    PointInfoWidget info(nullptr, &mScene);
    info.setScreenOffset(screenOffset, followCursor);
    info.setShotRect(shotRect);
    info.refreshCoordinateText(QPoint(7, 9));
    QCOMPARE(info.isRelativeCoordinateAvailable(), available);
    QCOMPARE(info.coordinatePoint(), shown);
    QCOMPARE(info.coordinateLabel()->text(), PointToString(shown));
    const bool relative = storedRelative && available;
    QCOMPARE(info.coordinateLabel()->styleSheet(), relative ? QString("color: #6ae459;") : QString());
    QCOMPARE(info.coordinateModeHint() != nullptr, tips);
    if (tips)
        QCOMPARE(info.coordinateModeHint()->isVisibleTo(&info), available);

    QCOMPARE(info.toggleCoordinateMode(), toggled);
    QCOMPARE(info.useRelativeCoordinate(), toggled ? !storedRelative : storedRelative);
    QCOMPARE(LocalStorage.get(PointInfoWidget::coordinateModeStorageKey()).toBool(), info.useRelativeCoordinate());
}

void TestPointInfoWidget::coordinatesAreDevicePixels_data()
{
    QTest::addColumn<QRect>("shotRect");
    QTest::addColumn<bool>("relative");
    QTest::newRow("global") << QRect() << false;
    QTest::newRow("relative to the selection") << QRect(101, 50, 201, 150) << true;
}

// The magnifier's position, shown and copied, is in device pixels as the size
// label is, at every pixel ratio (QT_SCALE_FACTOR of the test's variants).
void TestPointInfoWidget::coordinatesAreDevicePixels()
{
    QFETCH(QRect, shotRect);
    QFETCH(bool, relative);
    LocalStorage.set(PointInfoWidget::coordinateModeStorageKey(), relative);
    const QPoint cursor(151, 81);
    QCursor::setPos(cursor);
    QCOMPARE(QCursor::pos(), cursor);
    // The offscreen screen's top-left corner is at 0,0: a device pixel is
    // the logical one times the ratio.
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().topLeft(), QPoint(0, 0));
    const auto device = [ratio](const QPoint &p) { return QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio)); };
    const QPoint expected = relative ? device(cursor) - device(shotRect.topLeft()) : device(cursor);
    // A colour format may show the position and the selection too.
    MagnifierSettings restore;
    gSet.screenshotMagnifierColorFormat = QStringLiteral("1:POS:%Mx %My %Rx %Ry %Rw %Rh");

    PointInfoWidget info(nullptr, &mScene);
    info.setScreenOffset(QPoint(0, 0), true);
    info.setShotRect(shotRect);
    info.refreshCoordinateText(cursor);
    QCOMPARE(info.coordinatePoint(), expected);
    QCOMPARE(info.coordinateLabel()->text(), PointToString(expected));
    info.refreshColorText();
    const QPoint end = device(shotRect.topLeft() + QPoint(shotRect.width(), shotRect.height()));
    const QRect shot = shotRect.isValid() ? QRect(device(shotRect.topLeft()), end) : shotRect;
    QCOMPARE(info.colorLabel()->text(), QStringLiteral("%1 %2 %3 %4 %5 %6")
                                            .arg(device(cursor).x())
                                            .arg(device(cursor).y())
                                            .arg(shot.left())
                                            .arg(shot.top())
                                            .arg(shot.isValid() ? end.x() - shot.left() : shot.width())
                                            .arg(shot.isValid() ? end.y() - shot.top() : shot.height()));
}

void TestPointInfoWidget::sceneFlagsFollowContent_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("flags");
    // Always: mask 0x2, info 0x8, guides 0x10, magnifier sub-items 0x200.
    QTest::newRow("default 239 keeps all but anchors") << 239 << (0x21A | 0x004);
    QTest::newRow("nothing shown") << 0 << (0x21A | 0x001 | 0x004 | 0x080 | 0x020);
    QTest::newRow("everything shown") << 255 << 0x21A;
}

void TestPointInfoWidget::sceneFlagsFollowContent()
{
    QFETCH(int, content);
    QFETCH(int, flags);
    QCOMPARE(magnifierPaintFlags(content), flags);
}

void TestPointInfoWidget::viewCopiesOnlyWithMagnifier()
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30));
    picture.setPixelColor(12, 7, QColor(200, 100, 50));
    auto *window = new QWidget;
    std::unique_ptr<QWidget> owner(window);
    TrigerGraphicView view(false, window);
    view.setFrameShape(QFrame::NoFrame);
    view.graphicScene()->addPixmap(QPixmap::fromImage(picture));
    view.resize(40, 30);
    window->show();

    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    QVERIFY(!view.copyPointInfoColorText());
    QVERIFY(!view.copyPointInfoCoordinateText());
    QVERIFY(!view.switchPointInfoFormat());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    QCOMPARE(view.formatPointInfoColorText(QColor(171, 205, 239)), QStringLiteral("#ABCDEF"));

    QCursor::setPos(view.mapToGlobal(QPoint(12, 7)));
    view.setPointInfoVisible(true);
    QVERIFY(view.isPointInfoVisible());
    QCOMPARE(view.pointInfo()->colorBlock()->color(), QColor(200, 100, 50));
    QVERIFY(view.copyPointInfoColorText());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("rgb(200, 100, 50)"));
    QVERIFY(view.copyPointInfoCoordinateText());
    QCOMPARE(QApplication::clipboard()->text(), PointToString(QCursor::pos()));

    view.setPointInfoVisible(false);
    QVERIFY(!view.isPointInfoVisible());
}

void TestPointInfoWidget::captureMagnifierShowsUndimmedDesktop()
{
    ZorTestScreens::installStandard();
    QPointer<ScreenShotWindow> window = new ScreenShotWindow(ScreenShotWindow::prepareScreenShotBgLayer(), nullptr);
    ScreenShotView *view = window->shotView();
    window->show();
    window->refreshScreenShot();

    // Over the right screen, near its bottom-right corner.
    const QPoint global(230, 150);
    QCursor::setPos(global);
    view->setShowAuxiliary(true); // the default guide items include the magnifier
    QVERIFY(view->isPointInfoVisible());
    PointInfoWidget *info = view->pointInfo();
    view->setPointInfoFocusPoint(global - view->desktopOrigin());

    QCOMPARE(info->focusPoint(), global - view->desktopOrigin());
    // Sized before the first picture; the read-outs may widen it.
    QCOMPARE(info->zoomWidget()->height(), info->zoomWidget()->sizeHint().height());
    QVERIFY(info->zoomWidget()->width() >= info->zoomWidget()->sizeHint().width());
    QCOMPARE(info->colorBlock()->color().rgb(), ZorTestScreens::pixelAt(global));
    QCOMPARE(info->coordinateLabel()->text(), PointToString(global));
    QVERIFY(ZorTestScreens::rightScreen().contains(info->geometry().topLeft()));
    QVERIFY(info->x() < global.x() && info->y() < global.y()); // flipped clear of the edges
    QCOMPARE(info->findChild<QLabel *>("lblTips2")->text(), QStringLiteral("Shift: Switch color format"));
    QCOMPARE(info->findChild<QLabel *>("lblTip1")->text(), QStringLiteral("C: Copy color value"));

    const QImage shot = info->grab().toImage();
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("pointinfowidget_capture.png"))));

    const QColor expected(ZorTestScreens::pixelAt(global));
    QVERIFY(view->copyPointInfoColorText());
    QCOMPARE(QApplication::clipboard()->text(),
             QString("rgb(%1, %2, %3)").arg(expected.red()).arg(expected.green()).arg(expected.blue()));

    // A selection round the cursor: the coordinate key switches to positions
    // inside it, shown in green with the hint for switching back.
    view->setShotRect(QRect(300, 100, 180, 90));
    QVERIFY(view->isPointInfoVisible());
    QCOMPARE(info->shotRect(), QRect(300, 100, 180, 90));
    view->switchCoordinateMode();
    QVERIFY(info->useRelativeCoordinate());
    QCOMPARE(info->coordinateLabel()->text(), PointToString(QPoint(130, 50)));
    QCOMPARE(info->coordinateLabel()->styleSheet(), QStringLiteral("color: #6ae459;"));
    QVERIFY(info->coordinateModeHint()->isVisibleTo(info));
    QVERIFY(info->grab().toImage().save(QDir(folder).filePath(QStringLiteral("pointinfowidget_relative.png"))));
    view->copyMouseCoordinate();
    QCOMPARE(QApplication::clipboard()->text(), PointToString(QPoint(130, 50)));
    ZOR_TRY_VERIFY(!window);
}

void TestPointInfoWidget::textsStayInsideTheBox_data()
{
    QTest::addColumn<int>("power");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("format");
    const QString hsl = QStringLiteral("1:HSL:hsl(%Hu, %Sl%, %Li%)");
    const QString rgb = QStringLiteral("1:RGB:rgb(%Re, %Gr, %Bl)");
    const QString hex = QStringLiteral("1:#HEX:#%Rex%Grx%Blx");
    QTest::newRow("power 11, ratio 1, rgb") << 11 << 1.0 << rgb;
    QTest::newRow("power 11, ratio 1.25, rgb") << 11 << 1.25 << rgb;
    QTest::newRow("power 11, ratio 1.5, hsl") << 11 << 1.5 << hsl;
    QTest::newRow("power 11, ratio 2, rgb") << 11 << 2.0 << rgb;
    QTest::newRow("power 22 is narrower, rgb") << 22 << 1.0 << rgb;
    QTest::newRow("power 40 is narrower still, hex") << 40 << 1.0 << hex;
    QTest::newRow("power 40 at ratio 2, hsl") << 40 << 2.0 << hsl;
}

// From a white pixel to a black one the colour text gets shorter: the box
// shows exactly the new text, nothing of the former one, and every line of
// text lies inside the dark box with a margin, in the labels' geometry and
// in the pixels the window holds.
void TestPointInfoWidget::textsStayInsideTheBox()
{
    QFETCH(int, power);
    QFETCH(double, ratio);
    QFETCH(QString, format);
    MagnifierSettings restore;
    gSet.screenshotMagnifierPower = power;
    gSet.screenshotMagnifierColorFormat = format;
    gSet.screenshotMagnifyingShortCutTips = true;
    QImage desktop(400, 300, QImage::Format_RGB32);
    desktop.fill(Qt::black);
    QPainter(&desktop).fillRect(0, 0, 200, 300, QColor(255, 255, 255));
    QGraphicsScene scene;
    scene.addPixmap(QPixmap::fromImage(desktop));
    PointInfoWidget info(nullptr, &scene);
    info.setScreenOffset(QPoint(0, 0), true);
    info.setShotRect(QRect(100, 50, 300, 200)); // shows the coordinate hint too
    const QPoint white(150, 120);
    const QPoint black(260, 120);
    QCursor::setPos(white);
    // Placed once on the screen, the magnifier keeps the ratio it is given.
    info.refreshMagnifier(white);
    info.applyPixelRatio(ratio);
    info.refreshMagnifier(white);
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    QCursor::setPos(black);
    info.refreshMagnifier(black);
    ZOR_TRY_COMPARE(info.colorLabel()->text(), info.colorText(QColor(0, 0, 0)));
    // The layouts the refresh asked for run before its size is read.
    QCoreApplication::sendPostedEvents();
    // The next refresh over the same pixel changes nothing.
    const QSize settled = info.size();
    info.refreshMagnifier(black);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(info.size(), settled);

    const QString text = info.colorText(QColor(0, 0, 0));
    QVERIFY(text.size() <= info.colorText(QColor(255, 255, 255)).size());
    QCOMPARE(info.colorLabel()->text(), text);
    QVERIFY(info.coordinateModeHint() && info.coordinateModeHint()->isVisible());

    // What the window shows: its backing store as it was painted.
    QWindow *window = info.windowHandle();
    QVERIFY(window);
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    QVERIFY(shown.save(QDir(folder).filePath(QStringLiteral("pointinfowidget_texts_%1_%2.png").arg(power).arg(ratio))));
    QCOMPARE(shown.size(), info.size() * info.devicePixelRatioF());

    // Light pixels are text; the box is dark and the desktop round it clear.
    auto light = [&](int x, int y) {
        const QRgb p = shown.pixel(x, y);
        return qAlpha(p) > 128 && qGray(p) > 128;
    };
    // The colour row holds the swatch and the new text, nothing right of it.
    QLabel *color = info.colorLabel();
    const QRect row = color->geometry().translated(color->parentWidget()->mapTo(&info, QPoint(0, 0)));
    // A digit's width of slack for the last glyph's edge.
    const QFontMetrics metrics = color->fontMetrics();
    const int textEnd = row.left() + color->contentsRect().left() + metrics.horizontalAdvance(text)
                        + metrics.horizontalAdvance(QLatin1Char('0'));
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = textEnd; x < shown.width(); ++x) {
            // Even the former text faded under the box's dark background.
            QVERIFY2(qGray(shown.pixel(x, y)) <= 16, qPrintable(QStringLiteral("a pixel of the former text at %1,%2, right of \"%3\" ending at %4")
                                                  .arg(x)
                                                  .arg(y)
                                                  .arg(text)
                                                  .arg(textEnd)));
        }
    }
    const int margin = 2;
    const QRect box = info.rect();
    const int textTop = info.zoomWidget()->geometry().bottom() + 1;
    for (QLabel *label : info.findChildren<QLabel *>()) {
        if (!label->isVisible())
            continue;
        const QRect contents = label->contentsRect().translated(label->mapTo(&info, QPoint(0, 0)));
        const int advance = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(advance <= contents.width(),
                 qPrintable(QStringLiteral("\"%1\" is %2 px wide in %3 px").arg(label->text()).arg(advance).arg(contents.width())));
        const QRect drawn = QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                                QSize(advance, contents.height()), contents);
        QVERIFY2(drawn.left() >= box.left() + margin && drawn.right() <= box.right() - margin,
                 qPrintable(QStringLiteral("\"%1\" spans %2..%3 in a box of %4 px")
                                .arg(label->text())
                                .arg(drawn.left())
                                .arg(drawn.right())
                                .arg(box.width())));
    }
    // No text pixel in the box's side margins below the picture.
    for (int y = textTop; y < shown.height(); ++y) {
        for (int x = 0; x < margin; ++x) {
            QVERIFY2(!light(x, y) && !light(shown.width() - 1 - x, y),
                     qPrintable(QStringLiteral("text pixel at the box's edge, row %1").arg(y)));
        }
    }
}

QTEST_MAIN(TestPointInfoWidget)
#include "test_pointinfowidget.moc"
