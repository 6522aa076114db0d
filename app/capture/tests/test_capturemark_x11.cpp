// Annotating a capture end to end, as a user drives the running Zorbel:
// the hot key, a drag for the selection, Shift+1 for the Geometry tool, a
// drag inside the selection, and Return. The clipboard must hold the
// selection's pixels with a 12-pixel outline in the shared annotation
// colour; undone, the rectangle must be gone from the copy. The bar under
// the selection holds the tools; Space hides it.
#include "zorcapturedesktop_x11.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRgb kOutline = qRgb(216, 74, 47);
const QRect kSelection(QPoint(100, 120), QPoint(499, 399));
const QPoint kShapeFrom(160, 180);
const QPoint kShapeTo(400, 330);

// Pixels of the outline colour along the row through the shape's middle,
// near its left edge, in the copied picture.
int outlinePixelsAtLeftEdge(const QImage &copied)
{
    const int y = (kShapeFrom.y() + kShapeTo.y()) / 2 - kSelection.top();
    const int edge = kShapeFrom.x() - kSelection.left();
    int count = 0;
    for (int x = edge - 14; x <= edge + 14; ++x) {
        if (x >= 0 && x < copied.width() && copied.pixel(x, y) == kOutline)
            ++count;
    }
    return count;
}

// The bar under the selection: a run of equal pixels where the desktop's
// pattern (and its dimmed form) changes from one pixel to the next.
bool barUnderSelection(const QImage &screen)
{
    const int y = kSelection.bottom() + 36;
    int run = 1;
    for (int x = kSelection.left() + 1; x < kSelection.left() + 200; ++x) {
        run = screen.pixel(x, y) == screen.pixel(x - 1, y) ? run + 1 : 1;
        if (run >= 12)
            return true;
    }
    return false;
}

} // namespace

class TestCaptureMarkX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rectangleOnTheCopy_data();
    void rectangleOnTheCopy();
};

void TestCaptureMarkX11::rectangleOnTheCopy_data()
{
    QTest::addColumn<QStringList>("keysAfterDrawing");
    QTest::addColumn<bool>("outlined");
    QTest::addColumn<bool>("barShown");
    QTest::newRow("drawn") << QStringList() << true << true;
    QTest::newRow("undone") << QStringList{"ctrl+z"} << false << true;
    QTest::newRow("undone and redone") << QStringList{"ctrl+z", "ctrl+y"} << true << true;
    QTest::newRow("bar hidden by space") << QStringList{"space"} << true << false;
}

void TestCaptureMarkX11::rectangleOnTheCopy()
{
    QFETCH(QStringList, keysAfterDrawing);
    QFETCH(bool, outlined);
    QFETCH(bool, barShown);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    putOldTextOnClipboard(display);
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    QTest::qWait(300);
    dragWithMouse(display, kSelection.topLeft(), kSelection.bottomRight() + QPoint(1, 1));
    QTest::qWait(300);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift+1")});
    QTest::qWait(300);
    dragWithMouse(display, kShapeFrom, kShapeTo);
    QTest::qWait(300);
    for (const QString &key : keysAfterDrawing) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), key});
        QTest::qWait(200);
    }
    const QImage shown = pattern.rootImage();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

    QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    copied = copied.convertToFormat(QImage::Format_RGB32);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    shown.save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_%1_screen.png").arg(tag)));
    copied.save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_%1_clipboard.png").arg(tag)));

    QCOMPARE(barUnderSelection(shown), barShown);
    QCOMPARE(copied.size(), kSelection.size());
    const int band = outlinePixelsAtLeftEdge(copied);
    if (outlined)
        QVERIFY2(band >= 11 && band <= 13, qPrintable(QString::number(band)));
    else
        QCOMPARE(band, 0);
    // The inside of the rectangle and the selection outside it keep the desktop's pixels.
    for (const QPoint &point : {(kShapeFrom + kShapeTo) / 2, kSelection.topLeft() + QPoint(20, 20),
                                kSelection.bottomRight() - QPoint(20, 20)}) {
        const QPoint inCopy = point - kSelection.topLeft();
        QCOMPARE(copied.pixel(inCopy), PatternWindow::colourAt(point.x(), point.y()));
    }
    QTRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 5000);
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestCaptureMarkX11)
#include "test_capturemark_x11.moc"
