#include "zorwidgetutils.h"
#include "zorwidgettest.h"
#include "zortesttime.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QSplitterHandle>
#include <QVBoxLayout>

class TestZorWidgetGeometry : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void orientation();
    void limitSizeToScreen_data();
    void limitSizeToScreen();
    void boundTopLeft_data();
    void boundTopLeft();
    void logicalImageSize();
    void layoutMargins();
    void splitterHandlesGetOneUpdater();
    void trackerFollowsVisibleWindows();
};

void TestZorWidgetGeometry::placement_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("expected");
    QTest::newRow("exactly a third") << QSize(300, 100) << 0.0 << int(ZorWidget::SideBySide);
    QTest::newRow("wider than three to one") << QSize(301, 100) << 0.0 << int(ZorWidget::Stacked);
    QTest::newRow("no width") << QSize(0, 100) << 0.0 << int(ZorWidget::SideBySide);
    QTest::newRow("negative height") << QSize(100, -1) << 0.5 << int(ZorWidget::SideBySide);
    QTest::newRow("explicit threshold") << QSize(100, 40) << 0.5 << int(ZorWidget::Stacked);
}

void TestZorWidgetGeometry::placement()
{
    QFETCH(QSize, size);
    QFETCH(double, threshold);
    QFETCH(int, expected);
    QCOMPARE(int(ZorWidget::ResolveAdaptiveImagePlacement(size, threshold)), expected);
}

void TestZorWidgetGeometry::orientation()
{
    QCOMPARE(ZorWidget::SplitterOrientationForImagePlacement(ZorWidget::Stacked), Qt::Vertical);
    QCOMPARE(ZorWidget::SplitterOrientationForImagePlacement(ZorWidget::SideBySide), Qt::Horizontal);
}

namespace {
// A screen whose available area is the given size: the primary one, whose
// area the test reads back, so the cases hold on any display.
QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}
} // namespace

void TestZorWidgetGeometry::limitSizeToScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QSize>("grow");
    // grow: how much the limit exceeds the available area.
    QTest::newRow("margin 24") << QSize(30000, 20000) << 24 << QSize(48, 48);
    QTest::newRow("negative margin is 0") << QSize(30000, 20000) << -5 << QSize(0, 0);
}

void TestZorWidgetGeometry::limitSizeToScreen()
{
    QFETCH(QSize, size);
    QFETCH(int, margin);
    QFETCH(QSize, grow);
    const QRect area = availableArea();
    QCOMPARE(ZorWidget::LimitSizeToArea(size, area, margin), area.size() + grow);
    QCOMPARE(ZorWidget::LimitSizeToArea(QSize(10, 10), area, margin), QSize(10, 10));
    QCOMPARE(ZorWidget::LimitSizeToArea(size, QRect(), margin), size);
}

void TestZorWidgetGeometry::boundTopLeft_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expectedOffset");
    // Offsets are from the available area's top-left; margin 24.
    QTest::newRow("inside") << QPoint(100, 100) << QSize(50, 50) << QPoint(100, 100);
    QTest::newRow("left of the band") << QPoint(-100, 10) << QSize(50, 50) << QPoint(-24, 10);
    QTest::newRow("wider than the grown area") << QPoint(5, 5) << QSize(100000, 50) << QPoint(-24, 5);
    QTest::newRow("past the bottom") << QPoint(10, 100000) << QSize(50, 50) << QPoint(10, -1);
}

void TestZorWidgetGeometry::boundTopLeft()
{
    QFETCH(QPoint, offset);
    QFETCH(QSize, size);
    QFETCH(QPoint, expectedOffset);
    const QRect area = availableArea();
    QPoint expected = area.topLeft() + expectedOffset;
    if (expectedOffset.y() == -1)
        expected.setY(area.top() + area.height() + 24 - size.height());
    QCOMPARE(ZorWidget::BoundTopLeftToArea(area.topLeft() + offset, size, area, 24), expected);
    QCOMPARE(ZorWidget::BoundTopLeftToArea(offset, size, QRect(), 24), offset);
}

void TestZorWidgetGeometry::logicalImageSize()
{
    QCOMPARE(ZorWidget::LogicalImageSize(QImage()), QSizeF(1, 1));
    QImage image(300, 200, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2.0);
    QCOMPARE(ZorWidget::LogicalImageSize(image), QSizeF(150, 100));
    image.setDevicePixelRatio(0.5);
    QCOMPARE(ZorWidget::LogicalImageSize(image), QSizeF(300, 200));
}

void TestZorWidgetGeometry::layoutMargins()
{
    QWidget widget;
    QCOMPARE(ZorWidget::HorizontalLayoutMargins(&widget), 0);
    QCOMPARE(ZorWidget::VerticalLayoutMargins(nullptr), 0);
    auto *layout = new QVBoxLayout(&widget);
    layout->setContentsMargins(1, 2, 3, 4);
    QCOMPARE(ZorWidget::HorizontalLayoutMargins(&widget), 4);
    QCOMPARE(ZorWidget::VerticalLayoutMargins(&widget), 6);
}

void TestZorWidgetGeometry::splitterHandlesGetOneUpdater()
{
    QSplitter splitter(Qt::Vertical);
    splitter.addWidget(new QLabel("a"));
    splitter.addWidget(new QLabel("b"));
    splitter.addWidget(new QLabel("c"));
    ZorWidget::RefreshSplitterHandles(&splitter, 1.0);
    ZorWidget::RefreshSplitterHandles(&splitter, 2.0);
    for (int i = 1; i < splitter.count(); ++i) {
        QSplitterHandle *handle = splitter.handle(i);
        QCOMPARE(handle->findChildren<QObject *>("zorSplitterCursorUpdater").size(), 1);
        QCOMPARE(handle->cursor().shape(), Qt::SplitVCursor);
    }
    ZorWidget::RefreshSplitterHandles(nullptr, 1.0);
}

void TestZorWidgetGeometry::trackerFollowsVisibleWindows()
{
    ZorApplicationWindowManager::TrackWindow(nullptr);
    auto *window = new QWidget;
    ZorApplicationWindowManager::TrackWindow(window);
    ZorApplicationWindowManager::TrackWindow(window);
    QCOMPARE(window->property("ZorApplicationWindowManager.TrackedWindow").toBool(), true);
    QCOMPARE(ZorApplicationWindowManager::CurrentActivationPolicy(), 1);
    window->show();
    QCOMPARE(ZorApplicationWindowManager::CurrentActivationPolicy(), 0);
    window->hide();
    // The hide is settled on the next turn of the event loop.
    QCOMPARE(ZorApplicationWindowManager::CurrentActivationPolicy(), 0);
    ZOR_TRY_COMPARE(ZorApplicationWindowManager::CurrentActivationPolicy(), 1);
    window->show();
    QCOMPARE(ZorApplicationWindowManager::CurrentActivationPolicy(), 0);
    delete window;
    QCOMPARE(ZorApplicationWindowManager::CurrentActivationPolicy(), 1);
}

ZOR_WIDGET_TEST_MAIN(TestZorWidgetGeometry)
#include "test_zorwidgetgeometry.moc"
