// The camera overlay's geometry: sizes from the camera's frame, shape,
// rotation and border, the first frame kept to half the area, the wheel's
// bounds, and an overlay that keeps inside its area when dragged or when
// the area moves. Its look is saved for the eye.

#include "cameraoverlaywidget.h"
#include "zormovieconfig.h"
#include "zortesttime.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

QImage cameraFrame(int w, int h)
{
    QImage frame(w, h, QImage::Format_RGB888);
    frame.fill(QColor(0x40, 0x90, 0xd0));
    for (int x = 0; x < w; x += 40)
        for (int y = 0; y < h; ++y)
            frame.setPixelColor(x, y, Qt::white);
    return frame;
}

void sendMouse(QWidget *w, QEvent::Type type, QPoint global, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, w->mapFromGlobal(global), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(w, &event);
}

void saveArtifact(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        w->grab().save(folder + QLatin1Char('/') + name);
}

} // namespace

class TestCameraOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("widget");
        QTest::newRow("rectangle") << 0 << 0 << QSize(537, 304);
        QTest::newRow("rotated 90") << 0 << 90 << QSize(304, 537);
        QTest::newRow("rotated -90") << 0 << -90 << QSize(304, 537);
        QTest::newRow("circle") << 1 << 0 << QSize(304, 304);
    }
    void sizes()
    {
        QFETCH(int, shape);
        QFETCH(int, rotation);
        QFETCH(QSize, widget);
        CameraOverlayWidget overlay;
        overlay.setRecordArea(QRect(0, 0, 1920, 1080));
        overlay.setCameraConfig(0, shape, 300, Qt::white, 2, rotation, false);
        overlay.receiveFrame(cameraFrame(1280, 720));
        QCOMPARE(overlay.size(), widget);
        QCOMPARE(overlay.contentSize(), 300);
        overlay.show();
        saveArtifact(&overlay, QStringLiteral("camera-overlay-%1.png").arg(QString(QTest::currentDataTag()).replace(' ', '-')));
    }

    void rotationIsNormalised_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("shown");
        QTest::newRow("-90") << -90 << 270;
        QTest::newRow("100") << 100 << 90;
        QTest::newRow("450") << 450 << 90;
        QTest::newRow("0") << 0 << 0;
    }
    void rotationIsNormalised()
    {
        QFETCH(int, given);
        QFETCH(int, shown);
        QCOMPARE(CameraOverlayWidget::normalizedRotation(given), shown);
    }

    // A new camera on an area 400 high starts at most 200 high and writes
    // the reduced size back.
    void firstFrameKeepsToHalfTheArea()
    {
        qputenv("ZORBEL_CAMERA_BACKEND", "fake");
        gZorMovieConfig.camera[0].size = 300;
        CameraOverlayWidget overlay;
        overlay.setRecordArea(QRect(100, 100, 1000, 400));
        overlay.setCameraConfig(0, 0, 300, Qt::white, 2, 0, false);
        QSignalSpy ready(&overlay, &CameraOverlayWidget::sigSizeReady);
        overlay.show();
        overlay.startCamera(0);
        QVERIFY(ready.wait(zorTestCeiling(15000)));
        QVERIFY(overlay.contentSize() <= 200);
        QCOMPARE(gZorMovieConfig.camera[0].size, overlay.contentSize());
        // Placed 8 pixels inside the bottom-right corner.
        QCOMPARE(overlay.geometry().right(), 1099 - 8);
        QCOMPARE(overlay.geometry().bottom(), 499 - 8);
        ZOR_TRY_VERIFY(!overlay.transformedFrame().isNull());
        saveArtifact(&overlay, "camera-overlay-fake-camera.png");
        overlay.stopCamera();
        qunsetenv("ZORBEL_CAMERA_BACKEND");
    }

    void wheelStaysWithinTheFitLimit()
    {
        CameraOverlayWidget overlay;
        overlay.setRecordArea(QRect(0, 0, 140, 104)); // fit limit 100
        overlay.setCameraConfig(0, 1, 100, Qt::white, 2, 0, false);
        QCOMPARE(overlay.maxContentSize(), 100);
        for (int delta : {120, -120}) {
            QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&overlay, &wheel);
            QCOMPARE(overlay.contentSize(), 100);
        }
        overlay.setRecordArea(QRect(0, 0, 1920, 1080));
        overlay.setCameraContentSize(10);
        QCOMPARE(overlay.contentSize(), 120);
        overlay.setCameraContentSize(1000);
        QCOMPARE(overlay.contentSize(), 480);
    }

    void keepsInsideItsArea()
    {
        CameraOverlayWidget overlay;
        const QRect area(100, 100, 600, 400);
        overlay.setRecordArea(area);
        overlay.setCameraConfig(0, 1, 120, Qt::white, 2, 0, false);
        overlay.show();
        overlay.repositionToBottomRight();
        const QPoint start = overlay.pos();
        // Dragged far beyond the left and top edges: stops at them.
        sendMouse(&overlay, QEvent::MouseButtonPress, start + QPoint(5, 5));
        sendMouse(&overlay, QEvent::MouseMove, start + QPoint(5, 5) - QPoint(2000, 2000));
        sendMouse(&overlay, QEvent::MouseButtonRelease, start + QPoint(5, 5) - QPoint(2000, 2000));
        QCOMPARE(overlay.pos(), area.topLeft());
        // The area moves without resizing: the overlay goes along.
        overlay.setRecordArea(area.translated(50, 20));
        QCOMPARE(overlay.pos(), area.topLeft() + QPoint(50, 20));
        // Resized smaller than the overlay: it keeps to the top-left corner.
        overlay.setRecordArea(QRect(150, 120, 60, 60));
        QCOMPARE(overlay.pos(), QPoint(150, 120));
    }
};

QTEST_MAIN(TestCameraOverlay)
#include "test_cameraoverlay.moc"
