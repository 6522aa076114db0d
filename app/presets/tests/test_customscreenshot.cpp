// Preset rectangles kept on screen, and the custom screenshot window opened
// through its registration.

#include "customscreenshot.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class TestCustomScreenshot : public QObject
{
    Q_OBJECT
private slots:
    void fitsIntoTheScreen_data();
    void fitsIntoTheScreen();
    void popupGoesToTheRegisteredWindow();
};

void TestCustomScreenshot::fitsIntoTheScreen_data()
{
    // Offsets from the screen's top-left corner and its size.
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("fitted");
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    const int w = size.width(), h = size.height();
    QTest::newRow("inside stays") << QRect(10, 20, 100, 50) << QRect(10, 20, 100, 50);
    QTest::newRow("past the right and bottom moves in") << QRect(w - 50, h - 20, 100, 50)
                                                        << QRect(w - 100, h - 50, 100, 50);
    QTest::newRow("past the left and top moves in") << QRect(-30, -10, 100, 50) << QRect(0, 0, 100, 50);
    QTest::newRow("larger than the screen is clipped") << QRect(-10, -10, w + 100, h + 100) << QRect(0, 0, w, h);
}

void TestCustomScreenshot::fitsIntoTheScreen()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, fitted);
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    QCOMPARE(FitCustomShotRectToScreen(rect.translated(origin)), fitted.translated(origin));
}

void TestCustomScreenshot::popupGoesToTheRegisteredWindow()
{
    QTest::ignoreMessage(QtWarningMsg, "[CustomScreenshot::popup] No custom screenshot window registered, nothing opened");
    CustomScreenshot::popup();
    CustomScreenshot::popup(); // warned once
    int opened = 0;
    CustomScreenshot::registerPopup([&opened] { ++opened; });
    CustomScreenshot::popup();
    QCOMPARE(opened, 1);
    CustomScreenshot::registerPopup({});
}

QTEST_MAIN(TestCustomScreenshot)
#include "test_customscreenshot.moc"
