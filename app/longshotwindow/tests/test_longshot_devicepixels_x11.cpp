// The long screenshot's picture holds the very device pixels its frame
// stands round, as a user drives the running Zorbel: on an Xorg with two
// real RandR outputs at ratio 1 and 2, 1.5, 1.25 or 1.75, side by side and one above
// the other, a selection taken into the long screenshot (L) whose frame is
// moved or resized by its ring across the seam, then started (Alt+4) and
// copied (Return); on one screen under QT_SCALE_FACTOR a frame at odd
// device positions. The copy is compared with a grab of the same device
// region before the capture. Once more with the program stalled from the
// moment its frame is seen to have taken over until the drag and the start
// have been sent, as on a starved machine: what the test waited for must be
// enough for them to land on the frame.
#include "zorcapturedesktop_x11.h"
#include "zorpatterndesk_x11.h"
#include "zorprocesspause.h"
#include "zortesttime.h"

#include <QtTest>

#include <memory>

using namespace ZorCaptureDesktop;

namespace {

using namespace ZorPatternDesk;

// The first pixel where the copy is not the desktop's region, as text; empty
// when they are alike.
QString firstDifference(const QImage &copy, const QImage &plain, const QRect &region)
{
    if (copy.size() != region.size())
        return QStringLiteral("the copy is %1x%2").arg(copy.width()).arg(copy.height());
    for (int y = 0; y < copy.height(); ++y) {
        for (int x = 0; x < copy.width(); ++x) {
            if ((copy.pixel(x, y) & 0xffffff) != (plain.pixel(region.topLeft() + QPoint(x, y)) & 0xffffff))
                return QStringLiteral("its pixel %1,%2 is not the desktop's at %3,%4")
                    .arg(x)
                    .arg(y)
                    .arg(region.x() + x)
                    .arg(region.y() + y);
        }
    }
    return QString();
}

} // namespace

class TestLongShotDevicePixelsX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copyHoldsTheFramesDevicePixels_data();
    void copyHoldsTheFramesDevicePixels();
    void copyOfAStalledProgramHoldsTheFramesDevicePixels_data();
    void copyOfAStalledProgramHoldsTheFramesDevicePixels();

private:
    void copyHolds(bool stalled);
};

void TestLongShotDevicePixelsX11::copyHoldsTheFramesDevicePixels_data()
{
    addFrameColumns();
    addFrameAcrossTheSeamRows(layouts());
    for (const char *scale : {"scale=1.25", "scale=1.5", "scale=1.75"})
        QTest::addRow("%s odd position", scale)
            << QByteArray(scale) << QRect(701, 601, 301, 401) << false << QPoint() << QPoint() << QRect(701, 601, 301, 401);
}

void TestLongShotDevicePixelsX11::copyHoldsTheFramesDevicePixels()
{
    copyHolds(false);
}

// One desk of mixed ratios is enough: the stall is the same everywhere.
void TestLongShotDevicePixelsX11::copyOfAStalledProgramHoldsTheFramesDevicePixels_data()
{
    addFrameColumns();
    addFrameAcrossTheSeamRows({layout("2/1")});
}

void TestLongShotDevicePixelsX11::copyOfAStalledProgramHoldsTheFramesDevicePixels()
{
    copyHolds(true);
}

void TestLongShotDevicePixelsX11::copyHolds(bool stalled)
{
    QFETCH(QByteArray, deskName);
    QFETCH(QRect, area);
    QFETCH(bool, control);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, wanted);
    Desk d;
    QString why;
    // The long screenshot waits to be started, so that its frame can be
    // moved first; no shortcut tips below the selection.
    QVERIFY2(d.start(deskName, R"({
        "Screenshot.Long Screenshot.afterLongShotInitAction": {"v": 0, "t": 1700000000},
        "Screenshot.showShortCutTips": {"v": false, "t": 1700000000}})", &why),
             qPrintable(why));
    QVERIFY2(d.openCapture(area.center()), qPrintable(d.zorbel.log()));
    QVERIFY2(dragAreaInCapture(d.display, *d.desktop, area), "the capture never showed the desktop dimmed");
    d.pointerTo(area.topLeft() - QPoint(150, 150));
    QVERIFY(waitFor([&] { return !sizeLabelRect(d.desktop->rootImage(), area).isNull(); }, 10000));
    d.key(QStringLiteral("l"));
    // The mask round the area over the desktop, once the capture has gone
    // and the frame holds the keyboard for its start.
    const QPoint border(area.left() - 2, area.center().y());
    const QString stem = fileStem(QTest::currentDataTag()) + (stalled ? QStringLiteral("-stalled") : QString());
    QImage opened;
    const bool framed = d.frameTookOver(area, border, true, &opened);
    if (!framed)
        saveArtifact(opened, QStringLiteral("longshot_devicepixels_%1_opened.png").arg(stem));
    QVERIFY2(framed, qPrintable(d.zorbel.log()));
    {
        // The server hands the events to the windows standing there now,
        // which the program reads once it runs again.
        std::unique_ptr<ProcessPause> stall(stalled ? new ProcessPause(d.zorbel.processId()) : nullptr);
        if (!from.isNull())
            dragFrom(d.display, from, to, control);
        d.pointerTo(wanted.bottomRight() + QPoint(60, 60));
        // Started, it grabs the frame's pixels.
        if (stalled)
            d.key(QStringLiteral("alt+4"));
    }
    const QImage moved = settledRootImage(*d.desktop);
    saveArtifact(moved, QStringLiteral("longshot_devicepixels_%1_frame.png").arg(stem));
    if (!stalled)
        d.key(QStringLiteral("alt+4"));
    // The copy takes the picture once it has one (before, Return has nothing
    // to copy), and closes.
    QImage copied;
    QElapsedTimer copying;
    copying.start();
    while (copied.isNull() && copying.elapsed() < zorTestCeiling(30000)) {
        d.key(QStringLiteral("Return"));
        copied = waitForClipboardPng(d.display, 1000);
    }
    QVERIFY2(!copied.isNull(), qPrintable(QStringLiteral("no picture on the clipboard\n") + d.zorbel.log()));
    copied = copied.convertToFormat(QImage::Format_RGB32);
    saveArtifact(copied, QStringLiteral("longshot_devicepixels_%1_copy.png").arg(stem));
    const QString fault = firstDifference(copied, d.plain, wanted);
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("the long screenshot of %1: %2").arg(rectText(wanted), fault)));
    QVERIFY(waitFor([&] { return d.desktop->overlayWindows().isEmpty(); }, 10000));
    QVERIFY(d.zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestLongShotDevicePixelsX11)
#include "test_longshot_devicepixels_x11.moc"
