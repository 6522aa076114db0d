// The capture road end to end, as a user drives it: a running Zorbel, its
// hot key, a drag over a known picture and the copy key; the clipboard must
// then hold exactly the dragged pixels. Runs on the test session's display
// and on a private Xvfb whose one root is split into two RandR monitors.
#include "zorcapturedesktop_x11.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

QImage expectedPixels(const QRect &rect)
{
    QImage image(rect.size(), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x)
            image.setPixel(x, y, PatternWindow::colourAt(rect.left() + x, rect.top() + y));
    }
    return image;
}

} // namespace

class TestCaptureX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hotKeyDragAndCopyKey_data();
    void hotKeyDragAndCopyKey();

private:
    void captureOnce(const QByteArray &display, PatternWindow &pattern, int expectedWindows, const QRect &drag,
                     const QString &copyKey);
};

void TestCaptureX11::captureOnce(const QByteArray &display, PatternWindow &pattern, int expectedWindows,
                                 const QRect &drag, const QString &copyKey)
{
    // Something else on the clipboard first, so an old image cannot pass.
    bool ok = false;
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                                             QStringLiteral("printf old | DISPLAY=%1 xclip -selection clipboard -i")
                                                 .arg(QString::fromLatin1(display))});

    // The program may still be starting: the hot key is repeated until the
    // capture windows appear.
    QList<QRect> windows;
    QElapsedTimer timer;
    timer.start();
    while (windows.size() < expectedWindows && timer.elapsed() < 30000) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500 && (windows = pattern.overlayWindows()).size() < expectedWindows)
            QTest::qWait(50);
    }
    QCOMPARE(windows.size(), expectedWindows);
    QTest::qWait(300);

    const QString x1 = QString::number(drag.left()), y1 = QString::number(drag.top());
    const QString x2 = QString::number(drag.right()), y2 = QString::number(drag.bottom());
    const QString xm = QString::number(drag.center().x()), ym = QString::number(drag.center().y());
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), x1, y1, QStringLiteral("mousedown"), QStringLiteral("1"),
         QStringLiteral("mousemove"), xm, ym, QStringLiteral("mousemove"), x2, y2, QStringLiteral("mouseup"),
         QStringLiteral("1")});
    QTest::qWait(200);
    // Without a compositor the capture paints every pixel itself: the
    // selection shows the picture, the rest of the screen is dimmed, not black.
    const QImage shown = pattern.rootImage();
    const QPoint inside = drag.center();
    QCOMPARE(shown.pixel(inside), PatternWindow::colourAt(inside.x(), inside.y()));
    const QPoint outside(drag.left() - 40, drag.bottom() + 40);
    const QRgb original = PatternWindow::colourAt(outside.x(), outside.y());
    const QRgb dimmed = shown.pixel(outside);
    QVERIFY2(dimmed != original && qGray(dimmed) > 0 && qGray(dimmed) < qGray(original),
             qPrintable(QStringLiteral("outside the selection: %1 over %2").arg(dimmed, 0, 16).arg(original, 0, 16)));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts)) {
        const QString name = QStringLiteral("capture_x11_%1_%2.png")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')),
                                      copyKey.contains(QLatin1Char('+')) ? QStringLiteral("ctrl_c") : copyKey);
        shown.save(QDir(artifacts).filePath(name));
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), copyKey});

    QByteArray png;
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 10000) {
        png = run(display, QStringLiteral("xclip"),
                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                   QStringLiteral("image/png"), QStringLiteral("-o")},
                  &ok);
        if (ok && png.startsWith("\x89PNG"))
            break;
        QTest::qWait(100);
    }
    QImage copied;
    QVERIFY2(copied.loadFromData(png, "PNG"), "no PNG on the clipboard");
    // The pixel under the pointer at the end of the drag belongs to the selection.
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), expectedPixels(drag));
    QTRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 5000);
}

void TestCaptureX11::hotKeyDragAndCopyKey_data()
{
    QTest::addColumn<bool>("twoMonitors");
    QTest::addColumn<QRect>("drag");
    QTest::newRow("test session") << false << QRect(QPoint(100, 120), QPoint(399, 299));
    // The right monitor is an auxiliary window: input goes through it.
    QTest::newRow("two monitors, right one") << true << QRect(QPoint(700, 100), QPoint(901, 250));
}

void TestCaptureX11::hotKeyDragAndCopyKey()
{
    QFETCH(bool, twoMonitors);
    QFETCH(QRect, drag);
    PrivateXvfb xvfb;
    QByteArray display = qgetenv("DISPLAY");
    if (twoMonitors) {
        QVERIFY(xvfb.start("1440x600x24"));
        display = xvfb.display;
        bool ok = false;
        run(display, QStringLiteral("xrandr"),
            {QStringLiteral("--setmonitor"), QStringLiteral("LEFT"), QStringLiteral("640/169x600/159+0+0"),
             QStringLiteral("none")}, &ok);
        QVERIFY(ok);
        run(display, QStringLiteral("xrandr"),
            {QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), QStringLiteral("800/211x600/159+640+0"),
             QStringLiteral("none")}, &ok);
        QVERIFY(ok);
        run(display, QStringLiteral("xrandr"), {QStringLiteral("--output"), QStringLiteral("screen"),
                                                QStringLiteral("--off")});
    }
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    const int windows = twoMonitors ? 2 : 1;
    captureOnce(display, pattern, windows, drag, QStringLiteral("Return"));
    if (QTest::currentTestFailed())
        qWarning().noquote() << zorbel.log();
    captureOnce(display, pattern, windows, drag.translated(20, 10), QStringLiteral("ctrl+c"));
    if (QTest::currentTestFailed())
        qWarning().noquote() << zorbel.log();
    QVERIFY(zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureX11)
#include "test_capture_x11.moc"
