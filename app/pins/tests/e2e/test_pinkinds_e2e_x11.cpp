// Pin kinds end to end, as a user drives them: "#3388ff" copied and pinned
// from the clipboard becomes a colour swatch whose menu entry "Copy #3388FF"
// puts exactly that text back; a copied GIF file becomes a pin that plays
// (two looks at it differ); after a termination signal and a new start
// both pins are back. The capture's window-region key (Alt+W) ends the
// capture and makes no pin: live window regions are not followed here.
#include "pine2ex11.h"
#include "pinclipboardx11.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace ZorCaptureDesktop;
using namespace PinE2e;

namespace {

void clickAt(const QByteArray &display, const QPoint &at, int button)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                             QString::number(at.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                                             QStringLiteral("click"), QString::number(button)});
}

// Rows of the menu below its top-left corner that are separator lines: one
// colour across the width, unlike the menu's background.
QList<int> separatorsBelow(const QImage &screen, const QPoint &menuTopLeft, int height)
{
    QList<int> rows;
    const QRgb background = screen.pixel(menuTopLeft + QPoint(8, 6));
    for (int y = menuTopLeft.y() + 6; y < std::min(screen.height(), menuTopLeft.y() + height); ++y) {
        const QRgb first = screen.pixel(menuTopLeft.x() + 14, y);
        if (first == background)
            continue;
        bool uniform = true;
        for (int x = menuTopLeft.x() + 14; x < menuTopLeft.x() + 150 && uniform; x += 3)
            uniform = screen.pixel(x, y) == first;
        if (uniform && (rows.isEmpty() || y - rows.last() > 3))
            rows << y;
    }
    return rows;
}

} // namespace

class TestPinKindsE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colourAndGifPinsComeBack();
    void windowRegionKeyEndsCaptureWithoutPin();
};

void TestPinKindsE2eX11::colourAndGifPinsComeBack()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QStringList pinFromClipboard{QStringLiteral("-r"), QStringLiteral("zorbel.pinFromClipBoard()")};

    // The colour: copied text, pinned from the clipboard.
    ClipboardOwner owner;
    QVERIFY(owner.offer(display, "UTF8_STRING", "#3388ff"));
    QVERIFY2(zorbel.secondStart(pinFromClipboard), qPrintable(zorbel.log()));
    const QString colourPin = waitForNewPin(display, {});
    QVERIFY2(!colourPin.isEmpty() && waitForPinShown(display, colourPin), qPrintable(zorbel.log()));
    // Near the top of the screen, so that its menu opens downwards.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowmove"), colourPin, QStringLiteral("60"),
                                             QStringLiteral("40")});
    QVERIFY(waitFor([&] { return windowGeometry(display, colourPin).topLeft() == QPoint(60, 40); }, 10000));
    QVERIFY(waitForPinShown(display, colourPin));
    const QRect colourWindow = windowGeometry(display, colourPin);
    const QRect swatch = colourWindow.adjusted(15, 15, -15, -15);
    // The bar along the top is the colour.
    ZOR_TRY_COMPARE_WITH_TIMEOUT(pattern.rootImage().pixel(swatch.center().x(), swatch.top() + 4) & 0xffffff,
                              QRgb(0x3388ff), 15000);
    saveArtifact(pattern.rootImage(), colourWindow.adjusted(-10, -10, 10, 10),
                 QStringLiteral("pin-kinds-e2e-colour.png"));

    // Its menu: the image entries, a separator, the seven notations, a
    // separator; "Copy #3388FF" is the seventh.
    const QPoint menuAt = swatch.center();
    const QSet<QString> shown = shownWindows(display);
    clickAt(display, menuAt, 3);
    QVERIFY2(!waitForNewWindows(display, shown).isEmpty(), "no menu opened");
    const QImage menuShot = settledRootImage(pattern);
    saveArtifact(menuShot, QRect(menuAt, QSize(360, 560)), QStringLiteral("pin-kinds-e2e-colour-menu.png"));
    const QList<int> separators = separatorsBelow(menuShot, menuAt, 560);
    QVERIFY2(separators.size() >= 2, "fewer than two separators in the menu");
    const int entryHeight = (separators[1] - separators[0]) / 7;
    clickAt(display, QPoint(menuAt.x() + 60, separators[1] - entryHeight / 2), 1);
    QVERIFY2(waitFor([&] { return clipboardText(display) == QLatin1String("#3388FF"); }, 10000),
             qPrintable(clipboardText(display)));

    // The GIF: a copied file, pinned from the clipboard; it plays.
    const QByteArray gif = QUrl::fromLocalFile(QStringLiteral(ZOR_PIN_TEST_DATA "/three-frames.gif")).toEncoded();
    QVERIFY(owner.offer(display, "text/uri-list", gif + "\r\n"));
    QVERIFY2(zorbel.secondStart(pinFromClipboard), qPrintable(zorbel.log()));
    const QString gifPin = waitForNewPin(display, {colourPin});
    QVERIFY2(!gifPin.isEmpty() && waitForPinShown(display, gifPin), qPrintable(zorbel.log()));
    const QRect gifContent = windowGeometry(display, gifPin).adjusted(15, 15, -15, -15);
    const QImage first = pattern.rootImage().copy(gifContent);
    QVERIFY2(waitFor([&] { return pattern.rootImage().copy(gifContent) != first; }, 5000), "the GIF pin stands still");
    saveArtifact(pattern.rootImage(), gifContent.adjusted(-25, -25, 25, 25), QStringLiteral("pin-kinds-e2e-gif.png"));
    owner.stop();

    // An orderly quit by signal, and a new start: both pins are back.
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    QVERIFY(pinWindows(display).isEmpty());
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == 2; }, 20000), qPrintable(zorbel.log()));
    const QString database = zorbel.home() + QStringLiteral("/data/Zorbel/Data/PinWindowd.sqlite");
    QCOMPARE(onScreenRows(database), 2);
    // Each is back at its size: the swatch shows its colour, the GIF plays.
    QRect restoredSwatch;
    QRect restoredGif;
    for (const QString &id : pinWindows(display)) {
        const QRect geometry = windowGeometry(display, id);
        if (geometry.size() == colourWindow.size())
            restoredSwatch = geometry.adjusted(15, 15, -15, -15);
        else if (geometry.size() == gifContent.size() + QSize(30, 30))
            restoredGif = geometry.adjusted(15, 15, -15, -15);
    }
    QVERIFY(!restoredSwatch.isEmpty() && !restoredGif.isEmpty());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(pattern.rootImage().pixel(restoredSwatch.center().x(), restoredSwatch.top() + 4) & 0xffffff,
                              QRgb(0x3388ff), 10000);
    const QImage again = pattern.rootImage().copy(restoredGif);
    QVERIFY2(waitFor([&] { return pattern.rootImage().copy(restoredGif) != again; }, 5000),
             "the restored GIF pin stands still");
    saveArtifact(pattern.rootImage(), restoredSwatch.united(restoredGif).adjusted(-20, -20, 20, 20),
                 QStringLiteral("pin-kinds-e2e-restored.png"));
}

void TestPinKindsE2eX11::windowRegionKeyEndsCaptureWithoutPin()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(selectAreaInCapture(display, pattern, QRect(200, 150, 320, 200)), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+w")});
    QVERIFY2(waitFor([&] { return pattern.overlayWindows().isEmpty(); }, 10000), qPrintable(zorbel.log()));
    // No pin comes of it, which only time can show.
    zorTestPause(1500);
    QVERIFY2(pinWindows(display).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestPinKindsE2eX11)
#include "test_pinkinds_e2e_x11.moc"
