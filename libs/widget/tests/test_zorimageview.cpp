#include "zorimageview.h"
#include "zorwidgettest.h"

#include <QClipboard>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPinchGesture>
#include <QWheelEvent>

namespace {

QWheelEvent wheel(int dy, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    return QWheelEvent(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                       phase, false);
}

QImage solid(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Ten one-character regions on two lines ("abcde\nfghij" without the
// break positions), 20 x 20 scene pixels each, blocks by line.
ZorImageView::TextSelectionData tenCharacters()
{
    ZorImageView::TextSelectionData data;
    data.text = QStringLiteral("abcde\nfghij");
    data.lineCount = 2;
    for (int i = 0; i < 10; ++i) {
        const int line = i / 5;
        const int column = i % 5;
        TextSelectionRegion region;
        region.rect = QRectF(column * 20, 0, 20, 20);
        region.transform = QTransform::fromTranslate(0, line * 30);
        region.polygon = region.transform.map(QPolygonF(region.rect));
        region.textIndex = line * 6 + column;
        region.lineIndex = line;
        region.blockIndex = line;
        data.regions << region;
    }
    return data;
}

struct ShownView
{
    QWidget window;
    ZorImageView *view;

    ShownView()
    {
        view = new ZorImageView(&window);
        view->setGeometry(0, 0, 400, 300);
        window.resize(400, 300);
        view->fitOnFirstShow = false;
        window.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&window), "not exposed");
        view->ensureScene();
        view->resetViewTransform(1.0);
        view->centerOn(100, 30);
    }

    QPoint at(const QPointF &scene) const { return view->mapFromScene(scene); }
};

void mouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestZorImageView : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void setImageFitsAndTurnsOnDots();
    void nullImageFitsNothing();
    void wheelSnapsAtHundred();
    void wheelAtLimitIsIgnored();
    void wheelAfterTouchIsSwallowed_data();
    void wheelAfterTouchIsSwallowed();
    void scaleRange_data();
    void scaleRange();
    void zoomLevelTruncates();
    void fitWithoutRoomChangesNothing();
    void toggleZoomAndFit();
    void pinchStartsAtOneWhenFactorIsZero();
    void dotTileFollowsRatio();

    void dragSelectsToNearest();
    void backwardDragSelectsSameRange();
    void clickOnTextClearsSelection();
    void pressOffTextStartsHandDrag();
    void doubleClickSelectsBlock();
    void negativeTextIndexSelectsNothing();
    void highlightedCharacters();
    void copyPutsTextOnClipboard();
};

void TestZorImageView::construction()
{
    ZorImageView view;
    QCOMPARE(view.dragMode(), QGraphicsView::ScrollHandDrag);
    QCOMPARE(view.sceneRect(), QRectF(-100000, -100000, 200000, 200000));
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view.currentScale(), 1.0);
    QVERIFY(!view.imageScene());
    QCOMPARE(view.ensureScene()->sceneRect(), QRectF(-100000, -100000, 200000, 200000));
    QVERIFY(view.viewport()->testAttribute(Qt::WA_AcceptTouchEvents));
    QCOMPARE(view.viewport()->cursor().shape(), Qt::OpenHandCursor);
    QVERIFY(qobject_cast<ZorImageView *>(&view));
}

void TestZorImageView::setImageFitsAndTurnsOnDots()
{
    QWidget window;
    auto *view = new ZorImageView(&window);
    view->resize(420, 320);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy zoom(view, &ZorImageView::zoomLevelChanged);
    view->setImage(solid(800, 600));
    QVERIFY(view->dotBackgroundEnabled());
    // Margin 10 on each side: 400 / 800 and 300 / 600 give 0.5.
    QCOMPARE(view->currentScale(), 0.5);
    QCOMPARE(zoom.last().at(0).toInt(), 50);
    view->setDotBackgroundEnabled(false);
    view->setImage(solid(400, 300));
    QVERIFY(view->dotBackgroundEnabled());
    QCOMPARE(view->dotBackgroundItem()->boundingRect().size(), QSizeF(view->viewport()->size()));
}

void TestZorImageView::nullImageFitsNothing()
{
    ZorImageView view;
    QSignalSpy zoom(&view, &ZorImageView::zoomLevelChanged);
    view.setImage(QImage());
    QVERIFY(view.imageGraphicsItem());
    QVERIFY(view.imageGraphicsItem()->boundingRect().isEmpty());
    QVERIFY(view.dotBackgroundEnabled());
    QCOMPARE(zoom.count(), 0);
}

void TestZorImageView::wheelSnapsAtHundred()
{
    ZorImageView view;
    view.resize(400, 300);
    view.resetViewTransform(0.9);
    QWheelEvent up = wheel(120);
    QApplication::sendEvent(view.viewport(), &up);
    QCOMPARE(view.currentScale(), 1.0);
    QWheelEvent again = wheel(120);
    QApplication::sendEvent(view.viewport(), &again);
    QVERIFY(qAbs(view.currentScale() - 1.15) < 1e-9);
    QWheelEvent down = wheel(-120);
    QApplication::sendEvent(view.viewport(), &down);
    QCOMPARE(view.currentScale(), 1.0);
    QWheelEvent begin = wheel(120, Qt::ScrollBegin);
    QApplication::sendEvent(view.viewport(), &begin);
    QCOMPARE(view.currentScale(), 1.0);
}

void TestZorImageView::wheelAtLimitIsIgnored()
{
    ZorImageView view;
    view.resize(400, 300);
    view.setScaleRange(0.5, 2);
    view.resetViewTransform(2);
    QWheelEvent up = wheel(120);
    QApplication::sendEvent(view.viewport(), &up);
    QVERIFY(!up.isAccepted());
    QCOMPARE(view.currentScale(), 2.0);
    view.resetViewTransform(0.5);
    QWheelEvent down = wheel(-120);
    QApplication::sendEvent(view.viewport(), &down);
    QVERIFY(!down.isAccepted());
}

void TestZorImageView::wheelAfterTouchIsSwallowed_data()
{
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("50 ms") << 50 << false;
    QTest::newRow("150 ms") << 150 << true;
}

void TestZorImageView::wheelAfterTouchIsSwallowed()
{
    QFETCH(int, after);
    QFETCH(bool, zooms);
    ShownView shown;
    qint64 now = 10000;
    shown.view->setTouchClock([&now] { return now; });
    QTouchDevice *device = QTest::createTouchDevice();
    QTest::touchEvent(&shown.window, device).press(0, QPoint(50, 50), &shown.window).press(1, QPoint(80, 80), &shown.window);
    QTest::touchEvent(&shown.window, device).release(0, QPoint(50, 50), &shown.window).release(1, QPoint(80, 80), &shown.window);
    QCOMPARE(shown.view->lastTouchTime(), 10000);
    now += after;
    QWheelEvent up = wheel(120);
    QApplication::sendEvent(shown.view->viewport(), &up);
    QVERIFY(up.isAccepted());
    QCOMPARE(shown.view->currentScale() > 1.0, zooms);
}

void TestZorImageView::scaleRange_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("reversed") << 5.0 << 0.5 << 0.5 << 5.0;
    QTest::newRow("zeros") << 0.0 << 0.0 << 0.001 << 0.001;
}

void TestZorImageView::scaleRange()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, min);
    QFETCH(double, max);
    ZorImageView view;
    view.setScaleRange(a, b);
    QCOMPARE(view.minimumScale(), min);
    QCOMPARE(view.maximumScale(), max);
}

void TestZorImageView::zoomLevelTruncates()
{
    ZorImageView view;
    view.resetViewTransform(0.999);
    QCOMPARE(view.zoomLevel(), 99);
}

void TestZorImageView::fitWithoutRoomChangesNothing()
{
    ShownView shown;
    ZorImageView &view = *shown.view;
    view.setImage(solid(100, 100));
    view.resize(30, 300);
    QCOMPARE(view.viewport()->width(), 30);
    view.setPixelRatio(2);
    view.resetViewTransform(1.0);
    QSignalSpy zoom(&view, &ZorImageView::zoomLevelChanged);
    view.fitInView(false);
    QCOMPARE(zoom.count(), 0);
    QCOMPARE(view.currentScale(), 1.0);
}

void TestZorImageView::toggleZoomAndFit()
{
    ShownView shown;
    shown.view->setImage(solid(1600, 1200));
    const double fitted = shown.view->currentScale();
    QVERIFY(fitted < 1.0);
    mouse(shown.view->viewport(), QEvent::MouseButtonPress, QPoint(100, 100), Qt::MiddleButton, Qt::MiddleButton);
    QCOMPARE(shown.view->currentScale(), 1.0);
    mouse(shown.view->viewport(), QEvent::MouseButtonDblClick, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(shown.view->currentScale(), fitted);
}

void TestZorImageView::pinchStartsAtOneWhenFactorIsZero()
{
    ShownView shown;
    QPinchGesture pinch;
    pinch.setChangeFlags(QPinchGesture::ScaleFactorChanged);
    pinch.setTotalScaleFactor(0);
    QVERIFY(shown.view->ZorGestureWarpPinchTriggered(&pinch));
    pinch.setTotalScaleFactor(2);
    QVERIFY(shown.view->ZorGestureWarpPinchTriggered(&pinch));
    QCOMPARE(shown.view->currentScale(), 2.0);
    shown.view->gestureZoomEnabled = false;
    QVERIFY(!shown.view->ZorGestureWarpPinchTriggered(&pinch));
    QVERIFY(!shown.view->ZorGestureWarpPinchTriggered(nullptr));
}

void TestZorImageView::dotTileFollowsRatio()
{
    ZorImageView view;
    view.setDotBackgroundEnabled(true);
    view.setPixelRatio(2);
    QCOMPARE(view.pixelRatio(), 2.0);
    view.setPixelRatio(0);
    QCOMPARE(view.pixelRatio(), 0.01);
    QCOMPARE(view.dotBackgroundItem()->zValue(), -2000.0);
}

void TestZorImageView::dragSelectsToNearest()
{
    ShownView shown;
    shown.view->setTextSelectable(true);
    shown.view->setTextSelectionData(tenCharacters());
    ZorImageView *view = shown.view;
    QWidget *port = view->viewport();
    mouse(port, QEvent::MouseButtonPress, shown.at(QPointF(30, 10)), Qt::LeftButton, Qt::LeftButton);
    // Off every region, nearest to region 4 (the end of the first line).
    mouse(port, QEvent::MouseMove, shown.at(QPointF(150, 12)), Qt::NoButton, Qt::LeftButton);
    mouse(port, QEvent::MouseButtonRelease, shown.at(QPointF(150, 12)), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(view->selectionStart(), 1);
    QCOMPARE(view->selectionEnd(), 4);
    QCOMPARE(view->selectedText(), QString("bcde"));
    mouse(port, QEvent::MouseButtonPress, shown.at(QPointF(30, 10)), Qt::LeftButton, Qt::LeftButton);
    mouse(port, QEvent::MouseMove, shown.at(QPointF(50, 40)), Qt::NoButton, Qt::LeftButton);
    mouse(port, QEvent::MouseButtonRelease, shown.at(QPointF(50, 40)), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(view->selectedText(), QString("bcde\nfgh"));
}

void TestZorImageView::backwardDragSelectsSameRange()
{
    ShownView shown;
    shown.view->setTextSelectable(true);
    shown.view->setTextSelectionData(tenCharacters());
    QWidget *port = shown.view->viewport();
    mouse(port, QEvent::MouseButtonPress, shown.at(QPointF(90, 10)), Qt::LeftButton, Qt::LeftButton);
    mouse(port, QEvent::MouseMove, shown.at(QPointF(30, 10)), Qt::NoButton, Qt::LeftButton);
    mouse(port, QEvent::MouseButtonRelease, shown.at(QPointF(30, 10)), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(shown.view->selectedText(), QString("bcde"));
}

void TestZorImageView::clickOnTextClearsSelection()
{
    ShownView shown;
    shown.view->setTextSelectable(true);
    shown.view->setTextSelectionData(tenCharacters());
    QWidget *port = shown.view->viewport();
    mouse(port, QEvent::MouseButtonDblClick, shown.at(QPointF(30, 10)), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!shown.view->selectedText().isEmpty());
    mouse(port, QEvent::MouseButtonPress, shown.at(QPointF(30, 10)), Qt::LeftButton, Qt::LeftButton);
    mouse(port, QEvent::MouseButtonRelease, shown.at(QPointF(30, 10)), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(shown.view->selectionStart(), -1);
    QVERIFY(shown.view->selectedText().isEmpty());
}

void TestZorImageView::pressOffTextStartsHandDrag()
{
    ShownView shown;
    shown.view->setTextSelectable(true);
    shown.view->setTextSelectionData(tenCharacters());
    QWidget *port = shown.view->viewport();
    mouse(port, QEvent::MouseButtonDblClick, shown.at(QPointF(30, 10)), Qt::LeftButton, Qt::LeftButton);
    mouse(port, QEvent::MouseButtonPress, shown.at(QPointF(300, 200)), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(shown.view->selectionStart(), -1);
    QCOMPARE(port->cursor().shape(), Qt::ClosedHandCursor);
    mouse(port, QEvent::MouseButtonRelease, shown.at(QPointF(300, 200)), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(port->cursor().shape(), Qt::OpenHandCursor);
}

void TestZorImageView::doubleClickSelectsBlock()
{
    ShownView shown;
    shown.view->setTextSelectable(true);
    shown.view->setTextSelectionData(tenCharacters());
    mouse(shown.view->viewport(), QEvent::MouseButtonDblClick, shown.at(QPointF(30, 40)), Qt::LeftButton,
          Qt::LeftButton);
    QCOMPARE(shown.view->selectionStart(), 5);
    QCOMPARE(shown.view->selectionEnd(), 9);
    QCOMPARE(shown.view->selectedText(), QString("fghij"));
    QCOMPARE(shown.view->currentScale(), 1.0);
}

void TestZorImageView::negativeTextIndexSelectsNothing()
{
    ShownView shown;
    ZorImageView::TextSelectionData data = tenCharacters();
    data.regions[0].textIndex = -1;
    shown.view->setTextSelectable(true);
    shown.view->setTextSelectionData(data);
    mouse(shown.view->viewport(), QEvent::MouseButtonDblClick, shown.at(QPointF(30, 10)), Qt::LeftButton,
          Qt::LeftButton);
    QCOMPARE(shown.view->selectionStart(), 0);
    QVERIFY(shown.view->selectedText().isEmpty());
}

void TestZorImageView::highlightedCharacters()
{
    ZorImageView view;
    view.setTextSelectionData(tenCharacters());
    view.setTextHighlightedCharacters({3, 1, 3, 99});
    QVERIFY(view.highlightedRegions().isEmpty());
    view.setTextHighlightEnabled(true);
    view.setTextHighlightedCharacters({3, 1, 3, 99});
    QCOMPARE(view.highlightedRegions(), QList<int>({1, 3}));
    view.setTextHighlightEnabled(false);
    QVERIFY(view.highlightedRegions().isEmpty());
}

void TestZorImageView::copyPutsTextOnClipboard()
{
    ShownView shown;
    shown.view->setTextSelectable(true);
    shown.view->setTextSelectionData(tenCharacters());
    QSignalSpy copied(shown.view, &ZorImageView::sigSelectedTextCopied);
    shown.view->copySelectedText();
    QCOMPARE(copied.count(), 0);
    mouse(shown.view->viewport(), QEvent::MouseButtonDblClick, shown.at(QPointF(30, 10)), Qt::LeftButton,
          Qt::LeftButton);
    QTest::keySequence(shown.view, QKeySequence::Copy);
    QCOMPARE(copied.count(), 1);
    QCOMPARE(copied.at(0).at(0).toString(), QString("abcde"));
    QCOMPARE(QApplication::clipboard()->text(), QString("abcde"));
}

ZOR_WIDGET_TEST_MAIN(TestZorImageView)
#include "test_zorimageview.moc"
