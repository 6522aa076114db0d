// One capture after another, as a user drives the running Zorbel: whatever
// a capture was left with (a selection, a rectangle drawn, the rectangle
// tool chosen, a proposal taken, the magnifier moved about; cancelled or
// copied), the next one opens exactly as the first one of the program did
// (the same screen, pixel for pixel, with the pointer at the same place)
// and a selection dragged in it copies the desktop's own pixels, on one
// monitor and on two.
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// Where the pointer rests when each compared capture opens.
const QPoint kRest(700, 520);
// Dragged in the capture after the road: on the first monitor.
const QRect kCheckSelection(QPoint(240, 200), QPoint(539, 419));

void saveArtifact(const QImage &image, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    image.save(QDir(artifacts).filePath(name));
}

void key(const QByteArray &display, const QString &name)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

void movePointer(const QByteArray &display, const QPoint &to)
{
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage one = a.convertToFormat(QImage::Format_RGB32);
    const QImage two = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x)
            differing += (one.pixel(x, y) & 0xffffff) != (two.pixel(x, y) & 0xffffff) ? 1 : 0;
    }
    return differing;
}

// What a user leaves the capture with before ending it.
enum class Road {
    DragThenCancel,
    RectangleDrawnThenCancel,
    RectangleDrawnThenCopy,
    ToolChosenThenCancel,
    ProposalTakenThenCopy,
    MagnifierMovedThenCancel,
};

} // namespace

class TestCaptureSessionsX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nextCaptureOpensAsTheFirst_data();
    void nextCaptureOpensAsTheFirst();

private:
    // The capture opened with the pointer at rest, once its screen holds
    // still; a null image when none opened.
    QImage openAtRest(const QByteArray &display, PatternWindow &desktop, int windows);
};

QImage TestCaptureSessionsX11::openAtRest(const QByteArray &display, PatternWindow &desktop, int windows)
{
    movePointer(display, kRest);
    if (openCaptureByHotKey(display, desktop, windows).size() != windows)
        return QImage();
    // Dimmed at the rest point's neighbour, then still.
    const QPoint probe = kRest + QPoint(40, 40);
    if (!waitFor([&] { return desktop.rootImage().pixel(probe) != PatternWindow::colourAt(probe.x(), probe.y()); },
                 10000))
        return QImage();
    return settledRootImage(desktop);
}

void TestCaptureSessionsX11::nextCaptureOpensAsTheFirst_data()
{
    QTest::addColumn<int>("monitors");
    QTest::addColumn<int>("road");
    // Where the road drags its selection, device pixels of the root.
    QTest::addColumn<QRect>("selection");
    const QRect onFirst(QPoint(100, 120), QPoint(499, 399));
    // The second dummy monitor (portrait, beside the first).
    const QRect onSecond(QPoint(2100, 300), QPoint(2499, 579));
    const struct
    {
        const char *name;
        Road road;
    } roads[] = {
        {"drag, cancel", Road::DragThenCancel},
        {"rectangle drawn, cancel", Road::RectangleDrawnThenCancel},
        {"rectangle drawn, copy", Road::RectangleDrawnThenCopy},
        {"rectangle tool chosen, cancel", Road::ToolChosenThenCancel},
        {"proposal taken, copy", Road::ProposalTakenThenCopy},
        {"magnifier moved, cancel", Road::MagnifierMovedThenCancel},
    };
    for (const auto &r : roads) {
        QTest::addRow("one monitor, %s", r.name) << 1 << int(r.road) << onFirst;
        QTest::addRow("two monitors, %s on the first", r.name) << 2 << int(r.road) << onFirst;
    }
    QTest::addRow("two monitors, rectangle drawn on the second, copy")
        << 2 << int(Road::RectangleDrawnThenCopy) << onSecond;
    QTest::addRow("two monitors, drag on the second, cancel") << 2 << int(Road::DragThenCancel) << onSecond;
}

void TestCaptureSessionsX11::nextCaptureOpensAsTheFirst()
{
    QFETCH(int, monitors);
    QFETCH(int, road);
    QFETCH(QRect, selection);
    std::unique_ptr<ZorPrivateXorgDummy> xorg;
    QByteArray display = qgetenv("DISPLAY");
    if (monitors == 2) {
        xorg = std::make_unique<ZorPrivateXorgDummy>();
        QVERIFY2(xorg->start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
        display = xorg->display;
    }
    QVERIFY(!display.isEmpty());
    PatternWindow desktop(display);
    QVERIFY(desktop.show());
    desktop.lowerToBottom();
    const QImage plain = desktop.rootImage();
    const QString name = QStringLiteral("capture_sessions_%1_%2_%3").arg(monitors).arg(road).arg(selection.x());

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    putOldTextOnClipboard(display);

    const QImage first = openAtRest(display, desktop, monitors);
    QVERIFY2(!first.isNull(), qPrintable(zorbel.log()));
    saveArtifact(first, name + QStringLiteral("_first.png"));

    // The road.
    const QPoint inside = selection.center();
    switch (Road(road)) {
    case Road::ProposalTakenThenCopy:
        movePointer(display, inside);
        run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        break;
    case Road::MagnifierMovedThenCancel:
        for (const QPoint &at : {selection.topLeft(), inside, selection.bottomRight(), QPoint(30, 30)})
            movePointer(display, at);
        break;
    default:
        dragWithMouse(display, selection.topLeft(), selection.bottomRight());
        QVERIFY2(waitFor([&] { return actionsBarShownBelow(desktop, selection); }, 30000),
                 qPrintable(zorbel.log()));
        break;
    }
    if (Road(road) == Road::RectangleDrawnThenCancel || Road(road) == Road::RectangleDrawnThenCopy
        || Road(road) == Road::ToolChosenThenCancel) {
        const QImage before = desktop.rootImage();
        key(display, QStringLiteral("shift+1"));
        QVERIFY(waitFor([&] { return desktop.rootImage() != before; }, 10000));
    }
    if (Road(road) == Road::RectangleDrawnThenCancel || Road(road) == Road::RectangleDrawnThenCopy) {
        const QImage before = desktop.rootImage();
        dragWithMouse(display, selection.topLeft() + QPoint(40, 40), selection.bottomRight() - QPoint(40, 40));
        QVERIFY2(waitFor([&] { return desktop.rootImage() != before; }, 10000), "no rectangle drawn");
    }
    saveArtifact(settledRootImage(desktop), name + QStringLiteral("_road.png"));
    const bool copies = Road(road) == Road::RectangleDrawnThenCopy || Road(road) == Road::ProposalTakenThenCopy;
    key(display, copies ? QStringLiteral("Return") : QStringLiteral("Escape"));
    if (copies)
        QVERIFY2(!waitForClipboardPng(display).isNull(), qPrintable(zorbel.log()));
    // A drawn rectangle still in hand takes the first Escape.
    if (!copies && !waitFor([&] { return desktop.overlayWindows().isEmpty(); }, 2000))
        key(display, QStringLiteral("Escape"));
    QVERIFY2(waitFor([&] { return desktop.overlayWindows().isEmpty(); }, 10000), qPrintable(zorbel.log()));
    putOldTextOnClipboard(display);

    // The next capture: as the first, pixel for pixel.
    const QImage next = openAtRest(display, desktop, monitors);
    QVERIFY2(!next.isNull(), qPrintable(zorbel.log()));
    saveArtifact(next, name + QStringLiteral("_next.png"));
    const int differing = differingPixels(first, next);
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ from the first capture's").arg(differing)));

    // And it behaves as one: a drag selects, Return copies the desktop.
    dragWithMouse(display, kCheckSelection.topLeft(), kCheckSelection.bottomRight());
    QVERIFY2(waitFor([&] { return actionsBarShownBelow(desktop, kCheckSelection); }, 30000),
             qPrintable(zorbel.log()));
    key(display, QStringLiteral("Return"));
    const QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    QVERIFY(waitFor([&] { return desktop.overlayWindows().isEmpty(); }, 10000));
    saveArtifact(copied, name + QStringLiteral("_copy.png"));
    QCOMPARE(copied.size(), kCheckSelection.size());
    QCOMPARE(differingPixels(copied, plain.copy(kCheckSelection)), 0);
    QVERIFY(zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureSessionsX11)
#include "test_capture_sessions_x11.moc"
