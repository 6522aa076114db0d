// Window snapping end to end on the test session's display (openbox): a
// running Zorbel proposes the window under the pointer, never its own capture
// window, and a click takes the proposed window's frame.
#include "zorcapturedesktop_x11.h"
#include "zorforeignwindows_x11.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

class TestCaptureSnapX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clickTakesWindowUnderPointer();

private:
    // Opens a capture with the pointer at the path's first point, follows the
    // path, clicks and copies; the proposal before the click is rendered.
    QImage captureByClick(const QByteArray &display, const QList<QPoint> &path, const QString &renderName);

    PatternWindow *mOverlays = nullptr;
};

QImage TestCaptureSnapX11::captureByClick(const QByteArray &display, const QList<QPoint> &path,
                                          const QString &renderName)
{
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                                             QStringLiteral("printf old | DISPLAY=%1 xclip -selection clipboard -i")
                                                 .arg(QString::fromLatin1(display))});
    const QPoint start = path.first();
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y())});

    // The program may still be starting: the hot key is repeated until the
    // capture window appears.
    QElapsedTimer timer;
    timer.start();
    bool shown = false;
    while (!shown && timer.elapsed() < 30000) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500 && !(shown = !mOverlays->overlayWindows().isEmpty()))
            QTest::qWait(50);
    }
    if (!shown)
        return QImage();
    QTest::qWait(300);
    for (const QPoint &p : path) {
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        QTest::qWait(800); // the answer, the switching animation and its paint
    }
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        mOverlays->rootImage().save(QDir(artifacts).filePath(renderName));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(200);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

    const QImage copied = waitForClipboardPng(display);
    QElapsedTimer closing;
    closing.start();
    while (!mOverlays->overlayWindows().isEmpty() && closing.elapsed() < 5000)
        QTest::qWait(50);
    return copied.convertToFormat(QImage::Format_RGB32);
}

void TestCaptureSnapX11::clickTakesWindowUnderPointer()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    // Only used to see the capture window come and go.
    PatternWindow overlays(display);
    mOverlays = &overlays;

    const auto spec = [](const QString &title, const QByteArray &className, uint32_t pid, const QRect &geometry) {
        ZorForeignWindowSpec s;
        s.title = title;
        s.className = className;
        s.pid = pid;
        s.geometry = geometry;
        return s;
    };
    ZorForeignWindows windows({spec(QStringLiteral("Left window"), "SnapLeft", 4242, QRect(60, 80, 300, 200)),
                               spec(QStringLiteral("Right window"), "SnapRight", 4343, QRect(500, 120, 260, 180))});
    QVERIFY(windows.isValid());
    QTRY_VERIFY_WITH_TIMEOUT(windows.allManaged(), 5000);
    QTest::qWait(200);
    const QRect left = windows.frameOf(windows.windows().at(0));
    const QRect right = windows.frameOf(windows.windows().at(1));
    QVERIFY(left.contains(QPoint(200, 200)) && right.contains(QPoint(600, 220)));

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));

    // The first proposal: the window under the pointer when the capture opens.
    // The capture window covering the screen is not what is proposed.
    QImage copied = captureByClick(display, {QPoint(200, 200)}, QStringLiteral("capture_snap_first_proposal.png"));
    if (copied.size() != left.size())
        qWarning().noquote() << zorbel.log();
    QCOMPARE(copied.size(), left.size());
    // The client area inside the frame shows the window's background.
    QCOMPARE(copied.pixel(copied.width() / 2, copied.height() / 2) & 0xffffff, 0x3070b0u);

    // A later proposal follows the pointer from one window to the other.
    copied = captureByClick(display, {QPoint(200, 200), QPoint(600, 220)},
                            QStringLiteral("capture_snap_followed_proposal.png"));
    if (copied.size() != right.size())
        qWarning().noquote() << zorbel.log();
    QCOMPARE(copied.size(), right.size());
    QCOMPARE(copied.pixel(copied.width() / 2, copied.height() / 2) & 0xffffff, 0x3070b0u);
    QVERIFY(zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureSnapX11)
#include "test_capture_snap_x11.moc"
