// The capture's chrome in a real capture window offscreen over a known
// desktop: the info bar beside the selection, the shortcut tips and their
// rows per status, the finishing actions on the actions bar, and a picture
// of them all.
#include "opentestcapture.h"
#include "actionsbar.h"
#include "capturetestmouse.h"
#include "btnactiongroup.h"
#include "screenshotbglayer.h"
#include "screenshotedit.h"
#include "qrcoderunable.h"
#include "screenshotmodebutton.h"
#include "screenshotqrcodeaction.h"
#include "zorloading.h"
#include "zorqrcode.h"
#include "selectmodestore.h"
#include "selectmodeswitcher.h"
#include "zordialoganswer.h"
#include "zormsgbox.h"
#include "zoriconbutton.h"
#include "screenshotview.h"
#include "screenshotwindow.h"
#include "pointinfowidget.h"
#include "shortcuttipswidget.h"
#include "shotactioninfo.h"
#include "floatpanelroundradius.h"
#include "shotinfobar.h"
#include "shotinfobuttonbar.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicrectselectitem.h"
#include "watermarkconfig.h"
#include "watermarkitem.h"
#include "zorbel.h"
#include "zorbelicon.h"
#include "zorlocalstorage.h"
#include "zorpixelratio.h"
#include "zw2shortcutinput.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortestscreens.h"
#include "zortesttime.h"

#include <qrcodegen.hpp>

#include <atomic>

#include <QAbstractButton>
#include <QPainter>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QGraphicsProxyWidget>
#include <QTemporaryDir>
#include <QScreen>
#include <QWindow>
#include <QCursor>
#include <QtTest>

using Tip = ShortcutTipsWidget::Tip;
Q_DECLARE_METATYPE(QList<int>)

using CaptureTestMouse::drag;
using CaptureTestMouse::send;

namespace {
// A code of 6 px per module with its quiet zone, on a white desktop at `at`.
QPixmap desktopWithCode(const QPoint &at)
{
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText("https://zorbel.example/chrome", qrcodegen::QrCode::Ecc::MEDIUM);
    QImage desktop(600, 400, QImage::Format_RGB32);
    desktop.fill(Qt::white);
    QPainter painter(&desktop);
    for (int y = 0; y < code.getSize(); ++y) {
        for (int x = 0; x < code.getSize(); ++x) {
            if (code.getModule(x, y))
                painter.fillRect(at.x() + (x + 4) * 6, at.y() + (y + 4) * 6, 6, 6, Qt::black);
        }
    }
    painter.end();
    return QPixmap::fromImage(desktop);
}

// A screen's device pixels: white, with a dense code of one-pixel modules
// whose top-left module lies at `at`.
QImage deviceDesktopWithDenseCode(const QString &text, const QPoint &at)
{
    const qrcodegen::QrCode code =
        qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::LOW);
    QImage desktop(800, 600, QImage::Format_RGB32);
    desktop.fill(Qt::white);
    for (int y = 0; y < code.getSize(); ++y) {
        for (int x = 0; x < code.getSize(); ++x) {
            if (code.getModule(x, y))
                desktop.setPixel(at.x() + x, at.y() + y, qRgb(0, 0, 0));
        }
    }
    return desktop;
}

// A detection that runs only once the test lets it.
class LatchedQRCodeRunable : public QRCodeRunable
{
public:
    LatchedQRCodeRunable(const QPixmap &image, const QPoint &offset, QSemaphore *gate, std::atomic<bool> *ran)
        : QRCodeRunable(image, offset)
        , mGate(gate)
        , mRan(ran)
    {
    }
    // Its result is posted to the GUI thread before `ran` is set.
    void run() override
    {
        mGate->acquire();
        QRCodeRunable::run();
        *mRan = true;
    }

private:
    QSemaphore *mGate;
    std::atomic<bool> *mRan;
};

QList<int> visibleTips(const ShortcutTipsWidget *tips)
{
    QList<int> shown;
    for (int tip = 0; tip < ShortcutTipsWidget::TipCount; ++tip) {
        const int row = tips->row(Tip(tip));
        if (row >= 0 && tips->isRowVisible(row))
            shown.append(tip);
    }
    return shown;
}

} // namespace

class TestCaptureChrome : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mStore.isValid());
        LocalStorage.init(QDir(mStore.path()).filePath(QStringLiteral("LocalStorage.data")));
        QStandardPaths::setTestModeEnabled(true);
        // The option buttons write their settings through the store.
        InitConfManage();
        Zorbel::instance();
        TrigerGraphicEditManage::initConfig();
        initShotBtnActionInfoConf();
        ZorbelIcon::Init();
    }
    void init() { ZorTestScreens::install({QRect(0, 0, 900, 500)}); }
    void cleanup()
    {
        if (mWindow)
            mWindow->shotView()->exitShot();
        ZOR_TRY_VERIFY(!mWindow);
        ZorTestScreens::uninstall();
    }

    void keyText_data();
    void keyText();
    void tipsRowsFollowTheStatus_data();
    void tipsRowsFollowTheStatus();
    void restingCursorIsFollowedAtOnce();
    void tipsWithoutUiLevels();
    void tipsKeepClearOfTheSelection();
    void tipsBackgroundCoversEveryRow_data();
    void tipsBackgroundCoversEveryRow();
    void tipsRepaintWholeDuringADrag_data() { renderChrome_data(); }
    void tipsRepaintWholeDuringADrag();
    void noSizeLabelWhileAPolygonIsDrawn();
    void infoBarFollowsTheSelection();
    void infoBarShrinksWithItsText();
    void finishingActionsOnTheBar();
    void optionColumnWritesAtOnce();
    void optionColumnInPathMode();
    void oneWatermarkPerCapture();
    void modeButtonGeometry_data();
    void modeButtonGeometry();
    void modeButtonLabels_data();
    void modeButtonLabels();
    void switchAfterTheLastPress();
    void switchWhenTheModifierIsLetGo();
    void switchOnClick();
    void keepModeQuestion_data();
    void keepModeQuestion();
    void qrCodesInSceneCoordinates_data();
    void qrCodesInSceneCoordinates();
    void qrCodeReadFromDevicePixels_data();
    void qrCodeReadFromDevicePixels();
    void lateQrResultIsDropped();
    void loadingIndicatorWaits();
    void renderChrome_data();
    void renderChrome();
    void renderPolygonDrawing_data() { renderChrome_data(); }
    void renderPolygonDrawing();

private:
    ScreenShotView *openCapture()
    {
        mWindow = openTestCapture();
        return mWindow->shotView();
    }

    QTemporaryDir mStore;
    QPointer<ScreenShotWindow> mWindow;
};

void TestCaptureChrome::keyText_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("wheel") << kWheelPseudoKey << QStringLiteral("Wheel");
    QTest::newRow("ctrl+shift+wheel") << (int(Qt::ControlModifier | Qt::ShiftModifier) | kWheelPseudoKey)
                                      << QStringLiteral("Ctrl+Shift+Wheel");
    QTest::newRow("alt+wheel") << (int(Qt::AltModifier) | kWheelPseudoKey) << QStringLiteral("Alt+Wheel");
    QTest::newRow("letter") << int(Qt::Key_Z) << QStringLiteral("Z");
    QTest::newRow("super+tab") << int(Qt::META | Qt::Key_Tab) << QStringLiteral("Super+Tab");
    // Shares every bit of the pseudo-key but is another key.
    QTest::newRow("superset of the wheel bits") << 0x0ED4 << ZorWidget2::ShortcutInput::QKeySeqToStr(QKeySequence(0x0ED4));
}

void TestCaptureChrome::keyText()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QCOMPARE(KeySeqToText(QKeySequence(key)), text);
    QVERIFY(!KeySeqToText(QKeySequence(key)).contains(QLatin1String("Cmd")));
}

// A polygon being clicked out has no rectangle yet: no "0,0  0 × 0" label
// waits in the screen's corner.
void TestCaptureChrome::noSizeLabelWhileAPolygonIsDrawn()
{
    ScreenShotView *view = openCapture();
    QCOMPARE(view->selectItem()->setSelectMode(ZorMultiScreenShot::SelectPolygon), 0);
    QWidget *viewport = view->viewport();
    for (const QPoint &corner : {QPoint(40, 30), QPoint(160, 40), QPoint(120, 120)}) {
        CaptureTestMouse::send(viewport, QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
        CaptureTestMouse::send(viewport, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
        CaptureTestMouse::send(viewport, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
        CaptureTestMouse::send(viewport, QEvent::MouseMove, corner + QPoint(30, 20), Qt::NoButton, Qt::NoButton);
        QCoreApplication::processEvents();
        QVERIFY(view->selectItem()->isPolygonDrawing());
        ShotInfoBar *bar = view->infoBar();
        QVERIFY(bar);
        QVERIFY2(!bar->isVisible(), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 status %6")
                                                   .arg(bar->rectText())
                                                   .arg(bar->graphicsProxyWidget()->pos().x())
                                                   .arg(bar->graphicsProxyWidget()->pos().y())
                                                   .arg(bar->width())
                                                   .arg(bar->height())
                                                   .arg(int(view->getScreenshotStatus()))));
    }
    // The tips tell how the polygon is closed.
    ShortcutTipsWidget *tips = view->shortcutTips();
    QVERIFY(tips);
    const int finish = tips->row(Tip::TipPolygonFinish);
    QVERIFY(finish >= 0);
    QVERIFY(tips->isRowVisible(finish));
    QCOMPARE(tips->rowKeys(finish), QStringLiteral("Double click"));
    QCOMPARE(tips->rowText(finish), QStringLiteral("Finish the polygon"));
    // A double click closes the polygon: its box has a label from then on.
    const QPoint last(150, 140);
    CaptureTestMouse::send(viewport, QEvent::MouseMove, last, Qt::NoButton, Qt::NoButton);
    CaptureTestMouse::send(viewport, QEvent::MouseButtonPress, last, Qt::LeftButton, Qt::LeftButton);
    CaptureTestMouse::send(viewport, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
    CaptureTestMouse::send(viewport, QEvent::MouseButtonDblClick, last, Qt::LeftButton, Qt::LeftButton);
    CaptureTestMouse::send(viewport, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
    ZOR_TRY_VERIFY(!view->selectItem()->isPolygonDrawing());
    ZOR_TRY_VERIFY(view->infoBar()->isVisible());
    QVERIFY2(view->infoBar()->rectText().contains(QStringLiteral(" × ")), qPrintable(view->infoBar()->rectText()));
    QVERIFY(!tips->isRowVisible(finish));
}

void TestCaptureChrome::tipsRowsFollowTheStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QList<int>>("tips");
    QTest::newRow("no selection") << 2 << false
                                  << QList<int>{Tip::TipMoveCursor, Tip::TipHistory, Tip::TipHistoryArea,
                                                Tip::TipCursor, Tip::TipSelectMode};
    QTest::newRow("annotating") << 32 << false
                                << QList<int>{Tip::TipMoveCursor, Tip::TipBrush, Tip::TipOcr, Tip::TipLongShot,
                                              Tip::TipPin, Tip::TipClearMark};
    QTest::newRow("annotating with Serial") << 32 << true
                                            << QList<int>{Tip::TipMoveCursor, Tip::TipBrush, Tip::TipOcr,
                                                          Tip::TipLongShot, Tip::TipPin, Tip::TipClearMark,
                                                          Tip::TipSerial};
    QTest::newRow("selected") << 16 << false
                              << QList<int>{Tip::TipMoveCursor, Tip::TipOcr, Tip::TipCursor, Tip::TipLongShot,
                                            Tip::TipPin, Tip::TipClearMark};
    QTest::newRow("selecting") << 8 << false << QList<int>{Tip::TipMoveCursor, Tip::TipCursor};
    QTest::newRow("proposed") << 4 << false
                              << QList<int>{Tip::TipMoveCursor, Tip::TipUiLevel, Tip::TipOcr, Tip::TipHistory,
                                            Tip::TipHistoryArea, Tip::TipCursor, Tip::TipSelectMode,
                                            Tip::TipDetection, Tip::TipLongShot, Tip::TipPin};
}

void TestCaptureChrome::tipsRowsFollowTheStatus()
{
    QFETCH(int, status);
    QFETCH(bool, serial);
    QFETCH(QList<int>, tips);
    gSet.screenshotUIDetection = 2;
    ShortcutTipsWidget *panel = openCapture()->shortcutTips();
    QVERIFY(panel);
    // Every tip has its row: the built-in keys all exist.
    for (int tip = 0; tip < ShortcutTipsWidget::TipCount; ++tip)
        QCOMPARE(panel->row(Tip(tip)), tip);
    panel->setSerialNumberShortcutVisible(serial);
    panel->onScreenshotStatusChanged(status);
    QCOMPARE(visibleTips(panel), tips);
    QVERIFY(panel->rowText(panel->row(Tip::TipSelectMode)).startsWith(QLatin1String("Switch to ")));
    QCOMPARE(panel->rowKeys(panel->row(Tip::TipBrush)), QStringLiteral("Wheel / Ctrl+Wheel"));
}

// A capture that opens under a resting cursor runs the mouse-move update
// once: the magnifier and the tips are as the first move would leave them.
void TestCaptureChrome::restingCursorIsFollowedAtOnce()
{
    const QPoint resting = QCursor::pos();
    QCursor::setPos(QPoint(300, 200));
    ScreenShotView *view = openCapture();
    // The update is queued when the capture opens: it has run once this,
    // queued after it, has.
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    ZOR_TRY_VERIFY(turned);
    const bool magnifier = view->isPointInfoVisible();
    const bool tips = view->shortcutTips() && view->shortcutTips()->isVisible();
    send(view->viewport(), QEvent::MouseMove, view->mapFromGlobal(QCursor::pos()), Qt::NoButton, Qt::NoButton);
    const bool magnifierAfterMove = view->isPointInfoVisible();
    const bool tipsAfterMove = view->shortcutTips() && view->shortcutTips()->isVisible();
    QCursor::setPos(resting);
    QCOMPARE(magnifier, magnifierAfterMove);
    QCOMPARE(tips, tipsAfterMove);
}

void TestCaptureChrome::tipsWithoutUiLevels()
{
    gSet.screenshotUIDetection = 1;
    ShortcutTipsWidget *panel = openCapture()->shortcutTips();
    gSet.screenshotUIDetection = 2;
    QCOMPARE(panel->row(Tip::TipUiLevel), -1);
    QCOMPARE(panel->row(Tip::TipBrush), 1);
    QCOMPARE(panel->row(Tip::TipSerial), ShortcutTipsWidget::TipSerial - 1);
    QCOMPARE(panel->row(Tip::TipPolygonFinish), ShortcutTipsWidget::TipCount - 2);
}

void TestCaptureChrome::tipsKeepClearOfTheSelection()
{
    QCursor::setPos(QPoint(450, 100));
    ScreenShotView *view = openCapture();
    ShortcutTipsWidget *panel = view->shortcutTips();
    panel->refreshVisibleState();
    const QSize hint = panel->sizeHint();
    QCOMPARE(panel->tipsRect(), QRect(QPoint(10, 499 - hint.height() - 10), QPoint(hint.width() + 9, 488)));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->graphicsProxyWidget()->pos(), QPointF(panel->tipsRect().topLeft()));
    // A selection reaching into the corner hides the panel.
    drag(view->viewport(), QPoint(5, 300), QPoint(300, 495));
    QVERIFY(!panel->isVisible());
    // Clear of the selection and of the actions bar under it: shown again.
    view->setShotRect(QRect(700, 20, 160, 100));
    ZOR_TRY_VERIFY(view->shotEdit() && view->shotEdit()->isMarkBarVisible());
    QVERIFY(panel->isVisible());
    // The cursor on the panel hides it too.
    QCursor::setPos(panel->tipsRect().center());
    panel->refreshVisibleState();
    QVERIFY(!panel->isVisible());
}

void TestCaptureChrome::tipsBackgroundCoversEveryRow_data()
{
    QTest::addColumn<double>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 1.25") << 1.25;
    QTest::newRow("ratio 1.5") << 1.5;
    QTest::newRow("ratio 2") << 2.0;
}

// Every shown row's key cap and text lies inside the panel's dark
// background with a margin, in the widget's geometry and in its pixels.
void TestCaptureChrome::tipsBackgroundCoversEveryRow()
{
    QFETCH(double, ratio);
    ZorTestScreens::install({QRect(0, 0, 1600, 1000)});
    QCursor::setPos(QPoint(1200, 100));
    ScreenShotView *view = openCapture();
    ShortcutTipsWidget *panel = view->shortcutTips();
    panel->setPixelRatio(ratio);
    panel->refreshVisibleState();
    QVERIFY(panel->isVisible());
    const QRect inner = panel->rect().adjusted(4, 4, -4, -4);
    int shown = 0;
    for (int row = 0; row < panel->rowCount(); ++row) {
        if (!panel->isRowVisible(row))
            continue;
        ++shown;
        for (QLabel *cell : panel->findChildren<QLabel *>()) {
            if (cell->isHidden() || (cell->text() != panel->rowKeys(row) && cell->text() != panel->rowText(row)))
                continue;
            QVERIFY2(inner.contains(cell->geometry()),
                     qPrintable(QStringLiteral("\"%1\" at %2,%3 %4x%5 outside the panel %6x%7")
                                    .arg(cell->text())
                                    .arg(cell->x())
                                    .arg(cell->y())
                                    .arg(cell->width())
                                    .arg(cell->height())
                                    .arg(panel->width())
                                    .arg(panel->height())));
        }
    }
    QVERIFY(shown >= 3);
    QCOMPARE(panel->graphicsProxyWidget()->size(), QSizeF(panel->size()));
    QCOMPARE(panel->tipsRect().size(), panel->size());
    // A longer text on a row: the panel widens at its corner by itself.
    const int widthBefore = panel->width();
    panel->setShortcutDesc(panel->row(Tip::TipSelectMode), QStringLiteral("Switch to a select mode with a much longer name"));
    ZOR_TRY_VERIFY(panel->width() > widthBefore);
    QCOMPARE(panel->tipsRect().size(), panel->size());
    QCOMPARE(panel->graphicsProxyWidget()->pos(), QPointF(panel->tipsRect().topLeft()));
    // In the picture: the last row's text ends above the panel's bottom.
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    view->viewport()->render(&image);
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/capture-tips-ratio-%1.png").arg(ratio)));
    }
}

// Holding the button down hides rows: the panel shrinks, and what it leaves
// is painted again, so no dark strip of the larger panel stays on the
// screen beside the smaller one.
void TestCaptureChrome::tipsRepaintWholeDuringADrag()
{
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    ZorTestScreens::install({QRect(0, 0, 1200, 700)});
    QCursor::setPos(QPoint(20, 20));
    ScreenShotView *view = openCapture();
    QWidget *viewport = view->viewport();
    ShortcutTipsWidget *panel = view->shortcutTips();
    panel->refreshVisibleState();
    ZOR_TRY_VERIFY(panel->isVisible() && !panel->tipsRect().isEmpty());
    const QRect before = panel->tipsRect();
    QWindow *window = viewport->window()->windowHandle();
    QVERIFY(window);
    send(viewport, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
    QImage screen;
    for (int step = 1; step <= 4; ++step) {
        const QPoint at(20 + step * 100, 20 + step * 66);
        QCursor::setPos(viewport->mapToGlobal(at));
        send(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    ZOR_TRY_VERIFY2(panel->tipsRect().height() < before.height(), "the drag hides rows of the panel");
    const QRect after = panel->tipsRect();
    // What the window shows: the backing store as it was painted, not a new
    // render. It is compared until the repaint has reached it.
    const QPoint viewportAt = viewport->mapTo(viewport->window(), QPoint(0, 0));
    int stale = 0;
    QPoint first;
    const auto countStale = [&] {
        screen = window->screen()
                     ->grabWindow(window->winId())
                     .toImage()
                     .copy(QRect(viewportAt, viewport->size()))
                     .convertToFormat(QImage::Format_RGB32);
        QImage fresh(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        fresh.fill(Qt::black);
        viewport->render(&fresh);
        fresh = fresh.convertToFormat(QImage::Format_RGB32);
        stale = 0;
        if (screen.size() != fresh.size())
            return -1;
        for (int y = before.top(); y <= before.bottom(); ++y) {
            for (int x = before.left(); x <= before.right(); ++x) {
                if (after.contains(x, y))
                    continue;
                if (qAbs(qGray(screen.pixel(x, y)) - qGray(fresh.pixel(x, y))) > 24) {
                    if (!stale++)
                        first = QPoint(x, y);
                }
            }
        }
        return stale;
    };
    // A panel that leaves a strip behind never gets to none.
    (void)QTest::qWaitFor([&] { return countStale() == 0; }, zorTestCeiling(kZorTestWaitMs));
    const int last = countStale();
    send(viewport, QEvent::MouseButtonRelease, QPoint(420, 284), Qt::LeftButton, Qt::NoButton);
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    const QString name = mode == ZorStyleTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(screen.save(dir + QStringLiteral("/capture-tips-during-drag-%1.png").arg(name)));
    }
    QVERIFY2(last >= 0, "the window's picture is not the viewport's size");
    QVERIFY2(last == 0, qPrintable(QStringLiteral("%1 stale pixels of the larger panel after %2, first at %3,%4")
                                       .arg(last)
                                       .arg(zorTestCeilingText(kZorTestWaitMs))
                                       .arg(first.x())
                                       .arg(first.y())));
}

// From a long "x,y  w × h" text to a short one the bar takes the new
// text's size at once: no strip of the longer bar stays beside it.
void TestCaptureChrome::infoBarShrinksWithItsText()
{
    ZorTestScreens::install({QRect(0, 0, 1600, 1000)});
    ScreenShotView *view = openCapture();
    ShotInfoBar *bar = view->infoBar();
    view->setShotRect(QRect(1000, 400, 555, 444));
    ZOR_TRY_VERIFY(bar->isVisible());
    const int longWidth = bar->width();
    view->setShotRect(QRect(300, 300, 9, 9));
    QCOMPARE(bar->rectText().trimmed(), QStringLiteral("300,300  9 × 9  px"));
    QVERIFY(bar->sizeHint().width() < longWidth);
    QCOMPARE(bar->size(), bar->sizeHint());
    QCOMPARE(view->infoBarProxy()->size(), QSizeF(bar->sizeHint()));
}

void TestCaptureChrome::infoBarFollowsTheSelection()
{
    ScreenShotView *view = openCapture();
    ShotInfoBar *bar = view->infoBar();
    QVERIFY(bar);
    drag(view->viewport(), QPoint(100, 120), QPoint(300, 220));
    ZOR_TRY_VERIFY(bar->isVisible());
    const QRect shot = view->getShotRect();
    QCOMPARE(bar->infoRect(), view->getShotScreenRect());
    const double gap = view->selectItem()->borderMargin() + view->selectItem()->borderWidth();
    QCOMPARE(view->infoBarProxy()->pos(), QPointF(shot.left(), shot.top() - int(bar->sizeHint().height() + gap)));
    QVERIFY(bar->rectText().contains(QStringLiteral("%1 × %2").arg(shot.width()).arg(shot.height())));
    QCOMPARE(view->infoBarProxy()->zValue(), 262144.0);
    // A rectangle shows no capture-area buttons.
    QVERIFY(bar->addAreaButton()->isHidden());
}

void TestCaptureChrome::finishingActionsOnTheBar()
{
    ScreenShotView *view = openCapture();
    drag(view->viewport(), QPoint(100, 120), QPoint(400, 220));
    ZOR_TRY_VERIFY(view->shotEdit());
    BtnActionGroup *group = view->shotEdit()->shotActionGroup();
    QVERIFY(group);
    QList<int> values;
    for (QAbstractButton *button : group->buttons())
        values.append(group->valueOf(button).toInt());
    // Bar and more panel; neither the hidden entries nor sharing.
    QVERIFY(values.contains(1));
    QVERIFY(values.contains(3));
    QVERIFY(values.contains(7));
    QVERIFY(!values.contains(13));
    QVERIFY(!values.contains(15));
    QVERIFY(!values.contains(17));
    QVERIFY(view->shotEdit()->shotActionFloatPanel());
    // Close through its button ends the capture.
    for (QAbstractButton *button : group->buttons()) {
        if (group->valueOf(button).toInt() == 9)
            button->click();
    }
    QCOMPARE(view->getScreenshotStatus(), ShotExited);
}

void TestCaptureChrome::optionColumnWritesAtOnce()
{
    const bool savedEnable = gSet.screenshotEnableRoundRect;
    const double savedRadius = gSet.screenshotRoundRectRatio;
    gSet.screenshotEnableRoundRect = false;
    ScreenShotView *view = openCapture();
    drag(view->viewport(), QPoint(100, 120), QPoint(400, 220));
    ZOR_TRY_VERIFY(view->infoButtonBar());
    ShotInfoButtonBar *column = view->infoButtonBar();
    QVERIFY(column->isEditInited());
    QVERIFY(view->infoButtonBarProxy()->isVisible());
    const int side = qRound(40 * getPixelRatio(column));
    QCOMPARE(column->ratioButton()->size(), QSize(side, side));
    QVERIFY(column->btnQRCode()->isHidden());
    const QRect shot = view->getShotRect();
    const double gap = view->selectItem()->borderMargin() + view->selectItem()->borderWidth();
    // Beside the selection's right edge, clear of the actions bar under it.
    QCOMPARE(view->infoButtonBarProxy()->pos().x(), double(shot.right() + qRound(gap) + 8));
    QVERIFY(!view->infoButtonBarProxy()->sceneBoundingRect().toAlignedRect().intersects(
        view->shotEdit()->actionsBarSceneGeometry()));

    view->setShotRect(QRect(100, 100, 300, 200));
    column->ratioButton()->click();
    QCOMPARE(view->getShotRectRatio(), 1.5);
    column->ratioButton()->click();
    QCOMPARE(view->getShotRectRatio(), -1.0);

    // The radius slider above 0 turns the corners on without a click.
    QSignalSpy clicks(column->roundedButton(), &QPushButton::clicked);
    QVERIFY(!column->roundedButton()->isChecked());
    column->roundedButton()->radiusPanel()->setRoundRadius(12);
    QVERIFY(column->roundedButton()->isChecked());
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(gSet.screenshotRoundRectRatio, 12.0);
    QCOMPARE(view->getShotRectRoundRadius(), 12.0);
    // A horizontal wheel on the checked button lowers the radius.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(column->roundedButton(), &wheel);
    QCOMPARE(column->roundedButton()->value(), 11);
    column->roundedButton()->click();
    QVERIFY(!gSet.screenshotEnableRoundRect);
    QCOMPARE(view->getShotRectRoundRadius(), 0.0);
    gSet.screenshotEnableRoundRect = savedEnable;
    gSet.screenshotRoundRectRatio = savedRadius;
}

void TestCaptureChrome::optionColumnInPathMode()
{
    TrigerGraphicRectSelectItem::saveDefaultSelectMode(ZorMultiScreenShot::SelectFree);
    ScreenShotView *view = openCapture();
    QWidget *viewport = view->viewport();
    send(viewport, QEvent::MouseButtonPress, QPoint(140, 140), Qt::LeftButton, Qt::LeftButton);
    for (const QPoint &point : {QPoint(360, 140), QPoint(360, 330), QPoint(140, 330), QPoint(140, 145)})
        send(viewport, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, QPoint(140, 145), Qt::LeftButton, Qt::NoButton);
    TrigerGraphicRectSelectItem::saveDefaultSelectMode(ZorMultiScreenShot::SelectRect);
    ZOR_TRY_VERIFY(view->infoButtonBar());
    ShotInfoButtonBar *column = view->infoButtonBar();
    QVERIFY(column->roundedButton()->isHidden());
    QVERIFY(column->ratioButton()->isHidden());
    QVERIFY(!column->shadowButton()->isHidden());
    // A free-hand region offers the capture-area buttons; no QR search on paths.
    QVERIFY(!view->infoBar()->addAreaButton()->isHidden());
    QVERIFY(!view->qrCodeLayer());
}

void TestCaptureChrome::oneWatermarkPerCapture()
{
    const bool saved = gSet.markAutoAddWatermarkInScreenShot;
    const QString savedText = WatermarkConfigApp.text;
    gSet.markAutoAddWatermarkInScreenShot = true;
    WatermarkConfigApp.text = QStringLiteral("Zorbel");
    ScreenShotView *view = openCapture();
    drag(view->viewport(), QPoint(100, 120), QPoint(400, 220));
    ZOR_TRY_VERIFY(view->shotEdit());
    view->setMarkBarVisible(false);
    view->setMarkBarVisible(true);
    drag(view->viewport(), QPoint(50, 60), QPoint(450, 260));
    view->shotEdit()->rejustActionsBar();
    int watermarks = 0;
    for (QGraphicsItem *item : view->shotEdit()->editManage()->childItems())
        watermarks += dynamic_cast<WatermarkItem *>(item) ? 1 : 0;
    gSet.markAutoAddWatermarkInScreenShot = saved;
    WatermarkConfigApp.text = savedText;
    QCOMPARE(watermarks, 1);
}

void TestCaptureChrome::modeButtonGeometry_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("scale");
    QTest::newRow("ratio 1") << 1.0 << 1;
    QTest::newRow("ratio 2") << 2.0 << 2;
    QTest::newRow("ratio 0 counts as 1") << 0.0 << 1;
}

void TestCaptureChrome::modeButtonGeometry()
{
    QFETCH(double, ratio);
    QFETCH(int, scale);
    ScreenShotModeButton button(1, nullptr);
    button.refreshStyle(ratio);
    QCOMPARE(button.size(), QSize(100, 100) * scale);
    QCOMPARE(button.icon()->geometry(), QRect(QPoint(30, 11) * scale, QSize(40, 40) * scale));
    QCOMPARE(button.label()->geometry(), QRect(QPoint(4, 55) * scale, QSize(92, 34) * scale));
    // The same ratio again changes nothing, not even the sheet.
    button.setStyleSheet(QString());
    button.refreshStyle(ratio);
    QVERIFY(button.styleSheet().isEmpty());
}

void TestCaptureChrome::modeButtonLabels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("split at the last space") << "Multi-window screenshot now" << "Multi-window screenshot\nnow";
    QTest::newRow("one word stays") << "Rectangle" << "Rectangle";
    QTest::newRow("leading space kept") << " Rectangle" << " Rectangle";
}

void TestCaptureChrome::modeButtonLabels()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(ScreenShotModeButton::twoLineLabel(text), label);
    ScreenShotModeButton button(3, nullptr);
    QCOMPARE(button.label()->text(), QStringLiteral("Multi-window\nscreenshot"));
    // A label too wide for the button shrinks its font down to round(7 r).
    button.label()->setText(QStringLiteral("Averyveryverylonglabelwithoutanyspaces"));
    button.refreshStyle(1.5);
    button.label()->ensurePolished();
    QCOMPARE(button.label()->font().pixelSize(), 11);
    button.refreshStyle(1.0);
    button.label()->ensurePolished();
    QCOMPARE(button.label()->font().pixelSize(), 7);
}

void TestCaptureChrome::switchAfterTheLastPress()
{
    QCOMPARE(SelectModeSwitcher(nullptr).commitTimer().interval(), 1000);
    // Real durations the switcher measures: the second press comes before
    // the commit delay is out, the check after it past the delay counted
    // from the first press but before it from the last.
    const int delayMs = zorTestCeiling(800);
    SelectModeSwitcher switcher(nullptr, delayMs, 10);
    switcher.setModifierSource([] { return Qt::KeyboardModifiers(); });
    QSignalSpy commits(&switcher, &SelectModeSwitcher::sigCommit);
    switcher.step(0, 1);
    QTest::qWait(delayMs * 3 / 5);
    switcher.step(0, 1);
    QElapsedTimer sinceLast;
    sinceLast.start();
    QCOMPARE(switcher.pendingMode(), 2);
    QTest::qWait(delayMs * 3 / 5);
    // Past the delay from the last press a commit is due, so only a check
    // that came in time tells.
    QVERIFY2(commits.isEmpty() || sinceLast.elapsed() >= delayMs, "committed before the delay after the last press");
    ZOR_TRY_COMPARE(commits.size(), 1);
    QCOMPARE(commits.first().first().toInt(), 2);
    QVERIFY(!switcher.isPending());
    // Backwards from the rectangle wraps to multi-window.
    switcher.step(0, -1);
    QCOMPARE(switcher.pendingMode(), 3);
}

void TestCaptureChrome::switchWhenTheModifierIsLetGo()
{
    Qt::KeyboardModifiers held = Qt::MetaModifier;
    SelectModeSwitcher switcher(nullptr, 50, 10);
    switcher.setModifierSource([&held] { return held; });
    QSignalSpy commits(&switcher, &SelectModeSwitcher::sigCommit);
    switcher.step(0, 1);
    QCOMPARE(switcher.heldModifiers(), Qt::KeyboardModifiers(Qt::MetaModifier));
    // A pause: no commit comes well past the delay while Super is held.
    zorTestPause(200);
    QCOMPARE(commits.size(), 0);
    // Another key let go while Super stays held changes nothing.
    switcher.onKeyRelease(Qt::MetaModifier);
    QCOMPARE(commits.size(), 0);
    held = Qt::NoModifier;
    ZOR_TRY_COMPARE(commits.size(), 1);
    QCOMPARE(commits.first().first().toInt(), 1);
}

void TestCaptureChrome::switchOnClick()
{
    SelectModeSwitcher switcher(nullptr, 5000, 10);
    switcher.setModifierSource([] { return Qt::KeyboardModifiers(); });
    QSignalSpy commits(&switcher, &SelectModeSwitcher::sigCommit);
    switcher.step(0, 1);
    switcher.choose(3);
    QCOMPARE(commits.size(), 1);
    QCOMPARE(commits.first().first().toInt(), 3);
    QVERIFY(!switcher.commitTimer().isActive());
}

void TestCaptureChrome::keepModeQuestion_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<bool>("dontRemind");
    QTest::newRow("yes") << int(ZorMsgBox::Confirm) << false << int(ZorMultiScreenShot::SelectFree) << true;
    QTest::newRow("cancel") << int(ZorMsgBox::Cancel) << false << int(ZorMultiScreenShot::SelectRect) << false;
    QTest::newRow("cancel, never again") << int(ZorMsgBox::Cancel) << true << int(ZorMultiScreenShot::SelectRect)
                                         << true;
}

void TestCaptureChrome::keepModeQuestion()
{
    QFETCH(int, button);
    QFETCH(bool, tick);
    QFETCH(int, storedMode);
    QFETCH(bool, dontRemind);
    LocalStorage.remove(QStringLiteral("Screenshot.SelectModePreference.DontRemind"));
    LocalStorage.remove(QStringLiteral("Screenshot.SelectModePreference.KeepMode"));
    zorAnswerNextDialog([button, tick](QDialog *dialog) {
        auto *box = qobject_cast<ZorMsgBox *>(dialog);
        if (!box)
            return;
        if (tick)
            box->setNotAskAgainChecked(true);
        box->button(ZorMsgBox::ButtonType(button))->click();
    });
    ZorMultiScreenShot::AskKeepSelectMode(ZorMultiScreenShot::SelectFree);
    QCOMPARE(int(ZorMultiScreenShot::LoadDefaultSelectMode()), storedMode);
    QCOMPARE(LocalStorage.get(QStringLiteral("Screenshot.SelectModePreference.DontRemind")).toBool(), dontRemind);
    // Once told not to ask, the stored answer decides without a question.
    if (dontRemind) {
        ZorMultiScreenShot::AskKeepSelectMode(ZorMultiScreenShot::SelectPolygon);
        QCOMPARE(int(ZorMultiScreenShot::LoadDefaultSelectMode()),
                 storedMode == int(ZorMultiScreenShot::SelectRect) ? storedMode : int(ZorMultiScreenShot::SelectPolygon));
    }
    ZorMultiScreenShot::SaveDefaultSelectMode(ZorMultiScreenShot::SelectRect);
}

void TestCaptureChrome::qrCodesInSceneCoordinates_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("finished selection at (100,50)") << int(ShotSelected) << QPoint(100, 50);
    QTest::newRow("no selection: the whole desktop") << int(ShotNoSelection) << QPoint(0, 0);
}

void TestCaptureChrome::qrCodesInSceneCoordinates()
{
    QFETCH(int, status);
    QFETCH(QPoint, offset);
    const QPixmap desktop = desktopWithCode(QPoint(130, 80));
    const QRect selection(100, 50, 400, 300);
    QStringList results;
    ScreenShotQRCodeAction action(nullptr, [&results](const QString &json) { results.append(json); });
    action.startDetect(desktop, status, selection);
    ZOR_TRY_COMPARE(results.size(), 1);
    const QRCodeResult found = QRCodeResult::fromJson(results.first());
    QCOMPARE(found.textList, QStringList{QStringLiteral("https://zorbel.example/chrome")});
    QRCodeResult expected = DecodeQRCode(desktop.toImage().copy(status == ShotSelected ? selection : desktop.rect()));
    expected.translate(offset);
    QCOMPARE(found.posList, expected.posList);
    // Scene coordinates either way: the code's first corner near (130+24, 80+24).
    QVERIFY(QLineF(found.posList.first().first(), QPointF(154, 104)).length() < 8);
}

void TestCaptureChrome::qrCodeReadFromDevicePixels_data()
{
    QTest::addColumn<double>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 1.5") << 1.5;
    QTest::newRow("ratio 2") << 2.0;
}

void TestCaptureChrome::qrCodeReadFromDevicePixels()
{
    QFETCH(double, ratio);
    // Long enough for a code of version 11 (61 modules a side).
    const QString text = QStringLiteral("https://zorbel.example/device-pixels?") + QString(240, QLatin1Char('x'));
    if (!ZorTestScreens::installDevicePictureAt(ratio, deviceDesktopWithDenseCode(text, QPoint(161, 121))))
        QSKIP("a row for another pixel ratio");
    ScreenShotView *view = openCapture();
    // Logical points; the selection holds device (120,90) to (600,450) at ratio 2.
    drag(view->viewport(), QPoint(60, 45), QPoint(300, 225));
    ZOR_TRY_VERIFY(view->shotEdit());
    QVERIFY(view->qrCodeLayer());
    const auto found = [view] {
        return QRCodeResult::fromJson(QString::fromUtf8(view->getQRCodeResultJson().toJson()));
    };
    ZOR_TRY_COMPARE_WITH_TIMEOUT(found().textList, QStringList{text}, 15000);
    // In scene coordinates: the code's first corner on its device top-left.
    const QPointF corner = QPointF(161, 121) / ratio;
    const QPointF first = found().posList.first().first();
    QVERIFY2(QLineF(first, corner).length() < 4, qPrintable(QStringLiteral("corner %1,%2").arg(first.x()).arg(first.y())));
}

void TestCaptureChrome::lateQrResultIsDropped()
{
    QSemaphore gate;
    std::atomic<bool> ran{false};
    int made = 0;
    QStringList results;
    ScreenShotQRCodeAction action(nullptr, [&results](const QString &json) { results.append(json); });
    action.setTaskFactory([&gate, &ran, &made](const QPixmap &image, const QPoint &offset) -> QRCodeRunable * {
        if (made++ == 0)
            return new LatchedQRCodeRunable(image, offset, &gate, &ran);
        return new QRCodeRunable(image, offset);
    });
    action.startDetect(desktopWithCode(QPoint(130, 80)), int(ShotNoSelection), QRect());
    QPixmap blank(300, 200);
    blank.fill(Qt::white);
    action.startDetect(blank, int(ShotNoSelection), QRect());
    ZOR_TRY_COMPARE(results.size(), 1);
    QVERIFY(QRCodeResult::fromJson(results.first()).textList.isEmpty());
    // The older detection, with a code, finishes last and changes nothing.
    gate.release();
    ZOR_TRY_VERIFY(ran);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(results.size(), 1);
    QVERIFY(QRCodeResult::fromJson(results.first()).textList.isEmpty());
}

void TestCaptureChrome::loadingIndicatorWaits()
{
    ScreenShotView *view = openCapture();
    drag(view->viewport(), QPoint(100, 120), QPoint(400, 220));
    ZOR_TRY_VERIFY(view->shotEdit());
    view->setLoadingStatus(true, QString());
    LoadingIndicatorItem *loading = view->loadingItem();
    QVERIFY(loading);
    QVERIFY(!view->selectItem()->isEnabled());
    QVERIFY(!view->shotEdit()->isMarkBarVisible());
    QVERIFY(!loading->isShown());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(loading->isShown(), 2000);
    view->setLoadingStatus(false, QString());
    QVERIFY(!view->loadingItem());
    QVERIFY(view->selectItem()->isEnabled());
    QVERIFY(view->shotEdit()->isMarkBarVisible());
}

void TestCaptureChrome::renderChrome_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

void TestCaptureChrome::renderChrome()
{
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    ZorTestScreens::install({QRect(0, 0, 1200, 700)});
    QCursor::setPos(QPoint(900, 100));
    ScreenShotView *view = openCapture();
    drag(view->viewport(), QPoint(200, 90), QPoint(640, 250));
    ZOR_TRY_VERIFY(view->shotEdit());
    ZOR_TRY_VERIFY(view->shotEdit()->isMarkBarVisible());
    view->shortcutTips()->refreshVisibleState();
    ZOR_TRY_VERIFY(view->infoBar()->isVisible());
    ZOR_TRY_VERIFY(view->shortcutTips()->isVisible());
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view->viewport()->render(&image);
    // The panels are windows of their own: drawn beside what opens them.
    QPainter painter(&image);
    const QRectF column = view->infoButtonBarProxy()->sceneBoundingRect();
    FloatPanel *radius = view->infoButtonBar()->roundedButton()->radiusPanel();
    radius->ensurePolished();
    radius->adjustSize();
    radius->render(&painter, column.topRight().toPoint() + QPoint(8, 0), QRegion(), QWidget::DrawChildren);
    FloatPanel *more = view->shotEdit()->shotActionFloatPanel();
    more->ensurePolished();
    more->adjustSize();
    const QRectF bar = view->shotEdit()->actionsBarProxy()->sceneBoundingRect();
    more->render(&painter, QPoint(int(bar.right()) - more->width(), int(bar.bottom()) + 8), QRegion(),
                 QWidget::DrawChildren);
    // The select-mode row, the free-hand button current.
    int x = 560;
    for (int mode = 0; mode < 4; ++mode) {
        ScreenShotModeButton button(mode, nullptr);
        button.refreshStyle(1.0);
        button.setSelected(mode == 1);
        button.render(&painter, QPoint(x, 560), QRegion(), QWidget::DrawChildren);
        x += button.width() + 24;
    }
    painter.end();
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString name = mode == ZorStyleTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QVERIFY(image.save(dir + QStringLiteral("/capture-chrome-%1.png").arg(name)));
    }
}

// A polygon half clicked out, with its tips and the magnifier at the cursor.
void TestCaptureChrome::renderPolygonDrawing()
{
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    ZorTestScreens::install({QRect(0, 0, 1200, 700)});
    ScreenShotView *view = openCapture();
    QCOMPARE(view->selectItem()->setSelectMode(ZorMultiScreenShot::SelectPolygon), 0);
    QWidget *viewport = view->viewport();
    for (const QPoint &corner : {QPoint(260, 120), QPoint(620, 160), QPoint(560, 420)}) {
        CaptureTestMouse::send(viewport, QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
        CaptureTestMouse::send(viewport, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
        CaptureTestMouse::send(viewport, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
    }
    const QPoint cursor(420, 380);
    QCursor::setPos(viewport->mapToGlobal(cursor));
    CaptureTestMouse::send(viewport, QEvent::MouseMove, cursor, Qt::NoButton, Qt::NoButton);
    view->shortcutTips()->refreshVisibleState();
    ZOR_TRY_VERIFY(view->selectItem()->isPolygonDrawing());
    ZOR_TRY_VERIFY(!view->infoBar()->isVisible());
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    viewport->render(&image);
    // The magnifier is a window of its own: drawn where it stands.
    if (PointInfoWidget *magnifier = view->pointInfo()) {
        QPainter painter(&image);
        magnifier->render(&painter, viewport->mapFromGlobal(magnifier->pos()), QRegion(), QWidget::DrawChildren);
    }
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString name = mode == ZorStyleTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QVERIFY(image.save(dir + QStringLiteral("/capture-polygon-drawing-%1.png").arg(name)));
    }
}

QTEST_MAIN(TestCaptureChrome)
#include "test_capturechrome.moc"
