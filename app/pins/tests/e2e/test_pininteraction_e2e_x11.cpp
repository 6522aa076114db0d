// A pin driven as a user does: a running Zorbel pins a captured region with
// Ctrl+T; the wheel zooms it to 110 % and a middle click returns it to
// 100 % (its frame read over XCB); Shift and a double click make it a
// thumbnail and back; a right click and "Copy Image" put its
// pixels on the clipboard; F2 gives it a title shown under it; a double
// click asks, Return answers Yes and the pin goes to the history.
#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kSelection(QPoint(200, 150), QPoint(439, 329));
constexpr int kMargin = 15;

void clickAt(const QByteArray &display, const QPoint &at, int button)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QString::number(button)});
}

bool pinShown(const QByteArray &display)
{
    return !pinWindows(display).isEmpty();
}

// Pixels in the band below the content that are not the desktop's.
int titlePixels(const QImage &screen, const QRect &content)
{
    int changed = 0;
    for (int y = content.bottom() + 2; y < content.bottom() + 20; ++y)
        for (int x = content.center().x() - 20; x <= content.center().x() + 20; ++x)
            changed += (screen.pixel(x, y) & 0xffffff) != (PatternWindow::colourAt(x, y) & 0xffffff) ? 1 : 0;
    return changed;
}

// Whether the pin shows at `shown` the desktop it was taken from at
// `source`, with nothing drawn over it (the read-out of the zoom gone).
bool contentPlain(const QImage &screen, const QRect &shown, const QPoint &source)
{
    for (int y = 2; y < shown.height() - 2; y += 3)
        for (int x = 2; x < shown.width() - 2; x += 3)
            if ((screen.pixel(shown.topLeft() + QPoint(x, y)) & 0xffffff)
                != (PatternWindow::colourAt(source.x() + x, source.y() + y) & 0xffffff))
                return false;
    return true;
}

// The first row below the menu's top whose pixels across the menu are all
// one colour other than the menu's own background: a separator line.
int firstSeparatorBelow(const QImage &screen, const QPoint &menuTopLeft)
{
    const QRgb background = screen.pixel(menuTopLeft + QPoint(8, 6));
    for (int y = menuTopLeft.y() + 6; y < menuTopLeft.y() + 160; ++y) {
        const QRgb first = screen.pixel(menuTopLeft.x() + 14, y);
        if (first == background)
            continue;
        bool uniform = true;
        for (int x = menuTopLeft.x() + 14; x < menuTopLeft.x() + 150 && uniform; x += 3)
            uniform = screen.pixel(x, y) == first;
        if (uniform)
            return y;
    }
    return -1;
}

} // namespace

class TestPinInteractionE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void zoomCopyTitleClose();
};

void TestPinInteractionE2eX11::zoomCopyTitleClose()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString pin = pinRegionByHotKey(display, pattern, kSelection);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const QRect frame = frameOf(pattern.connection(), pin);
    const QRect content = frame.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QVERIFY2(qAbs(content.width() - kSelection.width()) <= 1, qPrintable(QString::number(content.width())));

    // The wheel zooms by 10 % around the top-left corner.
    clickAt(display, content.center(), 4);
    const QSize zoomed = content.size() * 1.1;
    QVERIFY2(waitFor(
                 [&] {
                     const QSize now = frameOf(pattern.connection(), pin).size() - QSize(2 * kMargin, 2 * kMargin);
                     return qAbs(now.width() - zoomed.width()) <= 1 && qAbs(now.height() - zoomed.height()) <= 1;
                 },
                 10000),
             qPrintable(zorbel.log()));
    QVERIFY(qAbs(frameOf(pattern.connection(), pin).left() - frame.left()) <= 1);
    QVERIFY(qAbs(frameOf(pattern.connection(), pin).top() - frame.top()) <= 1);
    // A middle click returns it to 100 % around the pointer; a pause apart
    // from the wheel's click, as a user's.
    zorTestPause(300);
    clickAt(display, content.center(), 2);
    QVERIFY2(waitFor([&] { return frameOf(pattern.connection(), pin).size() == frame.size(); }, 10000),
             qPrintable(zorbel.log()));
    const QRect reset = frameOf(pattern.connection(), pin);
    const QRect shown = reset.adjusted(kMargin, kMargin, -kMargin, -kMargin);

    // Shift and a double click shrink it to a 60-pixel thumbnail around the
    // pointer; the same again unfolds it where it was.
    const auto shiftDoubleClick = [&](const QPoint &at) {
        xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                          QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("click"),
                          QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                          QStringLiteral("80"), QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("shift")});
    };
    // Apart from the clicks before, as a user's: not taken for more of them.
    zorTestPause(300);
    shiftDoubleClick(shown.center());
    // 60 pixels at 96 DPI, in the pixels of this screen.
    const int side = qRound(60 * QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0);
    const QSize thumbnailFrame(side + 2 * kMargin, side + 2 * kMargin);
    QVERIFY2(waitFor([&] { return frameOf(pattern.connection(), pin).size() == thumbnailFrame; }, 10000),
             qPrintable(QStringLiteral("frame %1x%2")
                            .arg(frameOf(pattern.connection(), pin).width())
                            .arg(frameOf(pattern.connection(), pin).height())));
    const QRect thumbnail = frameOf(pattern.connection(), pin);
    QVERIFY2((thumbnail.center() - shown.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(thumbnail.center().x()).arg(thumbnail.center().y())));
    saveArtifact(pattern.rootImage(), thumbnail.adjusted(-20, -20, 20, 20),
                 QStringLiteral("pin-interaction-e2e-thumbnail.png"));
    zorTestPause(300);
    shiftDoubleClick(thumbnail.center());
    QVERIFY2(waitFor([&] { return frameOf(pattern.connection(), pin) == reset; }, 10000), qPrintable(zorbel.log()));

    // A right click opens the menu at the pointer; its first entry copies.
    // The read-out of the zoom has gone.
    QVERIFY2(waitFor([&] { return contentPlain(pattern.rootImage(), shown, content.topLeft()); }, 10000),
             "the read-out stayed on the pin");
    const QPoint menuAt = shown.center();
    const QSet<QString> shownBefore = shownWindows(display);
    clickAt(display, menuAt, 3);
    QVERIFY2(!waitForNewWindows(display, shownBefore).isEmpty(), "no menu opened");
    saveArtifact(settledRootImage(pattern), QRect(reset.topLeft(), QSize(420, 520)),
                 QStringLiteral("pin-interaction-e2e-menu.png"));
    // The image entries come first, then a separator line and "Copy Image".
    const int separator = firstSeparatorBelow(pattern.rootImage(), menuAt);
    QVERIFY2(separator > 0, "no separator in the menu");
    clickAt(display, QPoint(menuAt.x() + 40, separator + 20), 1);
    const QImage copied = waitForClipboardPng(display);
    QCOMPARE(copied.size(), shown.size());
    for (const QPoint &p : {QPoint(2, 2), QPoint(120, 90), QPoint(236, 176)})
        QCOMPARE(copied.pixel(p) & 0xffffff, PatternWindow::colourAt(content.x() + p.x(), content.y() + p.y()) & 0xffffff);

    // F2: a title under the pin.
    clickAt(display, shown.center() + QPoint(0, 40), 1);
    QVERIFY2(waitForActive(display, pin), qPrintable(zorbel.log()));
    xdotool(display, {QStringLiteral("key"), QStringLiteral("F2")});
    // Typed into once the title's window has the keyboard.
    const auto titleWindows = [&] { return ZorWmStacking::visibleWindows(display, QStringLiteral("^Change title$")); };
    QVERIFY2(waitFor([&] { return titleWindows().size() == 1; }, 10000), "no title window at F2");
    QVERIFY2(waitForActive(display, titleWindows().value(0)), "the title window did not take the keyboard");
    xdotool(display, {QStringLiteral("type"), QStringLiteral("Notes")});
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(waitFor([&] { return titleWindows().isEmpty(); }, 10000), "the title window stayed");
    QVERIFY2(waitFor([&] { return titlePixels(pattern.rootImage(), shown) > 100; }, 10000), qPrintable(zorbel.log()));
    saveArtifact(pattern.rootImage(), reset.adjusted(-20, -10, 20, 40), QStringLiteral("pin-interaction-e2e-title.png"));

    // A double click asks; Return says Yes; the pin goes to the history.
    const QPoint inside = shown.center() - QPoint(0, 30);
    xdotool(display, {QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y()),
                      QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                      QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    // The question takes the keyboard from the pin.
    QVERIFY2(waitFor(
                 [&] {
                     const QString active = QString::number(ZorWmStacking::activeWindow(pattern.connection()));
                     return active != QLatin1String("0") && active != pin;
                 },
                 10000),
             "no question at the double click");
    QVERIFY(pinShown(display));
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(waitFor([&] { return !pinShown(display); }, 10000), qPrintable(zorbel.log()));
    const QString database = zorbel.home() + QStringLiteral("/data/Zorbel/Data/PinWindowd.sqlite");
    QVERIFY2(waitFor([&] { return onScreenRows(database) == 0; }, 15000), qPrintable(zorbel.log()));
}

QTEST_MAIN(TestPinInteractionE2eX11)
#include "test_pininteraction_e2e_x11.moc"
