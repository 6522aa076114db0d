// Lines, comments, text and the pencil end to end, as a user drives the
// running Zorbel: the capture hot key and a selection; Shift+3 and a drag
// draw an arrow; Shift+8, a click, "Zorbel" and Escape leave an outlined
// text; Shift+5 and a drag draw a pencil stroke; Return copies all of it,
// without handles, to the clipboard. A double click on a new arrow opens the
// comment dialog above the capture, which takes the typed comment.
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QStyleHints>
#include <QtTest>

#include <functional>

using namespace ZorCaptureDesktop;

namespace {

const QRgb kShared = qRgb(216, 74, 47);
const QRect kSelection(QPoint(100, 120), QPoint(499, 419));
const QPoint kArrowFrom(140, 180);
const QPoint kArrowTo(460, 180);
const QPoint kTextAt(200, 290);
const QPoint kStrokeFrom(150, 380);
const QPoint kStrokeTo(450, 380);

void xdotool(const QByteArray &display, const QStringList &arguments)
{
    run(display, QStringLiteral("xdotool"), arguments);
}

// Polls the screen until the test holds, letting events run between polls.
bool waitForScreen(const PatternWindow &pattern, const std::function<bool(const QImage &)> &test, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < zorTestCeiling(timeoutMs)) {
        if (test(pattern.rootImage()))
            return true;
        waitWithEvents(50);
    }
    return false;
}

bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

int countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

bool isShared(QRgb pixel) { return near(pixel, kShared); }
bool isWhite(QRgb pixel) { return near(pixel, qRgb(255, 255, 255), 3); }
// The comment's glyphs: the shared colour blended into their white outline,
// which neither the desktop's pattern nor the arrow's edges show.
bool isSharedOnWhite(QRgb pixel)
{
    const double t = (qGreen(pixel) - qGreen(kShared)) / double(255 - qGreen(kShared));
    if (t < 0.15 || t > 0.95)
        return false;
    const auto mix = [t](int from) { return int(from + (255 - from) * t); };
    return near(pixel, qRgb(mix(qRed(kShared)), qGreen(pixel), mix(qBlue(kShared))), 10);
}

// The id of the dialog window once it maps; empty after the timeout.
QString waitForWindow(const QByteArray &display, const QString &title, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    do {
        const QString id = QString::fromLatin1(
            run(display, QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}))
                               .trimmed();
        if (!id.isEmpty())
            return id.section(QLatin1Char('\n'), 0, 0);
        waitWithEvents(100);
    } while (timer.elapsed() < zorTestCeiling(timeoutMs));
    return QString();
}

} // namespace

class TestAnnotationLinesX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arrowTextAndStrokeOnTheCopy();
    void commentAlongTheArrow();

private:
    // The capture opened on the pattern, a selection made and an arrow drawn.
    void captureWithArrow(const QByteArray &display, PatternWindow &pattern, RunningZorbel &zorbel);
};

void TestAnnotationLinesX11::captureWithArrow(const QByteArray &display, PatternWindow &pattern,
                                              RunningZorbel &zorbel)
{
    QVERIFY(pattern.show());
    // The comment dialog is a managed window: the desktop must lie below it.
    pattern.lowerToBottom();
    QVERIFY(zorbel.start(display));
    putOldTextOnClipboard(display);
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    // The capture takes input once it has painted: the desktop shows dimmed.
    const QPoint outside(40, 60);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.rootImage().pixel(outside) != PatternWindow::colourAt(outside.x(), outside.y()),
                             10000);
    dragWithMouse(display, kSelection.topLeft(), kSelection.bottomRight());
    // The selection shows the desktop as it is, the rest of the screen dimmed.
    const QPoint inside = kSelection.center();
    QVERIFY(waitForScreen(pattern, [&](const QImage &screen) {
        return screen.pixel(inside) == PatternWindow::colourAt(inside.x(), inside.y())
               && screen.pixel(outside) != PatternWindow::colourAt(outside.x(), outside.y());
    }));

    xdotool(display, {QStringLiteral("key"), QStringLiteral("shift+3")});
    dragWithMouse(display, kArrowFrom, kArrowTo);
    const QRect arrowBody(QPoint(200, 174), QPoint(400, 186));
    QVERIFY2(waitForScreen(pattern, [&](const QImage &screen) {
                 return countPixels(screen, arrowBody, isShared) > 150;
             }),
             qPrintable(zorbel.log()));
}

void TestAnnotationLinesX11::arrowTextAndStrokeOnTheCopy()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    captureWithArrow(display, pattern, zorbel);
    if (QTest::currentTestFailed())
        return;
    const QRect arrowBody(QPoint(200, 174), QPoint(400, 186));

    xdotool(display, {QStringLiteral("key"), QStringLiteral("shift+8")});
    xdotool(display, {QStringLiteral("mousemove"), QString::number(kTextAt.x()), QString::number(kTextAt.y()),
                      QStringLiteral("click"), QStringLiteral("1")});
    const QRect textArea(kTextAt - QPoint(90, 40), kTextAt + QPoint(220, 40));
    const int sharedBefore = countPixels(pattern.rootImage(), textArea, isShared);
    xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Zorbel")});
    QVERIFY2(waitForScreen(pattern, [&](const QImage &screen) {
                 return countPixels(screen, textArea, isShared) > sharedBefore + 200;
             }),
             qPrintable(zorbel.log()));
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});

    xdotool(display, {QStringLiteral("key"), QStringLiteral("shift+5")});
    dragWithMouse(display, kStrokeFrom, kStrokeTo);
    const QRect strokeArea(QPoint(200, 370), QPoint(400, 390));
    QVERIFY2(waitForScreen(pattern, [&](const QImage &screen) {
                 return countPixels(screen, strokeArea, isShared) > 1000;
             }),
             qPrintable(zorbel.log()));

    const QImage shown = pattern.rootImage();
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    copied = copied.convertToFormat(QImage::Format_RGB32);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    shown.save(QDir(artifacts).filePath(QStringLiteral("annotation_lines_x11_screen.png")));
    copied.save(QDir(artifacts).filePath(QStringLiteral("annotation_lines_x11_clipboard.png")));

    QCOMPARE(copied.size(), kSelection.size());
    const QPoint origin = kSelection.topLeft();
    // The arrow: its shaft and, near its tip, a head wider than the shaft.
    QVERIFY(countPixels(copied, arrowBody.translated(-origin), isShared) > 150);
    QVERIFY(countPixels(copied, QRect(QPoint(420, 160), QPoint(455, 200)).translated(-origin), isShared) > 300);
    // The text: glyphs in the shared colour inside a white outline.
    QVERIFY(countPixels(copied, textArea.translated(-origin), isShared) > 200);
    QVERIFY(countPixels(copied, textArea.translated(-origin), isWhite) > 100);
    // The stroke.
    QVERIFY(countPixels(copied, strokeArea.translated(-origin), isShared) > 1000);
    // Away from the marks the desktop's pixels are kept: no handles or frames.
    for (const QPoint &point : {QPoint(120, 140), QPoint(480, 260), QPoint(300, 240), QPoint(480, 400)})
        QCOMPARE(copied.pixel(point - origin), PatternWindow::colourAt(point.x(), point.y()));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 15000);
    QVERIFY(zorbel.isRunning());
}

void TestAnnotationLinesX11::commentAlongTheArrow()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    captureWithArrow(display, pattern, zorbel);
    if (QTest::currentTestFailed())
        return;
    // Right after drawing, a double click would take the new arrow back.
    waitWithEvents(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    // A double click on the shaft, away from the bending point in its middle.
    xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("180"),
                      QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
    const QString dialog = waitForWindow(display, QStringLiteral("Comment Text"));
    QVERIFY2(!dialog.isEmpty(), qPrintable(zorbel.log()));
    // The dialog shows above the capture: its plain grey face covers its rectangle.
    const QRect dialogRect = windowGeometry(display, dialog);
    const bool shown = waitForScreen(pattern, [&](const QImage &screen) {
        return countPixels(screen, dialogRect.adjusted(20, 20, -20, -20), [](QRgb pixel) {
                   return qAbs(qRed(pixel) - qGreen(pixel)) < 8 && qAbs(qGreen(pixel) - qBlue(pixel)) < 8;
               }) > dialogRect.width() * dialogRect.height() / 4;
    });
    QVERIFY2(shown, qPrintable(zorbel.log()));
    xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Note")});
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(waitForScreen(pattern, [&](const QImage &) { return waitForWindow(display, QStringLiteral("Comment Text"), 0).isEmpty(); }));
    // The comment sits on the shaft's middle.
    const QRect commentArea(QPoint(250, 160), QPoint(350, 200));
    QVERIFY2(waitForScreen(pattern, [&](const QImage &screen) { return countPixels(screen, commentArea, isSharedOnWhite) > 12; }),
             qPrintable(zorbel.log()));
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    copied = copied.convertToFormat(QImage::Format_RGB32);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    copied.save(QDir(artifacts).filePath(QStringLiteral("annotation_lines_x11_comment_clipboard.png")));
    QVERIFY(countPixels(copied, commentArea.translated(-kSelection.topLeft()), isSharedOnWhite) > 12);
}

QTEST_MAIN(TestAnnotationLinesX11)
#include "test_annotationlines_x11.moc"
