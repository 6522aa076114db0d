// Clicks through a pin, as a user does it: a running Zorbel pins a captured
// region near the top of the screen with Ctrl+T over a window that counts
// its clicks. A click on the pin stays with the pin. The "Open/Close mouse
// Penetration" command turns penetration on: the bar comes up below the pin
// (there is no room above it), and a click on the pin now reaches the window
// underneath. The bar's exit button ends penetration: the next click stays
// with the pin again. Moved by the window manager, the pin stays where it
// was put when the wheel zooms it.
#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kSelection(QPoint(200, 20), QPoint(439, 169));
constexpr int kMargin = 15;
const QRgb kRecorderColour = qRgb(30, 90, 200);

// A plain window that counts the presses it gets.
class ClickRecorder : public QRasterWindow
{
public:
    int presses = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(kRecorderColour));
    }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

void clickAt(const QByteArray &display, const QPoint &at)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QStringLiteral("1")});
}

QStringList visibleWindows(const QByteArray &display, const QStringList &query)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + query))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The program's visible window that starts just below the content and is
// no taller than a tool bar: the penetration bar.
QRect barBelow(const QByteArray &display, xcb_connection_t *connection, qint64 pid, const QRect &content)
{
    for (const QString &window : visibleWindows(display, {QStringLiteral("--pid"), QString::number(pid)})) {
        const QRect frame = frameOf(connection, window);
        if (frame.height() > 0 && frame.height() < 120 && qAbs(frame.top() - (content.bottom() + 1)) <= 20
            && frame.left() <= content.left() + 20 && frame.right() > content.left())
            return frame;
    }
    return QRect();
}

// The right end of the bar's panel on its middle row: the window is cut to
// its panels, so what lies right of it is the recorder underneath.
int panelRight(const QImage &screen, const QRect &bar)
{
    const int y = bar.center().y();
    for (int x = bar.right(); x > bar.left(); --x) {
        if ((screen.pixel(x, y) & 0xffffff) != (kRecorderColour & 0xffffff))
            return x;
    }
    return -1;
}

} // namespace

class TestPinMouseThroughE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clicksPassThroughUntilExit();
};

void TestPinMouseThroughE2eX11::clicksPassThroughUntilExit()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();

    ClickRecorder recorder;
    recorder.setFlags(Qt::Window | Qt::FramelessWindowHint);
    recorder.setGeometry(QRect(kSelection.topLeft() - QPoint(60, 10), kSelection.size() + QSize(120, 200)));
    recorder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&recorder));
    QVERIFY(!settledRootImage(pattern).isNull());

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const QString pin = pinRegionByHotKey(display, pattern, kSelection);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const QRect content = frameOf(pattern.connection(), pin).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QVERIFY2(qAbs(content.width() - kSelection.width()) <= 1, qPrintable(QString::number(content.width())));
    QVERIFY(recorder.geometry().contains(content));

    // Without penetration the pin takes the click.
    const QPoint onPin = content.center();
    recorder.presses = 0;
    clickAt(display, onPin);
    // A press that went through would have come by now.
    zorTestPause(600);
    QCOMPARE(recorder.presses, 0);

    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.trigMousePenetration()")}),
             qPrintable(zorbel.log()));
    QRect bar;
    QVERIFY2(waitFor(
                 [&] {
                     bar = barBelow(display, pattern.connection(), zorbel.processId(), content);
                     return !bar.isEmpty();
                 },
                 10000),
             qPrintable(zorbel.log()));
    const QImage screen = settledRootImage(pattern);
    saveArtifact(screen, content.united(bar).adjusted(-40, -10, 220, 160),
                 QStringLiteral("pin-interaction-e2e-penetration.png"));

    // The click now reaches the window under the pin. The window manager
    // gives the pin's frame the pin's empty input shape when it gets to it,
    // so under load the first click may still land on the frame; clicks
    // stay apart by more than a double click's time.
    QVERIFY2(waitFor(
                 [&] {
                     if (recorder.presses > 0)
                         return true;
                     clickAt(display, onPin);
                     return waitFor([&] { return recorder.presses > 0; }, 700);
                 },
                 8000),
             qPrintable(zorbel.log()));

    // The exit button is the bar's last one, before its 8-pixel end gap.
    const int right = panelRight(screen, bar);
    QVERIFY2(right > bar.left(), "no panel in the bar's window");
    clickAt(display, QPoint(right - 8 - 16, bar.center().y()));
    QVERIFY2(waitFor([&] { return barBelow(display, pattern.connection(), zorbel.processId(), content).isEmpty(); },
                     5000),
             qPrintable(zorbel.log()));
    waitWithEvents(300);
    recorder.presses = 0;
    clickAt(display, onPin);
    // A press that went through would have come by now.
    zorTestPause(600);
    QCOMPARE(recorder.presses, 0);

    // Moved by the window manager (openbox's Alt+drag), the pin keeps its new
    // place when the wheel zooms it about its top-left corner.
    const QRect before = frameOf(pattern.connection(), pin);
    const QPoint shift(120, 90);
    const auto step = [&](const QStringList &arguments) {
        xdotool(display, arguments);
        // At a user's pace through the drag.
        zorTestPause(150);
    };
    step({QStringLiteral("mousemove"), QString::number(onPin.x()), QString::number(onPin.y())});
    step({QStringLiteral("keydown"), QStringLiteral("alt")});
    step({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 6; ++i)
        step({QStringLiteral("mousemove"), QString::number(onPin.x() + shift.x() * i / 6),
              QString::number(onPin.y() + shift.y() * i / 6)});
    step({QStringLiteral("mouseup"), QStringLiteral("1")});
    step({QStringLiteral("keyup"), QStringLiteral("alt")});
    QVERIFY2(waitFor([&] { return frameOf(pattern.connection(), pin).topLeft() != before.topLeft(); }, 5000),
             "the window manager did not move the pin");
    QVERIFY(waitForPinShown(display, pin));
    const QRect moved = frameOf(pattern.connection(), pin);
    xdotool(display, {QStringLiteral("mousemove"), QString::number(moved.center().x()),
                      QString::number(moved.center().y()), QStringLiteral("click"), QStringLiteral("4")});
    QVERIFY2(waitFor([&] { return frameOf(pattern.connection(), pin).width() > moved.width(); }, 5000),
             qPrintable(zorbel.log()));
    const QRect zoomed = frameOf(pattern.connection(), pin);
    QVERIFY2((zoomed.topLeft() - moved.topLeft()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("moved to %1,%2, after the zoom at %3,%4")
                            .arg(moved.x())
                            .arg(moved.y())
                            .arg(zoomed.x())
                            .arg(zoomed.y())));
}

QTEST_MAIN(TestPinMouseThroughE2eX11)
#include "test_pinmousethrough_e2e_x11.moc"
