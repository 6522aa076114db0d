// The preview strip of a long screenshot: where it goes, which slice of the
// long image it shows, how far it reaches, how it looks; and the mask
// overlay's shape.

#include "longimagepreview.h"
#include "longshotmask.h"
#include "longshotmaskoverlay.h"
#include "zorpixelratio.h"
#include "zorcompositor.h"
#include "zorlogcapture.h"
#include "zorlongshottestpage.h"

#include <QDir>
#include <QtTest>

using namespace LongImagePreviewLayout;

namespace {

Screen screen(const QRect &geometry, double scale = 1)
{
    return {geometry, geometry, scale};
}


} // namespace

class TestLongShotPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placementBesideOrInside_data();
    void placementBesideOrInside();
    void pushedOntoAScreenLoses();
    void sideways();
    void sliceChoice_data();
    void sliceChoice();
    void limitLengthIsRealArithmetic_data();
    void limitLengthIsRealArithmetic();
    void rendersStrip_data();
    void rendersStrip();
    void matchFailureHidesTheOutline();
    void overlayShape_data();
    void overlayShape();
};

void TestLongShotPreview::placementBesideOrInside_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QRect>("strip");
    // Screen 1000 x 800; a 200-point strip needs 210 points right of the
    // rectangle (it starts 11 right of it) or 214 left of it.
    QTest::newRow("210 right") << QRect(QPoint(490, 100), QPoint(789, 500)) << QStringLiteral("right")
                               << QRect(QPoint(800, -4), QPoint(999, 803));
    QTest::newRow("209 right, 214 left") << QRect(QPoint(214, 100), QPoint(790, 500)) << QStringLiteral("left")
                                         << QRect(QPoint(0, -4), QPoint(199, 803));
    QTest::newRow("209 right, 213 left") << QRect(QPoint(213, 100), QPoint(790, 500)) << QStringLiteral("inside")
                                         << QRect(QPoint(213, 100), QPoint(412, 500));
}

void TestLongShotPreview::placementBesideOrInside()
{
    QFETCH(QRect, rect);
    QFETCH(QString, side);
    QFETCH(QRect, strip);
    const Placement placement = place(rect, rect, true, rect.size(), {screen(QRect(0, 0, 1000, 800))});
    QCOMPARE(placement.strip, strip);
    QCOMPARE(placement.placedInside, side == QLatin1String("inside"));
    QCOMPARE(placement.placedRight, side == QLatin1String("right"));
    QCOMPARE(placement.screenRect, side == QLatin1String("inside") ? QRect() : QRect(0, 0, 1000, 800));
}

// A screen where the strip must be pushed off its anchor pays the distance
// and loses to one where it sits at the anchor, whatever the list order.
void TestLongShotPreview::pushedOntoAScreenLoses()
{
    const QRect rect(QPoint(500, 100), QPoint(980, 500));
    const QVector<Screen> screens = {screen(QRect(0, 0, 1000, 800)), screen(QRect(1000, 800, 1000, 800)),
                                     screen(QRect(0, 1600, 1400, 800))};
    Placement placement;
    QVERIFY(tryPlace(rect, true, true, rect.size(), screens, &placement));
    QCOMPARE(placement.screenRect, QRect(0, 1600, 1400, 800));
    QCOMPARE(placement.strip.left(), 980 + 15 - 4);

    Placement pushed;
    QVERIFY(tryPlace(rect, true, true, rect.size(), {screens[0], screens[1]}, &pushed));
    QCOMPARE(pushed.screenRect, QRect(1000, 800, 1000, 800));
    QCOMPARE(pushed.strip.left(), 1000);
}

void TestLongShotPreview::sideways()
{
    const QRect rect(QPoint(100, 100), QPoint(700, 400));
    const Placement placement = place(rect, rect, false, rect.size(), {screen(QRect(0, 0, 1000, 800))});
    QVERIFY(placement.placedBelow);
    QCOMPARE(placement.strip, QRect(QPoint(-4, 411), QPoint(1003, 610)));
}

void TestLongShotPreview::sliceChoice_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<bool>("hasSlice");
    QTest::addColumn<int>("previousStart");
    QTest::addColumn<int>("previousFramePos");
    QTest::addColumn<int>("frameOffset");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("sliceLength");
    // Limit 1000, frame 400.
    QTest::newRow("short image whole") << 800 << int(Follow) << false << 0 << 0 << 300 << 0 << 800;
    QTest::newRow("head anchor") << 3000 << int(Head) << true << 900 << 900 << 0 << 0 << 1000;
    QTest::newRow("tail anchor") << 3000 << int(Tail) << true << 0 << 1500 << 2600 << 2000 << 1000;
    QTest::newRow("forward, centre before the middle: still") << 3000 << int(Follow) << true << 0 << 100 << 200 << 0
                                                               << 1000;
    QTest::newRow("forward, centre at the middle: re-centred") << 3000 << int(Follow) << true << 0 << 200 << 400
                                                                << 100 << 1000;
    QTest::newRow("back, centre after the middle: still") << 3000 << int(Follow) << true << 1000 << 1400 << 1350
                                                           << 1000 << 1000;
    QTest::newRow("back, centre past the middle: re-centred") << 3000 << int(Follow) << true << 1000 << 1400 << 1250
                                                               << 950 << 1000;
    QTest::newRow("frame kept inside") << 3000 << int(Follow) << true << 0 << 700 << 700 << 100 << 1000;
}

void TestLongShotPreview::sliceChoice()
{
    QFETCH(int, length);
    QFETCH(int, anchor);
    QFETCH(bool, hasSlice);
    QFETCH(int, previousStart);
    QFETCH(int, previousFramePos);
    QFETCH(int, frameOffset);
    QFETCH(int, start);
    QFETCH(int, sliceLength);
    SliceRequest request;
    request.logicalLength = length;
    request.limit = 1000;
    request.frameLength = 400;
    request.frameOffset = frameOffset;
    request.anchor = Anchor(anchor);
    request.hasSlice = hasSlice;
    request.previousStart = previousStart;
    request.previousFramePos = previousFramePos;
    const Slice slice = chooseSlice(request);
    QVERIFY(slice.valid);
    QCOMPARE(slice.start, start);
    QCOMPARE(slice.length, sliceLength);
    QVERIFY(slice.framePos >= slice.start && slice.framePos + 400 <= slice.start + slice.length);
}

void TestLongShotPreview::limitLengthIsRealArithmetic_data()
{
    QTest::addColumn<int>("captureWidth");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("expected");
    // Span 500; the strip shows at most 192 points across.
    QTest::newRow("narrower than the strip") << 150 << 1.0 << 500;
    QTest::newRow("wider than the strip") << 300 << 1.0 << 781;
    QTest::newRow("wider, ratio 2") << 300 << 2.0 << 1562;
    QTest::newRow("negative size") << -1 << 1.0 << 0;
}

void TestLongShotPreview::limitLengthIsRealArithmetic()
{
    QFETCH(int, captureWidth);
    QFETCH(double, ratio);
    QFETCH(int, expected);
    QCOMPARE(limitLength(ratio, QSize(captureWidth, 400), true, 1.0, 500), expected);
}

void TestLongShotPreview::rendersStrip_data()
{
    QTest::addColumn<bool>("atHead");
    QTest::addColumn<bool>("atTail");
    QTest::addColumn<QString>("artifact");
    QTest::newRow("whole") << true << true << QStringLiteral("longshot-preview-whole.png");
    QTest::newRow("middle") << false << false << QStringLiteral("longshot-preview-middle.png");
}

// The slice scaled to the strip, with fades and chevrons at the open ends
// and the current frame outlined.
void TestLongShotPreview::rendersStrip()
{
    QFETCH(bool, atHead);
    QFETCH(bool, atTail);
    QFETCH(QString, artifact);
    QWidget owner;
    owner.setGeometry(100, 50, 300, 400);
    const QImage slice = ZorLongShotTestPage::renderPage(300, 600, 4);
    LongImagePreview preview(slice.copy(0, 0, 300, 400), LongShotDir::Vertical, &owner);
    LongImagePreviewState state;
    state.captureSize = QSize(300, 400);
    state.framePos = 200;
    state.atHead = atHead;
    state.atTail = atTail;
    preview.setPreviewImage(&slice, state);
    QVERIFY(preview.isPlacedRight());
    // Design lengths at the screen's UI scale.
    const double scale = std::max(1.0, getPixelRatio(owner.geometry().center()));
    const int b = qRound(4 * scale);
    const int across = qRound(200 * scale) - 2 * b;
    const QRect image = preview.getImageRect();
    QCOMPARE(image.width(), across);
    QCOMPARE(image.height(), qRound(600.0 * across / 300));
    // The strip shows at most what fits above the frame's bottom edge.
    const int span = 450 - 2 * b - qRound(50 * scale);
    QCOMPARE(preview.getPreviewLimitLength(1.0, QSize(300, 400)), int(span / (double(across) / 300)));
    const QImage shot = preview.grab().toImage();
    QVERIFY(shot.save(ZorLongShotTestPage::artifactPath(artifact)));
    // Faded at an open end: darker than the page's near-white there.
    const QRgb top = shot.pixel(image.center().x(), image.top() + 2);
    QCOMPARE(qGray(top) < 200, !atHead);
    // The outline of the frame, 200 points down the slice.
    const QRgb outline = shot.pixel(image.center().x(), image.top() + qRound(200.0 * across / 300) - b / 2);
    QCOMPARE(outline, qRgb(149, 236, 105));
}

void TestLongShotPreview::matchFailureHidesTheOutline()
{
    QWidget owner;
    owner.setGeometry(100, 50, 300, 400);
    const QImage slice = ZorLongShotTestPage::renderPage(300, 400, 4);
    LongImagePreview preview(slice, LongShotDir::Vertical, &owner);
    preview.setMatchFailed(true);
    const QRect image = preview.getImageRect();
    QImage shot = preview.grab().toImage();
    QVERIFY(shot.pixel(image.center().x(), image.top() - 2) != qRgb(149, 236, 105));
    LongImagePreviewState state;
    state.captureSize = QSize(300, 400);
    preview.setPreviewImage(&slice, state); // a new slice shows it again
    QVERIFY(!preview.isMatchFailed());
    QCOMPARE(preview.grab().toImage().pixel(image.center().x() + 30, image.top() - 2), qRgb(149, 236, 105));
    preview.setCaptureFrameVisible(false);
    shot = preview.grab().toImage();
    QVERIFY(shot.pixel(image.center().x(), image.top() - 2) != qRgb(149, 236, 105));
}

void TestLongShotPreview::overlayShape_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::addColumn<QRect>("capture");
    QTest::addColumn<QString>("artifact");
    QTest::newRow("no compositor") << false << QRect(100, 100, 200, 150) << QStringLiteral("longshot-overlay-ring.png");
    QTest::newRow("compositor") << true << QRect(100, 100, 200, 150) << QStringLiteral("longshot-overlay-dimmed.png");
    QTest::newRow("partly off the desktop") << true << QRect(-50, -50, 200, 150) << QString();
}

void TestLongShotPreview::overlayShape()
{
    QFETCH(bool, compositor);
    QFETCH(QRect, capture);
    QFETCH(QString, artifact);
    ZorSetCompositorOverride(compositor ? 1 : 0);
    LongShotMaskOverlay overlay(capture, 3);
    const QRect w(QPoint(0, 0), overlay.size());
    const QRect c = capture.translated(-overlay.geometry().topLeft());
    const QRegion expected = compositor ? QRegion(w).subtracted(QRegion(c))
                                        : QRegion(c.adjusted(-3, -3, 3, 3)).subtracted(QRegion(c)).intersected(w);
    QCOMPARE(overlay.shapeRegion(), expected);
    QCOMPARE(overlay.mask(), expected);
    if (!artifact.isEmpty()) {
        const QImage shot = overlay.grab().toImage();
        QVERIFY(shot.save(ZorLongShotTestPage::artifactPath(artifact)));
        // The border: 3 pixels just outside the rectangle, none inside.
        QCOMPARE(QColor(shot.pixel(c.left() - 2, c.center().y())).alpha(), 255);
        QCOMPARE(qAlpha(shot.pixel(c.left(), c.center().y())), 0);
    }

    // A rectangle on another monitor: this one is dimmed whole, or shows
    // nothing without a compositor.
    overlay.updateCaptureRect(QRect(-5000, -5000, 100, 100));
    QCOMPARE(overlay.mask(), compositor ? QRegion(w) : QRegion(-1, -1, 1, 1));
    // On no monitor at all the mask says so.
    LongShotMask mask(capture, 3);
    ZorLogCapture log;
    mask.updateCaptureRect(QRect(-5000, -5000, 100, 100));
    QCOMPARE(log.count(QStringLiteral("[LongShotMask::updateCaptureRect] Capture rect on no monitor")), 1);
    ZorSetCompositorOverride(-1);
}

QTEST_MAIN(TestLongShotPreview)
#include "test_longshot_preview.moc"
