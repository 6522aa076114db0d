// The finder in window mode on the real display: windows of other
// applications under the test session's window manager, with a capture
// window of our own above them that the finder is told to leave out.
#include "uielementfinder.h"
#include "zorforeignwindows_x11.h"
#include "zortestwindow.h"
#include "zortesttime.h"

#include <QtTest>

class TestUiElementFinderWindows : public QObject
{
    Q_OBJECT
private slots:
    void findsFrameRectanglesUnderCaptureWindow();
};

void TestUiElementFinderWindows::findsFrameRectanglesUnderCaptureWindow()
{
    const QVector<ZorForeignWindowSpec> specs = {
        {QStringLiteral("Left probe"), "LeftApp", 5001, QRect(100, 120, 300, 200), false, {}},
        {QStringLiteral("Right probe"), "RightApp", 5002, QRect(600, 200, 250, 260), false, {}},
    };
    ZorForeignWindows windows(specs);
    QVERIFY(windows.isValid());
    ZOR_TRY_VERIFY(windows.allManaged());
    auto capture = zorShowTestWindow("Capture probe", QRect(0, 0, 1280, 800), QColor(0, 0, 0, 255),
                                     Qt::Window | Qt::FramelessWindowHint);
    QVERIFY(QTest::qWaitForWindowExposed(capture.get()));

    UiElementFinderParams params;
    params.onlyWindow = true;
    params.desktopRect = QRect(0, 0, 1280, 800);
    const QPoint insideLeft = specs.at(0).geometry.center();
    // Without the exclusion the capture window covers everything.
    ZOR_TRY_COMPARE(UiElementFinder(params).WinGetWinRectByPoint(insideLeft.x(), insideLeft.y()), capture->frameGeometry());

    params.excludedWindows = {capture->winId()};
    for (int i = 0; i < specs.size(); ++i) {
        const QRect frame = windows.frameOf(windows.windows().at(i));
        QCOMPARE(frame.topLeft(), specs.at(i).geometry.topLeft());
        QVERIFY(frame.contains(specs.at(i).geometry.translated(frame.topLeft() - specs.at(i).geometry.topLeft())));
        for (const QPoint &p : {specs.at(i).geometry.center(), specs.at(i).geometry.topLeft() + QPoint(2, 2),
                                frame.bottomRight()}) {
            UiElementFinder finder(params);
            ZOR_TRY_COMPARE(finder.WinGetWinRectByPoint(p.x(), p.y()), frame);
            QCOMPARE(finder.GetWinTitle(p), specs.at(i).title);
        }
    }
}

QTEST_MAIN(TestUiElementFinderWindows)
#include "test_uielementfinder_windows.moc"
